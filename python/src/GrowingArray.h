#pragma once
// An array of plain values that grows at its end without initialising what it adds: a run
// writes every new element itself, so a second pass that zeroes them first would only cost.
// Its storage is handed out whole once the array is complete.
//
// A long run fills hundreds of megabytes, and taking the fresh memory page by page from the
// system costs as much as the engine's own work; large arrays therefore ask for huge pages.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace zorv::python {

struct FreeStorage {
    void operator()(void* p) const { std::free(p); }
};

template <typename T> using ArrayStorage = std::unique_ptr<T[], FreeStorage>;

template <typename T> class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // Room for capacity elements; memory the array never reaches is never touched.
    void Reserve(std::size_t capacity) {
        if (capacity > Capacity)
            MoveTo(capacity);
    }
    // count more elements at the end, to be written by the caller through the pointer.
    T* Extend(std::size_t count) {
        if (Size + count > Capacity)
            MoveTo(std::max(Size + count, Capacity * 2));
        T* added = Data.get() + Size;
        Size += count;
        return added;
    }
    void Push(T value) { *Extend(1) = value; }

    std::size_t size() const { return Size; }
    const T* data() const { return Data.get(); }
    const T& operator[](std::size_t i) const { return Data[i]; }

    // The storage, holding size() elements, to be released with std::free; the array is
    // left empty.
    ArrayStorage<T> Release() {
        Size = Capacity = 0;
        return std::move(Data);
    }

private:
    static constexpr std::size_t HugePage = std::size_t{2} << 20;
    static constexpr std::size_t CacheLine = 64;

    static ArrayStorage<T> Allocate(std::size_t count) {
        const std::size_t wanted = std::max<std::size_t>(count, 1) * sizeof(T);
        const std::size_t alignment = wanted >= HugePage ? HugePage : CacheLine;
        const std::size_t bytes = (wanted + alignment - 1) / alignment * alignment;
        void* memory = std::aligned_alloc(alignment, bytes);
        if (memory == nullptr)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        if (alignment == HugePage)
            madvise(memory, bytes, MADV_HUGEPAGE); // only advice: without it pages are small
#endif
        return ArrayStorage<T>(static_cast<T*>(memory));
    }

    void MoveTo(std::size_t capacity) {
        ArrayStorage<T> moved = Allocate(capacity);
        if (Size > 0)
            std::memcpy(moved.get(), Data.get(), Size * sizeof(T));
        Data = std::move(moved);
        Capacity = capacity;
    }

    ArrayStorage<T> Data;
    std::size_t Size = 0;
    std::size_t Capacity = 0;
};

} // namespace zorv::python

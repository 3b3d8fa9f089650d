#pragma once
// A list of code items with a capacity fixed at creation: a compiled formula, or the
// evaluation stack. Items are held by value; indices run from 1 to Count().

#include "model/CodeItem.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zorv {

class CodeList {
public:
    static constexpr int16_t DefaultCapacity = 1000;

    explicit CodeList(int16_t capacity = DefaultCapacity);
    // A moved-from list is left empty with no slots, so it refuses every push.
    CodeList(CodeList&& other) noexcept;
    CodeList& operator=(CodeList&& other) noexcept;
    CodeList(const CodeList&) = delete;
    CodeList& operator=(const CodeList&) = delete;

    int16_t Count() const { return ItemCount; }
    int16_t Capacity() const { return SlotCount; }
    bool HasSlots() const { return Items != nullptr; }

    // Empties the list; the capacity and the slots stay.
    void Clear() { ItemCount = 0; }
    // False, and nothing changed, when the list is full.
    bool Push(const CodeItem& item) {
        if (ItemCount >= SlotCount)
            return false;
        Items[ItemCount++] = item;
        return true;
    }
    std::optional<CodeItem> Pop() {
        if (ItemCount < 1)
            return std::nullopt;
        return Items[--ItemCount];
    }
    std::optional<CodeItem> ItemAt(int16_t index) const {
        if (index < 1 || index > ItemCount)
            return std::nullopt;
        return Items[index - 1];
    }
    // Replaces item i (1..Count); false outside that range.
    bool SetItemAt(int16_t index, const CodeItem& item);
    // Appends every item of other, in order; false, and nothing changed, when they do not fit.
    bool Append(const CodeList& other);
    // Keeps exactly Count() slots, so that every further Push is refused.
    void ShrinkToFit();

    // The held items as a contiguous range, for loops that only read.
    const CodeItem* begin() const { return Items.get(); }
    const CodeItem* end() const { return Items.get() + ItemCount; }

private:
    std::unique_ptr<CodeItem[]> Items;
    int16_t ItemCount = 0;
    int16_t SlotCount = 0;
};

} // namespace zorv

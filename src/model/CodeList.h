#pragma once
// A list of code items with a capacity fixed at creation: a compiled formula, or the
// evaluation stack. Items are held by value; indices run from 1 to Count().

#include "model/CodeItem.h"

#include <cstdint>
#include <memory>
#include <new>
#include <optional>

namespace zorv {

class CodeList {
public:
    static constexpr int16_t DefaultCapacity = 1000;

    explicit CodeList(int16_t capacity = DefaultCapacity);
    // A moved-from list is left empty with no slots, so it refuses every push.
    // Inline, so that a list made and moved on at once keeps its counts in registers.
    CodeList(CodeList&& other) noexcept
        : Items(std::move(other.Items)), ItemCount(other.ItemCount), SlotCount(other.SlotCount) {
        other.ItemCount = 0;
        other.SlotCount = 0;
    }
    CodeList& operator=(CodeList&& other) noexcept {
        if (this != &other) {
            Items = std::move(other.Items);
            ItemCount = other.ItemCount;
            SlotCount = other.SlotCount;
            other.ItemCount = 0;
            other.SlotCount = 0;
        }
        return *this;
    }
    CodeList(const CodeList&) = delete;
    CodeList& operator=(const CodeList&) = delete;
    // A list of the same capacity holding the same items; copies are made only on purpose.
    CodeList Copy() const;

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
    // Push of a real item ('r', arity 0), written field by field into its slot.
    bool PushReal(float value) {
        const int16_t index = ItemCount;
        if (index >= SlotCount)
            return false;
        CodeItem& slot = Items[index];
        slot.Arity = 0;
        slot.Kind = 'r';
        slot.SetReal(value);
        // The count is written last, so that the compiler can keep it in a register: the
        // item's fields may alias it, the count written after them cannot be changed by them.
        ItemCount = static_cast<int16_t>(index + 1);
        return true;
    }
    std::optional<CodeItem> Pop() {
        if (ItemCount < 1)
            return std::nullopt;
        return Items[--ItemCount];
    }
    // Pop for the evaluator's inner loop: the top item's kind and payload read as a real;
    // false when the list is empty.
    bool PopReal(char& kind, float& value) {
        if (ItemCount < 1)
            return false;
        const CodeItem& top = Items[--ItemCount];
        kind = top.Kind;
        value = top.Real();
        return true;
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
    // A list of exactly Count() slots holding the same items, as ShrinkToFit leaves this one;
    // this list keeps its slots, for the next use.
    CodeList FittedCopy() const;

    // The held items as a contiguous range, for loops that only read.
    const CodeItem* begin() const { return Items.get(); }
    const CodeItem* end() const { return Items.get() + ItemCount; }

private:
    // Slots are storage for items, not items: a slot gets its item when one is written there,
    // so making a list of 1000 slots costs its allocation and no more.
    struct SlotRelease {
        void operator()(CodeItem* storage) const { ::operator delete(storage); }
    };
    using SlotArray = std::unique_ptr<CodeItem[], SlotRelease>;
    static SlotArray MakeSlots(int16_t count);

    SlotArray Items;
    int16_t ItemCount = 0;
    int16_t SlotCount = 0;
};

} // namespace zorv

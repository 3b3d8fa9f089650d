#include "model/CodeList.h"

#include <algorithm>

namespace zorv {

// CodeItem is an aggregate, so the storage holds its items as soon as it is allocated.
CodeList::Slots CodeList::NewSlots(int16_t count) {
    return Slots(static_cast<CodeItem*>(::operator new(sizeof(CodeItem) * count)));
}

CodeList::CodeList(int16_t capacity)
    : Items(capacity > 0 ? NewSlots(capacity) : nullptr), SlotCount(capacity > 0 ? capacity : 0) {}

CodeList CodeList::Copy() const {
    CodeList copy(SlotCount);
    std::copy(begin(), end(), copy.Items.get());
    copy.ItemCount = ItemCount;
    return copy;
}

bool CodeList::SetItemAt(int16_t index, const CodeItem& item) {
    if (index < 1 || index > ItemCount)
        return false;
    Items[index - 1] = item;
    return true;
}

bool CodeList::Append(const CodeList& other) {
    if (other.ItemCount > SlotCount - ItemCount)
        return false;
    std::copy(other.begin(), other.end(), Items.get() + ItemCount);
    ItemCount = static_cast<int16_t>(ItemCount + other.ItemCount);
    return true;
}

void CodeList::ShrinkToFit() {
    *this = FittedCopy();
}

CodeList CodeList::FittedCopy() const {
    CodeList fitted(ItemCount);
    std::copy(begin(), end(), fitted.Items.get());
    fitted.ItemCount = ItemCount;
    return fitted;
}

} // namespace zorv

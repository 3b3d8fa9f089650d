#include "model/CodeList.h"

#include <algorithm>

namespace zorv {

// CodeItem is an aggregate, so the storage operator new gives holds items as soon as they are
// written; slots above the count are never read.
CodeList::SlotArray CodeList::MakeSlots(int16_t count) {
    if (count <= 0)
        return nullptr;
    return SlotArray(
        static_cast<CodeItem*>(::operator new(sizeof(CodeItem) * static_cast<std::size_t>(count))));
}

CodeList::CodeList(int16_t capacity)
    : Items(MakeSlots(capacity)), SlotCount(capacity > 0 ? capacity : 0) {}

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
    // Compares with the free slots: at 990 of 1000, ten items fit and eleven are refused.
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

/*
 * Numbers names in order of arrival and finds them again through a hash index with linear probing.
 * Entries holds the data and Slots only numbers into it, so growing the index never renumbers an
 * entry. Append does not look for duplicates; a caller that wants unique names calls Find first.
 */
#include "files/SymbolTable.h"

namespace zorv {

namespace {

// FNV-1a, its bits then spread so that the low ones, which pick the slot, depend on every
// character.
uint32_t HashOf(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    hash ^= hash >> 16;
    hash *= 0x85ebca6bu;
    hash ^= hash >> 13;
    return hash;
}

uint16_t TagOf(uint32_t hash) {
    return static_cast<uint16_t>(hash >> 16);
}

constexpr std::size_t FirstIndexSize = 64;

} // namespace

int16_t SymbolTable::Find(std::string_view name) const {
    if (Slots.empty())
        return 0;
    const uint32_t hash = HashOf(name);
    const std::size_t mask = Slots.size() - 1;
    // Ends at a match or a free slot; there is always a free one, because Append keeps at least
    // half of them free.
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot slot = Slots[at];
        if (slot.Number == 0)
            return 0;
        // The tag only rules entries out; equal tags can belong to different names, so the name
        // decides.
        if (slot.Tag == TagOf(hash) && Entries[slot.Number - 1].Name == name)
            return slot.Number;
    }
}

int16_t SymbolTable::Append(std::string_view name, bool hasFormula) {
    if (IsFull())
        return 0;
    // Grown before the new entry is added: 64 slots take 32 names, and the 33rd doubles them to
    // 128.
    if (2 * (Entries.size() + 1) > Slots.size())
        GrowIndex();
    Entries.push_back(SymbolEntry{std::string(name), hasFormula, std::nullopt, {}});
    const auto number = Count();
    Index(number, HashOf(name));
    return number;
}

void SymbolTable::Index(int16_t number, uint32_t hash) {
    const std::size_t mask = Slots.size() - 1;
    std::size_t at = hash & mask;
    while (Slots[at].Number != 0)
        at = (at + 1) & mask;
    Slots[at] = {number, TagOf(hash)};
}

void SymbolTable::GrowIndex() {
    // Emptied as well as enlarged: the mask changes with the size, so every name has to be placed
    // anew.
    Slots.assign(Slots.empty() ? FirstIndexSize : 2 * Slots.size(), Slot{});
    for (int16_t number = 1; number <= Count(); ++number)
        Index(number, HashOf((*this)[number].Name));
}

} // namespace zorv

#pragma once
// The identifiers of one formula file, numbered from 1 in the order of their first appearance.
// A hash index beside the ordered entries keeps every lookup constant in time, so that
// loading stays linear in the file.

#include "model/CodeList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

inline constexpr int MaxIdentifiers = 16000;

struct SymbolEntry {
    std::string Name; // normal form
    bool HasFormula = false;
    std::optional<CodeList> Code;
    std::vector<double> Numerals; // the formula's numerals in double (see ParseContext)
};

class SymbolTable {
public:
    int16_t Count() const { return static_cast<int16_t>(Entries.size()); }
    bool IsFull() const { return Entries.size() >= MaxIdentifiers; }

    // The number of the entry with exactly this normal form, 0 when there is none.
    int16_t Find(std::string_view name) const;
    // Adds an entry at the end and gives its number; 0, and nothing added, when full.
    int16_t Append(std::string_view name, bool hasFormula);

    // Entry 1..Count(). The index finds an entry by its Name: lookups are true only while
    // every Name stays as it was appended.
    SymbolEntry& operator[](int16_t number) { return Entries[number - 1]; }
    const SymbolEntry& operator[](int16_t number) const { return Entries[number - 1]; }

private:
    // An entry's number with the upper bits of its name's hash, so that most probes that do
    // not match are told without reading the entry.
    struct Slot {
        int16_t Number = 0; // 0: free
        uint16_t Tag = 0;
    };
    void Index(int16_t number, uint32_t hash);
    void GrowIndex();

    std::vector<SymbolEntry> Entries;
    std::vector<Slot> Slots; // open addressing, a power of two in size, at most half in use
};

} // namespace zorv

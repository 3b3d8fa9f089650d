/*
 * Appends to the entries and the index together, so that the number found for a name leads to its
 * entry.
 */
#include "files/SymbolTable.h"

namespace zorv {

int16_t SymbolTable::Find(std::string_view name) const {
    const auto found = Numbers.find(std::string(name));
    return found == Numbers.end() ? 0 : found->second;
}

int16_t SymbolTable::Append(std::string_view name, bool hasFormula) {
    if (IsFull())
        return 0;
    Entries.push_back(SymbolEntry{std::string(name), hasFormula, std::nullopt});
    // Count() after the push is the number counted from 1: the first entry gets 1.
    const auto number = Count();
    Numbers.emplace(Entries.back().Name, number);
    return number;
}

} // namespace zorv

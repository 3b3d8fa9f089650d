/*
 * Checks that names get numbers from 1 in the order they are appended and are found again by exact
 * spelling. Zero stands for a name not found and for an entry refused by a full table.
 */
#include "files/SymbolTable.h"

#include <gtest/gtest.h>

#include <string>

using zorv::MaxIdentifiers;
using zorv::SymbolTable;

namespace {

// Names alike in length and characters, as a lattice's are, so that many share slots.
std::string NameOf(int i) {
    return "X" + std::to_string(i);
}

} // namespace

TEST(SymbolTable, FindsEveryNameByItsNumberUpToTheLimit) {
    SymbolTable symbols;
    EXPECT_EQ(symbols.Find("X1"), 0);
    for (int i = 1; i <= MaxIdentifiers; ++i) {
        ASSERT_EQ(symbols.Find(NameOf(i)), 0) << i;
        // HasFormula alternates, so an entry stored under a neighbour's number would show in the
        // second pass.
        ASSERT_EQ(symbols.Append(NameOf(i), i % 2 == 0), i);
    }
    EXPECT_TRUE(symbols.IsFull());
    EXPECT_EQ(symbols.Append("Y", false), 0);
    EXPECT_EQ(symbols.Count(), MaxIdentifiers);
    EXPECT_EQ(symbols.Find("Y"), 0);
    // Looked up again only once the table is full, so that numbers given early are shown to
    // survive all later entries.
    for (int i = 1; i <= MaxIdentifiers; ++i) {
        ASSERT_EQ(symbols.Find(NameOf(i)), i) << i;
        ASSERT_EQ(symbols[static_cast<int16_t>(i)].Name, NameOf(i));
        ASSERT_EQ(symbols[static_cast<int16_t>(i)].HasFormula, i % 2 == 0);
    }
}

TEST(SymbolTable, ComparesNamesExactly) {
    SymbolTable symbols;
    // One name is the beginning of the other, so a comparison over the shorter length would
    // confuse them.
    ASSERT_EQ(symbols.Append("Velo", false), 1);
    ASSERT_EQ(symbols.Append("Vel", false), 2);
    const struct {
        const char* Name;
        int16_t Number;
    } cases[] = {{"Velo", 1},  {"Vel", 2}, {"VELO", 0}, {"velo", 0},
                 {"Velo ", 0}, {"Ve", 0},  {"", 0},     {"Velox", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(symbols.Find(c.Name), c.Number) << c.Name;
}

TEST(SymbolTable, ASecondEntryOfANameIsNotFound) {
    SymbolTable symbols;
    ASSERT_EQ(symbols.Append("A", false), 1);
    // Append does not look for an existing entry: the copies get numbers 2 to 101, while Find
    // keeps giving the first. Whoever wants unique names has to call Find before.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(symbols.Append("A", true), i + 2);
    EXPECT_EQ(symbols.Find("A"), 1);
}

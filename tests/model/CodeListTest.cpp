/*
 * Checks a stack of code items with a fixed number of slots, 1000 unless the constructor is given
 * another. Positions count from 1, and ItemAt or Pop outside the items gives nullopt. A push that
 * finds no free slot returns false and changes nothing, which is also how lists that were moved
 * from or shrunk answer. Clear resets the count but neither frees slots nor brings them back.
 */
#include "model/CodeList.h"

#include <gtest/gtest.h>

#include <vector>

using zorv::CodeItem;
using zorv::CodeList;

namespace {

// Copies just the items, so lists of different capacity can be compared.
std::vector<CodeItem> ItemsOf(const CodeList& list) {
    return std::vector<CodeItem>(list.begin(), list.end());
}

} // namespace

TEST(CodeList, RefusesThePushBeyondItsCapacity) {
    CodeList list;
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(list.Push(CodeItem::MakeReal(static_cast<float>(i))));
    EXPECT_FALSE(list.Push(CodeItem::MakeReal(1.0f)));
    EXPECT_EQ(list.Count(), 1000);
    // The last accepted push had i = 999 and sits at position 1000; the refused 1.0 has not
    // overwritten it.
    EXPECT_EQ(list.ItemAt(1000), CodeItem::MakeReal(999.0f));
    list.Clear();
    EXPECT_EQ(list.Capacity(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(list.Push(CodeItem::MakeReal(0.0f)));
}

// A moved-from list once kept its counts while its slots were gone, so a push wrote
// through a null array.
TEST(CodeList, AMovedFromListRefusesPushes) {
    CodeList list;
    ASSERT_TRUE(list.Push(CodeItem::MakeReal(1.0f)));
    CodeList moved(std::move(list));
    EXPECT_EQ(moved.Count(), 1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_FALSE(list.Push(CodeItem::MakeReal(2.0f)));
    CodeList assigned;
    // Move assignment must empty its source just as the move constructor does.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.ItemAt(1), CodeItem::MakeReal(1.0f));
    EXPECT_FALSE(moved.Push(CodeItem::MakeReal(2.0f)));
}

TEST(CodeList, PopAndItemAtOutsideTheItemsGiveNone) {
    CodeList list;
    // Popping an empty list must leave the count at 0, not take it to -1.
    EXPECT_EQ(list.Pop(), std::nullopt);
    EXPECT_EQ(list.Count(), 0);
    list.Push(CodeItem::MakeReal(1.0f));
    list.Push(CodeItem::MakeOperator('+', 2));
    EXPECT_EQ(list.ItemAt(0), std::nullopt);
    EXPECT_EQ(list.ItemAt(3), std::nullopt);
    EXPECT_EQ(list.ItemAt(2), CodeItem::MakeOperator('+', 2));
    EXPECT_EQ(list.Pop(), CodeItem::MakeOperator('+', 2));
    EXPECT_EQ(list.Count(), 1);
}

TEST(CodeList, ShrinkToFitKeepsTheItemsAndRefusesFurtherPushes) {
    CodeList list;
    list.Push(CodeItem::MakeIndexed('v', 3));
    list.Push(CodeItem::MakeTime());
    // Gives up the 998 free slots, so the list is full with its two items.
    list.ShrinkToFit();
    EXPECT_EQ(list.Capacity(), 2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ItemAt(1), CodeItem::MakeIndexed('v', 3));
    EXPECT_EQ(list.ItemAt(2), CodeItem::MakeTime());
    EXPECT_FALSE(list.Push(CodeItem::MakeReal(1.0f)));
}

TEST(CodeList, FittedCopyIsFullAndTheListKeepsItsSlots) {
    CodeList list;
    list.Push(CodeItem::MakeIndexed('v', 3));
    list.Push(CodeItem::MakeTime());
    CodeList fitted = list.FittedCopy();
    EXPECT_EQ(fitted.Capacity(), 2);
    EXPECT_EQ(ItemsOf(fitted), ItemsOf(list));
    EXPECT_FALSE(fitted.Push(CodeItem::MakeReal(1.0f)));
    EXPECT_EQ(list.Capacity(), 1000);
    // Reused, the list holds only what is pushed after Clear.
    list.Clear();
    list.Push(CodeItem::MakeReal(2.0f));
    EXPECT_EQ(ItemsOf(list), std::vector<CodeItem>{CodeItem::MakeReal(2.0f)});
    // Position 2 held the time item before Clear; ItemAt goes by the count, now 1, and no longer
    // gives it.
    EXPECT_EQ(list.ItemAt(2), std::nullopt);
    EXPECT_FALSE(CodeList().FittedCopy().HasSlots());
}

TEST(CodeList, ShrinkToFitOnAnEmptyListLeavesNoSlots) {
    CodeList list;
    list.ShrinkToFit();
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_FALSE(list.HasSlots());
    EXPECT_FALSE(list.Push(CodeItem::MakeReal(1.0f)));
    // Clear does not allocate again: a list without slots stays unusable for pushes.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Pop(), std::nullopt);
}

TEST(CodeList, AppendAddsAllOrNothing) {
    CodeList source;
    source.Push(CodeItem::MakeReal(1.0f));
    source.Push(CodeItem::MakeReal(2.0f));
    CodeList target(3);
    ASSERT_TRUE(target.Append(source));
    EXPECT_EQ(target.Count(), 2);
    // Two items plus two more exceed the three slots. One would still fit, but a part is never
    // added, so the count stays 2.
    EXPECT_FALSE(target.Append(source));
    EXPECT_EQ(target.Count(), 2);
    EXPECT_EQ(target.ItemAt(2), CodeItem::MakeReal(2.0f));
}

#include "model/CodeList.h"

#include <gtest/gtest.h>

using zorv::CodeItem;
using zorv::CodeList;

TEST(CodeList, RefusesThePushBeyondItsCapacity) {
    CodeList list;
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(list.Push(CodeItem::MakeReal(static_cast<float>(i))));
    EXPECT_FALSE(list.Push(CodeItem::MakeReal(1.0f)));
    EXPECT_EQ(list.Count(), 1000);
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
    assigned = std::move(moved);
    EXPECT_EQ(assigned.ItemAt(1), CodeItem::MakeReal(1.0f));
    EXPECT_FALSE(moved.Push(CodeItem::MakeReal(2.0f)));
}

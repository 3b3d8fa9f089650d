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

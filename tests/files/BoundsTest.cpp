/*
 * Feeds bound lines such as "0 <= X <= 1000" to the reader and checks what reaches the model. A
 * single line yields either a record for a variable or nothing, and a line about time sets the
 * model's step limit as a side effect. Reading a whole stream stores the records in the model's
 * restriction list and reports how many were kept and dropped. The tests start from a fresh
 * fixture, because both step limit and restrictions stay in the model between calls.
 */
#include "files/BoundsReader.h"
#include "files/InitialState.h"

#include "../model/ModelBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

namespace zorv {
namespace {

using test::MakeModel;

// Variables X and Y, constant A, and the record that leads the reader to the model.
struct BoundsFixture {
    // Declared before State, so it is built first and destroyed last; State is attached to this
    // object and must not outlive it.
    std::unique_ptr<FormulaSystem> Model = MakeModel({"X", "Y"}, {"", ""}, {"A"});
    InitialState State;
    BoundsFixture() { State.AttachModel(*Model); }
};

constexpr float Any = std::numeric_limits<float>::quiet_NaN(); // a bound not in force

// Strict and non-strict signs give the same record: "X < 10" and "X <= 10" both store High = 10.
// An equals sign sets both bounds to one value. A double bound must rise from left to right, so "5
// > X > 0" gives nothing, and neither does a bound on the constant A.
TEST(Bounds, LineFormsGiveRecordsOrNothing) {
    struct Case {
        const char* Line;
        bool Record;
        int16_t Var;
        float Low;  // Any when HasLow is false
        float High; // Any when HasHigh is false
    };
    const Case cases[] = {
        {"X < 10", true, 1, Any, 10.0f},
        {"X <= 10", true, 1, Any, 10.0f},
        {"10 > X", true, 1, Any, 10.0f},
        {"10>=x", true, 1, Any, 10.0f},
        {"X >= 0", true, 1, 0.0f, Any},
        {"X > 0", true, 1, 0.0f, Any},
        {"0 <= X", true, 1, 0.0f, Any},
        {"0 < X", true, 1, 0.0f, Any},
        {"X = 3", true, 1, 3.0f, 3.0f},
        {"3 = y", true, 2, 3.0f, 3.0f},
        {"-5 < X < 5", true, 1, -5.0f, 5.0f},
        {"-5 <= X <= 5", true, 1, -5.0f, 5.0f},
        {" 0<=Y<=1e3\t", true, 2, 0.0f, 1000.0f},
        {"-1.5e-2 <= Y", true, 2, -0.015f, Any},
        {"5 > X > 0", false, 0, Any, Any},
        {"A < 1", false, 0, Any, Any},
        {"X < Y", false, 0, Any, Any},
        {"1 < 2", false, 0, Any, Any},
        {"X => 5", false, 0, Any, Any},
        {"X =< 5", false, 0, Any, Any},
        {"X < ", false, 0, Any, Any},
        {"< 5", false, 0, Any, Any},
        {"1 << 5", false, 0, Any, Any},
        {"1 < X < ", false, 0, Any, Any},
        {"1 < Z < 5", false, 0, Any, Any},
        {"X < 1 2", false, 0, Any, Any},
        {"X 10", false, 0, Any, Any},
        {"   ", false, 0, Any, Any},
        {"", false, 0, Any, Any},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        BoundsFixture f;
        const auto record = ReadBoundsLine(f.State, c.Line);
        // Asserted rather than expected, since the checks below dereference the record whenever
        // the table promises one.
        ASSERT_EQ(record.has_value(), c.Record);
        EXPECT_FALSE(f.Model->StepLimitSet);
        if (!record)
            continue;
        EXPECT_EQ(record->VarIndex, c.Var);
        // The self-comparison is false only for NaN, so it turns Any into "no bound": for "X < 10"
        // it expects HasLow false and HasHigh true.
        EXPECT_EQ(record->HasLow, c.Low == c.Low);
        EXPECT_EQ(record->HasHigh, c.High == c.High);
        if (record->HasLow) {
            EXPECT_EQ(record->Low, c.Low);
        }
        if (record->HasHigh) {
            EXPECT_EQ(record->High, c.High);
        }
    }
}

// T and N in either case name the time, and only an upper limit or an equality with a whole number
// is taken. 99999999999 is refused because it exceeds the int32_t maximum of 2147483647. A refused
// line leaves the limit at 0 and unset.
TEST(Bounds, StepLimitLines) {
    struct Case {
        const char* Line;
        bool Set;
        int32_t Limit;
    };
    const Case cases[] = {
        {"t <= 1000", true, 1000}, {"T < 1000", true, 1000},      {"N = 1000", true, 1000},
        {"1000 >= n", true, 1000}, {"1000 > t", true, 1000},      {"1000 = T", true, 1000},
        {"t <= -3", true, -3},     {"T > 10", false, 0},          {"10 < T", false, 0},
        {"T < 10.5", false, 0},    {"T >= 10", false, 0},         {"10 <= n", false, 0},
        {"0 < T < 10", false, 0},  {"t < 99999999999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        BoundsFixture f;
        EXPECT_FALSE(ReadBoundsLine(f.State, c.Line).has_value());
        EXPECT_EQ(f.Model->StepLimitSet, c.Set);
        EXPECT_EQ(f.Model->StepLimit, c.Limit);
    }
}

TEST(Bounds, FileKeepsRecordsInLineOrderAndTheLastStepLimit) {
    BoundsFixture f;
    // The text mixes a CR LF ending, an empty line, an unreadable line and a last line without its
    // end. Three lines bound variables; T = 400 then overrides t <= 500.
    std::istringstream file("0 <= X <= 1000\r\nY >= 0\n\nnonsense\nt <= 500\nX < 7\nT = 400");
    const BoundsReadResult result = ReadBounds(f.State, file);
    EXPECT_EQ(result.Kept, 3);
    EXPECT_EQ(result.Dropped, 0);
    ASSERT_EQ(f.Model->RestrictionCount, 3);
    // Records are numbered from 1, so three of them need four elements, with element 0 unused by
    // the count.
    ASSERT_EQ(f.Model->Restrictions.size(), 4u);
    EXPECT_EQ(f.Model->Restrictions[1].VarIndex, 1);
    EXPECT_EQ(f.Model->Restrictions[1].High, 1000.0f);
    EXPECT_EQ(f.Model->Restrictions[2].VarIndex, 2);
    EXPECT_TRUE(f.Model->Restrictions[2].HasLow);
    EXPECT_FALSE(f.Model->Restrictions[2].HasHigh);
    EXPECT_EQ(f.Model->Restrictions[3].High, 7.0f);
    EXPECT_TRUE(f.Model->StepLimitSet);
    EXPECT_EQ(f.Model->StepLimit, 400);
}

TEST(Bounds, AFileWithoutRecordsKeepsTheEarlierOnes) {
    BoundsFixture f;
    std::istringstream first("X < 1\nY < 2\n");
    ReadBounds(f.State, first);
    std::istringstream ignored("A < 1\n   \nt <= 50\n");
    EXPECT_EQ(ReadBounds(f.State, ignored).Kept, 0);
    EXPECT_EQ(f.Model->RestrictionCount, 2);
    EXPECT_EQ(f.Model->StepLimit, 50);
    // One valid record is enough to replace the whole earlier set, so the two records shrink to
    // one instead of growing to three.
    std::istringstream replacing("Y > -1\n");
    EXPECT_EQ(ReadBounds(f.State, replacing).Kept, 1);
    ASSERT_EQ(f.Model->RestrictionCount, 1);
    EXPECT_EQ(f.Model->Restrictions[1].VarIndex, 2);
}

TEST(Bounds, RecordsBeyondTheLimitAreDroppedAndCounted) {
    BoundsFixture f;
    std::string text;
    // The bounds are 0, 1, 2 and so on, so each record shows its line: the last one kept must hold
    // MaxRestrictions - 1, and the two after it are dropped.
    for (int i = 0; i < MaxRestrictions + 2; ++i)
        text += "X < " + std::to_string(i) + "\n";
    // A step limit takes no place in the restriction list, so it must still be read when the list
    // is full.
    text += "t <= 9\n";
    std::istringstream file(text);
    const BoundsReadResult result = ReadBounds(f.State, file);
    EXPECT_EQ(result.Kept, MaxRestrictions);
    EXPECT_EQ(result.Dropped, 2);
    EXPECT_EQ(f.Model->RestrictionCount, MaxRestrictions);
    EXPECT_EQ(f.Model->Restrictions.back().High, static_cast<float>(MaxRestrictions - 1));
    EXPECT_EQ(f.Model->StepLimit, 9);
}

} // namespace
} // namespace zorv

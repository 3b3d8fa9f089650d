/*
 * Checks when a model has to stop and how its limits read as text. The cases build a small model,
 * install restriction records and set values or counters directly, without running a step.
 * ExitConditionIndex returns -1 when nothing holds, 0 for the step limit and otherwise the
 * position of the first violated record, counted from 1. RestrictionText takes the same numbers.
 * The step limit is tested before the records, so it hides a violated bound.
 */
#include "model/FormulaSystem.h"

#include "ModelBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace zorv {
namespace {

using test::MakeRunningModel;

// A missing bound clears its flag and stores 0 as the number. Only the flag tells it from a real
// bound at 0, so Low and High mean nothing unless their flags are set.
Restriction Bounds(int16_t var, std::optional<float> low, std::optional<float> high) {
    Restriction r;
    r.VarIndex = var;
    r.HasLow = low.has_value();
    r.Low = low.value_or(0.0f);
    r.HasHigh = high.has_value();
    r.High = high.value_or(0.0f);
    return r;
}

void SetRestrictions(FormulaSystem& model, const std::vector<Restriction>& records) {
    // Entry 0 is a filler that puts record i at index i, and the count leaves it out. Assigning
    // first also drops earlier records, so a second call replaces them.
    model.Restrictions.assign(1, Restriction{});
    model.Restrictions.insert(model.Restrictions.end(), records.begin(), records.end());
    model.RestrictionCount = static_cast<int16_t>(records.size());
}

// The run state is prepared here, so Values and Undefined already have entries 1 and 2 for the
// tests to write.
std::unique_ptr<FormulaSystem> TwoVariables() {
    return MakeRunningModel({"X", "Y"}, {"X", "Y"}, {0.0f, 0.0f});
}

TEST(ExitCondition, FirstConditionThatHolds) {
    // Both bounds are inclusive; 1.0000001f is the next float above 1 and already fires. The
    // expected number is the record's position and not its variable: with records for variables 2
    // and 1 both violated, the answer is 1 because the record for variable 2 comes first.
    const struct {
        const char* Name;
        std::vector<Restriction> Records;
        float X, Y;
        bool XUndefined;
        int16_t Expected;
    } cases[] = {
        {"no records", {}, 5, 5, false, -1},
        {"inside", {Bounds(1, 0, 1)}, 0.5f, 0, false, -1},
        {"equal to High is inside", {Bounds(1, 0, 1)}, 1, 0, false, -1},
        {"equal to Low is inside", {Bounds(1, 0, 1)}, 0, 0, false, -1},
        {"above High", {Bounds(1, 0, 1)}, 1.0000001f, 0, false, 1},
        {"below Low", {Bounds(1, 0, 1)}, -0.0000001f, 0, false, 1},
        {"only High in force", {Bounds(1, std::nullopt, 1)}, -1e30f, 0, false, -1},
        {"only Low in force", {Bounds(1, 0, std::nullopt)}, 1e30f, 0, false, -1},
        {"neither bound in force", {Bounds(1, std::nullopt, std::nullopt)}, 1e30f, 0, false, -1},
        {"two violated: the first wins", {Bounds(2, 0, 1), Bounds(1, 0, 1)}, 5, 5, false, 1},
        {"the second violated", {Bounds(1, 0, 1), Bounds(2, 0, 1)}, 0.5f, 5, false, 2},
        {"an undefined variable never fires", {Bounds(1, 0, 1), Bounds(2, 0, 1)}, 5, 5, true, 2},
        {"a variable outside the model is skipped",
         {Bounds(3, 0, 1), Bounds(0, 0, 1)},
         5,
         5,
         false,
         -1},
    };
    for (const auto& c : cases) {
        auto model = TwoVariables();
        SetRestrictions(*model, c.Records);
        model->Values[1] = c.X;
        model->Values[2] = c.Y;
        // X keeps its out-of-range value 5 in this case, so the flag alone silences record 1 and
        // lets record 2 fire.
        model->Undefined[1] = c.XUndefined;
        EXPECT_EQ(model->ExitConditionIndex(), c.Expected) << c.Name;
        EXPECT_EQ(model->ExitConditionReached(), c.Expected >= 0) << c.Name;
    }
}

TEST(ExitCondition, TheStepLimitIsTestedFirst) {
    // The limit holds once the counter is equal to or above it. At 99 of 100 it does not hold yet,
    // and record 1 answers instead because X is 2 with a High of 1. A negative limit such as -5
    // has already been passed at counter 0.
    const struct {
        int32_t Limit;
        int32_t Counter;
        int16_t Expected;
    } cases[] = {
        {100, 100, 0}, {100, 101, 0}, {100, 99, 1}, {-5, 0, 0}, {0, -1, 1},
    };
    for (const auto& c : cases) {
        auto model = TwoVariables();
        SetRestrictions(*model, {Bounds(1, 0, 1)});
        model->Values[1] = 2.0f;
        model->StepLimitSet = true;
        model->StepLimit = c.Limit;
        model->StepCounter = c.Counter;
        EXPECT_EQ(model->ExitConditionIndex(), c.Expected) << c.Limit << " " << c.Counter;
    }
}

TEST(ExitCondition, AStepLimitAtTheStartStepHoldsAfterReset) {
    auto model = TwoVariables();
    model->StartStep = 50;
    model->StepLimit = 50;
    model->StepLimitSet = true;
    // The reset takes the counter from StartStep, so StartStep must be set before it. The limit
    // then holds at 50 before any step has run.
    model->ResetToInitialState();
    EXPECT_TRUE(model->ExitConditionReached());
}

TEST(ExitCondition, AModelWithoutRunStateOnlyKnowsItsStepLimit) {
    // MakeModel creates no value arrays, so the record has nothing to be tested against and is
    // passed over. The step limit needs only the counter.
    auto model = test::MakeModel({"X"}, {"X"});
    SetRestrictions(*model, {Bounds(1, 0, 1)});
    EXPECT_EQ(model->ExitConditionIndex(), -1);
    model->StepLimitSet = true;
    EXPECT_EQ(model->ExitConditionIndex(), 0);
}

TEST(Restrictions, RestrictionOfVariableGivesTheFirstRecord) {
    auto model = TwoVariables();
    SetRestrictions(*model, {Bounds(2, 0, 1), Bounds(1, 0, 1), Bounds(1, 2, 3)});
    // Variable 1 has records at positions 2 and 3, and the first one wins. Here 0 means no record,
    // unlike the 0 of ExitConditionIndex.
    EXPECT_EQ(model->RestrictionOfVariable(1), 2);
    EXPECT_EQ(model->RestrictionOfVariable(2), 1);
    EXPECT_EQ(model->RestrictionOfVariable(0), 0);
    SetRestrictions(*model, {Bounds(2, 0, 1)});
    EXPECT_EQ(model->RestrictionOfVariable(1), 0);
}

TEST(Restrictions, Texts) {
    // The low bound is written without padding, while the high bound keeps its width of 10, hence
    // the spaces after the sign in X<= 10.000000. With neither bound in force only the variable's
    // name remains.
    const struct {
        Restriction Record;
        const char* Expected;
    } cases[] = {
        {Bounds(1, 0, 1), "0.000000<=X<=  1.000000"},
        {Bounds(1, std::nullopt, 10), "X<= 10.000000"},
        {Bounds(1, -2.5f, std::nullopt), "-2.500000<=X"},
        {Bounds(2, 500.5f, std::nullopt), "500.500000<=Y"},
        {Bounds(2, std::nullopt, 500.5f), "Y<=500.500000"},
        {Bounds(2, std::nullopt, -500.5f), "Y<=-500.500000"},
        {Bounds(1, std::nullopt, std::nullopt), "X"},
        {Bounds(1, 1e10f, std::nullopt), "10000000000.000000<=X"},
    };
    for (const auto& c : cases) {
        auto model = TwoVariables();
        SetRestrictions(*model, {c.Record});
        EXPECT_EQ(model->RestrictionText(1), c.Expected);
    }
}

TEST(Restrictions, StepLimitAndEmptyTexts) {
    auto model = TwoVariables();
    SetRestrictions(*model, {Bounds(1, 0, 1), Bounds(2, 0, 1)});
    // Index 0 belongs to the step limit, so it stays empty until StepLimitSet is true, whatever
    // records exist.
    EXPECT_EQ(model->RestrictionText(0), "");
    EXPECT_EQ(model->RestrictionText(-1), "");
    EXPECT_EQ(model->RestrictionText(3), "");
    EXPECT_EQ(model->RestrictionText(2), "0.000000<=Y<=  1.000000");
    model->StepLimitSet = true;
    model->StepLimit = 100;
    EXPECT_EQ(model->RestrictionText(0), "t<=100");
    model->StepLimit = -7;
    EXPECT_EQ(model->RestrictionText(0), "t<=-7");

    auto none = TwoVariables();
    EXPECT_EQ(none->RestrictionText(1), "");
}

} // namespace
} // namespace zorv

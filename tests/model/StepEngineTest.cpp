/*
 * Checks how a FormulaSystem is prepared, reset, stepped, zeroed, cleared and copied, by running
 * tiny models and reading their public fields. Formulas are in postfix order, so "1 3 t - /" means
 * 1 / (3 - t), and variables and constants are numbered from 1. MakeModel gives a model with no
 * run state until PrepareRunState is called, while MakeRunningModel gives one that can step at
 * once. A Step call runs up to ten iterations, writes iteration k to Buffers[k], leaves the last
 * result in Values and the state before the call in PrevValues, and stops early once a variable is
 * undefined.
 */
#include "model/FormulaSystem.h"

#include "ExactFloat.h"
#include "ModelBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace zorv {
namespace {

using test::Bits;
using test::MakeModel;
using test::MakeRunningModel;

// Buffer k's entry of every variable, as the plot windows read them.
float BufferValue(const FormulaSystem& model, int k, int i) {
    // Both indices count from 1 and neither is checked here: PrepareRunState leaves buffer 0
    // empty, so k = 0 would read past its end.
    return model.Buffers[k][i];
}

TEST(FormulaSystem, ColourSettingsSurviveClear) {
    FormulaSystem model;
    EXPECT_EQ(model.ColorCount, 1);
    EXPECT_EQ(model.ColorStepInterval, 0);
    // Neither value is the default, so a Clear that put the defaults back would be noticed.
    model.ColorCount = 5;
    model.ColorStepInterval = 20;
    model.Clear();
    EXPECT_EQ(model.ColorCount, 5);
    EXPECT_EQ(model.ColorStepInterval, 20);
}

TEST(FormulaSystem, ClearReleasesEveryPart) {
    // Clear has to work both before the run state exists and after a step has filled it.
    for (bool prepared : {false, true}) {
        auto model = MakeModel({"X", "Y"}, {"X", "Y"}, {"A"});
        if (prepared) {
            model->PrepareRunState();
            model->Step();
        }
        model->Clear();
        EXPECT_EQ(model->VarCount, 0);
        EXPECT_EQ(model->ConstCount, 0);
        EXPECT_EQ(model->StepCounter, 0);
        EXPECT_EQ(model->BufferCount, 0);
        EXPECT_TRUE(model->VarNames.empty());
        EXPECT_TRUE(model->ConstNames.empty());
        EXPECT_TRUE(model->Formulas.empty());
        EXPECT_FALSE(model->HasRunState());
        for (const auto& buffer : model->Buffers)
            EXPECT_TRUE(buffer.empty());
    }
}

TEST(RunState, PrepareOnAFreshModelZeroesEverything) {
    auto model = MakeModel({"X", "Y"}, {"X", "Y"}, {"A"});
    // Set beforehand to show that the first preparation turns it off; a repeated one leaves it on,
    // as PrepareAgainKeepsLoadedValues checks.
    model->StepLimitSet = true;
    model->StepCounter = 0;
    model->PrepareRunState();
    EXPECT_FALSE(model->StepLimitSet);
    EXPECT_EQ(model->StepCounter, 0);
    EXPECT_EQ(model->BufferCount, 0);
    // Two variables need three entries and one constant needs two, because numbering starts at 1.
    EXPECT_EQ(model->InitialValues, std::vector<float>(3, 0.0f));
    EXPECT_EQ(model->ConstValues, std::vector<float>(2, 0.0f));
    EXPECT_EQ(model->PrevValues, std::vector<float>(3, 0.0f));
    EXPECT_EQ(model->Values, std::vector<float>(3, 0.0f));
    EXPECT_EQ(model->PrevUndefined, std::vector<uint8_t>(3, 0));
    EXPECT_EQ(model->Undefined, std::vector<uint8_t>(3, 0));
    EXPECT_TRUE(model->Buffers[0].empty());
    for (int k = 1; k <= StepBufferCount; ++k)
        EXPECT_EQ(model->Buffers[k].size(), 3u) << k;
}

TEST(RunState, PrepareWithoutConstantsMakesNoConstantValues) {
    auto model = MakeModel({"X"}, {"X"});
    model->PrepareRunState();
    EXPECT_TRUE(model->ConstValues.empty());
    EXPECT_TRUE(model->ConstNames.empty());
}

TEST(RunState, PrepareAgainKeepsLoadedValues) {
    auto model = MakeModel({"X"}, {"X"}, {"A"});
    model->PrepareRunState();
    model->InitialValues[1] = 7.0f;
    model->ConstValues[1] = 3.0f;
    model->StepLimitSet = true;
    model->PrepareRunState();
    EXPECT_EQ(model->InitialValues[1], 7.0f);
    EXPECT_EQ(model->ConstValues[1], 3.0f);
    EXPECT_TRUE(model->StepLimitSet);
}

// With no variables there is nothing to prepare, so HasRunState stays false even after
// PrepareRunState. AllVariablesUndefined is true here because no variable is defined.
TEST(RunState, NothingHappensWithoutVariables) {
    FormulaSystem model;
    model.PrepareRunState();
    model.ResetToInitialState();
    model.Step();
    EXPECT_FALSE(model.HasRunState());
    EXPECT_EQ(model.StepCounter, 0);
    EXPECT_FALSE(model.VariableBecameUndefined());
    EXPECT_TRUE(model.AllVariablesUndefined());
}

TEST(RunState, AnUnpreparedModelIsLeftAlone) {
    auto model = MakeModel({"X"}, {"X 1 +"});
    // A reset that took effect would copy this 5 into StepCounter, so the 0 expected below proves
    // that it did nothing.
    model->StartStep = 5;
    model->ResetToInitialState();
    model->Step();
    EXPECT_EQ(model->StepCounter, 0);
    EXPECT_EQ(model->BufferCount, 0);
    EXPECT_FALSE(model->HasRunState());
    EXPECT_FALSE(model->VariableBecameUndefined());
    EXPECT_TRUE(model->AllVariablesUndefined());
}

// ZeroRunState clears values, constants and the step limit flag, but the counters and the plotted
// results stay. Buffer 10 therefore still holds 5 + 10 = 15 from the step before.
TEST(RunState, ZeroKeepsCountersAndBuffers) {
    auto model = MakeRunningModel({"X"}, {"X 1 +"}, {5.0f}, {"A"}, {2.0f});
    model->Step();
    model->StartStep = 4;
    model->StepLimitSet = true;
    model->ZeroRunState();
    EXPECT_FALSE(model->StepLimitSet);
    EXPECT_EQ(model->ConstValues[1], 0.0f);
    EXPECT_EQ(model->InitialValues[1], 0.0f);
    EXPECT_EQ(model->PrevValues[1], 0.0f);
    EXPECT_EQ(model->Values[1], 0.0f);
    EXPECT_EQ(model->StepCounter, 10);
    EXPECT_EQ(model->StartStep, 4);
    EXPECT_EQ(model->BufferCount, 10);
    EXPECT_EQ(BufferValue(*model, 10, 1), 15.0f);
}

TEST(RunState, ResetPutsTheRunAtTheInitialState) {
    auto model = MakeRunningModel({"X"}, {"1 3 t - /"}, {2.0f});
    // The first call stops at t = 3, where the divisor is zero. The second starts with X already
    // undefined, which is what sets PrevUndefined for the check below.
    model->Step();
    model->Step();
    const std::vector<float> previous = model->PrevValues;
    model->StartStep = 7;
    model->ResetToInitialState();
    EXPECT_EQ(model->StepCounter, 7);
    EXPECT_EQ(model->BufferCount, 0);
    EXPECT_EQ(model->Values[1], 2.0f);
    EXPECT_FALSE(model->Undefined[1]);
    EXPECT_TRUE(model->PrevUndefined[1]); // the previous state is not touched
    EXPECT_EQ(model->PrevValues, previous);
}

// The counter goes up before the formulas are evaluated, so iteration k of a run from 0 sees t =
// k. From a start of -3 the first iteration sees -2 and the tenth 7.
TEST(Step, TimeFillsEveryBuffer) {
    auto model = MakeRunningModel({"X"}, {"t"}, {0.0f});
    model->Step();
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(BufferValue(*model, k, 1), static_cast<float>(k)) << k;
    EXPECT_EQ(model->BufferCount, 10);
    EXPECT_EQ(model->StepCounter, 10);
    EXPECT_EQ(model->Values[1], 10.0f);
}

TEST(Step, StartsFromTheStartStep) {
    auto model = MakeRunningModel({"X"}, {"t"}, {0.0f});
    model->StartStep = -3;
    model->ResetToInitialState();
    model->Step();
    EXPECT_EQ(BufferValue(*model, 1, 1), -2.0f);
    EXPECT_EQ(model->StepCounter, 7);
}

TEST(Step, TenIterationsWithoutFailure) {
    auto model = MakeRunningModel({"X"}, {"X 1 +"}, {5.0f});
    model->Step();
    EXPECT_EQ(model->Values[1], 15.0f);
    EXPECT_EQ(model->PrevValues[1], 5.0f);
    EXPECT_EQ(model->BufferCount, 10);
}

TEST(Step, ConstantsAndFunctions) {
    auto model = MakeRunningModel({"X"}, {"A X * Sqrt"}, {4.0f}, {"A"}, {4.0f});
    model->Step();
    EXPECT_EQ(BufferValue(*model, 1, 1), 4.0f);
    EXPECT_EQ(model->Values[1], 4.0f);
}

// Results must not be stored until the whole iteration is done: X and Y swap from (1, 2) to (2,
// 1), whereas updating in place would give (2, 2). Ten swaps, an even number, bring back the
// initial pair.
TEST(Step, EveryFormulaReadsThePreviousIteration) {
    auto model = MakeRunningModel({"X", "Y"}, {"Y", "X"}, {1.0f, 2.0f});
    model->Step();
    EXPECT_EQ(BufferValue(*model, 1, 1), 2.0f);
    EXPECT_EQ(BufferValue(*model, 1, 2), 1.0f);
    EXPECT_EQ(BufferValue(*model, 2, 1), 1.0f);
    EXPECT_EQ(model->Values[1], 1.0f);
    EXPECT_EQ(model->Values[2], 2.0f);
}

// Entries left below the top of the stack are ignored and are not an error.
TEST(Step, TheTopmostEntryIsTheValue) {
    auto model = MakeRunningModel({"X"}, {"1 2 3"}, {0.0f});
    model->Step();
    EXPECT_EQ(model->Values[1], 3.0f);
    EXPECT_FALSE(model->Undefined[1]);
}

TEST(Step, AnEmptyFormulaIsUndefined) {
    auto model = MakeRunningModel({"X", "Y"}, {"", "Y 1 +"}, {0.0f, 0.0f});
    model->Step();
    EXPECT_TRUE(model->Undefined[1]);
    EXPECT_FALSE(model->Undefined[2]);
    // The failure of X does not cut its iteration short, so Y is still computed, but no second
    // iteration follows.
    EXPECT_EQ(model->BufferCount, 1);
}

// The divisor 3 - t gives 1/2, then 1/1, then zero at t = 3, so the failing iteration is counted
// and is the last.
TEST(Step, AFailureEndsTheCallAfterItsIteration) {
    auto model = MakeRunningModel({"X"}, {"1 3 t - /"}, {0.0f});
    model->Step();
    EXPECT_EQ(model->BufferCount, 3);
    EXPECT_EQ(model->StepCounter, 3);
    EXPECT_EQ(BufferValue(*model, 1, 1), 0.5f);
    EXPECT_EQ(BufferValue(*model, 2, 1), 1.0f);
    EXPECT_TRUE(model->Undefined[1]);
    EXPECT_TRUE(model->VariableBecameUndefined());
    EXPECT_TRUE(model->AllVariablesUndefined());

    model->Step();
    EXPECT_EQ(model->BufferCount, 1);
    EXPECT_EQ(model->StepCounter, 4);
    // X was undefined before this call too, and only a change from defined to undefined counts.
    EXPECT_FALSE(model->VariableBecameUndefined());
    // The formula succeeds again at t = 4 and writes its value, but the flag stays.
    EXPECT_EQ(BufferValue(*model, 1, 1), -1.0f);
    EXPECT_TRUE(model->Undefined[1]);
}

// Within a call Y = X reads plain values, so Y is still defined when X fails in iteration 3. The
// next call sees the flag of X from its start and makes Y undefined as well.
TEST(Step, UndefinednessSpreadsOneCallLater) {
    auto model = MakeRunningModel({"X", "Y"}, {"1 3 t - /", "X"}, {0.0f, 9.0f});
    model->Step();
    EXPECT_EQ(model->BufferCount, 3);
    EXPECT_TRUE(model->Undefined[1]);
    EXPECT_FALSE(model->Undefined[2]);
    EXPECT_EQ(BufferValue(*model, 3, 2), 1.0f); // X of iteration 2
    EXPECT_FALSE(model->AllVariablesUndefined());

    model->Step();
    EXPECT_EQ(model->BufferCount, 1);
    EXPECT_TRUE(model->Undefined[2]);
    // One newly undefined variable is enough: X was flagged already, Y is the new one.
    EXPECT_TRUE(model->VariableBecameUndefined());
    EXPECT_TRUE(model->AllVariablesUndefined());
}

// Y stays defined and gains 1 per call instead of 10, because X is undefined from the first
// iteration on.
TEST(Step, AnUndefinedVariableKeepsEveryLaterCallToOneIteration) {
    auto model = MakeRunningModel({"X", "Y"}, {"1 0 /", "Y 1 +"}, {0.0f, 0.0f});
    for (int call = 1; call <= 3; ++call) {
        model->Step();
        EXPECT_EQ(model->BufferCount, 1) << call;
        EXPECT_EQ(model->StepCounter, call) << call;
        EXPECT_EQ(model->Values[2], static_cast<float>(call)) << call;
    }
    EXPECT_FALSE(model->AllVariablesUndefined());
}

TEST(Step, IndicesOutsideTheModelMakeTheVariableUndefined) {
    auto model = MakeRunningModel({"X", "Y", "Z"}, {"X", "Y", "Z"}, {1.0f, 1.0f, 1.0f});
    // The compiled formula is replaced by an empty list first, so the bad index is the only item
    // in it. Valid variable indices here are 1 to 3.
    model->Formulas[1] = CodeList();
    model->Formulas[1].Push(CodeItem::MakeIndexed('v', 4));
    model->Formulas[2] = CodeList();
    model->Formulas[2].Push(CodeItem::MakeIndexed('c', 1)); // the model has no constants
    model->Formulas.pop_back();                             // and Z has no formula at all
    model->Step();
    EXPECT_TRUE(model->Undefined[1]);
    EXPECT_TRUE(model->Undefined[2]);
    EXPECT_TRUE(model->Undefined[3]);
}

// Starting at max - 1, iteration 1 sees max and iteration 2 wraps to min, which leaves min + 8
// after ten. As a float, 2147483647 rounds to 2147483648, and the literal in the check rounds the
// same way.
TEST(Step, TheStepCounterWrapsAround) {
    auto model = MakeRunningModel({"X"}, {"t"}, {0.0f});
    model->StartStep = std::numeric_limits<int32_t>::max() - 1;
    model->ResetToInitialState();
    model->Step();
    EXPECT_EQ(model->StepCounter, std::numeric_limits<int32_t>::min() + 8);
    EXPECT_EQ(Bits(BufferValue(*model, 1, 1)), Bits(2147483647.0f));
    EXPECT_EQ(Bits(BufferValue(*model, 2, 1)), Bits(-2147483648.0f));
}

TEST(Step, AllVariablesUndefinedOnlyWhenEveryOneIs) {
    const struct {
        std::vector<std::string> Formulas;
        bool AllUndefined;
    } cases[] = {
        {{"X", "Y"}, false},
        {{"1 0 /", "Y"}, false},
        {{"X", "0 Ln"}, false},
        {{"1 0 /", "0 Ln"}, true},
    };
    for (const auto& c : cases) {
        auto model = MakeRunningModel({"X", "Y"}, c.Formulas, {1.0f, 1.0f});
        // Flags are set by stepping, so even a model whose formulas are bound to fail starts out
        // defined.
        EXPECT_FALSE(model->AllVariablesUndefined());
        model->Step();
        EXPECT_EQ(model->AllVariablesUndefined(), c.AllUndefined) << c.Formulas[0];
    }
}

} // namespace
} // namespace zorv

namespace zorv {
namespace {

TEST(ModelCopy, ACopyRunsOnWithoutTouchingTheOriginal) {
    auto model =
        test::MakeRunningModel({"X", "Y"}, {"X a *", "Y 1 +"}, {1.5f, 0.0f}, {"a"}, {2.0f});
    model->Step();
    auto copy = model->Copy();
    EXPECT_EQ(copy->VarNames, model->VarNames);
    EXPECT_EQ(copy->Values, model->Values);
    EXPECT_EQ(copy->Buffers, model->Buffers);
    EXPECT_EQ(copy->StepCounter, model->StepCounter);
    // Changed in the copy alone: its next ten iterations multiply X by 3, while the original must
    // keep 2.
    copy->ConstValues[1] = 3.0f;
    copy->Step();
    // 1024 is 2 to the 10th from the shared steps and 59049 is 3 to the 10th from the copy's own.
    // Each intermediate product fits a float exactly, so comparing for equality is sound.
    EXPECT_EQ(copy->Values[1], 1.5f * 1024.0f * 59049.0f);
    EXPECT_EQ(copy->Values[2], 20.0f);
    EXPECT_EQ(model->Values[1], 1.5f * 1024.0f);
    EXPECT_EQ(model->StepCounter, 10);
    EXPECT_EQ(model->ConstValues[1], 2.0f);
}

} // namespace
} // namespace zorv

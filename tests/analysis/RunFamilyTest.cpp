#include "analysis/RunFamily.h"

#include "FamilyModels.h"
#include "analysis/Iterations.h"
#include "files/LineSource.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(RunFamily, FindsConstantsAndStartValuesByName) {
    test::LoadedModel henon = test::Henon();
    const FormulaSystem& model = *henon.Model;
    const auto x = FindValueTarget(model, "x");
    ASSERT_TRUE(x);
    EXPECT_EQ(x->Is, ValueTarget::Kind::StartValue);
    EXPECT_EQ(x->Index, 1);
    const auto b = FindValueTarget(model, "B");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Is, ValueTarget::Kind::Constant);
    EXPECT_EQ(b->Index, 2);
    EXPECT_FALSE(FindValueTarget(model, "Q"));
    EXPECT_FALSE(FindValueTarget(model, "t"));
    EXPECT_FALSE(FindValueTarget(model, "1a"));
    EXPECT_EQ(ValueOf(model, *b), 0.3f);
}

// A setting is one more values line: the reader's own rules, and the reset once all is
// defined.
TEST(RunFamily, SettingsGoThroughTheInitialValuesReader) {
    test::LoadedModel logistic = test::LoadModel("dX/dt= r*X*(1 - X);\n", {});
    InitialState& state = *logistic.State;
    EXPECT_TRUE(ApplySetting(state, "X = 0.25"));
    EXPECT_FALSE(state.AllDefined());
    EXPECT_FALSE(ApplySetting(state, "r = 3 4"));
    EXPECT_FALSE(ApplySetting(state, "Q = 1"));
    EXPECT_FALSE(ApplySetting(state, "r"));
    EXPECT_TRUE(ApplySetting(state, " r = 3.5e0 "));
    EXPECT_TRUE(state.AllDefined());
    EXPECT_EQ(logistic.Model->Values[1], 0.25f);
    EXPECT_TRUE(ApplySetting(state, "t = 100"));
    EXPECT_EQ(logistic.Model->StartStep, 100);
    EXPECT_EQ(logistic.Model->StepCounter, 100);

    // A line longer than a file's line is cut as one: its 256th character is not read.
    EXPECT_TRUE(ApplySetting(state, "r=" + std::string(252, ' ') + "2"));
    EXPECT_EQ(logistic.Model->ConstValues[1], 2.0f);
    EXPECT_FALSE(ApplySetting(state, "r=" + std::string(253, ' ') + "3"));
    EXPECT_TRUE(ApplySetting(state, "r=3" + std::string(252, ' ') + "and the rest"));
    EXPECT_EQ(logistic.Model->ConstValues[1], 3.0f);
}

TEST(LineLength, AWholeLineIsCutAsAFilesLineIs) {
    EXPECT_EQ(LineAsRead(std::string(255, 'x')), std::string(255, 'x'));
    EXPECT_FALSE(LineIsCut(std::string(255, 'x')));
    EXPECT_EQ(LineAsRead(std::string(255, 'x') + "yz"), std::string(255, 'x'));
    EXPECT_TRUE(LineIsCut(std::string(256, 'x')));
    EXPECT_EQ(LineAsRead(""), "");
}

// Every worker's copy runs alone: the same items give the same iterations on any thread.
TEST(RunFamily, WorkersRunIndependentCopies) {
    test::LoadedModel logistic = test::Logistic("3.7");
    const ValueTarget r = *FindValueTarget(*logistic.Model, "r");
    std::vector<float> reference;
    for (unsigned threads : {1u, 5u}) {
        RunFamily family(*logistic.Model, threads);
        std::vector<float> last(200);
        family.Sweep(
            last.size(), 3,
            [&](FormulaSystem& model, std::size_t item, unsigned) {
                SetValue(model, r, 2.5f + 0.0075f * static_cast<float>(item));
                model.ResetToInitialState();
                Iterate(model, 137, [&](const Iteration& it) {
                    last[item] = it.Values[1];
                    return true;
                });
            },
            [](WorkQueue::Chunk) { return true; });
        if (reference.empty())
            reference = last;
        EXPECT_EQ(last, reference);
    }
    // The model the family was made from is untouched.
    EXPECT_EQ(logistic.Model->ConstValues[1], 3.7f);
    EXPECT_EQ(logistic.Model->StepCounter, 0);
}

// Iterations are visited one by one, across engine calls, with their step numbers.
TEST(RunFamily, IteratesExactlyAcrossEngineCalls) {
    test::LoadedModel counter = test::LoadModel("dX/dt= X + 1;\n", {"X = 0", "t = 5"});
    FormulaSystem& model = *counter.Model;
    std::vector<float> seen;
    const uint64_t made = Iterate(model, 23, [&](const Iteration& it) {
        EXPECT_EQ(it.Step, 5 + static_cast<int32_t>(it.Number));
        EXPECT_EQ(it.Source[1] + 1.0f, it.Values[1]);
        seen.push_back(it.Values[1]);
        return true;
    });
    EXPECT_EQ(made, 23u);
    ASSERT_EQ(seen.size(), 23u);
    EXPECT_EQ(seen.back(), 23.0f);
    EXPECT_EQ(model.StepCounter, 35); // the last call ran on to a whole call
}

} // namespace
} // namespace zorv

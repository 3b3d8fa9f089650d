#include "analysis/RunFamily.h"

#include "FamilyModels.h"
#include "analysis/Iterations.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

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

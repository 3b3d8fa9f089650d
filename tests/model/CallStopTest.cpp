// The stop of an engine call: once asked, a call ends between formulas with no iteration
// given (BufferCount 0), whatever the engine and however native code shares its work; a stop
// never asked leaves every bit as without one.

#include "model/EngineKind.h"
#include "model/EngineSelection.h"
#include "model/FormulaSystem.h"

#include "ExactFloat.h"
#include "ModelBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorv {
namespace {

// n formulas of two powers of 32767 products each: native code shares an iteration of such a
// model among many pieces, and none makes a whole call at once.
std::unique_ptr<FormulaSystem> LongPowers(int n) {
    std::vector<std::string> names;
    std::vector<std::string> formulas;
    std::vector<float> values;
    for (int i = 1; i <= n; ++i)
        names.push_back("X" + std::to_string(i));
    for (int i = 1; i <= n; ++i) {
        const std::string next = names[static_cast<std::size_t>(i % n)];
        formulas.push_back(names[static_cast<std::size_t>(i - 1)] + " 32767 ^ " + next +
                           " 32767 ^ + 2 /");
        values.push_back(i % 3 == 0 ? 1.00001f : 0.99999f);
    }
    return test::MakeRunningModel(names, formulas, values);
}

struct Stepper {
    const char* Name;
    // One engine call of the model.
    std::function<void(FormulaSystem&)> Step;
};

std::vector<Stepper> Steppers(const FormulaSystem& model) {
    std::vector<Stepper> steppers;
    for (const EngineKind kind : {EngineKind::Reference, EngineKind::Compiled, EngineKind::Jit}) {
        steppers.push_back({EngineKindName(kind).data(), [kind](FormulaSystem& m) {
                                if (m.ActiveEngine() != kind)
                                    m.SelectEngine(kind);
                                m.Step();
                            }});
    }
#if ZORV_HAS_NATIVE
    // Threads from the smallest model on, every lane width.
    for (const NativeOptions options : {NativeOptions{1, 3, 0}, NativeOptions{0, 4, 0}}) {
        std::shared_ptr<StepProgram> program = MakeNativeProgram(model, options);
        if (program)
            steppers.push_back(
                {"native with threads", [program](FormulaSystem& m) { program->Step(m); }});
    }
#endif
    return steppers;
}

TEST(CallStop, AStopAskedEndsTheCallBeforeItsFirstIteration) {
    // Long formulas, and a few short ones that native code makes a whole call of.
    for (const auto& model : {LongPowers(64), test::MakeRunningModel({"X"}, {"X 1 +"}, {0.0f})})
        for (const Stepper& stepper : Steppers(*model)) {
            SCOPED_TRACE(stepper.Name);
            const auto copy = model->Copy();
            const std::atomic<bool> stop = true;
            copy->CallStop = &stop;
            stepper.Step(*copy);
            EXPECT_EQ(copy->BufferCount, 0);
            EXPECT_FALSE(copy->LastCallTally.Known);
            // The model is not changed otherwise: no stop goes with a copy.
            EXPECT_EQ(model->CallStop, nullptr);
            EXPECT_EQ(copy->Copy()->CallStop, nullptr);
        }
}

TEST(CallStop, AStopNeverAskedChangesNoBit) {
    const auto model = LongPowers(64);
    const auto reference = model->Copy();
    reference->SelectEngine(EngineKind::Reference);
    std::vector<std::unique_ptr<FormulaSystem>> expected;
    for (int call = 0; call < 3; ++call) {
        reference->Step();
        expected.push_back(reference->Copy());
    }
    for (const Stepper& stepper : Steppers(*model)) {
        SCOPED_TRACE(stepper.Name);
        const auto copy = model->Copy();
        const std::atomic<bool> stop = false;
        copy->CallStop = &stop;
        for (const auto& state : expected) {
            stepper.Step(*copy);
            ASSERT_EQ(copy->BufferCount, state->BufferCount);
            EXPECT_EQ(copy->StepCounter, state->StepCounter);
            EXPECT_EQ(copy->Undefined, state->Undefined);
            for (int k = 1; k <= copy->BufferCount; ++k) {
                for (int i = 1; i <= copy->VarCount; ++i)
                    ASSERT_EQ(test::Bits(copy->Buffers[k][i]), test::Bits(state->Buffers[k][i]))
                        << "buffer " << k << ", variable " << i;
            }
        }
    }
}

} // namespace
} // namespace zorv

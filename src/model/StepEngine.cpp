// The run state and the engine: one Step call performs up to ten iterations of the system,
// each a simultaneous update of every variable from the values of the previous iteration.
//
// Nothing is allocated during a Step call: PrepareRunState makes the value arrays and all ten
// step buffers, and the evaluation stack is the model's own list, emptied for every formula.
// A model whose run state was never prepared is left alone by the engine.

#include "model/DoubleEvaluator.h"
#include "model/Evaluator.h"
#include "model/FormulaSystem.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace zorv {

namespace {

// The arrays numbered from 1 hold count + 1 entries; any other size counts as absent.
template <typename Array> bool Holds(const Array& array, int count) {
    return array.size() == static_cast<std::size_t>(count) + 1;
}

// An array of the right size keeps its contents; any other is replaced whole by zeros. For a count
// of 3 that makes 4 entries, of which entry 0 goes unused.
template <typename Array> void MakeIfAbsent(Array& array, int count) {
    if (!Holds(array, count))
        array.assign(static_cast<std::size_t>(count) + 1, {});
}

template <typename Array> void ZeroEntries(Array& array) {
    std::fill(array.begin(), array.end(), 0);
}

} // namespace

// The precondition of everything below that indexes the arrays without a check of its own. A
// double-precision model needs its float arrays too, since RoundStateToFloat writes into them.
bool FormulaSystem::HasRunState() const {
    if (VarCount < 1 || !Holds(Values, VarCount) || !Holds(Undefined, VarCount) ||
        !Holds(PrevValues, VarCount) || !Holds(PrevUndefined, VarCount) ||
        !Holds(InitialValues, VarCount))
        return false;
    if (IsDouble() && (!Holds(DoubleValues, VarCount) || !Holds(DoublePrevValues, VarCount) ||
                       !Holds(DoubleInitialValues, VarCount) ||
                       !std::all_of(DoubleBuffers.begin() + 1, DoubleBuffers.end(),
                                    [this](const std::vector<double>& buffer) {
                                        return Holds(buffer, VarCount);
                                    })))
        return false;
    // Buffers[0] is left out of the test, because iterations are numbered from 1 to match
    // BufferCount.
    return std::all_of(
        Buffers.begin() + 1, Buffers.end(),
        [this](const std::vector<float>& buffer) { return Holds(buffer, VarCount); });
}

void FormulaSystem::PrepareRunState() {
    if (VarCount < 1)
        return;
    // This has to be worked out before the MakeIfAbsent calls, after which every array would look
    // present. A repeated call on a prepared model finds nothing absent, so the running state
    // survives it.
    bool firstTime =
        !Holds(InitialValues, VarCount) || !Holds(PrevValues, VarCount) || !Holds(Values, VarCount);
    MakeIfAbsent(InitialValues, VarCount);
    if (ConstCount > 0)
        MakeIfAbsent(ConstValues, ConstCount);
    MakeIfAbsent(PrevValues, VarCount);
    MakeIfAbsent(Values, VarCount);
    MakeIfAbsent(PrevUndefined, VarCount);
    MakeIfAbsent(Undefined, VarCount);
    for (std::size_t k = 1; k < Buffers.size(); ++k)
        MakeIfAbsent(Buffers[k], VarCount);
    if (IsDouble()) {
        // A model prepared in single precision and then turned to double lacks the double arrays,
        // so it counts as new and its float state is zeroed along with the double one.
        firstTime = firstTime || !Holds(DoubleInitialValues, VarCount) ||
                    !Holds(DoublePrevValues, VarCount) || !Holds(DoubleValues, VarCount);
        MakeIfAbsent(DoubleInitialValues, VarCount);
        if (ConstCount > 0)
            MakeIfAbsent(DoubleConstValues, ConstCount);
        MakeIfAbsent(DoublePrevValues, VarCount);
        MakeIfAbsent(DoubleValues, VarCount);
        for (std::size_t k = 1; k < DoubleBuffers.size(); ++k)
            MakeIfAbsent(DoubleBuffers[k], VarCount);
        // MakeIfAbsent adds one entry to the count it is given, so the stack gets exactly
        // DefaultCapacity entries.
        MakeIfAbsent(DoubleStack, CodeList::DefaultCapacity - 1);
    }
    if (firstTime)
        ZeroRunState();
}

// Clears the constants and initial values as well as the current state, but not the step buffers,
// BufferCount or StepCounter. Arrays that are empty, such as the double ones of a float model,
// pass through unchanged.
void FormulaSystem::ZeroRunState() {
    StepLimitSet = false;
    ZeroEntries(ConstValues);
    ZeroEntries(InitialValues);
    ZeroEntries(PrevValues);
    ZeroEntries(Values);
    ZeroEntries(PrevUndefined);
    ZeroEntries(Undefined);
    ZeroEntries(DoubleConstValues);
    ZeroEntries(DoubleInitialValues);
    ZeroEntries(DoublePrevValues);
    ZeroEntries(DoubleValues);
}

// PrevValues and PrevUndefined stay as they were, because the next reference step overwrites both
// before reading them. With every Undefined flag cleared, VariableBecameUndefined gives false
// straight after a reset.
void FormulaSystem::ResetToInitialState() {
    if (!HasRunState())
        return;
    StepCounter = StartStep;
    BufferCount = 0;
    std::copy(InitialValues.begin(), InitialValues.end(), Values.begin());
    if (IsDouble())
        std::copy(DoubleInitialValues.begin(), DoubleInitialValues.end(), DoubleValues.begin());
    ZeroEntries(Undefined);
}

// Refreshes the float copies of a double-precision state. Only buffers 1 to BufferCount are
// rounded; the later ones still hold iterations of earlier calls. The targets must already have
// the sizes of their sources, since transform does not grow them.
void FormulaSystem::RoundStateToFloat() {
    const auto round = [](const std::vector<double>& from, std::vector<float>& to) {
        std::transform(from.begin(), from.end(), to.begin(),
                       [](double value) { return static_cast<float>(value); });
    };
    round(DoubleValues, Values);
    round(DoublePrevValues, PrevValues);
    for (int k = 1; k <= BufferCount; ++k)
        round(DoubleBuffers[static_cast<std::size_t>(k)], Buffers[static_cast<std::size_t>(k)]);
}

void FormulaSystem::Step() {
    // Cleared before the check, so that a call which does nothing cannot leave the tally of an
    // earlier call looking current. While Known is false, RunController::Ticks scans the flags
    // instead.
    LastCallTally.Known = false;
    if (!HasRunState())
        return;
    StepWithRunState();
}

// The caller must have seen HasRunState give true, as it is not tested again here. The tally is
// cleared once more because StepCalls comes here without passing through Step.
void FormulaSystem::StepWithRunState() {
    LastCallTally.Known = false;
    if (ProgramFits()) {
        Program->Step(*this);
        return;
    }
    ReferenceStepWithRunState();
}

// Makes at least one call, even when calls is 0 or stop is already set, and needs the run state to
// be present. If calls is 5 and a variable becomes undefined in the third, the result is 3 and the
// model stands as that third call left it.
int32_t FormulaSystem::StepCalls(int32_t calls, const std::atomic<bool>* stop) {
    // The program gives 0 with the model unchanged where it has no faster way, so the loop below
    // can start from the same state.
    int32_t made = calls > 1 && ProgramFits() ? Program->StepCalls(*this, calls, stop) : 0;
    if (made > 0)
        return made;
    do {
        StepWithRunState();
        ++made;
    } while (made < calls && !CallEndsRunOfCalls() && !StopAsked(stop));
    return made;
}

// Repeats the tests of RunController::Ticks, so that StepCalls never runs past a call the
// controller has to judge. Without a tally, or with no iteration made, nothing can be ruled out
// here and the run of calls ends.
bool FormulaSystem::CallEndsRunOfCalls() const {
    if (BufferCount < 1 || !LastCallTally.Known)
        return true;
    return LastCallTally.BecameUndefined || LastCallTally.UndefinedCount >= VarCount ||
           (HasExitConditions() && ExitConditionReached());
}

// The same call as Step, but evaluated item by item even where a compiled program fits.
void FormulaSystem::ReferenceStep() {
    LastCallTally.Known = false;
    if (!HasRunState())
        return;
    ReferenceStepWithRunState();
}

void FormulaSystem::ReferenceStepWithRunState() {
    if (IsDouble()) {
        DoubleReferenceStep();
        return;
    }
    std::copy(Values.begin(), Values.end(), PrevValues.begin());
    std::copy(Undefined.begin(), Undefined.end(), PrevUndefined.begin());
    // Counted from entry 1, as entry 0 belongs to no variable. Adding the new cases to this number
    // later saves a second scan.
    const int32_t undefinedBefore = static_cast<int32_t>(
        std::count_if(Undefined.begin() + 1, Undefined.end(), [](uint8_t flag) { return flag; }));
    int32_t newlyUndefined = 0;
    BufferCount = 0;
    bool stop = false;
    while (!stop && BufferCount < StepBufferCount) {
        ++BufferCount;
        std::vector<float>& target = Buffers[static_cast<std::size_t>(BufferCount)];
        StepCounter = StepsAfter(StepCounter, 1);
        // Reading one array and writing another keeps the update simultaneous: variable 2 sees the
        // old value of variable 1, even though the new one is already in target.
        const std::vector<float>& previous =
            BufferCount == 1 ? PrevValues : Buffers[static_cast<std::size_t>(BufferCount - 1)];
        FormulaInputs inputs;
        inputs.Values = previous.data();
        // The flags from before the call serve for all its iterations, because the loop ends with
        // the first iteration that finds a flag set.
        inputs.WasUndefined = PrevUndefined.data();
        inputs.VarCount = VarCount;
        inputs.ConstValues = ConstValues.data();
        inputs.ConstCount = static_cast<int16_t>(ConstValues.empty() ? 0 : ConstValues.size() - 1);
        // StepCounter has already moved on, so the formulas see the number of the step being
        // computed, not of the one they read from.
        inputs.Time = static_cast<float>(StepCounter);
        for (int i = 1; i <= VarCount; ++i) {
            if (CallStopped()) {
                // Values is written only at the end of the call, so it still holds the state from
                // before it. A BufferCount of 0 and the unknown tally make CallEndsRunOfCalls give
                // true.
                BufferCount = 0;
                return;
            }
            const std::size_t slot = static_cast<std::size_t>(i);
            // A variable without a formula, or whose formula fails, becomes undefined; its
            // buffer entry keeps what was last written there.
            std::optional<float> value;
            if (slot < Formulas.size())
                value = EvaluateFormula(Formulas[slot], inputs, EvaluationStack);
            if (value) {
                target[slot] = *value;
            } else {
                // Only a change from 0 to 1 counts, so a variable that was undefined before the
                // call adds nothing.
                newlyUndefined += Undefined[slot] == 0;
                Undefined[slot] = 1;
            }
            // The flag is looked at even when a value was found, since a value does not clear it.
            // The rest of the variables are still computed, which leaves the buffer complete. If a
            // variable fails in iteration 4, the call ends with BufferCount 4, and later calls
            // make one iteration each until the flags are reset.
            stop = stop || Undefined[slot] != 0;
        }
    }
    const std::vector<float>& last = Buffers[static_cast<std::size_t>(BufferCount)];
    std::copy(last.begin(), last.end(), Values.begin());
    // With 2 variables undefined before the call and 1 more during it, the tally holds a count of
    // 3 and BecameUndefined true.
    LastCallTally = CallTally{true, undefinedBefore + newlyUndefined, newlyUndefined > 0};
}

// ReferenceStep in double precision, the same loop over the double state.
void FormulaSystem::DoubleReferenceStep() {
    // The double arrays are the state here; the float ones are never read, so a value written to
    // Values alone would be lost at the end of the call.
    std::copy(DoubleValues.begin(), DoubleValues.end(), DoublePrevValues.begin());
    std::copy(Undefined.begin(), Undefined.end(), PrevUndefined.begin());
    const int32_t undefinedBefore = static_cast<int32_t>(
        std::count_if(Undefined.begin() + 1, Undefined.end(), [](uint8_t flag) { return flag; }));
    int32_t newlyUndefined = 0;
    BufferCount = 0;
    bool stop = false;
    while (!stop && BufferCount < StepBufferCount) {
        ++BufferCount;
        std::vector<double>& target = DoubleBuffers[static_cast<std::size_t>(BufferCount)];
        StepCounter = StepsAfter(StepCounter, 1);
        const std::vector<double>& previous =
            BufferCount == 1 ? DoublePrevValues
                             : DoubleBuffers[static_cast<std::size_t>(BufferCount - 1)];
        DoubleFormulaInputs inputs;
        inputs.Values = previous.data();
        inputs.WasUndefined = PrevUndefined.data();
        inputs.VarCount = VarCount;
        inputs.ConstValues = DoubleConstValues.data();
        inputs.ConstCount =
            static_cast<int16_t>(DoubleConstValues.empty() ? 0 : DoubleConstValues.size() - 1);
        inputs.Time = static_cast<double>(StepCounter);
        for (int i = 1; i <= VarCount; ++i) {
            const std::size_t slot = static_cast<std::size_t>(i);
            std::optional<double> value;
            if (slot < Formulas.size()) {
                FormulaNumerals numerals;
                if (slot < Numerals.size())
                    numerals = {Numerals[slot].data(), Numerals[slot].size()};
                value = EvaluateFormula(Formulas[slot], numerals, inputs, DoubleStack);
            }
            if (value) {
                target[slot] = *value;
            } else {
                newlyUndefined += Undefined[slot] == 0;
                Undefined[slot] = 1;
            }
            stop = stop || Undefined[slot] != 0;
        }
    }
    const std::vector<double>& last = DoubleBuffers[static_cast<std::size_t>(BufferCount)];
    std::copy(last.begin(), last.end(), DoubleValues.begin());
    // Comes after the copy to DoubleValues and the last change of BufferCount, as it reads both.
    RoundStateToFloat();
    LastCallTally = CallTally{true, undefinedBefore + newlyUndefined, newlyUndefined > 0};
}

// Compares the flags from before and after the last call, which is the slow answer for when no
// tally is known.
bool FormulaSystem::VariableBecameUndefined() const {
    if (!HasRunState())
        return false;
    for (int i = 1; i <= VarCount; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i);
        if (!PrevUndefined[slot] && Undefined[slot])
            return true;
    }
    return false;
}

bool FormulaSystem::AllVariablesUndefined() const {
    // Without a run state no variable has a value.
    if (!HasRunState())
        return true;
    // HasRunState guarantees at least one variable, so a true result never comes from an empty
    // loop.
    for (int i = 1; i <= VarCount; ++i) {
        if (!Undefined[static_cast<std::size_t>(i)])
            return false;
    }
    return true;
}

} // namespace zorv

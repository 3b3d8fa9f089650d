// The run state and the engine: one Step call performs up to ten iterations of the system,
// each a simultaneous update of every variable from the values of the previous iteration.
//
// Nothing is allocated during a Step call: PrepareRunState makes the value arrays and all ten
// step buffers, and the evaluation stack is the model's own list, emptied for every formula.
// A model whose run state was never prepared is left alone by the engine.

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

template <typename Array> void MakeIfAbsent(Array& array, int count) {
    if (!Holds(array, count))
        array.assign(static_cast<std::size_t>(count) + 1, {});
}

template <typename Array> void ZeroEntries(Array& array) {
    std::fill(array.begin(), array.end(), 0);
}

// What the formulas of one iteration read.
struct IterationSource {
    const float* Values;         // the vector of the previous iteration, [1..VarCount]
    const uint8_t* WasUndefined; // the flags at the start of the Step call
    const std::vector<float>& ConstValues;
    int VarCount;
    float Time;
};

// Replaces a constant, variable or time item by the real it stands for; false when the
// formula fails at this item (an undefined variable, or an index outside the model).
bool Substitute(CodeItem& item, const IterationSource& source) {
    switch (item.Kind) {
    case 'c': {
        const int16_t index = item.Index();
        if (index < 1 || static_cast<std::size_t>(index) >= source.ConstValues.size())
            return false;
        item.Kind = 'r';
        item.SetReal(source.ConstValues[static_cast<std::size_t>(index)]);
        return true;
    }
    case 'v': {
        const int16_t index = item.Index();
        if (index < 1 || index > source.VarCount || source.WasUndefined[index])
            return false;
        item.Kind = 'r';
        item.SetReal(source.Values[index]);
        return true;
    }
    case 't':
        item.Kind = 'r';
        item.SetReal(source.Time);
        return true;
    default:
        return true;
    }
}

// The value of one formula, or none when it is undefined. The stack is left empty.
std::optional<float> Evaluate(const CodeList& formula, const IterationSource& source,
                              CodeList& stack) {
    stack.Clear();
    for (CodeItem item : formula) {
        if (!Substitute(item, source) || !Reduce(item, stack)) {
            stack.Clear();
            return std::nullopt;
        }
    }
    // The topmost entry is the value; entries below it are discarded.
    const std::optional<CodeItem> top = stack.Pop();
    stack.Clear();
    if (!top || top->Kind != 'r')
        return std::nullopt;
    return top->Real();
}

// The step counter runs on modulo 2^32, as 32-bit step numbers do, instead of overflowing.
int32_t NextStep(int32_t step) {
    return static_cast<int32_t>(static_cast<uint32_t>(step) + 1u);
}

} // namespace

bool FormulaSystem::RunStatePrepared() const {
    if (VarCount < 1 || !Holds(Values, VarCount) || !Holds(Undefined, VarCount) ||
        !Holds(PrevValues, VarCount) || !Holds(PrevUndefined, VarCount) ||
        !Holds(InitialValues, VarCount))
        return false;
    return std::all_of(
        Buffers.begin() + 1, Buffers.end(),
        [this](const std::vector<float>& buffer) { return Holds(buffer, VarCount); });
}

void FormulaSystem::PrepareRunState() {
    if (VarCount < 1)
        return;
    const bool firstTime =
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
    if (firstTime)
        ZeroRunState();
}

void FormulaSystem::ZeroRunState() {
    StepLimitSet = false;
    ZeroEntries(ConstValues);
    ZeroEntries(InitialValues);
    ZeroEntries(PrevValues);
    ZeroEntries(Values);
    ZeroEntries(PrevUndefined);
    ZeroEntries(Undefined);
}

void FormulaSystem::ResetToInitialState() {
    if (!RunStatePrepared())
        return;
    StepCounter = StartStep;
    BufferCount = 0;
    std::copy(InitialValues.begin(), InitialValues.end(), Values.begin());
    ZeroEntries(Undefined);
}

void FormulaSystem::Step() {
    if (!RunStatePrepared())
        return;
    std::copy(Values.begin(), Values.end(), PrevValues.begin());
    std::copy(Undefined.begin(), Undefined.end(), PrevUndefined.begin());
    BufferCount = 0;
    bool stop = false;
    while (!stop && BufferCount < StepBufferCount) {
        ++BufferCount;
        std::vector<float>& target = Buffers[static_cast<std::size_t>(BufferCount)];
        StepCounter = NextStep(StepCounter);
        const std::vector<float>& previous =
            BufferCount == 1 ? PrevValues : Buffers[static_cast<std::size_t>(BufferCount - 1)];
        const IterationSource source{previous.data(), PrevUndefined.data(), ConstValues, VarCount,
                                     static_cast<float>(StepCounter)};
        for (int i = 1; i <= VarCount; ++i) {
            const std::size_t slot = static_cast<std::size_t>(i);
            // A variable without a formula, or whose formula fails, becomes undefined; its
            // buffer entry keeps what was last written there.
            std::optional<float> value;
            if (slot < Formulas.size())
                value = Evaluate(Formulas[slot], source, EvaluationStack);
            if (value)
                target[slot] = *value;
            else
                Undefined[slot] = 1;
            stop = stop || Undefined[slot] != 0;
        }
    }
    const std::vector<float>& last = Buffers[static_cast<std::size_t>(BufferCount)];
    std::copy(last.begin(), last.end(), Values.begin());
}

bool FormulaSystem::VariableBecameUndefined() const {
    if (!RunStatePrepared())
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
    if (!RunStatePrepared())
        return true;
    for (int i = 1; i <= VarCount; ++i) {
        if (!Undefined[static_cast<std::size_t>(i)])
            return false;
    }
    return true;
}

} // namespace zorv

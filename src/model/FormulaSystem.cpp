/*
 * Resets a formula system to its empty state and reads or writes its numbers by index. Each
 * quantity has a float array and a double array beside it; the setters go through SetBoth and the
 * getters through EitherOf, which consult the double array only while IsDouble() holds. An index
 * without an entry is ignored on writing and reads as 0.
 */
#include "model/FormulaSystem.h"

namespace zorv {

FormulaSystem::FormulaSystem() : EvaluationStack(CodeList::DefaultCapacity) {}

FormulaSystem::~FormulaSystem() {
    Clear();
}

// EvaluationStack is left alone here: EvaluateFormula empties the stack it is given before use and
// again on return.
void FormulaSystem::Clear() {
    InitialValues.clear();
    ConstValues.clear();
    StartStep = 0;
    Restrictions.clear();
    RestrictionCount = 0;
    StepLimit = 0;
    StepLimitSet = false;
    PrevValues.clear();
    PrevUndefined.clear();
    Values.clear();
    Undefined.clear();
    StepCounter = 0;
    VarNames.clear();
    ConstNames.clear();
    Formulas.clear();
    // Only the contents of each buffer go; the outer container keeps its slots, which BufferValue
    // indexes without checking its size.
    for (auto& buffer : Buffers)
        buffer.clear();
    BufferCount = 0;
    VarCount = 0;
    ConstCount = 0;
    Engine = EngineKind::Reference;
    Program.reset();
    ProgramVarCount = 0;
    ProgramFormulaCount = 0;
    LastCallTally = CallTally{};
    ProgramScratch.clear();
    Numerals.clear();
    DoubleInitialValues.clear();
    DoubleConstValues.clear();
    DoublePrevValues.clear();
    DoubleValues.clear();
    for (auto& buffer : DoubleBuffers)
        buffer.clear();
    DoubleProgramScratch.clear();
}

namespace {

// Entry index of an array numbered from 1, when it is there.
template <typename Array> bool HasEntry(const Array& array, int16_t index) {
    // Testing the sign first matters, since a negative index would turn into a huge size_t. Entry
    // 0 is never reached, so an array of size 4 offers 1 to 3 and an empty one nothing.
    return index >= 1 && static_cast<std::size_t>(index) < array.size();
}

void SetBoth(std::vector<float>& single, std::vector<double>& wide, bool isDouble, int16_t index,
             double value) {
    if (isDouble && HasEntry(wide, index))
        wide[static_cast<std::size_t>(index)] = value;
    // The float copy is written in double mode too, rounded, so both arrays keep the same
    // quantity.
    if (HasEntry(single, index))
        single[static_cast<std::size_t>(index)] = static_cast<float>(value);
}

double EitherOf(const std::vector<float>& single, const std::vector<double>& wide, bool isDouble,
                int16_t index) {
    if (isDouble && HasEntry(wide, index))
        return wide[static_cast<std::size_t>(index)];
    // Also the fallback in double mode when the wide array lacks the entry. A returned 0 may
    // therefore mean a stored zero or a missing entry.
    return HasEntry(single, index) ? single[static_cast<std::size_t>(index)] : 0.0;
}

} // namespace

void FormulaSystem::SetStartValue(int16_t index, double value) {
    SetBoth(InitialValues, DoubleInitialValues, IsDouble(), index, value);
}

void FormulaSystem::SetConstValue(int16_t index, double value) {
    SetBoth(ConstValues, DoubleConstValues, IsDouble(), index, value);
}

void FormulaSystem::SetValue(int16_t index, double value) {
    SetBoth(Values, DoubleValues, IsDouble(), index, value);
}

double FormulaSystem::StartValue(int16_t index) const {
    return EitherOf(InitialValues, DoubleInitialValues, IsDouble(), index);
}

double FormulaSystem::ConstValue(int16_t index) const {
    return EitherOf(ConstValues, DoubleConstValues, IsDouble(), index);
}

double FormulaSystem::Value(int16_t index) const {
    return EitherOf(Values, DoubleValues, IsDouble(), index);
}

double FormulaSystem::BufferValue(int k, int16_t index) const {
    if (k < 1 || k > StepBufferCount)
        return 0.0;
    const std::size_t slot = static_cast<std::size_t>(k);
    return EitherOf(Buffers[slot], DoubleBuffers[slot], IsDouble(), index);
}

} // namespace zorv

/*
 * Builds a second FormulaSystem by assigning the members one by one to a default-made object: the
 * model's definition, its run state, then the engine with its working arrays. A member added to
 * the class has to be added here too, or the copy keeps its default value.
 */
#include "model/FormulaSystem.h"

namespace zorv {

std::unique_ptr<FormulaSystem> FormulaSystem::Copy() const {
    auto copy = std::make_unique<FormulaSystem>();
    copy->VarCount = VarCount;
    copy->ConstCount = ConstCount;
    copy->ColorCount = ColorCount;
    copy->ColorStepInterval = ColorStepInterval;
    copy->VarNames = VarNames;
    copy->ConstNames = ConstNames;
    copy->Formulas.reserve(Formulas.size());
    // Formulas are copied through CodeList::Copy in their order, so a formula keeps its index in
    // the copy.
    for (const CodeList& formula : Formulas)
        copy->Formulas.push_back(formula.Copy());
    copy->InitialValues = InitialValues;
    copy->ConstValues = ConstValues;
    copy->StartStep = StartStep;
    copy->StepLimit = StepLimit;
    copy->StepLimitSet = StepLimitSet;
    copy->RestrictionCount = RestrictionCount;
    copy->Restrictions = Restrictions;
    // Both states, their flags and the step counter go together, so the copy stands at the model's
    // current step instead of at its initial values.
    copy->PrevValues = PrevValues;
    copy->PrevUndefined = PrevUndefined;
    copy->StepCounter = StepCounter;
    copy->Values = Values;
    copy->Undefined = Undefined;
    copy->Buffers = Buffers;
    copy->BufferCount = BufferCount;
    // The program is immutable: the copy runs the same one.
    copy->Engine = Engine;
    copy->Native = Native;
    copy->Program = Program;
    copy->ProgramVarCount = ProgramVarCount;
    copy->ProgramFormulaCount = ProgramFormulaCount;
    copy->LastCallTally = LastCallTally;
    copy->ProgramScratch = ProgramScratch;
    copy->Real = Real;
    copy->Numerals = Numerals;
    copy->DoubleInitialValues = DoubleInitialValues;
    copy->DoubleConstValues = DoubleConstValues;
    copy->DoublePrevValues = DoublePrevValues;
    copy->DoubleValues = DoubleValues;
    copy->DoubleBuffers = DoubleBuffers;
    copy->DoubleProgramScratch = DoubleProgramScratch;
    copy->DoubleStack = DoubleStack;
    return copy;
}

} // namespace zorv

#include "model/FormulaSystem.h"

namespace zorv {

FormulaSystem::FormulaSystem() : EvaluationStack(CodeList::DefaultCapacity) {}

FormulaSystem::~FormulaSystem() {
    Clear();
}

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
}

} // namespace zorv

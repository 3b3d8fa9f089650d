// The choice of engine: which program a model's steps run, and when it is made.

#include "model/CompiledProgram.h"
#include "model/EngineChoice.h"
#include "model/FormulaSystem.h"
#include "model/NativeProgram.h"

#include <atomic>

namespace zorv {

namespace {

// Unset until a tool chooses; then the fastest available is found out on first use.
std::atomic<int> EngineForNewModelsChoice{-1};

} // namespace

void FormulaSystem::SelectEngine(EngineKind kind) {
    std::unique_ptr<StepProgram> program;
    EngineKind active = EngineKind::Reference;
    if (kind == EngineKind::Jit) {
        program = MakeNativeProgram(*this);
        active = EngineKind::Jit;
    }
    if (kind != EngineKind::Reference && program == nullptr) {
        program = MakeCompiledProgram(*this);
        active = EngineKind::Compiled;
    }
    if (program == nullptr)
        active = EngineKind::Reference;
    ProgramScratch.assign(program ? program->ScratchSize() : 0, 0.0f);
    Program = std::move(program);
    Engine = active;
    ProgramVarCount = VarCount;
    ProgramFormulaCount = Formulas.size();
    LastCallTally = CallTally{};
}

void FormulaSystem::SetEngineForNewModels(EngineKind kind) {
    EngineForNewModelsChoice = static_cast<int>(kind);
}

EngineKind FormulaSystem::EngineForNewModels() {
    const int chosen = EngineForNewModelsChoice;
    return chosen < 0 ? FastestEngine() : static_cast<EngineKind>(chosen);
}

} // namespace zorv

#pragma once
// The choice of engine: which one runs where several could, and the programs they run. Native
// code only where this machine and build can make it, the compiled program otherwise, the
// reference evaluation at worst (FormulaSystem::SelectEngine makes a model's program).

#include "model/EngineOptions.h"
#include "model/StepProgram.h"

#include <memory>

namespace zorv {

// Jit where native code can be made here, Compiled otherwise. Found out once, by making the
// native code of a one-formula model.
EngineKind FastestEngine();

// The engine that options ask for: theirs, or the fastest available.
EngineKind EngineAskedFor(const EngineOptions& options);

// The engine that runs when `kind` is asked for: Jit falls back to Compiled where native code
// cannot be made here.
EngineKind EngineThatRuns(EngineKind kind);

// Native code for a model's engine call. None when it cannot be made here (another processor,
// no executable memory, a build without the code generator) or for this model.
std::unique_ptr<StepProgram> MakeNativeProgram(const FormulaSystem& model,
                                               const NativeOptions& options);

// What a program made by MakeNativeProgram chose, for tests and measurements: its lane width
// (1: none), its threads (the calling one included) and how many formulas it runs over lanes.
struct NativeChoice {
    int LaneWidth = 1;
    int Threads = 1;
    int LaneFormulas = 0;
};
NativeChoice ChoiceOf(const StepProgram& program);

} // namespace zorv

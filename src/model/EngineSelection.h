#pragma once
// The choice of engine: which one runs where several could. Native code only where this
// machine and build can make it, the compiled program otherwise, the reference evaluation at
// worst (FormulaSystem::SelectEngine makes a model's program).

#include "model/EngineOptions.h"

namespace zorv {

// Jit where native code can be made here, Compiled otherwise. Found out once, by making the
// native code of a one-formula model.
EngineKind FastestEngine();

// The engine that options ask for: theirs, or the fastest available.
EngineKind EngineAskedFor(const EngineOptions& options);

// The engine that runs when `kind` is asked for: Jit falls back to Compiled where native code
// cannot be made here.
EngineKind EngineThatRuns(EngineKind kind);

} // namespace zorv

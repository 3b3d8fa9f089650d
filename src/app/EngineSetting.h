#pragma once
// The simulator's engine, chosen before the program starts by the environment variable
// ZORV_ENGINE: "reference", "compiled" or "jit"; unset or empty, the fastest available.

#include "model/EngineKind.h"

#include <ostream>

namespace zorv {

inline constexpr const char* EngineVariable = "ZORV_ENGINE";

// The engine that the setting (the variable's value, or null) asks for. A name that is no
// engine's is reported on warnings, and the fastest available is taken; so is a wish for
// native code where none can be made.
EngineKind SimulatorEngine(const char* setting, std::ostream& warnings);

} // namespace zorv

#pragma once
// Native code for a model's engine call, where this machine and build can make it.

#include "model/StepProgram.h"

#include <memory>

namespace zorv {

// None when native code cannot be made here (another processor, no executable memory, a
// build without the code generator) or for this model.
std::unique_ptr<StepProgram> MakeNativeProgram(const FormulaSystem& model);

} // namespace zorv

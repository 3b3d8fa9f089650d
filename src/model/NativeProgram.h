#pragma once
// Native code for a model's engine call, where this machine and build can make it.

#include "model/EngineOptions.h"
#include "model/StepProgram.h"

#include <memory>

namespace zorv {

// None when native code cannot be made here (another processor, no executable memory, a
// build without the code generator) or for this model.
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

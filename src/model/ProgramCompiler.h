#pragma once
// The compiler of the compiled engine: a model's formulas walked once, as the evaluator walks
// them, into the three-address program that CompiledProgram runs.

#include "model/ProgramCode.h"

namespace zorv {
class FormulaSystem;
}

namespace zorv::compiled {

// The program of model's formulas; a formula whose shape makes it fail on every call compiles
// to a single Fail instruction.
ProgramCode CompileProgram(const FormulaSystem& model);

} // namespace zorv::compiled

#pragma once
// Native code for formulas one at a time, in scalar SSE registers.

#include "model/native/FormulaPlan.h"

#include <asmjit/x86.h>

#include <vector>

namespace zorv::native {

struct PlannedFormula {
    int Var = 0; // the variable the formula computes
    const FormulaPlan* Plan = nullptr;
};

// Emits a ScalarCode function evaluating the formulas in order, once or (wholeCall) for every
// iteration of the call; returns its entry. wide: in double precision, on the frame's double
// arrays. defined: code only for a call that starts with no variable undefined and with every
// constant the formulas read, which tests neither; where the whole call keeps its values in
// registers, that code makes a run of calls (see NativeFrame's CallLimit), and runsOfCalls
// (when given) says so.
asmjit::Label EmitScalarCode(asmjit::x86::Assembler& a, const std::vector<PlannedFormula>& formulas,
                             bool wholeCall, bool wide = false, bool defined = false,
                             bool* runsOfCalls = nullptr);

} // namespace zorv::native

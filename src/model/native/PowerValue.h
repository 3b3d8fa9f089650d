#pragma once
// '^' as a plain call for native code.

namespace zorv::native {

// base ^ exponent as the evaluator computes it (the exponent rounded to a whole number, the
// power by repeated multiplication, every product rounded to float and checked); NaN where the
// evaluator fails, also for a NaN operand.
float PowerValue(float base, float exponent);

} // namespace zorv::native

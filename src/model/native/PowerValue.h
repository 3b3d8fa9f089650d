#pragma once
// '^' as a plain call for native code.

#include <optional>

namespace zorv::native {

// base ^ exponent as the evaluator computes it (the exponent rounded to a whole number, the
// power by repeated multiplication, every product rounded to float and checked); NaN where the
// evaluator fails, also for a NaN operand.
float PowerValue(float base, float exponent);

// The exponent as '^' uses it: rounded to a whole number, halves to the even neighbour; none
// when it is not finite or rounds outside -32767..32767 (the power fails then).
std::optional<int> RoundedExponent(float exponent);

} // namespace zorv::native

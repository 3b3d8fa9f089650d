#pragma once
// '^': the exponent rounded to a whole number (halves to the even neighbour), then repeated
// multiplication with every product rounded to float. Shared by every engine and by the
// derivative evaluator, so that there is one rule.

#include <optional>

namespace zorv {

inline constexpr int LargestPowerCount = 32767;

// The exponent rounded to the nearest whole number, halves to the even neighbour; none when
// it is NaN, infinite or rounds outside -32767..32767. Exact for every finite double, so the
// derivative evaluator's double exponents round as the engines' float ones do.
std::optional<int> RoundedExponent(double exponent);

// base ^ exponent; false when the exponent has no rounded value, when a product is not
// finite as a float, or for a negative power of a product that is 0. The base is not tested
// for NaN here: the evaluator refuses a NaN operand before.
bool RaisePower(float base, float exponent, float& result);

// RaisePower as a plain value for native code: NaN wherever the evaluator fails, also for a
// NaN operand.
float PowerValue(float base, float exponent);

// The same rules in double precision: every product rounded to double.
bool RaisePower(double base, double exponent, double& result);
double PowerValue(double base, double exponent);

} // namespace zorv

#pragma once
// '^': the exponent rounded to a whole number (halves to the even neighbour), then repeated
// multiplication with every product rounded to float. Shared by every engine.

#include <optional>

namespace zorv {

inline constexpr int LargestPowerCount = 32767;

// The exponent rounded to the nearest whole number, halves to the even neighbour; none when
// it is NaN, infinite or rounds outside -32767..32767.
std::optional<int> RoundedExponent(float exponent);

// base ^ exponent; false when the exponent has no rounded value, when a product is not
// finite as a float, or for a negative power of a product that is 0. The base is not tested
// for NaN here: the evaluator refuses a NaN operand before.
bool RaisePower(float base, float exponent, float& result);

} // namespace zorv

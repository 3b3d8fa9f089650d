#pragma once
// The built-in functions of the formula language, numbered 1..11, and where each is defined.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv {

inline constexpr int16_t FunctionCount = 11;

// Entry 0 is unused, so that a function's number is its index. The names are written as
// identifiers are normalised (a capital first letter, the rest in lower case).
inline constexpr std::array<std::string_view, FunctionCount + 1> FunctionNames = {
    "", "Abs", "Sign", "Sin", "Cos", "Tan", "Arcsin", "Arccos", "Arctan", "Ln", "Exp", "Sqrt",
};

// The number of the function with this normalised name; 0 when there is none.
int16_t FunctionNumber(std::string_view normalName);

// The value of function `number` at x, computed in double and rounded to float; none when x
// lies outside the function's domain, when x is NaN, when the rounded result is not finite
// (Exp(100) overflows) or when no function has that number.
//
//   Abs, Sin, Cos, Arctan, Exp   everywhere
//   Sign   1, 0 or -1 by the sign of x (0 for either zero)
//   Tan    sin x / cos x; undefined when cos x is exactly 0
//   Arcsin -1 -> -pi/2, 1 -> pi/2, otherwise atan(x / sqrt(1 - x*x)); |x| <= 1
//   Arccos 0 -> pi/2, otherwise atan(sqrt(1 - x*x) / x), so negative x give values in
//          (-pi/2, 0]: Arccos(-1) is -0; |x| <= 1
//   Ln     x > 0          Sqrt   x >= 0
std::optional<float> ApplyFunction(int16_t number, float x);

// The same functions as plain calls for compiled and native code: the value of function k at
// x as ApplyFunction gives it, or a value that is not finite (NaN or an infinity) exactly where
// ApplyFunction gives none. Entry 0 is unused (null). Every engine calls these, so every engine
// gets the same bits.
using FunctionValue = float (*)(float x);
extern const std::array<FunctionValue, FunctionCount + 1> FunctionValues;

} // namespace zorv

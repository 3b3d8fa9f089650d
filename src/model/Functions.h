#pragma once
// The built-in functions of the formula language, numbered 1..11: one table that names each
// and says where its value, its defining evaluation and its derivative are computed. The
// readers, every engine and the derivatives read it; a new function is a row here, its
// kernels (FastFunctions.h, LibraryFunctions.h, FunctionDerivatives.h) and a line of the help
// page on formulas.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv {

inline constexpr int16_t FunctionCount = 11;

// A function's value in double at a point and its derivative there.
struct FunctionPoint {
    double Value;
    double Slope;
};

using FunctionValue = float (*)(float x);
using FunctionDerivative = bool (*)(double x, FunctionPoint& point);
using DoubleFunctionValue = double (*)(double x);

struct FunctionEntry {
    // As identifiers are normalised: a capital first letter, the rest in lower case.
    std::string_view Name;
    // The value at x as ApplyFunction gives it, or a value that is not finite (NaN or an
    // infinity) exactly where ApplyFunction gives none: a plain call for compiled and native
    // code. Every engine calls this one, so every engine gets the same bits.
    FunctionValue Value;
    // The defining evaluation (see LibraryFunctions.h), which Value must match bit for bit.
    FunctionValue Definition;
    // The value and slope in double; false outside the domain or where the derivative does
    // not exist.
    FunctionDerivative Derivative;
    // The value in double precision: the defining evaluation computed as Definition computes
    // it before it rounds to float, or NaN where there is none. Every engine calls this one.
    DoubleFunctionValue DoubleValue;
};

// Entry k is function k, the number a function item carries; entry 0 is unused (empty).
extern const std::array<FunctionEntry, FunctionCount + 1> Functions;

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

// The same in double precision: the same rules with the result in double, none where it is
// not finite.
std::optional<double> ApplyFunction(int16_t number, double x);

} // namespace zorv

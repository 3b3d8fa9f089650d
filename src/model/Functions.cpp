/*
 * Holds the table of built-in functions and the ways into it: a name is turned into a number, and
 * a number with an argument into a value. Both overloads of ApplyFunction call the kernel in the
 * numbered row and differ in precision only. The table is constant, so calls share nothing that
 * changes.
 */
#include "model/Functions.h"

#include "model/FastFunctions.h"
#include "model/FunctionDerivatives.h"
#include "model/LibraryFunctions.h"

#include <cmath>

namespace zorv {

// The fast forms give the library's bits for every float (checked for all 2^32 of them by
// bench/exhaustive), and NaN for none.
const std::array<FunctionEntry, FunctionCount + 1> Functions = {{
    {"", nullptr, nullptr, nullptr, nullptr},
    {"Abs", kernels::FastAbs, library::Abs, derivatives::Abs, library::DoubleAbs},
    {"Sign", kernels::FastSign, library::Sign, derivatives::Sign, library::DoubleSign},
    {"Sin", kernels::FastSin, library::Sin, derivatives::Sin, library::DoubleSin},
    {"Cos", kernels::FastCos, library::Cos, derivatives::Cos, library::DoubleCos},
    {"Tan", kernels::FastTan, library::Tan, derivatives::Tan, library::DoubleTan},
    {"Arcsin", kernels::FastArcsin, library::Arcsin, derivatives::Arcsin, library::DoubleArcsin},
    {"Arccos", kernels::FastArccos, library::Arccos, derivatives::Arccos, library::DoubleArccos},
    {"Arctan", kernels::FastArctan, library::Arctan, derivatives::Arctan, library::DoubleArctan},
    {"Ln", kernels::FastLn, library::Ln, derivatives::Ln, library::DoubleLn},
    {"Exp", kernels::FastExp, library::Exp, derivatives::Exp, library::DoubleExp},
    {"Sqrt", kernels::FastSqrt, library::Sqrt, derivatives::Sqrt, library::DoubleSqrt},
}};

int16_t FunctionNumber(std::string_view normalName) {
    // Starting at 1 skips the unused entry and leaves 0 free to mean no match. The comparison is
    // exact: "sin" does not find "Sin".
    for (int16_t number = 1; number <= FunctionCount; ++number) {
        if (Functions[number].Name == normalName)
            return number;
    }
    return 0;
}

std::optional<float> ApplyFunction(int16_t number, float x) {
    // Must come before the table is read: entry 0 holds null pointers, and the other refused
    // numbers lie outside the array.
    if (number < 1 || number > FunctionCount)
        return std::nullopt;
    const float value = Functions[number].Value(x);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> ApplyFunction(int16_t number, double x) {
    if (number < 1 || number > FunctionCount)
        return std::nullopt;
    const double value = Functions[number].DoubleValue(x);
    // Finiteness is tested in double here, so Exp(89), about 4.5e38 and too large for a float, has
    // a value in this overload and none in the other.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace zorv

#include "model/Functions.h"

#include "model/FastFunctions.h"

#include <cmath>

namespace zorv {

// The fast forms give the library's bits for every float (checked for all 2^32 of them by
// bench/exhaustive), and NaN for none.
const std::array<FunctionValue, FunctionCount + 1> FunctionValues = {
    nullptr,
    kernels::FastAbs,
    kernels::FastSign,
    kernels::FastSin,
    kernels::FastCos,
    kernels::FastTan,
    kernels::FastArcsin,
    kernels::FastArccos,
    kernels::FastArctan,
    kernels::FastLn,
    kernels::FastExp,
    kernels::FastSqrt,
};

int16_t FunctionNumber(std::string_view normalName) {
    for (int16_t number = 1; number <= FunctionCount; ++number) {
        if (FunctionNames[number] == normalName)
            return number;
    }
    return 0;
}

std::optional<float> ApplyFunction(int16_t number, float x) {
    if (number < 1 || number > FunctionCount)
        return std::nullopt;
    const float value = FunctionValues[number](x);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace zorv

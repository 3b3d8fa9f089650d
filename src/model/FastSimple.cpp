// Abs, Sign and Sqrt need no approximation: the float operations give the library's bits.

#include "model/FastFunctions.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zorv::kernels {

namespace {

constexpr float NoValue = std::numeric_limits<float>::quiet_NaN();
constexpr float Largest = std::numeric_limits<float>::max();

} // namespace

// |x| is exact in either precision; an infinity or NaN has no stored value.
float FastAbs(float x) {
    const float magnitude = std::fabs(x);
    return magnitude <= Largest ? magnitude : NoValue;
}

float FastSign(float x) {
    if (std::isnan(x))
        return NoValue;
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

// The double square root of a float, rounded to float, is the correctly rounded float square
// root: a double carries more than twice a float's precision plus two bits, so the second
// rounding never changes the first. sqrt(-0) is -0 in both.
float FastSqrt(float x) {
    return x >= 0.0f && x <= Largest ? std::sqrt(x) : NoValue;
}

} // namespace zorv::kernels

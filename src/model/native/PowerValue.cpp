/*
 * Computes a float power by rounding the exponent to a whole number, multiplying that many times
 * and, for a negative power, taking the inverse; a NaN result stands for a failure at any of these
 * steps.
 */
#include "model/native/PowerValue.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace zorv::native {

namespace {

constexpr double LargestExponent = 32767.0;
constexpr float Failure = std::numeric_limits<float>::quiet_NaN();

// The nearest integer, halves to the even neighbour; exact for every finite float.
double RoundHalfEven(double x) {
    // 2.5 stays at 2 and 3.5 goes to 4; -2.5 has the floor -3, which is odd, and the fraction 0.5,
    // so it goes to -2.
    double whole = std::floor(x);
    const double fraction = x - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return whole;
}

} // namespace

std::optional<int> RoundedExponent(float exponent) {
    if (!std::isfinite(exponent))
        return std::nullopt;
    const double power = RoundHalfEven(exponent);
    if (power < -LargestExponent || power > LargestExponent)
        return std::nullopt;
    return static_cast<int>(power);
}

float PowerValue(float base, float exponent) {
    const std::optional<int> rounded = RoundedExponent(exponent);
    if (std::isnan(base) || !rounded)
        return Failure;
    const int power = *rounded;
    const int count = std::abs(power);
    float product = 1.0f;
    for (int i = 0; i < count; ++i) {
        product = static_cast<float>(static_cast<double>(product) * base);
        if (!std::isfinite(product))
            return Failure;
    }
    if (power >= 0)
        return product;
    // The zero comes from a zero base or from underflow: 1e-30 ^ -2 multiplies to 0 in float and
    // fails.
    if (product == 0.0f)
        return Failure;
    const float inverse = static_cast<float>(1.0 / product);
    return std::isfinite(inverse) ? inverse : Failure;
}

} // namespace zorv::native

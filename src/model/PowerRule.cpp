/*
 * Raises a base to a rounded whole power by multiplying in one factor at a time, in float or in
 * double. RaisePower takes its count from RoundedExponent, inverts the finished product for a
 * negative power and reports failure as false, which PowerValue turns into NaN. The result is
 * meaningful only after true.
 */
#include "model/PowerRule.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace zorv {

namespace {

// The nearest integer, halves to the even neighbour; exact for every finite float.
double RoundHalfEven(double x) {
    double whole = std::floor(x);
    const double fraction = x - whole;
    // 2.5 stays 2, while 3.5 becomes 4 and -2.5, whose floor is -3, becomes -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return whole;
}

// A value computed in double becomes a stored result only when it is finite as a float.
bool Store(double value, float& result) {
    result = static_cast<float>(value);
    return std::isfinite(result);
}

} // namespace

std::optional<int> RoundedExponent(double exponent) {
    if (!std::isfinite(exponent))
        return std::nullopt;
    const double power = RoundHalfEven(exponent);
    // Tested after rounding, so 32767.5 becomes 32768 and is refused.
    if (power < -LargestPowerCount || power > LargestPowerCount)
        return std::nullopt;
    return static_cast<int>(power);
}

bool RaisePower(float base, float exponent, float& result) {
    const std::optional<int> power = RoundedExponent(exponent);
    if (!power)
        return false;
    const int count = std::abs(*power);
    float product = 1.0f;
    for (int i = 0; i < count; ++i) {
        // The product of two floats is exact in double, so each step rounds just once, in Store.
        if (!Store(static_cast<double>(product) * base, product))
            return false;
    }
    if (*power >= 0) {
        result = product;
        return true;
    }
    return product != 0.0f && Store(1.0 / product, result);
}

float PowerValue(float base, float exponent) {
    float result = 0.0f;
    // With exponent 0 the loop never runs, so a NaN base would otherwise give 1.
    if (std::isnan(base) || !RaisePower(base, exponent, result))
        return std::numeric_limits<float>::quiet_NaN();
    return result;
}

bool RaisePower(double base, double exponent, double& result) {
    const std::optional<int> power = RoundedExponent(exponent);
    if (!power)
        return false;
    const int count = std::abs(*power);
    double product = 1.0;
    for (int i = 0; i < count; ++i) {
        product *= base;
        if (!std::isfinite(product))
            return false;
    }
    if (*power >= 0) {
        result = product;
        return true;
    }
    if (product == 0.0)
        return false;
    result = 1.0 / product;
    // The reciprocal of a very small subnormal product overflows to infinity.
    return std::isfinite(result);
}

double PowerValue(double base, double exponent) {
    double result = 0.0;
    if (std::isnan(base) || !RaisePower(base, exponent, result))
        return std::numeric_limits<double>::quiet_NaN();
    return result;
}

} // namespace zorv

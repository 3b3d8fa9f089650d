/*
 * Computes a function's value and its slope together, in double, from one argument. Where the
 * domain is limited, a function tests it before writing, so a false return leaves the caller's
 * point as it was. No state is shared, so calls can come in any order.
 */
#include "model/FunctionDerivatives.h"

#include <cmath>

namespace zorv::derivatives {

namespace {

constexpr double HalfPi = 1.5707963267948966;

double SignOf(double x) {
    return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
}

} // namespace

bool Abs(double x, FunctionPoint& p) {
    p = {std::fabs(x), SignOf(x)};
    return true;
}

bool Sign(double x, FunctionPoint& p) {
    p = {SignOf(x), 0.0};
    return true;
}

bool Sin(double x, FunctionPoint& p) {
    p = {std::sin(x), std::cos(x)};
    return true;
}

bool Cos(double x, FunctionPoint& p) {
    p = {std::cos(x), -std::sin(x)};
    return true;
}

// sin x / cos x by the quotient rule.
bool Tan(double x, FunctionPoint& p) {
    const double s = std::sin(x);
    const double c = std::cos(x);
    if (c == 0.0)
        return false;
    p = {s / c, (c * c + s * s) / (c * c)};
    return true;
}

bool Arcsin(double x, FunctionPoint& p) {
    // Both ends are left out because the slope divides by sqrt(1 - x * x), which is 0 there.
    if (x <= -1.0 || x >= 1.0)
        return false;
    p = {std::atan(x / std::sqrt(1.0 - x * x)), 1.0 / std::sqrt(1.0 - x * x)};
    return true;
}

bool Arccos(double x, FunctionPoint& p) {
    if (x <= -1.0 || x >= 1.0)
        return false;
    // Zero is split off because the quotient would divide by it; x = -0.5 gives atan(-1.732),
    // about -1.047.
    p = {x == 0.0 ? HalfPi : std::atan(std::sqrt(1.0 - x * x) / x), -1.0 / std::sqrt(1.0 - x * x)};
    return true;
}

bool Arctan(double x, FunctionPoint& p) {
    p = {std::atan(x), 1.0 / (1.0 + x * x)};
    return true;
}

bool Ln(double x, FunctionPoint& p) {
    if (x <= 0.0)
        return false;
    p = {std::log(x), 1.0 / x};
    return true;
}

bool Exp(double x, FunctionPoint& p) {
    const double e = std::exp(x);
    p = {e, e};
    return true;
}

bool Sqrt(double x, FunctionPoint& p) {
    // At 0 the slope would be infinite; at 4 the point is {2, 0.25}.
    if (x <= 0.0)
        return false;
    p = {std::sqrt(x), 0.5 / std::sqrt(x)};
    return true;
}

} // namespace zorv::derivatives

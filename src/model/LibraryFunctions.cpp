/*
 * Gives the built-in functions in two precisions from the same formulas. The float versions widen
 * the argument to double, compute there and, except for Sign, round once through Stored, which
 * also turns an overflow into NaN. The Double versions return the double result unrounded, so an
 * overflow stays infinite. LibraryFunctionValue picks a function by number from the Functions
 * table. Nothing here keeps state, so calls may come in any order.
 */
#include "model/LibraryFunctions.h"

#include "model/Functions.h"

#include <cmath>
#include <limits>

namespace zorv {

namespace {

constexpr double HalfPi = 1.5707963267948966;

float None() {
    return std::numeric_limits<float>::quiet_NaN();
}

// A value computed in double becomes a stored result only when it is finite as a float; NaN
// arguments come out as none through it.
float Stored(double value) {
    // The finiteness test has to follow the narrowing: exp(100) is about 2.7e43, finite as a
    // double but above the largest float (about 3.4e38), so it comes out as none.
    const float result = static_cast<float>(value);
    return std::isfinite(result) ? result : None();
}

double DoubleNone() {
    return std::numeric_limits<double>::quiet_NaN();
}

} // namespace

namespace library {

float Abs(float x) {
    return Stored(std::fabs(static_cast<double>(x)));
}

float Sign(float x) {
    // NaN fails both comparisons below and would come out as 0 without this test. Negative zero
    // also fails both and gives plain 0.
    if (std::isnan(x))
        return None();
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

float Sin(float x) {
    return Stored(std::sin(static_cast<double>(x)));
}

float Cos(float x) {
    return Stored(std::cos(static_cast<double>(x)));
}

float Tan(float argument) {
    const double x = argument;
    const double cosine = std::cos(x);
    // Keeps the division from a zero divisor. A NaN cosine, as for an infinite argument, is not
    // equal to 0 and passes through the quotient to Stored.
    if (cosine == 0.0)
        return None();
    return Stored(std::sin(x) / cosine);
}

float Arcsin(float argument) {
    const double x = argument;
    if (std::isnan(x) || x < -1.0 || x > 1.0)
        return None();
    if (x == -1.0)
        return Stored(-HalfPi);
    if (x == 1.0)
        return Stored(HalfPi);
    // The ends were returned above, so the root is not zero here. For 0.5 this is atan(0.5 /
    // 0.8660), about 0.5236.
    return Stored(std::atan(x / std::sqrt(1.0 - x * x)));
}

float Arccos(float argument) {
    const double x = argument;
    if (std::isnan(x) || x < -1.0 || x > 1.0)
        return None();
    // Negative zero compares equal to 0 as well, so both zeros give HalfPi and the quotient below
    // has a nonzero divisor.
    if (x == 0.0)
        return Stored(HalfPi);
    return Stored(std::atan(std::sqrt(1.0 - x * x) / x));
}

float Arctan(float x) {
    return Stored(std::atan(static_cast<double>(x)));
}

float Ln(float argument) {
    const double x = argument;
    // NaN fails the comparison too, so it joins zero and the negatives in giving none.
    return x > 0.0 ? Stored(std::log(x)) : None();
}

float Exp(float x) {
    return Stored(std::exp(static_cast<double>(x)));
}

float Sqrt(float argument) {
    const double x = argument;
    return x >= 0.0 ? Stored(std::sqrt(x)) : None();
}

double DoubleAbs(double x) {
    return std::fabs(x);
}

double DoubleSign(double x) {
    if (std::isnan(x))
        return DoubleNone();
    return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
}

double DoubleSin(double x) {
    return std::sin(x);
}

double DoubleCos(double x) {
    return std::cos(x);
}

double DoubleTan(double x) {
    const double cosine = std::cos(x);
    if (cosine == 0.0)
        return DoubleNone();
    return std::sin(x) / cosine;
}

double DoubleArcsin(double x) {
    if (std::isnan(x) || x < -1.0 || x > 1.0)
        return DoubleNone();
    if (x == -1.0)
        return -HalfPi;
    if (x == 1.0)
        return HalfPi;
    return std::atan(x / std::sqrt(1.0 - x * x));
}

double DoubleArccos(double x) {
    if (std::isnan(x) || x < -1.0 || x > 1.0)
        return DoubleNone();
    if (x == 0.0)
        return HalfPi;
    return std::atan(std::sqrt(1.0 - x * x) / x);
}

double DoubleArctan(double x) {
    return std::atan(x);
}

double DoubleLn(double x) {
    // An infinite argument gives infinity here, while Ln turns it into none through Stored.
    return x > 0.0 ? std::log(x) : DoubleNone();
}

double DoubleExp(double x) {
    return std::exp(x);
}

double DoubleSqrt(double x) {
    return x >= 0.0 ? std::sqrt(x) : DoubleNone();
}

} // namespace library

float LibraryFunctionValue(int16_t number, float x) {
    // Numbers start at 1. The range is tested before the cast, since a negative number would
    // become a huge index.
    if (number < 1 || number > FunctionCount)
        return None();
    return Functions[static_cast<std::size_t>(number)].Definition(x);
}

} // namespace zorv

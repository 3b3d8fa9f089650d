// Arctan, Arcsin and Arccos through one arctangent on [0, 1]: Taylor expansions about the
// nodes j/32 in double.

#include "model/FastFunctions.h"
#include "model/FastRounding.h"
#include "model/FunctionTables.h"
#include "model/LibraryFunctions.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zorv::kernels {

namespace {

constexpr int16_t ArcsinNumber = 6;
constexpr int16_t ArccosNumber = 7;
constexpr int16_t ArctanNumber = 8;

constexpr float NoValue = std::numeric_limits<float>::quiet_NaN();

// |d| <= 1/128 from the node: the Taylor remainder after d^6 is below 2^-51.8 absolutely (the
// coefficients about c are below (1 + c^2)^(-n/2) / n), and atan q >= 1/128 away from the
// node 0, whose expansion is odd and errs by d^6 / 7 <= 2^-44.8 relatively: 2^-44.7 in all.
// The quotients and square root before it err by 2^-51.4, which the arctangent does not
// enlarge; the library's own formula errs by about as much plus 1 ulp. In all less than
// 2^-44.4, inside ErrorBound.
// Below this |f(x) - x| is under a quarter ulp of x for Arctan and Arcsin.
constexpr float TinyArgument = 0x1p-12f;

constexpr float HalfPiFloat = static_cast<float>(HalfPi);

// atan q for q in [0, 1]: q * 64 is exact, so the node is the nearest j/64 and d exact.
[[gnu::always_inline]] inline double UnitArctan(double q) {
    const double shifted = q * 64.0 + RoundShift;
    const double* a = AtanTable[std::bit_cast<uint64_t>(shifted) - RoundShiftBits];
    const double d = q - (shifted - RoundShift) * (1.0 / 64.0);
    const double d2 = d * d;
    const double d4 = d2 * d2;
    return ((a[0] + d * a[1]) + d2 * (a[2] + d * a[3])) + d4 * ((a[4] + d * a[5]) + d2 * a[6]);
}

// atan(y / x) for 0 < y, 0 < x, both finite.
double QuotientArctan(double y, double x) {
    return y <= x ? UnitArctan(y / x) : HalfPi - UnitArctan(x / y);
}

double WithSignOf(float x, double magnitude) {
    return std::signbit(x) ? -magnitude : magnitude;
}

} // namespace

float FastArctan(float x) {
    const float a = std::fabs(x);
    if (a < TinyArgument)
        return x;
    float result;
    // An infinity gives pi/2 as the library does; NaN fails the comparisons.
    if (a <= 1.0f) {
        if (RoundedSurely(WithSignOf(x, UnitArctan(a)), result))
            return result;
    } else if (a > 1.0f) {
        if (RoundedSurely(WithSignOf(x, HalfPi - UnitArctan(1.0 / a)), result))
            return result;
    }
    return LibraryFunctionValue(ArctanNumber, x);
}

// The library computes atan(x / sqrt(1 - x^2)); 1 - x^2 is exact but for tiny x.
float FastArcsin(float x) {
    const float a = std::fabs(x);
    if (a < TinyArgument)
        return x;
    if (a < 1.0f) {
        const double ad = a;
        float result;
        if (RoundedSurely(WithSignOf(x, QuotientArctan(ad, std::sqrt(1.0 - ad * ad))), result))
            return result;
        return LibraryFunctionValue(ArcsinNumber, x);
    }
    if (a == 1.0f)
        return std::signbit(x) ? -HalfPiFloat : HalfPiFloat;
    return NoValue;
}

// The library computes atan(sqrt(1 - x^2) / x): odd in x, pi/2 at either zero, and -0 at -1.
float FastArccos(float x) {
    const float a = std::fabs(x);
    if (a == 0.0f)
        return HalfPiFloat;
    if (a < 1.0f) {
        const double ad = a;
        float result;
        if (RoundedSurely(WithSignOf(x, QuotientArctan(std::sqrt(1.0 - ad * ad), ad)), result))
            return result;
        return LibraryFunctionValue(ArccosNumber, x);
    }
    if (a == 1.0f)
        return std::signbit(x) ? -0.0f : 0.0f;
    return NoValue;
}

} // namespace zorv::kernels

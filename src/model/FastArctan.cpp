// Arctan, Arcsin and Arccos in double: an arctangent on [0, 1] and an arcsine on [0, 1/2],
// both by Taylor expansions about equally spaced nodes.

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

constexpr float NoValue = std::numeric_limits<float>::quiet_NaN();

// |d| <= 1/128 from the node: the Taylor remainder after d^6 is below 2^-51.8 absolutely (the
// coefficients about c are below (1 + c^2)^(-n/2) / n), and atan q >= 1/128 away from the
// node 0, whose expansion is odd and errs by d^6 / 7 <= 2^-44.8 relatively: 2^-44.7 in all.
// The quotients and square root before it err by 2^-51.4, which the arctangent does not
// enlarge; the library's own formula errs by about as much plus 1 ulp. In all less than
// 2^-44.4, inside ErrorBound.
//
// Between 1 and 4 the nodes lie 1/32 apart, |d| <= 1/64, and the coefficients are below
// (1 + c^2)^(-n/2) / n with c >= 1: the remainder is below 2^-47.9 relatively.
//
// The arcsine's nodes lie 1/128 apart, so |d| <= 1/256; its coefficients about c are below
// the product series of (1 - c)^(-1/2) and (1 + c)^(-1/2), and the remainder after d^6 is
// below 2^-48 relatively (node 0: 5 d^6 / 112). Arccos = pi/2 - asin there, at least 1.04.

// Below this |f(x) - x| <= |x|^3 / 3 < 2^-25.5 |x|, less than half the gap from x to either
// neighbouring float (at least 2^-24 |x|), so x is the float result.
constexpr float TinyArgument = 0x1p-12f;

constexpr float HalfPiFloat = static_cast<float>(HalfPi);

// The seven-term expansion c of a node at the offset d from it.
[[gnu::always_inline]] inline double NodeSeries(const double* c, double d) {
    const double d2 = d * d;
    const double d4 = d2 * d2;
    return ((c[0] + d * c[1]) + d2 * (c[2] + d * c[3])) + d4 * ((c[4] + d * c[5]) + d2 * c[6]);
}

// The node nearest q among the multiples of 1/PerUnit, counted from 0: q * PerUnit is exact,
// and so is q's offset d from the node.
struct Node {
    uint64_t Index;
    double Offset;
};
template <int PerUnit> Node NearestNode(double q) {
    const double shifted = q * PerUnit + RoundShift;
    return {std::bit_cast<uint64_t>(shifted) - RoundShiftBits,
            q - (shifted - RoundShift) * (1.0 / PerUnit)};
}

// atan q for q in [0, 1], nodes j/64.
[[gnu::always_inline]] inline double UnitArctan(double q) {
    const Node node = NearestNode<64>(q);
    return NodeSeries(AtanTable[node.Index], node.Offset);
}

// atan q for q in [1, 4], nodes j/32 from 1.
constexpr float MidArctanLimit = 4.0f;
[[gnu::always_inline]] inline double MidArctan(double q) {
    const Node node = NearestNode<32>(q);
    return NodeSeries(WideAtanTable[node.Index - 32], node.Offset);
}

// asin a for a in [0, 1/2], nodes j/128.
[[gnu::always_inline]] inline double HalfUnitArcsin(double a) {
    const Node node = NearestNode<128>(a);
    return NodeSeries(AsinTable[node.Index], node.Offset);
}

constexpr float ArcsinSeriesLimit = 0.5f;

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
    } else if (a <= MidArctanLimit) {
        if (RoundedSurely(WithSignOf(x, MidArctan(a)), result))
            return result;
    } else if (a > MidArctanLimit) {
        if (RoundedSurely(WithSignOf(x, HalfPi - UnitArctan(1.0 / a)), result))
            return result;
    }
    return library::Arctan(x);
}

// The library computes atan(x / sqrt(1 - x^2)); 1 - x^2 is exact but for tiny x.
float FastArcsin(float x) {
    const float a = std::fabs(x);
    if (a < TinyArgument)
        return x;
    if (a < 1.0f) {
        const double ad = a;
        const double magnitude = a <= ArcsinSeriesLimit
                                     ? HalfUnitArcsin(ad)
                                     : QuotientArctan(ad, std::sqrt(1.0 - ad * ad));
        float result;
        if (RoundedSurely(WithSignOf(x, magnitude), result))
            return result;
        return library::Arcsin(x);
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
        const double magnitude = a <= ArcsinSeriesLimit
                                     ? HalfPi - HalfUnitArcsin(ad)
                                     : QuotientArctan(std::sqrt(1.0 - ad * ad), ad);
        float result;
        if (RoundedSurely(WithSignOf(x, magnitude), result))
            return result;
        return library::Arccos(x);
    }
    if (a == 1.0f)
        return std::signbit(x) ? -0.0f : 0.0f;
    return NoValue;
}

} // namespace zorv::kernels

// Sin, Cos and Tan: x = k pi/2 + r with |r| <= pi/4 (a little more after rounding), then
// Taylor polynomials for sin r and cos r in double.

#include "model/FastFunctions.h"
#include "model/FastRounding.h"
#include "model/FunctionTables.h"
#include "model/LibraryFunctions.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace zorv::kernels {

namespace {

constexpr int16_t SinNumber = 3;
constexpr int16_t CosNumber = 4;
constexpr int16_t TanNumber = 5;

// The reduction errs by at most 2^-52 |r| + 2^-67, and |r| >= 2^-20 unless k = 0 (when r is
// x itself): 2^-46.9 relatively. The sine's Taylor remainder after r^13 is below 2^-44.9
// relatively, the cosine's after r^14 below 2^-49.5; the library's sin and cos err by 1 ulp
// each, its quotient by half an ulp more. In all less than 2^-44.4, inside ErrorBound.
constexpr float ReducedLimit = 0x1p19f;
constexpr double SmallestReduced = 0x1p-20;

// Below this |sin x - x| and |tan x - x| are under a quarter ulp of x, so x is the result.
constexpr float TinyArgument = 0x1p-12f;

struct SinCos {
    double Sin;
    double Cos;
    unsigned Quadrant;
};

// False when x is NaN, infinite, too large, or too close to a nonzero multiple of pi/2 for
// the reduction's bound.
[[gnu::always_inline]] inline bool Reduce(float x, SinCos& result) {
    if (!(std::fabs(x) < ReducedLimit))
        return false;
    const double xd = x;
    const double shifted = xd * TwoOverPi + RoundShift;
    const uint64_t k = std::bit_cast<uint64_t>(shifted) - RoundShiftBits;
    const double kd = shifted - RoundShift;
    // k < 2^19 and the high part of pi/2 has 33 bits: k * hi is exact, and x - k * hi is a
    // multiple of 2^-32 below 2^20, exact too. The low part leaves pi/2 short by 2^-88.
    const double r = (xd - kd * HalfPiHi) - kd * HalfPiLo;
    if (k != 0 && std::fabs(r) < SmallestReduced)
        return false;
    const double s = r * r;
    const double s2 = s * s;
    const double s4 = s2 * s2;
    const double* p = SinPoly;
    const double* q = CosPoly;
    const double sinTail = ((p[0] + s * p[1]) + s2 * (p[2] + s * p[3])) + s4 * (p[4] + s * p[5]);
    const double cosTail = ((q[0] + s * q[1]) + s2 * (q[2] + s * q[3])) + s4 * (q[4] + s * q[5]);
    result.Sin = r + (r * s) * sinTail;
    result.Cos = (1.0 - 0.5 * s) + s2 * cosTail;
    result.Quadrant = static_cast<unsigned>(k & 3);
    return true;
}

// The quadrant picks sin r or cos r and the sign by multiplying with 0 and +-1, which is exact
// (neither is ever 0 here) and, unlike a branch, costs the same for any pattern of quadrants.
struct Pick {
    double OfSin;
    double OfCos;
};
constexpr Pick SinPicks[4] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};
constexpr Pick CosPicks[4] = {{0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}, {1.0, 0.0}};

double Picked(const Pick& pick, const SinCos& v) {
    return v.Sin * pick.OfSin + v.Cos * pick.OfCos;
}

} // namespace

float FastSin(float x) {
    if (std::fabs(x) < TinyArgument)
        return x;
    SinCos v;
    float result;
    if (Reduce(x, v) && RoundedSurely(Picked(SinPicks[v.Quadrant], v), result))
        return result;
    return LibraryFunctionValue(SinNumber, x);
}

float FastCos(float x) {
    SinCos v;
    float result;
    if (Reduce(x, v) && RoundedSurely(Picked(CosPicks[v.Quadrant], v), result))
        return result;
    return LibraryFunctionValue(CosNumber, x);
}

// cos x is never 0 in the reduced range (|r| >= 2^-20 near the poles), so the library's
// "undefined" never arises there.
float FastTan(float x) {
    if (std::fabs(x) < TinyArgument)
        return x;
    SinCos v;
    float result;
    if (Reduce(x, v) &&
        RoundedSurely(Picked(SinPicks[v.Quadrant & 1], v) / Picked(CosPicks[v.Quadrant & 1], v),
                      result))
        return result;
    return LibraryFunctionValue(TanNumber, x);
}

} // namespace zorv::kernels

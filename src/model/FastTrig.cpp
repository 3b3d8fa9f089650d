// Sin, Cos and Tan: x = k pi/128 + d with |d| <= pi/256 (a little more after rounding), then
// the sine and cosine of j pi/128 (j = k mod 256) from a table, combined with short Taylor
// polynomials for sin d and cos d in double. Below 2^12, where models mostly call them, the
// reduction and the polynomials take fewer dependent steps (Near), since a chain of formulas
// waits for each result; beyond it the reduction of Evaluate holds for larger k.

#include "model/FastFunctions.h"
#include "model/FastNearSine.h"
#include "model/FastRounding.h"
#include "model/FunctionTables.h"
#include "model/LibraryFunctions.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zorv::kernels {

namespace {

// The reduction errs by at most 2^-52 |d| + 2^-79. At the zeros of sine and cosine (k a
// multiple of 64), whose table entries are exact zeros and ones, the result is about d, and
// |d| >= 2^-20 unless k = 0 (when d is x itself): 2^-51.9 relatively. Elsewhere |sin x| and
// |cos x| >= sin(pi/256) and the error is below 2^-52 relatively. The Taylor remainder after
// d^5 is below 2^-50.4 relatively, after d^4 below 2^-47.6; the two products and their sum
// cancel by at most a half, so each term's relative error counts at most twice: 2^-46.3 for
// sin x and cos x, 2^-45.3 for their quotient. The library's sin and cos err by 1 ulp each,
// its quotient by half an ulp more. In all less than 2^-45, inside ErrorBound.
constexpr float NarrowLimit = 0x1p19f;
constexpr float ReducedLimit = 0x1p30f;
constexpr double SmallestReduced = 0x1p-20;

struct SinCos {
    double Sin;
    double Cos;
};

// x - k pi/128 for |k| < 2^25: the first part has 28 bits, so k * p0 is exact, and so is
// x - k * p0, a multiple of 2^-33 below 1/64. What the second and third steps round is
// relative to d.
double NarrowReduced(double x, double k) {
    const double* p = NarrowPiOver128;
    return ((x - k * p[0]) - k * p[1]) - k * p[2];
}

// x - k pi/128 for |k| < 2^36: the first three parts have 17 bits, so their products are
// exact, and so are the first two differences (multiples of 2^-22 below 2^13, of 2^-40
// below 1/16).
double WideReduced(double x, double k) {
    const double* p = WidePiOver128;
    return (((x - k * p[0]) - k * p[1]) - k * p[2]) - k * p[3];
}

// False when x is NaN, infinite, too large, or too close to a nonzero multiple of pi/2 for
// the reduction's bound.
[[gnu::always_inline]] inline bool Evaluate(float x, SinCos& result) {
    if (!(std::fabs(x) < ReducedLimit))
        return false;
    const double xd = x;
    const double shifted = xd * InvPiOver128 + RoundShift;
    const uint64_t k = std::bit_cast<uint64_t>(shifted) - RoundShiftBits;
    const double kd = shifted - RoundShift;
    const double d = std::fabs(x) < NarrowLimit ? NarrowReduced(xd, kd) : WideReduced(xd, kd);
    if ((k & 63) == 0 && k != 0 && std::fabs(d) < SmallestReduced)
        return false;
    const double d2 = d * d;
    const double sinD = d + (d * d2) * (SinPoly[0] + d2 * SinPoly[1]);
    const double cosD = 1.0 + d2 * (CosPoly[0] + d2 * CosPoly[1]);
    const double* entry = SinCosTable[k & 255];
    result.Sin = entry[0] * cosD + entry[1] * sinD;
    result.Cos = entry[1] * cosD - entry[0] * sinD;
    return true;
}

struct Near {
    double U;
    double U2;
    double U4;
    uint32_t Bits; // those of k + 1.5 2^23: k mod 256 in the lowest byte
};

[[gnu::always_inline]] inline Near NearReduced(float x) {
    const float shifted = x * FloatInvPiOver128 + FloatRoundShift;
    const double k = static_cast<double>(shifted - FloatRoundShift);
    const double xd = x;
    Near near;
    near.Bits = std::bit_cast<uint32_t>(shifted);
    near.U = (xd * NearInvPiOver128[0] - k) + xd * NearInvPiOver128[1];
    near.U2 = near.U * near.U;
    near.U4 = near.U2 * near.U2;
    return near;
}

// False when x lies too close to a nonzero multiple of pi/2 for the bound.
[[gnu::always_inline]] inline bool Decidable(const Near& near) {
    return (near.Bits & 63) != 0 || near.Bits == FloatRoundShiftBits ||
           !(std::fabs(near.U) < SmallestNearReduced);
}

// sin((k + j + u) pi/128): j = SineRow or CosineRow.
[[gnu::always_inline]] inline double NearSine(const Near& near, uint32_t j) {
    const std::size_t row = (near.Bits + j) & 255;
    const double* c = &NearSinTerms[0][row];
    constexpr std::size_t Next = 256; // from one power's coefficient to the next
    const double a = c[0] + c[Next] * near.U;
    const double b = c[2 * Next] + c[3 * Next] * near.U;
    const double d = c[4 * Next] + c[5 * Next] * near.U;
    return (a + near.U2 * b) + near.U4 * d;
}

// Beyond Near, or where it cannot decide: out of line, so that the near path stays short.
[[gnu::noinline]] float FarSin(float x) {
    SinCos v;
    float result;
    if (Evaluate(x, v) && RoundedSurely(v.Sin, result))
        return result;
    return library::Sin(x);
}

[[gnu::noinline]] float FarCos(float x) {
    SinCos v;
    float result;
    if (Evaluate(x, v) && RoundedSurely(v.Cos, result))
        return result;
    return library::Cos(x);
}

// cos x is never 0 in the reduced range (|d| >= 2^-20 near the poles), so the library's
// "undefined" never arises there.
[[gnu::noinline]] float FarTan(float x) {
    SinCos v;
    float result;
    if (Evaluate(x, v) && RoundedSurely(v.Sin / v.Cos, result))
        return result;
    return library::Tan(x);
}

} // namespace

float FastSin(float x) {
    const uint32_t magnitude = std::bit_cast<uint32_t>(x) & MagnitudeMask;
    if (magnitude - TinyArgumentBits < NearLimitBits - TinyArgumentBits) {
        const Near near = NearReduced(x);
        float result;
        if (RoundedSurely(NearSine(near, SineRow), result) && Decidable(near))
            return result;
    } else if (magnitude < TinyArgumentBits) {
        return x;
    }
    return FarSin(x);
}

float FastCos(float x) {
    if ((std::bit_cast<uint32_t>(x) & MagnitudeMask) < NearLimitBits) {
        const Near near = NearReduced(x);
        float result;
        if (RoundedSurely(NearSine(near, CosineRow), result) && Decidable(near))
            return result;
    }
    return FarCos(x);
}

float FastTan(float x) {
    const uint32_t magnitude = std::bit_cast<uint32_t>(x) & MagnitudeMask;
    if (magnitude - TinyArgumentBits < NearLimitBits - TinyArgumentBits) {
        const Near near = NearReduced(x);
        float result;
        if (RoundedSurely(NearSine(near, SineRow) / NearSine(near, CosineRow), result) &&
            Decidable(near))
            return result;
    } else if (magnitude < TinyArgumentBits) {
        return x;
    }
    return FarTan(x);
}

} // namespace zorv::kernels

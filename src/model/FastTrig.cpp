// Sin, Cos and Tan: x = k pi/128 + d with |d| <= pi/256 (a little more after rounding), then
// the sine and cosine of j pi/128 (j = k mod 256) from a table, combined with short Taylor
// polynomials for sin d and cos d in double. Below 2^12, where models mostly call them, the
// reduction and the polynomials take fewer dependent steps (Near), since a chain of formulas
// waits for each result; beyond it the reduction of Evaluate holds for larger k.

#include "model/FastFunctions.h"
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

// Below this |f(x) - x| <= |x|^3 / 3 < 2^-25.5 |x|, less than half the gap from x to either
// neighbouring float (at least 2^-24 |x|), so x is the float result.
constexpr float TinyArgument = 0x1p-12f;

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

// Near: |x| < 2^12, x = (k + u) pi/128 with u = x 128/pi - k and k the nearest integer to
// x 128/pi in float (fl(x c) + 1.5 2^23 leaves it in the low bits): that takes the table's
// index through an integer register while the double part proceeds, and errs by at most
// 2^-23 |x 128/pi| < 0.02, so |u| < 0.52. 128/pi = c0 + c1 with c0 of 29 bits, so x c0 is
// exact, and so is x c0 - k (a multiple of ulp(x) 2^-23 below 1, or x c0 itself when k = 0);
// u errs by 2^-53 |u| for the last sum and 2^-81 |x 128/pi| < 2^-63.6 for c1 and x c1. The
// row of j = k mod 256 holds the terms of S_j cos d + C_j sin d (d = u pi/128) up to u^5
// with their coefficients (NearSinTerms), summed as a + (u^2 b + u^4 c) with a, b and c of
// the form c_n + c_n+1 u, in few dependent steps since a chain of formulas waits for each
// result. At the zeros (k a multiple of 64, k != 0) the result is about d and |u| >= 2^-14
// (else Evaluate, which decides as before): the 2^-63.6 is 2^-49.6 of it. The Taylor
// remainders are below 2^-47.2 |S_j| and 2^-50 |d|; elsewhere the result is at least
// sin(0.48 pi/128), |S_j| at most 2.1 and |S_j| + |C_j d| at most 3.2 times that, so the
// remainders stay below 2^-46.1 and the roundings of the powers, the products and the sums
// below 2^-48 of the result. In all below 2^-45.2 for sin x and cos x, 2^-44.1 for their
// quotient; with the library's errors as above, inside ErrorBound. Results lie in the normal
// range: |x| >= 2^-12 for Sin and Tan, |d| >= 2^-19.3 at the zeros.
constexpr uint32_t MagnitudeMask = 0x7fffffffu;
constexpr uint32_t NearLimitBits = std::bit_cast<uint32_t>(0x1p12f);
constexpr uint32_t TinyArgumentBits = std::bit_cast<uint32_t>(TinyArgument);
constexpr float FloatInvPiOver128 = static_cast<float>(InvPiOver128);
constexpr float FloatRoundShift = 0x1.8p23f;
constexpr uint32_t FloatRoundShiftBits = std::bit_cast<uint32_t>(FloatRoundShift);
constexpr double SmallestNearReduced = 0x1p-14;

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

// sin((k + j + u) pi/128): j = 0 for the sine, 64 for the cosine.
[[gnu::always_inline]] inline double NearSine(const Near& near, uint32_t j) {
    const std::size_t row = (near.Bits + j) & 255;
    const double* c = &NearSinTerms[0][row];
    constexpr std::size_t Next = 256; // from one power's coefficient to the next
    const double a = c[0] + c[Next] * near.U;
    const double b = c[2 * Next] + c[3 * Next] * near.U;
    const double d = c[4 * Next] + c[5 * Next] * near.U;
    return a + (near.U2 * b + near.U4 * d);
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
        if (RoundedSurely(NearSine(near, 0), result) && Decidable(near))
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
        if (RoundedSurely(NearSine(near, 64), result) && Decidable(near))
            return result;
    }
    return FarCos(x);
}

float FastTan(float x) {
    const uint32_t magnitude = std::bit_cast<uint32_t>(x) & MagnitudeMask;
    if (magnitude - TinyArgumentBits < NearLimitBits - TinyArgumentBits) {
        const Near near = NearReduced(x);
        float result;
        if (RoundedSurely(NearSine(near, 0) / NearSine(near, 64), result) && Decidable(near))
            return result;
    } else if (magnitude < TinyArgumentBits) {
        return x;
    }
    return FarTan(x);
}

} // namespace zorv::kernels

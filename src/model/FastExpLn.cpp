// Exp and Ln by a table and a short Taylor polynomial in double.

#include "model/FastFunctions.h"
#include "model/FastRounding.h"
#include "model/FunctionTables.h"
#include "model/LibraryFunctions.h"

#include <bit>
#include <cstdint>

namespace zorv::kernels {

namespace {

// Within this range exp x is a normal float; beyond it the result is subnormal, zero or
// overflows, and NaN fails the comparison too.
constexpr float ExpLow = -87.0f;
constexpr float ExpHigh = 88.5f;

// exp: x = n + m/128 + r with |r| <= 1/256 exact. The Taylor remainder after r^4 is below
// 2^-46.9, the two table entries, the polynomial and the products add some 2^-51: 2^-46.5
// with the library's 1 ulp, inside ErrorBound.
double ExpPolynomial(double r) {
    const double r2 = r * r;
    return ((1.0 + r) + 0.5 * r2) + (r * r2) * (ExpPoly[0] + r * ExpPoly[1]);
}

// Adding it leaves x rounded to a multiple of 1/128, and 128 times that in the low bits.
constexpr double ExpRoundShift = 0x1.8p45;

// log: |r| <= 2^-8. In the buckets beside 1, where log x = log1p(r), the remainder after r^6
// is below |r|^6 / 7 <= 2^-50.8 relatively; elsewhere |log x| >= 2^-9 and the remainder is
// below 2^-58 absolutely. The table entry, e ln2 and the sums add about 2^-51.5 relatively.
// log x = head + log1p(r) with head = e ln2 + log c, the terms summed from the largest.
double LogSum(double head, double r) {
    const double* p = LogPoly;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    return ((head + r) + r2 * (p[0] + r * p[1])) + r4 * ((p[2] + r * p[3]) + r2 * p[4]);
}

// The double of a normal float from its bits, without the trip through a float register.
double WidenedNormal(uint32_t bits) {
    constexpr uint64_t ExponentShift = uint64_t{1023 - 127} << 52;
    return std::bit_cast<double>((uint64_t{bits} << 29) + ExponentShift);
}

} // namespace

float FastExp(float x) {
    if (!(x > ExpLow && x < ExpHigh))
        return library::Exp(x);
    const double xd = x;
    const double shifted = xd + ExpRoundShift;
    const int64_t j = static_cast<int64_t>(std::bit_cast<uint64_t>(shifted) -
                                           std::bit_cast<uint64_t>(ExpRoundShift));
    const double r = xd - (shifted - ExpRoundShift);
    const double scale = ExpWholeTable[(j >> 7) - ExpLowestWhole] * ExpFractionTable[j & 127];
    float result;
    if (RoundedSurely(scale * ExpPolynomial(r), result))
        return result;
    return library::Exp(x);
}

float FastLn(float x) {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    // Positive normal floats only: zero, negatives, subnormals, infinity and NaN go to the
    // library.
    if (bits - 0x00800000u >= 0x7f800000u - 0x00800000u)
        return library::Ln(x);
    // x = 2^e z with z in [0.69921875, 1.3984375), so that e = 0 about x = 1.
    const uint32_t offset = bits - 0x3f330000u;
    const int e = static_cast<int32_t>(offset) >> 23;
    const double* entry = LogTable[(offset >> 15) & 255];
    const double z = WidenedNormal(bits - (offset & 0xff800000u));
    // z has 24 bits and 1/c 29, so the product is exact, and so is its difference from 1.
    const double r = z * entry[0] - 1.0;
    // log 1 comes out as an exact +0, as the library gives it.
    float result;
    if (RoundedSurely(LogSum(e * Ln2 + entry[1], r), result))
        return result;
    return library::Ln(x);
}

} // namespace zorv::kernels

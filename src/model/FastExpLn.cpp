// Exp and Ln by a table and a short Taylor polynomial in double.

#include "model/FastFunctions.h"
#include "model/FastRounding.h"
#include "model/FunctionTables.h"
#include "model/LibraryFunctions.h"

#include <bit>
#include <cstdint>

namespace zorv::kernels {

namespace {

constexpr int16_t ExpNumber = 10;
constexpr int16_t LnNumber = 9;

// x = k ln2/32 + r with |r| <= ln2/64: the Taylor remainder after r^5 is below 2^-48.6, the
// table entry and six roundings add less than 2^-50; the library errs by at most 1 ulp.
constexpr double ExpBound = 0x1p-44;

// log1p(r) after r^6 errs by |r|^6/7 relatively below 2^-50.8 in the bucket about 1 (where r
// is z - 1) and absolutely below 2^-55 elsewhere, where |log x| >= 1/256; adding e ln2 and
// the table entry costs about 2^-51.5.
constexpr double LnBound = 0x1p-44;

double ExpPolynomial(double r) {
    const double* p = ExpPoly;
    return 1.0 + r * (1.0 + r * (p[0] + r * (p[1] + r * (p[2] + r * p[3]))));
}

double Log1pPolynomial(double r) {
    const double* p = LogPoly;
    return r + r * r * (p[0] + r * (p[1] + r * (p[2] + r * (p[3] + r * p[4]))));
}

} // namespace

float FastExp(float x) {
    // Beyond this range the result overflows or falls below the subnormal floats; NaN too.
    if (!(x > -103.0f && x < 88.5f))
        return LibraryFunctionValue(ExpNumber, x);
    const double xd = x;
    const double shifted = xd * ExpInvLn2N + RoundShift;
    const int64_t k = static_cast<int64_t>(std::bit_cast<uint64_t>(shifted) - RoundShiftBits);
    const double kd = shifted - RoundShift;
    // |k| < 2^13, so k * hi is exact, and so is x - k * hi (the two lie within a factor 2).
    const double r = (xd - kd * ExpLn2NHi) - kd * ExpLn2NLo;
    const uint64_t exponent = static_cast<uint64_t>(k >> 5) << 52;
    const double scale =
        std::bit_cast<double>(std::bit_cast<uint64_t>(ExpTable[k & 31]) + exponent);
    float result;
    if (RoundedSurely(scale * ExpPolynomial(r), ExpBound, result))
        return result;
    return LibraryFunctionValue(ExpNumber, x);
}

float FastLn(float x) {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    // Positive normal floats only: zero, negatives, subnormals, infinity and NaN go to the
    // library.
    if (bits - 0x00800000u >= 0x7f800000u - 0x00800000u)
        return LibraryFunctionValue(LnNumber, x);
    // x = 2^e z with z in [0.69921875, 1.3984375), so that e = 0 about x = 1.
    const uint32_t offset = bits - 0x3f330000u;
    const int e = static_cast<int32_t>(offset) >> 23;
    const double z = std::bit_cast<float>(bits - (offset & 0xff800000u));
    const int bucket = static_cast<int>((z - LogStart) * 128.0);
    // z has 24 bits and 1/c 29, so the product is exact, and so is its difference from 1.
    const double r = z * LogTable[bucket][0] - 1.0;
    const double y = (e * Ln2 + LogTable[bucket][1]) + Log1pPolynomial(r);
    float result;
    if (RoundedSurely(y, LnBound, result))
        return result;
    return LibraryFunctionValue(LnNumber, x);
}

} // namespace zorv::kernels

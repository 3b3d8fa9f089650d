#pragma once
// The step from a fast double approximation to the float result that the library would give.

#include <bit>
#include <cmath>
#include <cstdint>

namespace zorv::kernels {

// Every x86-64 double rounds to nearest: adding 1.5 * 2^52 leaves the nearest integer in the
// low bits of the sum.
inline constexpr double RoundShift = 0x1.8p52;
inline constexpr uint64_t RoundShiftBits = 0x4338000000000000u;

// Written when y approximates the exact value f within relativeBound * |y|, and the library's
// double lies within the same bound: when both ends of that interval round to the same float,
// every value in it does (rounding to float is monotone), so that float is the library's
// result. Returns false when y lies too close to the point between two floats to be sure.
// Zero is never sure: the interval around it holds both -0 and +0.
inline bool RoundedSurely(double y, double relativeBound, float& result) {
    const double bound = std::fabs(y) * relativeBound + 0x1p-1000;
    const float low = static_cast<float>(y - bound);
    const float high = static_cast<float>(y + bound);
    result = low;
    return std::bit_cast<uint32_t>(low) == std::bit_cast<uint32_t>(high);
}

} // namespace zorv::kernels

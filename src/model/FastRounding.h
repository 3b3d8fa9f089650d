#pragma once
// The step from a fast double approximation to the float result that the library would give.

#include <bit>
#include <cstdint>

namespace zorv::kernels {

// Every x86-64 double rounds to nearest: adding 1.5 * 2^52 leaves the nearest integer in the
// low bits of the sum.
inline constexpr double RoundShift = 0x1.8p52;
inline constexpr uint64_t RoundShiftBits = 0x4338000000000000u;

// Each kernel's approximation y errs from the exact value by so little that, with the
// library's own error added, y and the library's double lie within ErrorBound * |y| of each
// other: within 2^11 units in the last place of y.
inline constexpr double ErrorBound = 0x1p-42;

// The bits a double loses on the way to a float, and the distance (2^MarginBits units) from
// their halfway point beyond which the rounding is sure.
inline constexpr int LostBits = 29;
inline constexpr int MarginBits = 11;

// Written when every double within ErrorBound * |y| of y rounds to the same float, which is
// then the library's result too (rounding to float is monotone): the 29 bits a double loses
// on the way to a float lie more than 2^11 units from the halfway point 2^28. This holds
// across the boundaries between binades, but only for results in the normal float range
// (and for an exact zero of the right sign); each caller keeps to those.
inline bool RoundedSurely(double y, float& result) {
    constexpr uint64_t Margin = uint64_t{1} << MarginBits;
    constexpr uint64_t Halfway = uint64_t{1} << (LostBits - 1);
    const uint64_t lost = std::bit_cast<uint64_t>(y) & ((uint64_t{1} << LostBits) - 1);
    result = static_cast<float>(y);
    return lost - (Halfway - Margin) >= 2 * Margin;
}

} // namespace zorv::kernels

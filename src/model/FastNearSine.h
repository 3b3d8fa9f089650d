#pragma once
// The near path of Sin and Cos (FastTrig.cpp), which the lane forms of the native code
// (native/LaneFunctions.cpp) compute the same way.
//
// Near: |x| < 2^12, x = (k + u) pi/128 with u = x 128/pi - k and k the nearest integer to
// x 128/pi in float (fl(x c) + 1.5 2^23 leaves it in the low bits): that takes the table's
// index through an integer register while the double part proceeds, and errs by at most
// 2^-23 |x 128/pi| < 0.02, so |u| < 0.52. 128/pi = c0 + c1 with c0 of 29 bits, so x c0 is
// exact, and so is x c0 - k (a multiple of ulp(x) 2^-23 below 1, or x c0 itself when k = 0);
// u errs by 2^-53 |u| for the last sum and 2^-81 |x 128/pi| < 2^-63.6 for c1 and x c1. The
// row of j = k mod 256 holds the terms of S_j cos d + C_j sin d (d = u pi/128) up to u^5
// with their coefficients (NearSinTerms), summed as (a + u^2 b) + u^4 c with a, b and c of
// the form c_n + c_n+1 u, in few dependent steps since a chain of formulas waits for each
// result. At the zeros (k a multiple of 64, k != 0) the result is about d and |u| >= 2^-14
// (else the far path, Evaluate in FastTrig.cpp): the 2^-63.6 is 2^-49.6 of it. The Taylor
// remainders are below 2^-47.2 |S_j| and 2^-50 |d|; elsewhere the result is at least
// sin(0.48 pi/128), |S_j| at most 2.1 and |S_j| + |C_j d| at most 3.2 times that, so the
// remainders stay below 2^-46.1 and the roundings of the powers, the products and the sums
// below 2^-48 of the result. In all below 2^-45.2 for sin x and cos x, 2^-44.1 for their
// quotient; with the library's errors (see Evaluate), inside ErrorBound. Results lie in the normal
// range: |x| >= 2^-12 for Sin and Tan, |d| >= 2^-19.3 at the zeros.

#include "model/FunctionTables.h"

#include <bit>
#include <cstdint>

namespace zorv::kernels {

inline constexpr uint32_t MagnitudeMask = 0x7fffffffu;
inline constexpr uint32_t NearLimitBits = std::bit_cast<uint32_t>(0x1p12f);
// Below this |f(x) - x| <= |x|^3 / 3 < 2^-25.5 |x|, less than half the gap from x to either
// neighbouring float (at least 2^-24 |x|), so x is the float result of Sin and Tan.
inline constexpr float TinyArgument = 0x1p-12f;
inline constexpr uint32_t TinyArgumentBits = std::bit_cast<uint32_t>(TinyArgument);
inline constexpr float FloatInvPiOver128 = static_cast<float>(InvPiOver128);
inline constexpr float FloatRoundShift = 0x1.8p23f;
inline constexpr uint32_t FloatRoundShiftBits = std::bit_cast<uint32_t>(FloatRoundShift);
// At the zeros a smaller |u| goes to the far path.
inline constexpr double SmallestNearReduced = 0x1p-14;
// The rows of the sine and the cosine.
inline constexpr uint32_t SineRow = 0;
inline constexpr uint32_t CosineRow = 64;

} // namespace zorv::kernels

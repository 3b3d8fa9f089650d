// Sin and Cos over lanes in SSE2: the near path of the scalar kernels (FastNearSine.h) for
// four floats at once, the same operations in the same order (four floats, then two doubles
// twice), so that every lane it decides has the bits the scalar kernel gives; a lane outside
// the near range, or one the near path cannot decide, is computed again by the scalar kernel.

#include "model/native/LaneFunctions.h"

#include "model/FastFunctions.h"
#include "model/FastNearSine.h"
#include "model/FastRounding.h"
#include "model/FunctionTables.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace zorv::native {

namespace {

using namespace zorv::kernels;

// The low halves of the four 64-bit lanes of low and high, in lane order.
[[gnu::always_inline]] inline __m128i LowHalves(__m128i low, __m128i high) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(low), _mm_castsi128_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
}

struct Powers {
    __m128d U;
    __m128d U2;
    __m128d U4;
};

// NearReduced for two lanes.
[[gnu::always_inline]] inline Powers Reduced(__m128d x, __m128d k) {
    const __m128d high = _mm_mul_pd(x, _mm_set1_pd(NearInvPiOver128[0]));
    const __m128d u =
        _mm_add_pd(_mm_sub_pd(high, k), _mm_mul_pd(x, _mm_set1_pd(NearInvPiOver128[1])));
    const __m128d u2 = _mm_mul_pd(u, u);
    return {u, u2, _mm_mul_pd(u2, u2)};
}

// NearSine for two lanes whose rows are first and second.
[[gnu::always_inline]] inline __m128d Sine(const Powers& p, uint32_t first, uint32_t second) {
    constexpr std::size_t Next = 256;
    const double* c = &NearSinTerms[0][0];
    const auto coefficient = [&](std::size_t n) {
        return _mm_set_pd(c[n * Next + second], c[n * Next + first]);
    };
    const __m128d a = _mm_add_pd(coefficient(0), _mm_mul_pd(coefficient(1), p.U));
    const __m128d b = _mm_add_pd(coefficient(2), _mm_mul_pd(coefficient(3), p.U));
    const __m128d d = _mm_add_pd(coefficient(4), _mm_mul_pd(coefficient(5), p.U));
    return _mm_add_pd(_mm_add_pd(a, _mm_mul_pd(p.U2, b)), _mm_mul_pd(p.U4, d));
}

// All ones in the lanes whose result RoundedSurely would not write: the lost bits lie in the
// low half of a double, so RoundedSurely's test holds in 32 bits.
[[gnu::always_inline]] inline __m128i Undecided(__m128d low, __m128d high) {
    constexpr int32_t Margin = 1 << MarginBits;
    constexpr int32_t Halfway = 1 << (LostBits - 1);
    const __m128i lost = _mm_and_si128(LowHalves(_mm_castpd_si128(low), _mm_castpd_si128(high)),
                                       _mm_set1_epi32((1 << LostBits) - 1));
    const __m128i offset = _mm_sub_epi32(lost, _mm_set1_epi32(Halfway - Margin));
    // offset below 2 Margin as an unsigned number
    return _mm_cmpeq_epi32(_mm_srli_epi32(offset, MarginBits + 1), _mm_setzero_si128());
}

// All ones in the lanes of Decidable's "false": k a nonzero multiple of 64 and |u| small.
[[gnu::always_inline]] inline __m128i NearAZero(__m128i bits, const Powers& low,
                                                const Powers& high) {
    const __m128i multiple =
        _mm_cmpeq_epi32(_mm_and_si128(bits, _mm_set1_epi32(63)), _mm_setzero_si128());
    const __m128i zero = _mm_cmpeq_epi32(bits, _mm_set1_epi32(FloatRoundShiftBits));
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    const __m128d limit = _mm_set1_pd(SmallestNearReduced);
    const __m128i small =
        LowHalves(_mm_castpd_si128(_mm_cmplt_pd(_mm_and_pd(low.U, magnitude), limit)),
                  _mm_castpd_si128(_mm_cmplt_pd(_mm_and_pd(high.U, magnitude), limit)));
    return _mm_and_si128(_mm_andnot_si128(zero, multiple), small);
}

// Four lanes of the sine (Row = SineRow) or cosine (CosineRow); Scalar the scalar kernel.
template <uint32_t Row, float (*Scalar)(float)>
[[gnu::always_inline]] inline void FourLanes(float* values) {
    const __m128 x = _mm_loadu_ps(values);
    const __m128i magnitude =
        _mm_and_si128(_mm_castps_si128(x), _mm_set1_epi32(static_cast<int>(MagnitudeMask)));
    // The magnitudes are below 2^31, so the signed comparisons order them.
    __m128i far = _mm_cmpgt_epi32(magnitude, _mm_set1_epi32(NearLimitBits - 1));
    if constexpr (Row == SineRow)
        far = _mm_or_si128(far, _mm_cmplt_epi32(magnitude, _mm_set1_epi32(TinyArgumentBits)));
    const __m128 shift = _mm_set1_ps(FloatRoundShift);
    const __m128 shifted = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(FloatInvPiOver128)), shift);
    const __m128 k = _mm_sub_ps(shifted, shift);
    const __m128i bits = _mm_castps_si128(shifted);
    alignas(16) uint32_t rows[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(rows),
                    _mm_and_si128(_mm_add_epi32(bits, _mm_set1_epi32(Row)), _mm_set1_epi32(255)));
    const Powers low = Reduced(_mm_cvtps_pd(x), _mm_cvtps_pd(k));
    const Powers high =
        Reduced(_mm_cvtps_pd(_mm_movehl_ps(x, x)), _mm_cvtps_pd(_mm_movehl_ps(k, k)));
    const __m128d lowSine = Sine(low, rows[0], rows[1]);
    const __m128d highSine = Sine(high, rows[2], rows[3]);
    const __m128 result = _mm_movelh_ps(_mm_cvtpd_ps(lowSine), _mm_cvtpd_ps(highSine));
    const __m128i again =
        _mm_or_si128(far, _mm_or_si128(Undecided(lowSine, highSine), NearAZero(bits, low, high)));
    const int lanes = _mm_movemask_ps(_mm_castsi128_ps(again));
    if (lanes == 0) {
        _mm_storeu_ps(values, result);
        return;
    }
    alignas(16) float arguments[4];
    _mm_store_ps(arguments, x);
    _mm_storeu_ps(values, result);
    for (int lane = 0; lane < 4; ++lane) {
        if ((lanes >> lane) & 1)
            values[lane] = Scalar(arguments[lane]);
    }
}

template <uint32_t Row, float (*Scalar)(float)> void Lanes(float* values, int count) {
    for (int at = 0; at < count; at += 4)
        FourLanes<Row, Scalar>(values + at);
}

} // namespace

LaneFunction LaneFormOf(const void* value) {
    if (value == reinterpret_cast<const void*>(&FastSin))
        return Lanes<SineRow, FastSin>;
    if (value == reinterpret_cast<const void*>(&FastCos))
        return Lanes<CosineRow, FastCos>;
    return nullptr;
}

} // namespace zorv::native

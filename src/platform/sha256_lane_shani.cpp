// Compiled with -msha -msse4.1 and without the precompiled header: it includes nothing but
// intrinsics, so no inline function built for these instructions can stand in for another
// file's copy.
#include "platform/sha256_lane_kernels.h"

#include <immintrin.h>

namespace orvanta::sha256_lanes {

// The SHA instructions keep the words as (A, B, E, F) and (C, D, G, H), high word first, and run
// two rounds at a time on the sums of the message words and round constants.
void compressShaNi(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks)
{
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i efgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    abcd = _mm_shuffle_epi32(abcd, 0xb1); // C D A B, high to low
    efgh = _mm_shuffle_epi32(efgh, 0x1b); // E F G H
    __m128i abef = _mm_alignr_epi8(abcd, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, abcd, 0xf0);

    for (std::size_t b = 0; b < blocks; ++b, data += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i m[4];
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
        for (int r = 0; r < 16; ++r) {
            if (r >= 4) // W[4r … 4r+3] from the sixteen before them, in place of the oldest four
                m[r & 3] = _mm_sha256msg2_epu32(
                    _mm_add_epi32(_mm_sha256msg1_epu32(m[r & 3], m[(r + 1) & 3]),
                                  _mm_alignr_epi8(m[(r + 3) & 3], m[(r + 2) & 3], 4)),
                    m[(r + 3) & 3]);
            const __m128i wk = _mm_add_epi32(
                m[r & 3],
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * r)));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0e));
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1b); // A B E F, low to high
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xb1); // G H C D
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xf0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

} // namespace orvanta::sha256_lanes

// Compiled with -mavx512f -mavx512bw and without the precompiled header: it includes nothing
// but intrinsics, so no inline function built for AVX-512 can stand in for another file's copy.
#include "platform/sha256_lane_kernels.h"

#include <immintrin.h>

namespace orvanta::sha256_lanes {

namespace {

using V = __m512i;

inline V add(V a, V b)
{
    return _mm512_add_epi32(a, b);
}

// 0x96 is the truth table of a three-way XOR: its set bits 1, 2, 4 and 7 are the inputs with an
// odd number of ones. One instruction replaces two.
inline V xor3(V a, V b, V c)
{
    return _mm512_ternarylogic_epi32(a, b, c, 0x96);
}

inline V bigSigma0(V x)
{
    return xor3(_mm512_ror_epi32(x, 2), _mm512_ror_epi32(x, 13), _mm512_ror_epi32(x, 22));
}

inline V bigSigma1(V x)
{
    return xor3(_mm512_ror_epi32(x, 6), _mm512_ror_epi32(x, 11), _mm512_ror_epi32(x, 25));
}

// The third term is shifted, not rotated, here and in smallSigma1.
inline V smallSigma0(V x)
{
    return xor3(_mm512_ror_epi32(x, 7), _mm512_ror_epi32(x, 18), _mm512_srli_epi32(x, 3));
}

inline V smallSigma1(V x)
{
    return xor3(_mm512_ror_epi32(x, 17), _mm512_ror_epi32(x, 19), _mm512_srli_epi32(x, 10));
}

// Row l holds the 16 words of lane l's block; afterwards row t holds word t of every lane.
inline void transpose(V (&r)[16])
{
    V t[16];
    // Unpacking stays within 128-bit blocks, so block k of t[i] holds words 4k and 4k + 1 of rows
    // i and i + 1, and t[i + 1] holds words 4k + 2 and 4k + 3.
    for (int i = 0; i < 16; i += 2) {
        t[i] = _mm512_unpacklo_epi32(r[i], r[i + 1]);
        t[i + 1] = _mm512_unpackhi_epi32(r[i], r[i + 1]);
    }
    // u[4g + c], 128-bit block k: rows 4g … 4g+3 of column 4k + c.
    V u[16];
    // Pairs of 64 bits are joined next, which brings one word of four rows together: block 0 of
    // u[5] holds word 1 of rows 4 to 7.
    for (int g = 0; g < 4; ++g) {
        const V* s = t + 4 * g;
        u[4 * g + 0] = _mm512_unpacklo_epi64(s[0], s[2]);
        u[4 * g + 1] = _mm512_unpackhi_epi64(s[0], s[2]);
        u[4 * g + 2] = _mm512_unpacklo_epi64(s[1], s[3]);
        u[4 * g + 3] = _mm512_unpackhi_epi64(s[1], s[3]);
    }
    // A 4 × 4 transpose of 128-bit blocks for each column c.
    for (int c = 0; c < 4; ++c) {
        // 0x44 takes blocks 0 and 1 of both operands, 0xee blocks 2 and 3. v0 is thus blocks 0 and
        // 1 of u[c], then the same of u[4 + c].
        const V v0 = _mm512_shuffle_i32x4(u[c], u[4 + c], 0x44);
        const V v1 = _mm512_shuffle_i32x4(u[c], u[4 + c], 0xee);
        const V v2 = _mm512_shuffle_i32x4(u[8 + c], u[12 + c], 0x44);
        const V v3 = _mm512_shuffle_i32x4(u[8 + c], u[12 + c], 0xee);
        // 0x88 takes blocks 0 and 2 of both operands, which gives block 0 of all four u rows and
        // so column c. 0xdd takes blocks 1 and 3, which gives column 4 + c.
        r[c] = _mm512_shuffle_i32x4(v0, v2, 0x88);
        r[4 + c] = _mm512_shuffle_i32x4(v0, v2, 0xdd);
        r[8 + c] = _mm512_shuffle_i32x4(v1, v3, 0x88);
        r[12 + c] = _mm512_shuffle_i32x4(v1, v3, 0xdd);
    }
}

// The ternary tables index their bits by the first operand as 4, the second as 2 and the third as
// 1. 0xca (bits 1, 3, 6, 7) picks f where e is 1 and g otherwise; 0xe8 (bits 3, 5, 6, 7) is the
// majority of a, b and c. Only d and h are written, so the calls below rotate the names instead of
// the registers.
#define ORVANTA_SHA_ROUND(a, b, c, d, e, f, g, h, k, w)                                            \
    do {                                                                                           \
        const V t1 = add(add(add(h, bigSigma1(e)), _mm512_ternarylogic_epi32(e, f, g, 0xca)),      \
                         add(_mm512_set1_epi32(int(k)), w));                                       \
        d = add(d, t1);                                                                            \
        h = add(t1, add(bigSigma0(a), _mm512_ternarylogic_epi32(a, b, c, 0xe8)));                  \
    } while (0)

} // namespace

void compressAvx512(std::uint32_t* state, const std::uint8_t* const* data, std::size_t blocks,
                    std::uint32_t lanes)
{
    // Bit l stands for lane l, which is also element l of each row, so the lane set serves
    // directly as a write mask.
    const __mmask16 keep = __mmask16(lanes & 0xffff);
    V s[8];
    for (int j = 0; j < 8; ++j)
        s[j] = _mm512_loadu_si512(state + 16 * j);
    const V byteSwap = _mm512_set4_epi32(0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203);

    for (std::size_t b = 0; b < blocks; ++b) {
        V w[16];
        // One vector takes a lane's whole 64-byte block. All sixteen pointers are read even for
        // lanes outside the mask, so each must be readable for `blocks` blocks.
        for (int l = 0; l < 16; ++l)
            w[l] = _mm512_shuffle_epi8(_mm512_loadu_si512(data[l] + 64 * b), byteSwap);
        transpose(w);

        V a = s[0], bb = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
        for (int t = 0; t < 64; t += 8) {
            // From round 16 on, each group of eight rounds first overwrites the eight oldest words
            // of the ring. For n = 24, w[8] is built from itself, w[9], w[1] and w[6], the last
            // two being words 17 and 22 made just before.
            if (t >= 16) {
                for (int i = 0; i < 8; ++i) {
                    const int n = t + i;
                    w[n & 15] = add(add(w[n & 15], smallSigma0(w[(n - 15) & 15])),
                                    add(w[(n - 7) & 15], smallSigma1(w[(n - 2) & 15])));
                }
            }
            const std::uint32_t* k = kRoundConstants + t;
            // Alternates between 0 and 8, so w[o + 0] to w[o + 7] are the half of the ring that
            // belongs to these rounds.
            const int o = t & 15;
            ORVANTA_SHA_ROUND(a, bb, c, d, e, f, g, h, k[0], w[o + 0]);
            ORVANTA_SHA_ROUND(h, a, bb, c, d, e, f, g, k[1], w[o + 1]);
            ORVANTA_SHA_ROUND(g, h, a, bb, c, d, e, f, k[2], w[o + 2]);
            ORVANTA_SHA_ROUND(f, g, h, a, bb, c, d, e, k[3], w[o + 3]);
            ORVANTA_SHA_ROUND(e, f, g, h, a, bb, c, d, k[4], w[o + 4]);
            ORVANTA_SHA_ROUND(d, e, f, g, h, a, bb, c, k[5], w[o + 5]);
            ORVANTA_SHA_ROUND(c, d, e, f, g, h, a, bb, k[6], w[o + 6]);
            ORVANTA_SHA_ROUND(bb, c, d, e, f, g, h, a, k[7], w[o + 7]);
        }
        // Adds the state from before the block, so each block builds on the previous one in the
        // same lane.
        s[0] = add(s[0], a);
        s[1] = add(s[1], bb);
        s[2] = add(s[2], c);
        s[3] = add(s[3], d);
        s[4] = add(s[4], e);
        s[5] = add(s[5], f);
        s[6] = add(s[6], g);
        s[7] = add(s[7], h);
    }
    // The masked store leaves unselected elements in memory as they were: with lanes = 0x0003 only
    // the first two words of each row change.
    for (int j = 0; j < 8; ++j)
        _mm512_mask_storeu_epi32(state + 16 * j, keep, s[j]);
}

#undef ORVANTA_SHA_ROUND

} // namespace orvanta::sha256_lanes

// Compiled with -mavx2 and without the precompiled header: it includes nothing but intrinsics,
// so no inline function built for AVX2 can stand in for another file's copy.
#include "platform/sha256_lane_kernels.h"

#include <immintrin.h>

namespace orvanta::sha256_lanes {

namespace {

using V = __m256i;

inline V add(V a, V b)
{
    return _mm256_add_epi32(a, b);
}

// AVX2 has no 32-bit rotate, so it is put together from two shifts whose bits do not overlap.
template <int n>
inline V ror(V x)
{
    return _mm256_or_si256(_mm256_srli_epi32(x, n), _mm256_slli_epi32(x, 32 - n));
}

inline V bigSigma0(V x)
{
    return _mm256_xor_si256(_mm256_xor_si256(ror<2>(x), ror<13>(x)), ror<22>(x));
}

inline V bigSigma1(V x)
{
    return _mm256_xor_si256(_mm256_xor_si256(ror<6>(x), ror<11>(x)), ror<25>(x));
}

// The last term is a plain shift, not a rotation; the same holds for smallSigma1.
inline V smallSigma0(V x)
{
    return _mm256_xor_si256(_mm256_xor_si256(ror<7>(x), ror<18>(x)), _mm256_srli_epi32(x, 3));
}

inline V smallSigma1(V x)
{
    return _mm256_xor_si256(_mm256_xor_si256(ror<17>(x), ror<19>(x)), _mm256_srli_epi32(x, 10));
}

// Takes f where e has a 1 and g where it has a 0. andnot inverts its first operand, so the order
// (e, g) matters.
inline V choose(V e, V f, V g)
{
    return _mm256_xor_si256(_mm256_and_si256(e, f), _mm256_andnot_si256(e, g));
}

// Equal to the three-term form with one operation less: for bits a = 1, b = 0, c = 1 it gives 0 |
// (1 & 1) = 1.
inline V majority(V a, V b, V c)
{
    return _mm256_or_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, _mm256_or_si256(a, b)));
}

// Row l holds 8 words of lane l; afterwards row t holds word t of every lane.
inline void transpose(V* r)
{
    V t[8];
    // The unpack instructions work within each 128-bit half, so t[0] holds words 0 and 1 of rows 0
    // and 1 in its low half and words 4 and 5 in its high half.
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
    }
    // u[4g + c], 128-bit half k: rows 4g … 4g+3 of column 4k + c.
    V u[8];
    for (int g = 0; g < 2; ++g) {
        const V* s = t + 4 * g;
        u[4 * g + 0] = _mm256_unpacklo_epi64(s[0], s[2]);
        u[4 * g + 1] = _mm256_unpackhi_epi64(s[0], s[2]);
        u[4 * g + 2] = _mm256_unpacklo_epi64(s[1], s[3]);
        u[4 * g + 3] = _mm256_unpackhi_epi64(s[1], s[3]);
    }
    // 0x20 joins the two low halves, which hold column c of rows 0 to 3 and 4 to 7; 0x31 joins the
    // high halves, which hold column 4 + c.
    for (int c = 0; c < 4; ++c) {
        r[c] = _mm256_permute2x128_si256(u[c], u[4 + c], 0x20);
        r[4 + c] = _mm256_permute2x128_si256(u[c], u[4 + c], 0x31);
    }
}

// One round that writes only d and h. Instead of moving eight registers along, the caller shifts
// the argument names by one place per round. Arguments appear more than once in the expansion, so
// they must be free of side effects.
#define ORVANTA_SHA_ROUND(a, b, c, d, e, f, g, h, k, w)                                            \
    do {                                                                                           \
        const V t1 =                                                                               \
            add(add(add(h, bigSigma1(e)), choose(e, f, g)), add(_mm256_set1_epi32(int(k)), w));    \
        d = add(d, t1);                                                                            \
        h = add(t1, add(bigSigma0(a), majority(a, b, c)));                                         \
    } while (0)

} // namespace

// Keeps the running state in registers and writes it back once at the end, so the rows in memory
// still hold the old words when the lanes are blended.
void compressAvx2(std::uint32_t* state, const std::uint8_t* const* data, std::size_t blocks,
                  std::uint32_t lanes)
{
    V s[8];
    for (int j = 0; j < 8; ++j)
        s[j] = _mm256_loadu_si256(reinterpret_cast<const V*>(state + 8 * j));
    // Reverses the bytes of each 32-bit word, as SHA-256 reads its words big-endian. The pattern
    // is given twice because the shuffle works within each 128-bit half.
    const V byteSwap = _mm256_set_epi32(0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203, 0x0c0d0e0f,
                                        0x08090a0b, 0x04050607, 0x00010203);

    for (std::size_t b = 0; b < blocks; ++b) {
        V w[16];
        // A 64-byte block fills two vectors: words 0 to 7 go to w[l] and words 8 to 15 to w[8 +
        // l], and each set of eight rows is transposed by itself. Every lane is read, whatever its
        // mask bit.
        for (int l = 0; l < 8; ++l) {
            const auto* p = reinterpret_cast<const V*>(data[l] + 64 * b);
            w[l] = _mm256_shuffle_epi8(_mm256_loadu_si256(p), byteSwap);
            w[8 + l] = _mm256_shuffle_epi8(_mm256_loadu_si256(p + 1), byteSwap);
        }
        transpose(w);
        transpose(w + 8);

        V a = s[0], bb = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
        for (int t = 0; t < 64; t += 8) {
            // The schedule lives in a ring of 16 entries, extended eight words at a time. For n =
            // 16, w[0] becomes w[0] + smallSigma0(w[1]) + w[9] + smallSigma1(w[14]). The order
            // matters: n = 18 uses word 16, written two steps before.
            if (t >= 16) {
                for (int i = 0; i < 8; ++i) {
                    const int n = t + i;
                    w[n & 15] = add(add(w[n & 15], smallSigma0(w[(n - 15) & 15])),
                                    add(w[(n - 7) & 15], smallSigma1(w[(n - 2) & 15])));
                }
            }
            const std::uint32_t* k = kRoundConstants + t;
            const int o = t & 15;
            // After eight rounds the names are back in their first places, so the next group can
            // use the same eight lines.
            ORVANTA_SHA_ROUND(a, bb, c, d, e, f, g, h, k[0], w[o + 0]);
            ORVANTA_SHA_ROUND(h, a, bb, c, d, e, f, g, k[1], w[o + 1]);
            ORVANTA_SHA_ROUND(g, h, a, bb, c, d, e, f, k[2], w[o + 2]);
            ORVANTA_SHA_ROUND(f, g, h, a, bb, c, d, e, k[3], w[o + 3]);
            ORVANTA_SHA_ROUND(e, f, g, h, a, bb, c, d, k[4], w[o + 4]);
            ORVANTA_SHA_ROUND(d, e, f, g, h, a, bb, c, k[5], w[o + 5]);
            ORVANTA_SHA_ROUND(c, d, e, f, g, h, a, bb, k[6], w[o + 6]);
            ORVANTA_SHA_ROUND(bb, c, d, e, f, g, h, a, k[7], w[o + 7]);
        }
        s[0] = add(s[0], a);
        s[1] = add(s[1], bb);
        s[2] = add(s[2], c);
        s[3] = add(s[3], d);
        s[4] = add(s[4], e);
        s[5] = add(s[5], f);
        s[6] = add(s[6], g);
        s[7] = add(s[7], h);
    }
    // Lanes left out keep their words: blend the new ones in under the lane mask.
    const V bit = _mm256_set_epi32(128, 64, 32, 16, 8, 4, 2, 1);
    const V keep =
        _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(int(lanes & 0xff)), bit), bit);
    for (int j = 0; j < 8; ++j) {
        auto* row = reinterpret_cast<V*>(state + 8 * j);
        _mm256_storeu_si256(row, _mm256_blendv_epi8(_mm256_loadu_si256(row), s[j], keep));
    }
}

#undef ORVANTA_SHA_ROUND

} // namespace orvanta::sha256_lanes

/*
 * Computes integer dot products of 16-bit rows one at a time, as 2 × 2 blocks and as 4 × 4 tiles,
 * and turns each tile into a bit mask of the products that reach a floor. The same three
 * operations exist in portable, AVX2 and AVX-512 form and are bundled as function pointers.
 * supportedKernels lists the bundles the processor can run from slowest to fastest, and dotKernels
 * keeps the last one, so the order of that list decides the choice. The vector forms have no tail
 * loops and use aligned loads, so they depend on the rows' padding and alignment.
 */
#include "comparison/dot_kernels.h"

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics start from deliberately undefined vectors, which -Wuninitialized
// reports inside the header.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#endif

namespace orvanta {

namespace {

void dotPortable(const std::int16_t* a, const std::int16_t* b, std::size_t length,
                 std::int64_t* out)
{
    // Every kernel sums in 32 bits and widens only when storing. Past the callers' bound this
    // signed sum would be undefined behaviour, while the vector lanes would wrap.
    std::int32_t sum = 0;
    for (std::size_t k = 0; k < length; ++k)
        sum += static_cast<std::int32_t>(a[k]) * b[k];
    out[0] = sum;
}

void dot2x2Portable(const std::int16_t* a0, const std::int16_t* a1, const std::int16_t* b0,
                    const std::int16_t* b1, std::size_t length, std::int64_t* out)
{
    dotPortable(a0, b0, length, out + 0);
    dotPortable(a0, b1, length, out + 1);
    dotPortable(a1, b0, length, out + 2);
    dotPortable(a1, b1, length, out + 3);
}

// Builds a tile from four 2 × 2 calls, so an instruction set needs just its own 2 × 2 kernel. With
// r = 2 and c = 0, quad[3] is a[3]·b[1] and lands in out[13].
void dot4x4ByPairs(void (*dot2x2)(const std::int16_t*, const std::int16_t*, const std::int16_t*,
                                  const std::int16_t*, std::size_t, std::int64_t*),
                   const std::int16_t* const* a, const std::int16_t* const* b, std::size_t length,
                   std::int64_t* out)
{
    for (int r = 0; r < 4; r += 2)
        for (int c = 0; c < 4; c += 2) {
            // The block needs its own buffer because its two rows are four places apart in out,
            // not adjacent.
            std::int64_t quad[4];
            dot2x2(a[r], a[r + 1], b[c], b[c + 1], length, quad);
            out[r * 4 + c] = quad[0];
            out[r * 4 + c + 1] = quad[1];
            out[(r + 1) * 4 + c] = quad[2];
            out[(r + 1) * 4 + c + 1] = quad[3];
        }
}

void dot4x4Portable(const std::int16_t* const* a, const std::int16_t* const* b, std::size_t length,
                    std::int64_t* out)
{
    dot4x4ByPairs(&dot2x2Portable, a, b, length, out);
}

// Packs the sixteen verdicts into the low 16 bits: row 1, column 2 sets bit 6, which is 0x40. A
// NaN estimate fails the comparison and leaves its bit clear.
std::uint32_t screenDots(const ScreenTerms& terms, const std::int64_t* dots)
{
    std::uint32_t mask = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (passesScreen(dots[r * 4 + c], terms, r, c))
                mask |= 1u << (r * 4 + c);
    return mask;
}

// The tile kernel is a template argument rather than a parameter, so each instantiation has
// exactly the signature of the screen4x4 pointer in DotKernels.
template <void (*dot4x4)(const std::int16_t* const*, const std::int16_t* const*, std::size_t,
                         std::int64_t*)>
std::uint32_t screen4x4ThenScalar(const std::int16_t* const* a, const std::int16_t* const* b,
                                  std::size_t length, const ScreenTerms& terms, std::int64_t* out)
{
    dot4x4(a, b, length, out);
    return screenDots(terms, out);
}

#if defined(__x86_64__)

// Folds eight 32-bit lanes to four, two and one. Lanes 1 to 8 become 6, 8, 10, 12, then 16 and 20,
// then 36. The target attribute permits AVX2 code here whatever the build's baseline, so callers
// must have checked the processor first.
__attribute__((target("avx2"))) std::int64_t sumLanes(__m256i v)
{
    const __m128i half = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    const __m128i quarter = _mm_add_epi32(half, _mm_unpackhi_epi64(half, half));
    const __m128i last = _mm_add_epi32(quarter, _mm_shuffle_epi32(quarter, 1));
    return _mm_cvtsi128_si32(last);
}

__attribute__((target("avx2"))) void dotAvx2(const std::int16_t* a, const std::int16_t* b,
                                             std::size_t length, std::int64_t* out)
{
    // Two independent sums let the additions overlap instead of each waiting for the one before.
    __m256i s0 = _mm256_setzero_si256(), s1 = _mm256_setzero_si256();
    // Each pass reads 32 values from both rows; a length of 33 would read as far as value 63.
    for (std::size_t k = 0; k < length; k += 32) {
        const auto* pa = reinterpret_cast<const __m256i*>(a + k);
        const auto* pb = reinterpret_cast<const __m256i*>(b + k);
        // madd multiplies sixteen pairs and adds neighbouring products, giving eight 32-bit lanes.
        // The load faults on an address that is not 32-byte aligned.
        s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_load_si256(pa), _mm256_load_si256(pb)));
        s1 = _mm256_add_epi32(
            s1, _mm256_madd_epi16(_mm256_load_si256(pa + 1), _mm256_load_si256(pb + 1)));
    }
    out[0] = sumLanes(_mm256_add_epi32(s0, s1));
}

__attribute__((target("avx2"))) void dot2x2Avx2(const std::int16_t* a0, const std::int16_t* a1,
                                                const std::int16_t* b0, const std::int16_t* b1,
                                                std::size_t length, std::int64_t* out)
{
    // The first digit is the a row and the second the b row. Four sums and four loaded rows leave
    // registers free for the products, and each loaded row serves two of them.
    __m256i s00 = _mm256_setzero_si256(), s01 = _mm256_setzero_si256();
    __m256i s10 = _mm256_setzero_si256(), s11 = _mm256_setzero_si256();
    for (std::size_t k = 0; k < length; k += 16) {
        const __m256i x0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(a0 + k));
        const __m256i x1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(a1 + k));
        const __m256i y0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(b0 + k));
        const __m256i y1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(b1 + k));
        s00 = _mm256_add_epi32(s00, _mm256_madd_epi16(x0, y0));
        s01 = _mm256_add_epi32(s01, _mm256_madd_epi16(x0, y1));
        s10 = _mm256_add_epi32(s10, _mm256_madd_epi16(x1, y0));
        s11 = _mm256_add_epi32(s11, _mm256_madd_epi16(x1, y1));
    }
    out[0] = sumLanes(s00);
    out[1] = sumLanes(s01);
    out[2] = sumLanes(s10);
    out[3] = sumLanes(s11);
}

__attribute__((target("avx512f,avx512bw"))) std::int64_t sumLanes(__m512i v)
{
    // 0xEE copies the upper two 128-bit lanes into the lower half, so the AVX2 overload can finish
    // the sum.
    const __m512i high = _mm512_shuffle_i64x2(v, v, 0xEE);
    return sumLanes(_mm256_add_epi32(_mm512_castsi512_si256(v), _mm512_castsi512_si256(high)));
}

__attribute__((target("avx512f,avx512bw"))) void
dotAvx512(const std::int16_t* a, const std::int16_t* b, std::size_t length, std::int64_t* out)
{
    __m512i s = _mm512_setzero_si512();
    // One step is a full 64-byte register, so a row that starts aligned stays aligned on every
    // load.
    for (std::size_t k = 0; k < length; k += 32)
        s = _mm512_add_epi32(s,
                             _mm512_madd_epi16(_mm512_load_si512(a + k), _mm512_load_si512(b + k)));
    out[0] = sumLanes(s);
}

__attribute__((target("avx512f,avx512bw"))) void
dot2x2Avx512(const std::int16_t* a0, const std::int16_t* a1, const std::int16_t* b0,
             const std::int16_t* b1, std::size_t length, std::int64_t* out)
{
    __m512i s00 = _mm512_setzero_si512(), s01 = _mm512_setzero_si512();
    __m512i s10 = _mm512_setzero_si512(), s11 = _mm512_setzero_si512();
    for (std::size_t k = 0; k < length; k += 32) {
        const __m512i x0 = _mm512_load_si512(a0 + k);
        const __m512i x1 = _mm512_load_si512(a1 + k);
        const __m512i y0 = _mm512_load_si512(b0 + k);
        const __m512i y1 = _mm512_load_si512(b1 + k);
        s00 = _mm512_add_epi32(s00, _mm512_madd_epi16(x0, y0));
        s01 = _mm512_add_epi32(s01, _mm512_madd_epi16(x0, y1));
        s10 = _mm512_add_epi32(s10, _mm512_madd_epi16(x1, y0));
        s11 = _mm512_add_epi32(s11, _mm512_madd_epi16(x1, y1));
    }
    out[0] = sumLanes(s00);
    out[1] = sumLanes(s01);
    out[2] = sumLanes(s10);
    out[3] = sumLanes(s11);
}

__attribute__((target("avx2"))) void dot4x4Avx2(const std::int16_t* const* a,
                                                const std::int16_t* const* b, std::size_t length,
                                                std::int64_t* out)
{
    // Sixteen accumulators would not fit the sixteen registers; four 2 × 2 passes do.
    dot4x4ByPairs(&dot2x2Avx2, a, b, length, out);
}

// Lane q of the result is the lane sum of s[q], for all sixteen at once: a transposing tree of
// unpacks and adds costs a third of sixteen separate reductions.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i
sumLanes16(const __m512i* s)
{
    // Interleaving two inputs and adding the halves gives, in each 128-bit lane, s0[0]+s0[2],
    // s1[0]+s1[2], s0[1]+s0[3], s1[1]+s1[3] for the first pair.
    __m512i t[8];
    for (int i = 0; i < 8; ++i)
        t[i] = _mm512_add_epi32(_mm512_unpacklo_epi32(s[2 * i], s[2 * i + 1]),
                                _mm512_unpackhi_epi32(s[2 * i], s[2 * i + 1]));
    // The same step on 64-bit units completes the sums within each 128-bit lane, leaving one value
    // for each of four inputs in input order.
    __m512i u[4];
    for (int i = 0; i < 4; ++i)
        u[i] = _mm512_add_epi32(_mm512_unpacklo_epi64(t[2 * i], t[2 * i + 1]),
                                _mm512_unpackhi_epi64(t[2 * i], t[2 * i + 1]));
    // Each 128-bit lane of u[i] now holds partial sums of s[4i] … s[4i+3]; add the four lanes.
    const __m512i v01 = _mm512_add_epi32(_mm512_shuffle_i32x4(u[0], u[1], 0x88),
                                         _mm512_shuffle_i32x4(u[0], u[1], 0xDD));
    // 0x88 takes 128-bit lanes 0 and 2 of both operands and 0xDD lanes 1 and 3, so adding them
    // joins neighbouring lanes of each operand.
    const __m512i v23 = _mm512_add_epi32(_mm512_shuffle_i32x4(u[2], u[3], 0x88),
                                         _mm512_shuffle_i32x4(u[2], u[3], 0xDD));
    // Repeating the two masks joins the remaining halves, and the lanes end up in the order u[0],
    // u[1], u[2], u[3], hence s[0] to s[15].
    return _mm512_add_epi32(_mm512_shuffle_i32x4(v01, v23, 0x88),
                            _mm512_shuffle_i32x4(v01, v23, 0xDD));
}

// Inlining is forced so that the sum passed by reference can stay in a register through the loop.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void step(__m512i& sum, __m512i x,
                                                                            __m512i y)
{
    sum = _mm512_add_epi32(sum, _mm512_madd_epi16(x, y));
}

// The sixteen dot products of a 4 × 4 tile, lane r * 4 + c holding a[r]·b[c]. Each value
// loaded serves four products, which keeps the rows streaming from the level-2 cache from
// becoming the limit. The accumulators are named rather than an array: GCC 12 copies an
// array of vectors between registers on every step, a third more work.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i
tileDotsAvx512(const std::int16_t* const* a, const std::int16_t* const* b, std::size_t length)
{
    // Sixteen sums, four b rows and one a row take 21 of the 32 AVX-512 registers, leaving room
    // for the products.
    __m512i s00 = _mm512_setzero_si512(), s01 = s00, s02 = s00, s03 = s00;
    __m512i s10 = s00, s11 = s00, s12 = s00, s13 = s00;
    __m512i s20 = s00, s21 = s00, s22 = s00, s23 = s00;
    __m512i s30 = s00, s31 = s00, s32 = s00, s33 = s00;
    const std::int16_t *a0 = a[0], *a1 = a[1], *a2 = a[2], *a3 = a[3];
    const std::int16_t *b0 = b[0], *b1 = b[1], *b2 = b[2], *b3 = b[3];
    for (std::size_t k = 0; k < length; k += 32) {
        const __m512i y0 = _mm512_load_si512(b0 + k);
        const __m512i y1 = _mm512_load_si512(b1 + k);
        const __m512i y2 = _mm512_load_si512(b2 + k);
        const __m512i y3 = _mm512_load_si512(b3 + k);
        // One register serves the four a rows in turn, while the b rows stay loaded for the whole
        // pass.
        __m512i x = _mm512_load_si512(a0 + k);
        step(s00, x, y0), step(s01, x, y1), step(s02, x, y2), step(s03, x, y3);
        x = _mm512_load_si512(a1 + k);
        step(s10, x, y0), step(s11, x, y1), step(s12, x, y2), step(s13, x, y3);
        x = _mm512_load_si512(a2 + k);
        step(s20, x, y0), step(s21, x, y1), step(s22, x, y2), step(s23, x, y3);
        x = _mm512_load_si512(a3 + k);
        step(s30, x, y0), step(s31, x, y1), step(s32, x, y2), step(s33, x, y3);
    }
    // This order fixes the lane numbering that storeDots and screenHalf rely on: s12 sits at index
    // 6.
    const __m512i s[16] = {s00, s01, s02, s03, s10, s11, s12, s13,
                           s20, s21, s22, s23, s30, s31, s32, s33};
    return sumLanes16(s);
}

__attribute__((target("avx512f,avx512bw"), always_inline)) inline void storeDots(__m512i dots,
                                                                                 std::int64_t* out)
{
    // Lanes are sign-extended to 64 bits, the lower eight into out[0] to out[7] and the upper
    // eight after them. The stores are unaligned because nothing requires out to be aligned.
    _mm512_storeu_si512(out, _mm512_cvtepi32_epi64(_mm512_castsi512_si256(dots)));
    _mm512_storeu_si512(out + 8, _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(dots, 1)));
}

// Eight products of the screen: rows r0 and r0 + 1 against the four columns.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __mmask8
screenHalf(__m256i dots, const ScreenTerms& terms, int r0)
{
    // _mm512_set_pd lists the highest lane first, so row r0 fills lanes 0 to 3 and the next row
    // lanes 4 to 7, matching the dots.
    const __m512d rowSum = _mm512_set_pd(
        terms.rowSum[r0 + 1], terms.rowSum[r0 + 1], terms.rowSum[r0 + 1], terms.rowSum[r0 + 1],
        terms.rowSum[r0], terms.rowSum[r0], terms.rowSum[r0], terms.rowSum[r0]);
    const __m512d rowInverse =
        _mm512_set_pd(terms.rowInverse[r0 + 1], terms.rowInverse[r0 + 1], terms.rowInverse[r0 + 1],
                      terms.rowInverse[r0 + 1], terms.rowInverse[r0], terms.rowInverse[r0],
                      terms.rowInverse[r0], terms.rowInverse[r0]);
    // The four column values repeat in both halves, so lane 5 pairs row r0 + 1 with column 1.
    const __m512d columnSum = _mm512_broadcast_f64x4(_mm256_loadu_pd(terms.columnSum));
    const __m512d columnInverse = _mm512_broadcast_f64x4(_mm256_loadu_pd(terms.columnInverse));
    // The operations of passesScreen in its order.
    const __m512d scaled = _mm512_mul_pd(_mm512_set1_pd(terms.scale), _mm512_cvtepi32_pd(dots));
    const __m512d centred = _mm512_sub_pd(scaled, _mm512_mul_pd(rowSum, columnSum));
    // The row factor comes before the column factor because each multiplication rounds: another
    // order could flip a product lying right at the floor and make kernel sets disagree.
    const __m512d estimate = _mm512_mul_pd(_mm512_mul_pd(centred, rowInverse), columnInverse);
    // The ordered comparison is false for NaN, as >= is in the scalar screen.
    return _mm512_cmp_pd_mask(estimate, _mm512_set1_pd(terms.floor), _CMP_GE_OQ);
}

__attribute__((target("avx512f,avx512bw"))) std::uint32_t
screen4x4Avx512(const std::int16_t* const* a, const std::int16_t* const* b, std::size_t length,
                const ScreenTerms& terms, std::int64_t* out)
{
    const __m512i dots = tileDotsAvx512(a, b, length);
    // All sixteen products are stored, including those that fail the screen, as the other kernel
    // sets do.
    storeDots(dots, out);
    const std::uint32_t low = screenHalf(_mm512_castsi512_si256(dots), terms, 0);
    const std::uint32_t high = screenHalf(_mm512_extracti64x4_epi64(dots, 1), terms, 2);
    // The second half covers rows 2 and 3, so its bit 0, row 2 and column 0, moves to bit 8.
    return low | high << 8;
}

#endif

const DotKernels kPortable{&dotPortable, &dot2x2Portable, &screen4x4ThenScalar<&dot4x4Portable>,
                           "portable"};

// Builds the list afresh on each call. A new set belongs at the position its speed earns, since
// dotKernels takes the last entry.
std::vector<DotKernels> supportedKernels()
{
    std::vector<DotKernels> sets{kPortable};
#if defined(__x86_64__)
    // Fills in the processor data that the checks below read, which matters if this runs during
    // static initialisation, before the runtime has done so.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        sets.push_back({&dotAvx2, &dot2x2Avx2, &screen4x4ThenScalar<&dot4x4Avx2>, "avx2"});
    // Both features are required because the functions are compiled for both; lacking either, the
    // processor could meet an illegal instruction.
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512f"))
        sets.push_back({&dotAvx512, &dot2x2Avx512, &screen4x4Avx512, "avx512bw"});
#endif
    return sets;
}

} // namespace

const DotKernels& dotKernels()
{
    // The local static is initialised once, even with several threads calling. back() has an
    // element to return because the portable set is added unconditionally, and the copy outlives
    // the temporary vector.
    static const DotKernels kernels = supportedKernels().back();
    return kernels;
}

std::vector<DotKernels> supportedDotKernels()
{
    return supportedKernels();
}

} // namespace orvanta

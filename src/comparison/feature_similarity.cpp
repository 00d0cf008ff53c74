/*
 * Scores two equally long byte buffers in two stages: a single pass gathers integer sums, then the
 * FromTerms functions turn those sums into a floating-point ratio. A caller that already holds a
 * buffer's sums can enter at the second stage and gets the same rounding. No state is kept between
 * calls.
 */
#include "comparison/feature_similarity.h"

#include <cmath>

namespace orvanta {

namespace {

std::uint16_t bigEndianCount(const std::uint8_t* bytes, qsizetype k)
{
    return static_cast<std::uint16_t>((bytes[2 * k] << 8) | bytes[2 * k + 1]);
}

const std::uint8_t* unsignedBytes(QByteArrayView bytes)
{
    // Plain char may be signed, in which case byte 0xFF would enter the sums as -1 instead of 255.
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

} // namespace

double bitmapCentredNorm(std::int64_t count, std::int64_t sum, std::int64_t sumOfSquares)
{
    // Subtracting in 128-bit integers avoids overflow and cancellation error, so a constant buffer
    // gives exactly zero: 5, 5, 5 yields 3·75 − 15·15 = 0.
    const __int128 squared =
        static_cast<__int128>(count) * sumOfSquares - static_cast<__int128>(sum) * sum;
    return squared > 0 ? std::sqrt(static_cast<double>(squared)) : 0.0;
}

double bitmapSimilarityFromTerms(std::int64_t count, std::int64_t sumA, std::int64_t sumB,
                                 double centredNormA, double centredNormB, std::int64_t dot)
{
    const double denominator = centredNormA * centredNormB;
    if (!(denominator > 0))
        return 0;
    const __int128 numerator =
        static_cast<__int128>(count) * dot - static_cast<__int128>(sumA) * sumB;
    // For 1, 2, 3 against 2, 4, 6 the numerator is 3·28 − 6·12 = 12 and the denominator √6·√24 =
    // 12, so r is 1.
    const double r = static_cast<double>(numerator) / denominator;
    return r >= 0 ? r : 0;
}

double histogramSimilarityFromTerms(std::uint64_t dot, std::uint64_t squaresA,
                                    std::uint64_t squaresB)
{
    // Converted before multiplying, since the integer product of two large sums could wrap at 64
    // bits.
    const double denominator =
        std::sqrt(static_cast<double>(squaresA) * static_cast<double>(squaresB));
    // An all-zero buffer ends here instead of dividing zero by zero.
    if (!(denominator > 0))
        return 0;
    return static_cast<double>(dot) / denominator;
}

double bitmapSimilarity(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 0;
    const std::uint8_t* pa = unsignedBytes(a);
    const std::uint8_t* pb = unsignedBytes(b);
    std::int64_t sumA = 0, sumB = 0, squaresA = 0, squaresB = 0, dot = 0;
    for (qsizetype k = 0; k < a.size(); ++k) {
        const std::int64_t x = pa[k];
        const std::int64_t y = pb[k];
        sumA += x;
        sumB += y;
        squaresA += x * x;
        squaresB += y * y;
        dot += x * y;
    }
    const std::int64_t n = a.size();
    return bitmapSimilarityFromTerms(n, sumA, sumB, bitmapCentredNorm(n, sumA, squaresA),
                                     bitmapCentredNorm(n, sumB, squaresB), dot);
}

double histogramSimilarity(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size() || a.isEmpty() || a.size() % 2 != 0)
        return 0;
    const std::uint8_t* pa = unsignedBytes(a);
    const std::uint8_t* pb = unsignedBytes(b);
    std::uint64_t dot = 0, squaresA = 0, squaresB = 0;
    for (qsizetype k = 0; k < a.size() / 2; ++k) {
        const std::uint64_t x = bigEndianCount(pa, k);
        const std::uint64_t y = bigEndianCount(pb, k);
        dot += x * y;
        squaresA += x * x;
        squaresB += y * y;
    }
    return histogramSimilarityFromTerms(dot, squaresA, squaresB);
}

} // namespace orvanta

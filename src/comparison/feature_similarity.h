#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace orvanta {

// Similarity measures of the byte features. Both are computed from exact integer sums, so
// the pair-scoring loop, which precomputes each feature's terms once, gets bit-identical
// results to a direct call.

// Pearson correlation of the byte values; negative correlation counts as 0. Buffers of
// different or zero length, or a constant buffer, give 0.
double bitmapSimilarity(QByteArrayView a, QByteArrayView b);

// Cosine similarity of two buffers of big-endian unsigned 16-bit counts. Buffers of
// different, odd or zero length give 0.
double histogramSimilarity(QByteArrayView a, QByteArrayView b);

// √(n·Σx² − (Σx)²): n times the centred norm, squared under the root, of a buffer.
double bitmapCentredNorm(std::int64_t count, std::int64_t sum, std::int64_t sumOfSquares);

// Pearson correlation from per-buffer terms and the one per-pair term, the dot product.
double bitmapSimilarityFromTerms(std::int64_t count, std::int64_t sumA, std::int64_t sumB,
                                 double centredNormA, double centredNormB, std::int64_t dot);

// Cosine similarity from the exact dot product and the two sums of squares.
double histogramSimilarityFromTerms(std::uint64_t dot, std::uint64_t squaresA,
                                    std::uint64_t squaresB);

} // namespace orvanta

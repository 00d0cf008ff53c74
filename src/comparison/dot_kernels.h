#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvanta {

// Integer dot products over rows of 16-bit values, the inner loop of pair scoring.
// Rows are 64-byte aligned and padded with zeros to a multiple of kDotRowPadding values.
// Callers guarantee that no dot product (nor any partial sum of it) exceeds 2³¹ − 1, which
// holds when every value is non-negative and each row's sum of squares is below 2³¹.
inline constexpr std::size_t kDotRowPadding = 32;

// What a tile's products are screened with: product (r, c) passes when
// (scale · dot − rowSum[r] · columnSum[c]) · rowInverse[r] · columnInverse[c] ≥ floor.
// Sums and scale must be integers small enough that scale · dot and the sums' products are
// exact in a double; the screen then rounds only in its two multiplications.
struct ScreenTerms {
    const double* rowSum;
    const double* rowInverse;
    const double* columnSum;
    const double* columnInverse;
    double scale;
    double floor;
};

// The screen of one product, as every kernel set computes it.
inline bool passesScreen(std::int64_t dot, const ScreenTerms& terms, int r, int c)
{
    const double centred =
        terms.scale * static_cast<double>(dot) - terms.rowSum[r] * terms.columnSum[c];
    return centred * terms.rowInverse[r] * terms.columnInverse[c] >= terms.floor;
}

struct DotKernels {
    // out[0] = a·b
    void (*dot)(const std::int16_t* a, const std::int16_t* b, std::size_t length,
                std::int64_t* out);
    // out = {a0·b0, a0·b1, a1·b0, a1·b1}
    void (*dot2x2)(const std::int16_t* a0, const std::int16_t* a1, const std::int16_t* b0,
                   const std::int16_t* b1, std::size_t length, std::int64_t* out);
    // out[r * 4 + c] = a[r]·b[c], and the mask of products (bit r * 4 + c) that pass the screen
    // above.
    std::uint32_t (*screen4x4)(const std::int16_t* const* a, const std::int16_t* const* b,
                               std::size_t length, const ScreenTerms& terms, std::int64_t* out);
    const char* name;
};

// The fastest kernels this processor supports, chosen once.
const DotKernels& dotKernels();

// Every set this processor can run, the portable one first; for comparison in tests.
std::vector<DotKernels> supportedDotKernels();

} // namespace orvanta

/*
 * Checks the dot-product kernels against a plain 64-bit sum on random 16-bit rows, for each kernel
 * set that supportedDotKernels() returns. Eight rows are drawn per length: rows 0–3 form the left
 * side and rows 4–7 the right. The same data goes through the single, 2 × 2 and 4 × 4 kernels, and
 * the pass mask of the last is compared with estimates worked out here.
 */
#include "comparison/dot_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace orvanta {
namespace {

TEST(DotKernels, EverySupportedSetAgreesWithThePlainSum)
{
    std::mt19937 rng(3);
    for (const std::size_t length : {32u, 96u, 1024u, 9216u}) {
        // Byte values, and histogram-like counts up to the bound the kernels accept.
        const int maxValue = length == 96 ? 4096 : 255;
        std::uniform_int_distribution<int> value(0, maxValue);
        std::vector<std::vector<std::int16_t>> rows(8);
        for (auto& row : rows) {
            row.resize(length);
            for (auto& v : row)
                v = static_cast<std::int16_t>(value(rng));
            // The first value is pinned to the bound, so the largest accepted input occurs in each
            // row whatever the generator draws.
            row[0] = static_cast<std::int16_t>(maxValue);
        }
        auto aligned = [&](int r) {
            // std::aligned_alloc wants a size that is a multiple of the alignment: 32 values of
            // two bytes make 64, and 96 make 192. A new length has to stay a multiple of 32.
            auto* p = static_cast<std::int16_t*>(std::aligned_alloc(64, length * 2));
            std::copy(rows[r].begin(), rows[r].end(), p);
            return std::unique_ptr<std::int16_t, decltype(&std::free)>(p, &std::free);
        };
        std::vector<std::unique_ptr<std::int16_t, decltype(&std::free)>> data;
        for (int r = 0; r < 8; ++r)
            data.push_back(aligned(r));
        auto plain = [&](int a, int b) {
            std::int64_t sum = 0;
            for (std::size_t k = 0; k < length; ++k)
                sum += std::int64_t{rows[a][k]} * rows[b][k];
            return sum;
        };
        const std::int16_t* a[4] = {data[0].get(), data[1].get(), data[2].get(), data[3].get()};
        const std::int16_t* b[4] = {data[4].get(), data[5].get(), data[6].get(), data[7].get()};
        for (const DotKernels& kernels : supportedDotKernels()) {
            SCOPED_TRACE(testing::Message() << kernels.name << " length " << length);
            std::int64_t one = 0, four[4];
            kernels.dot(a[0], b[1], length, &one);
            EXPECT_EQ(one, plain(0, 5));
            kernels.dot2x2(a[0], a[1], b[0], b[1], length, four);
            // Results are stored row by row: four[1] is left row 0 with right row 1, and four[2]
            // is left row 1 with right row 0, so a transposed result fails.
            EXPECT_EQ(four[1], plain(0, 5));
            EXPECT_EQ(four[2], plain(1, 4));

            // The 4 × 4 tile gives its sixteen products and passes exactly the products whose
            // estimate reaches the floor: a floor set between the tile's own estimates makes
            // some pass and some not.
            double sums[8], inverses[8];
            for (int r = 0; r < 8; ++r) {
                sums[r] = std::accumulate(rows[r].begin(), rows[r].end(), 0.0);
                inverses[r] = 1.0 / (1.0 + r);
            }
            ScreenTerms terms{sums, inverses, sums + 4, inverses + 4, double(length), 0};
            std::vector<double> estimates;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    estimates.push_back(
                        (terms.scale * double(plain(r, 4 + c)) - sums[r] * sums[4 + c]) *
                        inverses[r] * inverses[4 + c]);
            std::vector<double> sorted = estimates;
            std::sort(sorted.begin(), sorted.end());
            // The floor equals one of the estimates, so the case of equality, which must pass, is
            // tested too. Without ties, nine of the sixteen pass.
            terms.floor = sorted[7];
            std::int64_t sixteen[16];
            const std::uint32_t mask = kernels.screen4x4(a, b, length, terms, sixteen);
            for (int q = 0; q < 16; ++q) {
                // Product q = 6 is row 1, column 2 of the tile, that is rows 1 and 6.
                EXPECT_EQ(sixteen[q], plain(q / 4, 4 + q % 4));
                EXPECT_EQ(bool(mask >> q & 1), estimates[q] >= terms.floor) << "product " << q;
            }
        }
    }
}

} // namespace
} // namespace orvanta

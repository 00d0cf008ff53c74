#include "comparison/edge_sharpness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orvanta {

namespace {

// The rise of an edge is read over eight samples: three before the step, the step's two, three
// after. That holds the whole rise of an edge blurred by a few samples.
constexpr int kBefore = 3;
constexpr int kAfter = 4;
// Beyond the border the edge pixel repeats, so the frame itself is no edge.
constexpr int kPad = kAfter;

constexpr int kBlock = 64;            // regions are 2 × 2 blocks
constexpr int kRatioBins = 512;       // ratio from 0 to 1
constexpr int kRangeBins = 1024;      // rise from 0 to 1
constexpr int kLeastEdgeSamples = 30; // fewer edges in a direction of a region say nothing
constexpr int kLeastDirections = 2;
constexpr double kEdgeQuantile = 0.98;
// An edge is strong when its rise reaches a quarter of the photo's strongest (its 99th
// percentile), so that each photo is judged by its own edges whatever its exposure, and at least
// three steps of eight bits, below which JPEG noise makes the edges.
constexpr double kStrongShare = 0.25;
constexpr double kStrongQuantile = 0.99;
constexpr double kLeastRise = 3.0 / 255.0;

struct Direction {
    int dx;
    int dy;
    // A diagonal step spans √2 of a straight one, so a sharp edge climbs more of its rise in it:
    // this brings the diagonals to the straight directions' level on sharp photos.
    double weight;
};
constexpr std::array<Direction, 4> kDirections = {{
    {1, 0, 1.0},
    {0, 1, 1.0},
    {1, 1, 0.85},
    {1, -1, 0.85},
}};

// The value at rank round(q × (n − 1)) of the counts, as its bin's centre over `bins` bins on
// 0 to 1.
double quantile(const std::uint32_t* counts, int bins, std::uint64_t n, double q)
{
    const auto rank = std::uint64_t(std::llround(q * double(n - 1)));
    std::uint64_t seen = 0;
    for (int b = 0; b < bins; ++b) {
        seen += counts[b];
        if (seen > rank)
            return (b + 0.5) / bins;
    }
    return 1.0;
}

} // namespace

double edgeSharpness(const float* grey, int width, int height)
{
    if (!grey || width < 1 || height < 1)
        return 0;
    const auto w = std::size_t(width);
    const std::size_t n = w * std::size_t(height);
    const int paddedWidth = width + 2 * kPad;
    const auto pw = std::size_t(paddedWidth);
    thread_local std::vector<float> padded;
    padded.resize(pw * std::size_t(height + 2 * kPad));
    for (int y = -kPad; y < height + kPad; ++y) {
        const float* from = grey + std::size_t(std::clamp(y, 0, height - 1)) * w;
        float* to = &padded[std::size_t(y + kPad) * pw];
        std::fill(to, to + kPad, from[0]);
        std::copy(from, from + width, to + kPad);
        std::fill(to + kPad + width, to + paddedWidth, from[width - 1]);
    }
    const auto sampleAt = [&](int x, int y) {
        return &padded[std::size_t(y + kPad) * pw + std::size_t(x + kPad)];
    };

    // The rise of every sample's edge in each direction, kept in 16 bits between the two passes.
    thread_local std::vector<std::uint16_t> rises;
    rises.assign(kDirections.size() * n, 0);
    std::array<std::uint32_t, kRangeBins> riseCounts{};
    std::uint64_t riseTotal = 0;
    for (std::size_t d = 0; d < kDirections.size(); ++d) {
        const std::ptrdiff_t step =
            kDirections[d].dx + std::ptrdiff_t(kDirections[d].dy) * paddedWidth;
        std::uint16_t* out = &rises[d * n];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float* at = sampleAt(x, y);
                float most = at[-kBefore * step];
                float least = most;
                for (int k = -kBefore + 1; k <= kAfter; ++k) {
                    most = std::max(most, at[k * step]);
                    least = std::min(least, at[k * step]);
                }
                const float rise = std::clamp(most - least, 0.0f, 1.0f);
                out[std::size_t(y) * w + std::size_t(x)] = std::uint16_t(rise * 65535.0f + 0.5f);
                ++riseCounts[std::size_t(std::min(int(rise * kRangeBins), kRangeBins - 1))];
                ++riseTotal;
            }
    }
    const double strong =
        std::max(kStrongShare * quantile(riseCounts.data(), kRangeBins, riseTotal, kStrongQuantile),
                 kLeastRise);
    const auto strongLevel = std::uint16_t(std::min(65535.0, std::ceil(strong * 65535.0)));

    // Each block's counts of step-to-rise ratios of its strong edges, per direction.
    const int blocksAcross = (width + kBlock - 1) / kBlock;
    const int blocksDown = (height + kBlock - 1) / kBlock;
    const std::size_t blocks = std::size_t(blocksAcross) * std::size_t(blocksDown);
    thread_local std::vector<std::uint32_t> counts;
    counts.assign(kDirections.size() * blocks * kRatioBins, 0);
    for (std::size_t d = 0; d < kDirections.size(); ++d) {
        const std::ptrdiff_t step =
            kDirections[d].dx + std::ptrdiff_t(kDirections[d].dy) * paddedWidth;
        const std::uint16_t* rise = &rises[d * n];
        for (int y = 0; y < height; ++y) {
            const float* row = sampleAt(0, y);
            std::uint32_t* blockRow =
                &counts[(d * blocks + std::size_t(y / kBlock) * std::size_t(blocksAcross)) *
                        kRatioBins];
            for (int x = 0; x < width; ++x) {
                const std::uint16_t r = rise[std::size_t(y) * w + std::size_t(x)];
                if (r < strongLevel || r == 0)
                    continue;
                const float stepSize = std::abs(row[x + step] - row[x]);
                const float ratio = stepSize * 65535.0f / float(r);
                const int bin = std::clamp(int(ratio * kRatioBins), 0, kRatioBins - 1);
                ++blockRow[std::size_t(x / kBlock) * kRatioBins + std::size_t(bin)];
            }
        }
    }

    // A picture of one region is judged by whatever edges it has.
    const bool oneRegion = blocksAcross <= 2 && blocksDown <= 2;
    const std::uint64_t leastSamples = oneRegion ? 1 : kLeastEdgeSamples;
    const int leastDirections = oneRegion ? 1 : kLeastDirections;
    // Regions of 2 × 2 blocks (one block where the picture has only one), half overlapping.
    double sharpest = 0;
    std::array<std::uint32_t, kRatioBins> merged{};
    for (int by = 0; by < std::max(1, blocksDown - 1); ++by)
        for (int bx = 0; bx < std::max(1, blocksAcross - 1); ++bx) {
            double region = 2.0;
            int directions = 0;
            for (std::size_t d = 0; d < kDirections.size(); ++d) {
                merged.fill(0);
                std::uint64_t total = 0;
                for (int y = by; y < std::min(by + 2, blocksDown); ++y)
                    for (int x = bx; x < std::min(bx + 2, blocksAcross); ++x) {
                        const std::uint32_t* c =
                            &counts[(d * blocks + std::size_t(y) * std::size_t(blocksAcross) +
                                     std::size_t(x)) *
                                    kRatioBins];
                        for (int b = 0; b < kRatioBins; ++b) {
                            merged[std::size_t(b)] += c[b];
                            total += c[b];
                        }
                    }
                if (total < leastSamples)
                    continue;
                ++directions;
                region =
                    std::min(region, kDirections[d].weight *
                                         quantile(merged.data(), kRatioBins, total, kEdgeQuantile));
            }
            if (directions >= leastDirections)
                sharpest = std::max(sharpest, region);
        }
    return sharpest;
}

} // namespace orvanta

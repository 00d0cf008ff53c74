#pragma once

// Features of one run laid out for pair scoring: used by pair_scoring.cpp only.

#include "comparison/dot_kernels.h"
#include "comparison/feature_similarity.h"
#include "comparison/image_feature.h"
#include "comparison/pair_scoring.h"

#include <QByteArrayView>
#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace orvanta::pair_scoring_detail {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Runs f(begin, end) over consecutive ranges of [0, n) on up to `threads` threads, the calling
// thread among them, giving each at least `leastPerThread` items; returns when all are done.
template <class F>
void forRanges(std::size_t n, int threads, std::size_t leastPerThread, F&& f)
{
    const std::size_t parts = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(threads, 1)), 1,
        std::max<std::size_t>(1, n / std::max<std::size_t>(leastPerThread, 1)));
    std::vector<std::jthread> workers;
    workers.reserve(parts - 1);
    for (std::size_t p = 1; p < parts; ++p)
        workers.emplace_back([&f, n, p, parts] { f(n * p / parts, n * (p + 1) / parts); });
    f(0, n / parts);
}

// Byte features (bitmaps or histograms) laid out for the dot-product kernels, one row per
// position of the order, with each feature's own terms computed once.
class ByteFeatureTable {
public:
    static constexpr bool hasTiles = true;

    // Rows measured or laid out per thread at the least, so small tables take no threads.
    static constexpr std::size_t kRowsPerThread = 64;

    // The rows are measured and laid out on `threads` threads; the table is then read-only.
    ByteFeatureTable(FeatureKind kind, const std::vector<const ImageFeature*>& features,
                     int threads = 1)
        : m_kind(kind)
        , m_kernels(dotKernels())
        , m_rows(features.size())
    {
        forRanges(m_rows.size(), threads, kRowsPerThread, [&](std::size_t begin, std::size_t end) {
            for (std::size_t a = begin; a < end; ++a)
                measure(m_rows[a], features[a]);
        });
        QHash<std::int64_t, qsizetype> lengths;
        for (const Row& row : m_rows)
            if (row.fast)
                ++lengths[row.count];
        std::int64_t common = 0;
        qsizetype best = 0;
        for (auto it = lengths.cbegin(); it != lengths.cend(); ++it)
            if (it.value() > best || (it.value() == best && it.key() < common))
                common = it.key(), best = it.value();
        m_stride = (static_cast<std::size_t>(common) + kDotRowPadding - 1) / kDotRowPadding *
                   kDotRowPadding;
        m_fast.assign(m_rows.size() + 3, 0);
        if (m_stride == 0)
            return;
        // Only fast rows are ever read from the arena, so only they are written.
        const std::size_t bytesNeeded = m_rows.size() * m_stride * sizeof(std::int16_t);
        m_arena.reset(static_cast<std::int16_t*>(std::aligned_alloc(64, bytesNeeded)));
        // The screen's terms, side by side so a tile reads its four rows' terms at once.
        // Histograms have no centring: a zero sum and a scale of one give dot · inverses.
        m_scale = kind == FeatureKind::histogram ? 1.0 : static_cast<double>(common);
        m_screenSums.resize(m_rows.size());
        m_screenInverses.resize(m_rows.size());
        forRanges(m_rows.size(), threads, kRowsPerThread, [&](std::size_t begin, std::size_t end) {
            for (std::size_t a = begin; a < end; ++a) {
                Row& row = m_rows[a];
                m_screenSums[a] =
                    kind == FeatureKind::histogram ? 0.0 : static_cast<double>(row.sum);
                m_screenInverses[a] = row.inverseNorm;
                row.fast = row.fast && row.count == common;
                if (!row.fast)
                    continue;
                m_fast[a] = 1;
                std::int16_t* out = m_arena.get() + a * m_stride;
                forEachValue(row, [out](std::int64_t k, std::uint64_t v) {
                    out[k] = static_cast<std::int16_t>(v);
                });
                std::fill(out + row.count, out + m_stride, std::int16_t{0});
            }
        });
    }

    double similarity(qsizetype a, qsizetype b) const
    {
        const Row& x = m_rows[a];
        const Row& y = m_rows[b];
        if (!x.present || !y.present || x.count != y.count)
            return 0;
        if (x.fast && y.fast) {
            std::int64_t dot = 0;
            m_kernels.dot(values(a), values(b), m_stride, &dot);
            return keptSimilarity(x, y, dot);
        }
        std::uint64_t dot = 0;
        for (std::int64_t k = 0; k < x.count; ++k)
            dot += value(x.bytes, k) * value(y.bytes, k);
        return fromTerms(x, y, dot);
    }

    bool tileable(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1) const
    {
        return m_rows[a0].fast && m_rows[a1].fast && m_rows[b0].fast && m_rows[b1].fast;
    }

    void similarity2x2(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1, double* out) const
    {
        std::int64_t dots[4];
        m_kernels.dot2x2(values(a0), values(a1), values(b0), values(b1), m_stride, dots);
        out[0] = keptSimilarity(m_rows[a0], m_rows[b0], dots[0]);
        out[1] = keptSimilarity(m_rows[a0], m_rows[b1], dots[1]);
        out[2] = keptSimilarity(m_rows[a1], m_rows[b0], dots[2]);
        out[3] = keptSimilarity(m_rows[a1], m_rows[b1], dots[3]);
    }

    // Rows a … a+3 against rows b … b+3.
    bool tileable4(qsizetype a, qsizetype b) const { return allFast4(a) && allFast4(b); }

    // Rows a … a+3 against rows b … b+3: returns the mask (bit r * 4 + c) of the pairs that may
    // reach the floor, with their exact similarities in out; the other entries are untouched.
    std::uint32_t similarity4x4(qsizetype a, qsizetype b, double* out) const
    {
        const std::int16_t* x[4] = {values(a), values(a + 1), values(a + 2), values(a + 3)};
        const std::int16_t* y[4] = {values(b), values(b + 1), values(b + 2), values(b + 3)};
        const ScreenTerms terms{m_screenSums.data() + a,
                                m_screenInverses.data() + a,
                                m_screenSums.data() + b,
                                m_screenInverses.data() + b,
                                m_scale,
                                kScreenFloor};
        std::int64_t dots[16];
        std::uint32_t mask = m_kernels.screen4x4(x, y, m_stride, terms, dots);
        for (std::uint32_t left = mask; left; left &= left - 1) {
            const int q = std::countr_zero(left);
            const double exact = fromTerms(m_rows[a + q / 4], m_rows[b + q % 4],
                                           static_cast<std::uint64_t>(dots[q]));
            if (exact >= kStoredSimilarityFloor)
                out[q] = exact;
            else
                mask &= ~(1u << q);
        }
        return mask;
    }

private:
    struct Row {
        QByteArrayView bytes;
        bool present = false;
        bool fast = false;
        std::int64_t count = 0;
        std::int64_t sum = 0;
        std::uint64_t squares = 0;
        double norm = 0;
        double inverseNorm = 0; // of the centred norm (bitmaps) or of √Σx² (histograms)
    };

    // A fast row's values, at its position in the arena: no row record is read for them.
    const std::int16_t* values(qsizetype a) const { return m_arena.get() + a * m_stride; }

    bool allFast4(qsizetype a) const
    {
        std::uint32_t four;
        std::memcpy(&four, m_fast.data() + a, sizeof four);
        return four == 0x01010101u;
    }

    // Most pairs score far below the floor. A product of reciprocals tells them apart without
    // a division, a little below the floor so that its rounding can never drop a pair; only
    // pairs near or above it get the exact value, so the pairs kept are exactly those whose
    // exact similarity reaches the floor. Fast rows only: their terms are small enough for
    // 64-bit arithmetic.
    static constexpr double kScreenFloor = kStoredSimilarityFloor * (1 - 1e-9);

    double keptSimilarity(const Row& x, const Row& y, std::int64_t dot) const
    {
        double estimate;
        if (m_kind == FeatureKind::histogram)
            estimate = static_cast<double>(dot) * x.inverseNorm * y.inverseNorm;
        else
            estimate =
                static_cast<double>(x.count * dot - x.sum * y.sum) * x.inverseNorm * y.inverseNorm;
        if (estimate < kScreenFloor)
            return 0;
        return fromTerms(x, y, static_cast<std::uint64_t>(dot));
    }

    // The terms of one row, computed once.
    void measure(Row& row, const ImageFeature* feature) const
    {
        const auto* bytes = feature ? std::get_if<QByteArray>(feature) : nullptr;
        if (!bytes || bytes->isEmpty() || (m_kind == FeatureKind::histogram && bytes->size() % 2))
            return;
        row.present = true;
        row.bytes = *bytes;
        row.count = m_kind == FeatureKind::histogram ? bytes->size() / 2 : bytes->size();
        std::int64_t sum = 0;
        std::uint64_t squares = 0, maxValue = 0;
        forEachValue(row, [&](std::int64_t, std::uint64_t v) {
            sum += static_cast<std::int64_t>(v);
            squares += v * v;
            maxValue = std::max(maxValue, v);
        });
        row.sum = sum;
        row.squares = squares;
        if (m_kind == FeatureKind::bitmap) {
            row.norm = bitmapCentredNorm(row.count, row.sum, static_cast<std::int64_t>(squares));
            row.inverseNorm = row.norm > 0 ? 1 / row.norm : 0;
        } else if (squares > 0) {
            row.inverseNorm = 1 / std::sqrt(static_cast<double>(squares));
        }
        // The kernels add 16-bit products in 32-bit lanes; by Cauchy–Schwarz no dot product of
        // two such rows can exceed either bound.
        row.fast = maxValue <= 32767 && squares < (std::uint64_t{1} << 31);
    }

    // Calls f(k, value k) for each of the row's values, with the kind decided once per row.
    template <class F>
    void forEachValue(const Row& row, F&& f) const
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(row.bytes.data());
        if (m_kind == FeatureKind::histogram) {
            for (std::int64_t k = 0; k < row.count; ++k)
                f(k, std::uint64_t{p[2 * k]} << 8 | p[2 * k + 1]);
        } else {
            for (std::int64_t k = 0; k < row.count; ++k)
                f(k, std::uint64_t{p[k]});
        }
    }

    std::uint64_t value(QByteArrayView bytes, std::int64_t k) const
    {
        if (m_kind == FeatureKind::histogram)
            return (std::uint64_t{static_cast<std::uint8_t>(bytes[2 * k])} << 8) |
                   static_cast<std::uint8_t>(bytes[2 * k + 1]);
        return static_cast<std::uint8_t>(bytes[k]);
    }

    double fromTerms(const Row& x, const Row& y, std::uint64_t dot) const
    {
        if (m_kind == FeatureKind::histogram)
            return histogramSimilarityFromTerms(dot, x.squares, y.squares);
        return bitmapSimilarityFromTerms(x.count, x.sum, y.sum, x.norm, y.norm,
                                         static_cast<std::int64_t>(dot));
    }

    FeatureKind m_kind;
    const DotKernels& m_kernels;
    std::vector<Row> m_rows;
    std::size_t m_stride = 0;
    std::unique_ptr<std::int16_t[], FreeDeleter> m_arena;
    // One byte per position, 1 for a fast row, with three zeros past the end so four are read
    // at once.
    std::vector<std::uint8_t> m_fast;
    double m_scale = 1;
    std::vector<double> m_screenSums;
    std::vector<double> m_screenInverses;
};

class FeaturePrintTable {
public:
    static constexpr bool hasTiles = false;

    explicit FeaturePrintTable(const std::vector<const ImageFeature*>& features)
        : m_features(features)
    {
    }

    double similarity(qsizetype a, qsizetype b) const
    {
        return featureSimilarity(m_features[a], m_features[b], FeatureKind::featurePrint);
    }
    bool tileable(qsizetype, qsizetype, qsizetype, qsizetype) const { return false; }
    void similarity2x2(qsizetype, qsizetype, qsizetype, qsizetype, double*) const {}
    bool tileable4(qsizetype, qsizetype) const { return false; }
    std::uint32_t similarity4x4(qsizetype, qsizetype, double*) const { return 0; }

private:
    const std::vector<const ImageFeature*>& m_features;
};

} // namespace orvanta::pair_scoring_detail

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
#include <memory>
#include <vector>

namespace orvanta::pair_scoring_detail {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Byte features (bitmaps or histograms) laid out for the dot-product kernels, one row per
// position of the order, with each feature's own terms computed once.
class ByteFeatureTable {
public:
    static constexpr bool hasTiles = true;

    ByteFeatureTable(FeatureKind kind, const std::vector<const ImageFeature*>& features)
        : m_kind(kind), m_kernels(dotKernels()), m_rows(features.size())
    {
        QHash<std::int64_t, qsizetype> lengths;
        for (std::size_t a = 0; a < features.size(); ++a) {
            Row& row = m_rows[a];
            const auto* bytes = features[a] ? std::get_if<QByteArray>(features[a]) : nullptr;
            if (!bytes || bytes->isEmpty() || (kind == FeatureKind::histogram && bytes->size() % 2))
                continue;
            row.present = true;
            row.bytes = *bytes;
            row.count = kind == FeatureKind::histogram ? bytes->size() / 2 : bytes->size();
            std::uint64_t maxValue = 0;
            for (std::int64_t k = 0; k < row.count; ++k) {
                const std::uint64_t v = value(row.bytes, k);
                row.sum += static_cast<std::int64_t>(v);
                row.squares += v * v;
                maxValue = std::max(maxValue, v);
            }
            if (kind == FeatureKind::bitmap) {
                row.norm = bitmapCentredNorm(row.count, row.sum,
                                             static_cast<std::int64_t>(row.squares));
                row.inverseNorm = row.norm > 0 ? 1 / row.norm : 0;
            } else if (row.squares > 0) {
                row.inverseNorm = 1 / std::sqrt(static_cast<double>(row.squares));
            }
            // The kernels add 16-bit products in 32-bit lanes; by Cauchy–Schwarz no dot
            // product of two such rows can exceed either bound.
            row.fast = maxValue <= 32767 && row.squares < (std::uint64_t{1} << 31);
            if (row.fast)
                ++lengths[row.count];
        }
        std::int64_t common = 0;
        qsizetype best = 0;
        for (auto it = lengths.cbegin(); it != lengths.cend(); ++it)
            if (it.value() > best || (it.value() == best && it.key() < common))
                common = it.key(), best = it.value();
        m_stride = (static_cast<std::size_t>(common) + kDotRowPadding - 1) / kDotRowPadding *
                   kDotRowPadding;
        if (m_stride == 0)
            return;
        const std::size_t bytesNeeded = m_rows.size() * m_stride * sizeof(std::int16_t);
        m_arena.reset(static_cast<std::int16_t*>(std::aligned_alloc(64, bytesNeeded)));
        std::fill_n(m_arena.get(), m_rows.size() * m_stride, std::int16_t{0});
        for (std::size_t a = 0; a < m_rows.size(); ++a) {
            Row& row = m_rows[a];
            row.fast = row.fast && row.count == common;
            if (!row.fast)
                continue;
            row.values = m_arena.get() + a * m_stride;
            for (std::int64_t k = 0; k < row.count; ++k)
                row.values[k] = static_cast<std::int16_t>(value(row.bytes, k));
        }
        // The screen's terms, side by side so a tile reads its four rows' terms at once.
        // Histograms have no centring: a zero sum and a scale of one give dot · inverses.
        m_scale = kind == FeatureKind::histogram ? 1.0 : static_cast<double>(common);
        m_screenSums.resize(m_rows.size());
        m_screenInverses.resize(m_rows.size());
        for (std::size_t a = 0; a < m_rows.size(); ++a) {
            m_screenSums[a] = kind == FeatureKind::histogram ? 0.0
                                                             : static_cast<double>(m_rows[a].sum);
            m_screenInverses[a] = m_rows[a].inverseNorm;
        }
    }

    double similarity(qsizetype a, qsizetype b) const
    {
        const Row& x = m_rows[a];
        const Row& y = m_rows[b];
        if (!x.present || !y.present || x.count != y.count)
            return 0;
        if (x.fast && y.fast) {
            std::int64_t dot = 0;
            m_kernels.dot(x.values, y.values, m_stride, &dot);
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
        m_kernels.dot2x2(m_rows[a0].values, m_rows[a1].values, m_rows[b0].values,
                         m_rows[b1].values, m_stride, dots);
        out[0] = keptSimilarity(m_rows[a0], m_rows[b0], dots[0]);
        out[1] = keptSimilarity(m_rows[a0], m_rows[b1], dots[1]);
        out[2] = keptSimilarity(m_rows[a1], m_rows[b0], dots[2]);
        out[3] = keptSimilarity(m_rows[a1], m_rows[b1], dots[3]);
    }

    // Rows a … a+3 against rows b … b+3.
    bool tileable4(qsizetype a, qsizetype b) const
    {
        for (qsizetype k = 0; k < 4; ++k)
            if (!m_rows[a + k].fast || !m_rows[b + k].fast)
                return false;
        return true;
    }

    // Rows a … a+3 against rows b … b+3: returns the mask (bit r * 4 + c) of the pairs that may
    // reach the floor, with their exact similarities in out; the other entries are untouched.
    std::uint32_t similarity4x4(qsizetype a, qsizetype b, double* out) const
    {
        const std::int16_t* x[4] = {m_rows[a].values, m_rows[a + 1].values, m_rows[a + 2].values,
                                    m_rows[a + 3].values};
        const std::int16_t* y[4] = {m_rows[b].values, m_rows[b + 1].values, m_rows[b + 2].values,
                                    m_rows[b + 3].values};
        const ScreenTerms terms{m_screenSums.data() + a,    m_screenInverses.data() + a,
                                m_screenSums.data() + b,    m_screenInverses.data() + b,
                                m_scale, kScreenFloor};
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
        std::int16_t* values = nullptr;
    };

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
            estimate = static_cast<double>(x.count * dot - x.sum * y.sum) * x.inverseNorm *
                       y.inverseNorm;
        if (estimate < kScreenFloor)
            return 0;
        return fromTerms(x, y, static_cast<std::uint64_t>(dot));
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

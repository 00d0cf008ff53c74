#include "comparison/pair_scoring.h"

#include "comparison/dot_kernels.h"
#include "comparison/feature_similarity.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

namespace orvanta {

namespace {

// Rows of one unit of parallel work; each unit's pairs are kept apart and joined in order.
constexpr qsizetype kRowsPerBlock = 64;
// Below this many pairs the work is done on the calling thread alone.
constexpr std::int64_t kPairsWorthThreads = 1 << 14;

constexpr std::int64_t kUndated = std::numeric_limits<std::int64_t>::min();

std::int64_t captureKey(const PhotoItem& photo)
{
    if (!photo.creationDate || !photo.creationDate->isValid())
        return kUndated;
    return photo.creationDate->toMSecsSinceEpoch();
}

// For each position a of the order, one past the last position it is compared with.
std::vector<qsizetype> comparisonEnds(const std::vector<qsizetype>& order,
                                      const QList<PhotoItem>& photos, bool windowOn,
                                      double timeGap)
{
    const qsizetype n = static_cast<qsizetype>(order.size());
    std::vector<qsizetype> end(order.size(), n);
    if (!windowOn)
        return end;
    std::vector<std::int64_t> keys(order.size());
    for (qsizetype a = 0; a < n; ++a)
        keys[a] = captureKey(photos[order[a]]);
    qsizetype b = 0;
    for (qsizetype a = 0; a < n; ++a) {
        if (keys[a] == kUndated) {
            end[a] = a + 1;
            continue;
        }
        // Dates ascend along the order, so the first photo beyond the gap only moves right.
        b = std::max(b, a + 1);
        while (b < n && keys[b] != kUndated &&
               !(static_cast<double>(keys[b] - keys[a]) / 1000.0 > timeGap))
            ++b;
        end[a] = b;
    }
    return end;
}

std::int64_t visitedInRows(const std::vector<qsizetype>& end, qsizetype a0, qsizetype a1)
{
    std::int64_t count = 0;
    for (qsizetype a = a0; a < a1; ++a)
        count += std::max<qsizetype>(end[a] - a - 1, 0);
    return count;
}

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

    void similarity4x4(qsizetype a, qsizetype b, double* out) const
    {
        const std::int16_t* x[4] = {m_rows[a].values, m_rows[a + 1].values, m_rows[a + 2].values,
                                    m_rows[a + 3].values};
        const std::int16_t* y[4] = {m_rows[b].values, m_rows[b + 1].values, m_rows[b + 2].values,
                                    m_rows[b + 3].values};
        std::int64_t dots[16];
        m_kernels.dot4x4(x, y, m_stride, dots);
        for (qsizetype r = 0; r < 4; ++r)
            for (qsizetype c = 0; c < 4; ++c)
                out[r * 4 + c] = keptSimilarity(m_rows[a + r], m_rows[b + c], dots[r * 4 + c]);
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
    // a division; only pairs near or above it get the exact value, so the pairs kept are
    // exactly those whose exact similarity reaches the floor. Fast rows only: their terms
    // are small enough for 64-bit arithmetic.
    double keptSimilarity(const Row& x, const Row& y, std::int64_t dot) const
    {
        double estimate;
        if (m_kind == FeatureKind::histogram)
            estimate = static_cast<double>(dot) * x.inverseNorm * y.inverseNorm;
        else
            estimate = static_cast<double>(x.count * dot - x.sum * y.sum) * x.inverseNorm *
                       y.inverseNorm;
        if (estimate < kStoredSimilarityFloor * (1 - 1e-9))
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
    void similarity4x4(qsizetype, qsizetype, double*) const {}

private:
    const std::vector<const ImageFeature*>& m_features;
};

struct BlockResult {
    std::vector<ScoredPair> pairs;
    std::int64_t visited = 0;
    bool complete = false;
};

// Scores the rows [a0, a1) of the order against their later positions. Columns advance in
// pairs and every row takes its columns in ascending order, so each row's pairs come out in
// the sequential loop's order; rows are joined in order at the end.
template <class Table>
bool scoreBlock(const Table& table, const std::vector<qsizetype>& order,
                const std::vector<qsizetype>& end, qsizetype a0, qsizetype a1,
                std::vector<std::vector<ScoredPair>>& rowPairs, std::vector<ScoredPair>& out,
                const std::stop_token& stop)
{
    for (qsizetype r = 0; r < a1 - a0; ++r)
        rowPairs[r].clear();
    auto keep = [&](qsizetype a, qsizetype b, double similarity) {
        if (similarity >= kStoredSimilarityFloor)
            rowPairs[a - a0].push_back({order[a], order[b], similarity});
    };
    // A pair (r, k) is visited when r < k < end[r]; ends never decrease along the order, so a
    // tile is wholly visited when its last row lies before its first column and its first
    // row's end lies beyond its last column.
    auto visitedTile = [&](qsizetype a, qsizetype rows, qsizetype c, qsizetype columns) {
        return c > a + rows - 1 && c + columns - 1 < end[a];
    };
    auto scoreSmall = [&](qsizetype a, qsizetype rows, qsizetype c, qsizetype columns) {
        for (qsizetype r = a; r < a + rows; r += 2) {
            const qsizetype rr = std::min<qsizetype>(2, a + rows - r);
            for (qsizetype k = c; k < c + columns; k += 2) {
                const qsizetype kk = std::min<qsizetype>(2, c + columns - k);
                if constexpr (Table::hasTiles) {
                    if (rr == 2 && kk == 2 && visitedTile(r, 2, k, 2) &&
                        table.tileable(r, r + 1, k, k + 1)) {
                        double s[4];
                        table.similarity2x2(r, r + 1, k, k + 1, s);
                        keep(r, k, s[0]);
                        keep(r, k + 1, s[1]);
                        keep(r + 1, k, s[2]);
                        keep(r + 1, k + 1, s[3]);
                        continue;
                    }
                }
                for (qsizetype x = r; x < r + rr; ++x)
                    for (qsizetype y = k; y < k + kk; ++y)
                        if (x < y && y < end[x])
                            keep(x, y, table.similarity(x, y));
            }
        }
    };
    const qsizetype columnsEnd = end[a1 - 1];
    for (qsizetype c = a0 + 1; c < columnsEnd; c += 4) {
        if (((c - a0 - 1) & 255) == 0 && stop.stop_requested())
            return false;
        const qsizetype columns = std::min<qsizetype>(4, columnsEnd - c);
        for (qsizetype a = a0; a < a1 && a < c; a += 4) {
            const qsizetype rows = std::min<qsizetype>(4, a1 - a);
            if constexpr (Table::hasTiles) {
                if (rows == 4 && columns == 4 && visitedTile(a, 4, c, 4) && table.tileable4(a, c)) {
                    double s[16];
                    table.similarity4x4(a, c, s);
                    for (qsizetype r = 0; r < 4; ++r)
                        for (qsizetype k = 0; k < 4; ++k)
                            keep(a + r, c + k, s[r * 4 + k]);
                    continue;
                }
            }
            scoreSmall(a, rows, c, columns);
        }
    }
    out.clear();
    for (qsizetype r = 0; r < a1 - a0; ++r)
        out.insert(out.end(), rowPairs[r].begin(), rowPairs[r].end());
    return true;
}

template <class Table>
PairScoringResult scoreAll(const Table& table, const std::vector<qsizetype>& order,
                           const std::vector<qsizetype>& end, int threads,
                           const std::function<void(std::int64_t)>& onProgress,
                           const std::stop_token& stop)
{
    const qsizetype n = static_cast<qsizetype>(order.size());
    const qsizetype blockCount = (n + kRowsPerBlock - 1) / kRowsPerBlock;
    std::vector<BlockResult> blocks(blockCount);
    for (qsizetype k = 0; k < blockCount; ++k)
        blocks[k].visited = visitedInRows(end, k * kRowsPerBlock,
                                          std::min(n, (k + 1) * kRowsPerBlock));
    const std::int64_t total = std::accumulate(
        blocks.begin(), blocks.end(), std::int64_t{0},
        [](std::int64_t sum, const BlockResult& block) { return sum + block.visited; });

    std::atomic<qsizetype> nextBlock = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::int64_t visitedDone = 0;
    int workersLeft = 0;

    auto work = [&](bool reportInline, std::int64_t& lastReported) {
        std::vector<std::vector<ScoredPair>> rowPairs(kRowsPerBlock);
        for (;;) {
            const qsizetype k = nextBlock.fetch_add(1);
            if (k >= blockCount || stop.stop_requested())
                return;
            BlockResult& block = blocks[k];
            block.complete = scoreBlock(table, order, end, k * kRowsPerBlock,
                                        std::min(n, (k + 1) * kRowsPerBlock), rowPairs,
                                        block.pairs, stop);
            if (!block.complete)
                return;
            if (reportInline) {
                visitedDone += block.visited;
                const std::int64_t mark = visitedDone / kPairProgressInterval * kPairProgressInterval;
                if (mark > lastReported && onProgress)
                    onProgress(lastReported = mark);
            } else {
                std::lock_guard lock(mutex);
                visitedDone += block.visited;
                changed.notify_one();
            }
        }
    };

    std::int64_t lastReported = 0;
    if (threads <= 1 || total < kPairsWorthThreads || blockCount < 2) {
        work(true, lastReported);
    } else {
        const int workerCount = static_cast<int>(std::min<qsizetype>(threads, blockCount));
        workersLeft = workerCount;
        std::vector<std::jthread> workers;
        workers.reserve(workerCount);
        for (int w = 0; w < workerCount; ++w)
            workers.emplace_back([&] {
                std::int64_t unused = 0;
                work(false, unused);
                std::lock_guard lock(mutex);
                --workersLeft;
                changed.notify_one();
            });
        // State is read under the lock before every wait, so no notification is lost.
        std::unique_lock lock(mutex);
        for (;;) {
            const std::int64_t mark = visitedDone / kPairProgressInterval * kPairProgressInterval;
            if (mark > lastReported) {
                lastReported = mark;
                if (onProgress) {
                    lock.unlock();
                    onProgress(mark);
                    lock.lock();
                }
                continue;
            }
            if (workersLeft == 0)
                break;
            changed.wait(lock);
        }
    }

    PairScoringResult result;
    std::size_t kept = 0;
    qsizetype completed = 0;
    while (completed < blockCount && blocks[completed].complete)
        kept += blocks[completed++].pairs.size();
    result.cancelled = completed < blockCount;
    result.pairs.resize(static_cast<qsizetype>(kept));
    ScoredPair* out = result.pairs.data();
    for (qsizetype k = 0; k < completed; ++k) {
        result.visited += blocks[k].visited;
        out = std::copy(blocks[k].pairs.begin(), blocks[k].pairs.end(), out);
    }
    return result;
}

} // namespace

double featureSimilarity(const ImageFeature* a, const ImageFeature* b, FeatureKind kind)
{
    if (!a || !b)
        return 0;
    if (kind == FeatureKind::featurePrint) {
        const auto* x = std::get_if<std::shared_ptr<const FeaturePrintObservation>>(a);
        const auto* y = std::get_if<std::shared_ptr<const FeaturePrintObservation>>(b);
        if (!x || !y || !*x || !*y)
            return 0;
        const std::optional<float> distance = (*x)->computeDistance(**y);
        if (!distance)
            return 0;
        return std::exp(-static_cast<double>(*distance) / 10.0);
    }
    const auto* x = std::get_if<QByteArray>(a);
    const auto* y = std::get_if<QByteArray>(b);
    if (!x || !y)
        return 0;
    return kind == FeatureKind::bitmap ? bitmapSimilarity(*x, *y) : histogramSimilarity(*x, *y);
}

bool timeWindowIsOn(double timeGap)
{
    return timeGap > 0 && std::isfinite(timeGap);
}

std::vector<qsizetype> pairEnumerationOrder(const QList<PhotoItem>& photos, bool windowOn)
{
    std::vector<qsizetype> order(static_cast<std::size_t>(photos.size()));
    std::iota(order.begin(), order.end(), qsizetype{0});
    if (windowOn) {
        std::vector<std::int64_t> keys(order.size());
        for (qsizetype i = 0; i < photos.size(); ++i)
            keys[i] = captureKey(photos[i]);
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype x, qsizetype y) { return keys[x] < keys[y]; });
    }
    return order;
}

std::int64_t countCandidatePairs(const std::vector<qsizetype>& order,
                                 const QList<PhotoItem>& photos, bool windowOn, double timeGap)
{
    const auto n = static_cast<std::int64_t>(order.size());
    if (!windowOn)
        return n * (n - 1) / 2;
    const std::vector<qsizetype> end = comparisonEnds(order, photos, true, timeGap);
    return visitedInRows(end, 0, static_cast<qsizetype>(order.size()));
}

PairScoringResult scorePairs(const QList<PhotoItem>& photos, const FeatureMap& features,
                             const PairScoringOptions& options,
                             const std::function<void(std::int64_t)>& onProgress,
                             std::stop_token stop)
{
    const bool windowOn = timeWindowIsOn(options.timeGap);
    const std::vector<qsizetype> order = pairEnumerationOrder(photos, windowOn);
    const std::vector<qsizetype> end = comparisonEnds(order, photos, windowOn, options.timeGap);

    std::vector<const ImageFeature*> rowFeatures(order.size(), nullptr);
    for (std::size_t a = 0; a < order.size(); ++a) {
        const qsizetype index = order[a];
        if (static_cast<std::size_t>(index) < options.ignored.size() && options.ignored[index])
            continue;
        const auto found = features.constFind(photos[index].id);
        if (found != features.cend())
            rowFeatures[a] = &found.value();
    }

    const int threads = options.threads > 0
                            ? options.threads
                            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    if (options.kind == FeatureKind::featurePrint)
        return scoreAll(FeaturePrintTable(rowFeatures), order, end, threads, onProgress, stop);
    return scoreAll(ByteFeatureTable(options.kind, rowFeatures), order, end, threads, onProgress,
                    stop);
}

} // namespace orvanta

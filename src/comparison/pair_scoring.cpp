/*
 * Scores pairs of photos, on several threads when there is enough work, while giving the result a
 * plain sequential loop would give. scorePairs fixes an enumeration order, works out for each
 * position where its comparisons end, gathers the features in that order into a table and passes
 * all of it to scoreAll. scoreAll cuts the positions into blocks of rows, lets threads claim them
 * through an atomic counter, and joins the finished blocks in order. Rows and columns are
 * positions in the order; they become list positions only when a pair is kept.
 */
#include "comparison/pair_scoring.h"

#include "comparison/feature_tables.h"

#include <algorithm>
#include <atomic>
#include <bit>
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

using pair_scoring_detail::ByteFeatureTable;
using pair_scoring_detail::FeaturePrintTable;

// Rows of one unit of parallel work; each unit's pairs are kept apart and joined in order.
constexpr qsizetype kRowsPerBlock = 128;
// Blocks whose kept pairs one thread copies into the result, at the least.
constexpr std::size_t kBlocksJoinedPerThread = 4;
// Below this many pairs the work is done on the calling thread alone.
constexpr std::int64_t kPairsWorthThreads = 1 << 14;

// Stands for a photo without a valid date. As the smallest value it sorts before real times; it
// must stay out of time differences, since subtracting it could overflow.
constexpr std::int64_t kUndated = std::numeric_limits<std::int64_t>::min();

std::int64_t captureKey(const PhotoItem& photo)
{
    if (!photo.creationDate || !photo.creationDate->isValid())
        return kUndated;
    return photo.creationDate->toMSecsSinceEpoch();
}

// For each position a of the order, one past the last position it is compared with.
std::vector<qsizetype> comparisonEnds(const std::vector<qsizetype>& order,
                                      const QList<PhotoItem>& photos, bool windowOn, double timeGap)
{
    const qsizetype n = static_cast<qsizetype>(order.size());
    std::vector<qsizetype> end(order.size(), n);
    if (!windowOn)
        return end;
    std::vector<std::int64_t> keys(order.size());
    for (qsizetype a = 0; a < n; ++a)
        keys[a] = captureKey(photos[order[a]]);
    // `b` carries over from row to row, so the whole pass is linear. For times 0, 1000 and 5000 ms
    // and a gap of 1 s, row 0 ends at 2 because exactly 1 s still counts, row 1 ends at 2 and row
    // 2 at 3, which leaves one pair.
    qsizetype b = 0;
    for (qsizetype a = 0; a < n; ++a) {
        if (keys[a] == kUndated) {
            // Ending right after itself gives an undated photo no pairs, and keeps the ends from
            // decreasing, on which scoreBlock relies.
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

// Row a is compared with positions a + 1 up to end[a] - 1, so an end of 5 for row 2 counts two
// pairs, columns 3 and 4.
std::int64_t visitedInRows(const std::vector<qsizetype>& end, qsizetype a0, qsizetype a1)
{
    std::int64_t count = 0;
    for (qsizetype a = a0; a < a1; ++a)
        count += std::max<qsizetype>(end[a] - a - 1, 0);
    return count;
}

// A block's kept pairs stay in their rows' lists until the end, so they are copied once.
struct BlockResult {
    std::vector<std::vector<ScoredPair>> rows;
    std::int64_t visited = 0;
    bool complete = false;
};

// Scores the rows [a0, a1) of the order against their later positions. Columns advance in
// pairs and every row takes its columns in ascending order, so each row's pairs come out in
// the sequential loop's order; rows are joined in order at the end.
template <class Table>
bool scoreBlock(const Table& table, const std::vector<qsizetype>& order,
                const std::vector<qsizetype>& end, qsizetype a0, qsizetype a1,
                std::vector<std::vector<ScoredPair>>& rowPairs, const std::stop_token& stop)
{
    rowPairs.assign(static_cast<std::size_t>(a1 - a0), {});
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
    // Handles what the 4x4 path cannot: edges of the block, the diagonal, window borders and
    // positions the table will not tile. It tries 2x2 tiles first and falls back to single pairs,
    // where each one is tested against x < y < end[x].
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
        // Tested once per 256 columns, which is every 64th pass, since c moves in steps of 4. A
        // stop abandons the whole block, finished columns included.
        if (((c - a0 - 1) & 255) == 0 && stop.stop_requested())
            return false;
        const qsizetype columns = std::min<qsizetype>(4, columnsEnd - c);
        // With c = a0 + 1, the tile at a0 covers rows up to a0 + 3 and columns up to a0 + 4; the
        // next tile would start at row a0 + 4 and have no later column left.
        for (qsizetype a = a0; a < a1 && a < c; a += 4) {
            const qsizetype rows = std::min<qsizetype>(4, a1 - a);
            if constexpr (Table::hasTiles) {
                if (rows == 4 && columns == 4 && visitedTile(a, 4, c, 4) && table.tileable4(a, c)) {
                    double s[16];
                    // Each set bit q names row a + q / 4 and column c + q % 4, so q = 6 is row a +
                    // 1, column c + 2. Clearing the lowest bit each time walks them in ascending
                    // order, which keeps each row's columns ascending.
                    for (std::uint32_t kept = table.similarity4x4(a, c, s); kept;
                         kept &= kept - 1) {
                        const int q = std::countr_zero(kept);
                        keep(a + q / 4, c + q % 4, s[q]);
                    }
                    continue;
                }
            }
            scoreSmall(a, rows, c, columns);
        }
    }
    return true;
}

template <class Table>
PairScoringResult scoreAll(const Table& table, const std::vector<qsizetype>& order,
                           const std::vector<qsizetype>& end, int threads,
                           const std::function<void(std::int64_t)>& onProgress,
                           const std::stop_token& stop)
{
    const qsizetype n = static_cast<qsizetype>(order.size());
    // Rounded up: 300 photos make three blocks, rows 0 to 127, 128 to 255 and 256 to 299. No
    // photos make no blocks, and the result is then empty and not cancelled.
    const qsizetype blockCount = (n + kRowsPerBlock - 1) / kRowsPerBlock;
    std::vector<BlockResult> blocks(blockCount);
    for (qsizetype k = 0; k < blockCount; ++k)
        blocks[k].visited =
            visitedInRows(end, k * kRowsPerBlock, std::min(n, (k + 1) * kRowsPerBlock));
    const std::int64_t total = std::accumulate(
        blocks.begin(), blocks.end(), std::int64_t{0},
        [](std::int64_t sum, const BlockResult& block) { return sum + block.visited; });

    std::atomic<qsizetype> nextBlock = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::int64_t visitedDone = 0;
    int workersLeft = 0;

    auto work = [&](bool reportInline, std::int64_t& lastReported) {
        for (;;) {
            // Blocks are claimed one at a time rather than shared out beforehand, because without
            // a window early rows have far more pairs than late ones.
            const qsizetype k = nextBlock.fetch_add(1);
            if (k >= blockCount || stop.stop_requested())
                return;
            BlockResult& block = blocks[k];
            block.complete = scoreBlock(table, order, end, k * kRowsPerBlock,
                                        std::min(n, (k + 1) * kRowsPerBlock), block.rows, stop);
            if (!block.complete)
                return;
            if (reportInline) {
                visitedDone += block.visited;
                // Rounds down to a multiple of the interval: 25,300 visited pairs report 20,000.
                // One block can pass several multiples, and only the highest is reported.
                const std::int64_t mark =
                    visitedDone / kPairProgressInterval * kPairProgressInterval;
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
                    // The callback runs unlocked so that workers finishing a block are not held up
                    // by it.
                    lock.unlock();
                    onProgress(mark);
                    lock.lock();
                }
                // Goes back to read the count again, as it may have grown while the lock was
                // released; this also gets the last mark reported before the exit test.
                continue;
            }
            if (workersLeft == 0)
                break;
            changed.wait(lock);
        }
    }

    // Join the completed blocks in order, each copied to its place by one of the threads.
    PairScoringResult result;
    // Each block's start in the result is the sum of the pairs kept before it: blocks keeping 3, 0
    // and 5 pairs give offsets 0, 3, 3 and 8.
    std::vector<std::size_t> offsets{0};
    qsizetype completed = 0;
    // Ends at the first incomplete block even if a later one was finished, since a sequential loop
    // would not have reached that one.
    for (; completed < blockCount && blocks[completed].complete; ++completed) {
        std::size_t kept = 0;
        for (const std::vector<ScoredPair>& row : blocks[completed].rows)
            kept += row.size();
        offsets.push_back(offsets.back() + kept);
        result.visited += blocks[completed].visited;
    }
    result.cancelled = completed < blockCount;
    result.pairs.resize(static_cast<qsizetype>(offsets.back()));
    // Taken once before the copying starts, so the threads write through a plain pointer into
    // separate ranges and never touch the QList itself, whose non-const access could detach.
    ScoredPair* const joined = result.pairs.data();
    pair_scoring_detail::forRanges(static_cast<std::size_t>(completed), threads,
                                   kBlocksJoinedPerThread,
                                   [&](std::size_t first, std::size_t last) {
                                       for (std::size_t k = first; k < last; ++k) {
                                           ScoredPair* out = joined + offsets[k];
                                           for (std::vector<ScoredPair>& row : blocks[k].rows) {
                                               out = std::copy(row.begin(), row.end(), out);
                                               std::vector<ScoredPair>().swap(row);
                                           }
                                       }
                                   });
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
        // Distance 0 gives 1 and larger distances fall towards 0; about 6.93 gives 0.5, the stored
        // floor, and 10 gives about 0.37.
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
        // An ignored photo keeps a null feature but also its row, so the visited count stays equal
        // to countCandidatePairs. Positions past the end of `ignored` count as not ignored, so it
        // may be left empty.
        if (static_cast<std::size_t>(index) < options.ignored.size() && options.ignored[index])
            continue;
        const auto found = features.constFind(photos[index].id);
        if (found != features.cend())
            rowFeatures[a] = &found.value();
    }

    // hardware_concurrency may return 0 when the number of cores is unknown, hence the minimum of
    // 1.
    const int threads = options.threads > 0
                            ? options.threads
                            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    if (options.kind == FeatureKind::featurePrint)
        return scoreAll(FeaturePrintTable(rowFeatures), order, end, threads, onProgress, stop);
    return scoreAll(ByteFeatureTable(options.kind, rowFeatures, threads), order, end, threads,
                    onProgress, stop);
}

} // namespace orvanta

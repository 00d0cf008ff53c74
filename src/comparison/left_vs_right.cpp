/*
 * Compares a left photo list with a right one and keeps only matches that cross the sides.
 * ComparisonEngine::compareLeftVsRight resets the engine's published state, then hands startRun a
 * closure that calls compareLeftVsRightBody with copies of both lists. The body joins the lists,
 * picks a pair collector by mode, publishes the collected pairs and turns them into groups. The
 * collectors share one loop that honours the stop token, and they address photos by position in
 * the combined list, so right photo j is written as leftCount + j.
 */
#include "comparison/left_vs_right.h"

#include "comparison/comparison_engine.h"
#include "comparison/exact_duplicates.h"
#include "comparison/group_builder.h"
#include "comparison/repeated_photos.h"
#include "comparison/similar_photos.h"

#include <algorithm>
#include <vector>

namespace orvanta {

namespace {

const QString kCrossPhase = QStringLiteral("Comparing left vs. right…");

// The divisor is at least 1, so an empty side, which makes the total 0, causes no division by
// zero: 500 of 2000 gives 0.25 and 0 of 0 gives 0.
double fractionOf(std::int64_t processed, std::int64_t total)
{
    return double(processed) / double(std::max<std::int64_t>(total, 1));
}

// The cross-pair loop shared by the modes: left index outer, right index inner, the run's stop
// tested before every pair. `visit(i, j)` handles one pair and gives false to end the loop.
template <class Visit>
void forEachCrossPair(qsizetype leftCount, qsizetype rightCount, const std::stop_token& stop,
                      Visit visit)
{
    for (qsizetype i = 0; i < leftCount; ++i)
        for (qsizetype j = 0; j < rightCount; ++j) {
            // Stopping leaves the loop only, so the caller still holds the pairs gathered up to
            // here and passes them on.
            if (stop.stop_requested())
                return;
            visit(i, j);
        }
}

// Starts the cross-pair phase after a phase that counted photos.
void startCrossPhase(ComparisonProgress& progress, std::int64_t total)
{
    // The counts and the clock are reset together because from here on they measure pairs instead
    // of photos.
    progress.setTotalPhotos(total);
    progress.setPhotosProcessed(0);
    progress.setProgress(0);
    progress.restartClock();
    progress.setCurrentPhase(kCrossPhase);
}

// Counts a visited pair and publishes every kCrossPairProgressInterval pairs and at the last.
struct CrossProgress {
    ComparisonProgress& progress;
    std::int64_t total;
    std::int64_t count = 0;

    void pairVisited()
    {
        ++count;
        // With 4500 pairs this publishes at 2000, 4000 and 4500; the second test covers a total
        // that is no multiple of the interval.
        if (count % kCrossPairProgressInterval == 0 || count == total) {
            progress.setPhotosProcessed(count);
            progress.setProgress(fractionOf(count, total));
            progress.updateEstimatedTimeRemaining();
        }
    }
};

// Matches photos by content key. Each distinct key is first turned into a small number, so the
// loop over the cross pairs compares integers instead of normalizing and comparing strings each
// time.
ScoredPairs duplicatePairs(const QList<PhotoItem>& combined, qsizetype leftCount,
                           qsizetype rightCount, ComparisonRunContext& run)
{
    const QHash<QString, QString> keys = computeContentKeys(combined, run);
    const std::int64_t total = std::int64_t(leftCount) * std::int64_t(rightCount);
    startCrossPhase(run.progress, total);

    // Equal texts under canonical equivalence get one number; photos without a key get -1.
    QHash<QString, int> numbers;
    std::vector<int> keyNumber(std::size_t(combined.size()), -1);
    for (qsizetype k = 0; k < combined.size(); ++k) {
        const auto key = keys.constFind(combined[k].id);
        if (key == keys.cend())
            continue;
        // Two keys that differ only in how accented characters are composed become the same string
        // here, as QString equality and hashing work on the exact code units.
        const QString canonical = key->normalized(QString::NormalizationForm_C);
        auto number = numbers.constFind(canonical);
        if (number == numbers.cend())
            number = numbers.insert(canonical, int(numbers.size()));
        keyNumber[std::size_t(k)] = *number;
    }

    ScoredPairs pairs;
    CrossProgress counter{run.progress, total};
    forEachCrossPair(leftCount, rightCount, run.stop, [&](qsizetype i, qsizetype j) {
        const int a = keyNumber[std::size_t(i)];
        const int b = keyNumber[std::size_t(leftCount + j)];
        // Testing `a` is enough: when a >= 0 and a == b, `b` is a real number too, while two
        // photos lacking keys, both -1, do not match.
        if (a >= 0 && a == b)
            pairs.append({i, leftCount + j, 1.0});
        counter.pairVisited();
    });
    return pairs;
}

ScoredPairs similarPairs(const QList<PhotoItem>& combined, qsizetype leftCount,
                         qsizetype rightCount, const ComparisonSettings& settings,
                         ComparisonRunContext& run, const FeatureSources& sources,
                         const std::vector<bool>& repeated)
{
    const QHash<QString, PhotoAsset> assets = resolveLibraryAssets(combined, run.library.get());
    run.progress.setTotalPhotos(combined.size());
    run.progress.setPhotosProcessed(0);
    run.progress.setCurrentPhase(QStringLiteral("Computing features…"));
    const FeatureMap features = computeFeatures(combined, settings, run, assets, sources);

    const std::int64_t total = std::int64_t(leftCount) * std::int64_t(rightCount);
    startCrossPhase(run.progress, total);
    // Pointers into `features`, looked up once per photo rather than once per pair. They stay
    // valid because the map is const and outlives the loop; a photo without a feature keeps
    // nullptr.
    std::vector<const ImageFeature*> featureOf(std::size_t(combined.size()), nullptr);
    for (qsizetype k = 0; k < combined.size(); ++k) {
        const auto found = features.constFind(combined[k].id);
        if (found != features.cend())
            featureOf[std::size_t(k)] = &*found;
    }

    const double threshold = settings.matchingLevel / 100.0;
    ScoredPairs pairs;
    CrossProgress counter{run.progress, total};
    forEachCrossPair(leftCount, rightCount, run.stop, [&](qsizetype i, qsizetype j) {
        const qsizetype k = leftCount + j;
        // A file that is on both sides is never a match of itself.
        if (!repeated[std::size_t(i)] && !repeated[std::size_t(k)]) {
            const double s =
                similarity(featureOf[std::size_t(i)], featureOf[std::size_t(k)], settings.method);
            if (s >= threshold)
                pairs.append({i, k, s});
        }
        counter.pairVisited();
    });
    return pairs;
}

// Consults neither capture times nor features: a cross pair without a repeated photo gets the
// fixed score 0.5, provided the level asks for no more. Level 50 links them all and level 51 none,
// yet the loop still runs to advance the progress. The total set by compareLeftVsRight already
// counts pairs, so no phase change is needed.
ScoredPairs seriesPairs(qsizetype leftCount, qsizetype rightCount,
                        const ComparisonSettings& settings, ComparisonRunContext& run,
                        const std::vector<bool>& repeated)
{
    const std::int64_t total = std::int64_t(leftCount) * std::int64_t(rightCount);
    const bool linked = settings.matchingLevel / 100.0 <= 0.5;
    ScoredPairs pairs;
    std::int64_t processed = 0;
    forEachCrossPair(leftCount, rightCount, run.stop, [&](qsizetype i, qsizetype j) {
        const qsizetype k = leftCount + j;
        if (linked && !repeated[std::size_t(i)] && !repeated[std::size_t(k)])
            pairs.append({i, k, 0.5});
        ++processed;
        run.progress.setPhotosProcessed(processed);
        run.progress.setProgress(double(processed) / double(total));
        run.progress.updateEstimatedTimeRemaining();
    });
    return pairs;
}

} // namespace

QList<PhotoItem> combinedLeftRight(const QList<PhotoItem>& left, const QList<PhotoItem>& right)
{
    QList<PhotoItem> combined;
    combined.reserve(left.size() + right.size());
    combined.append(left);
    combined.append(right);
    return combined;
}

QList<PhotoGroup> compareLeftVsRightBody(const QList<PhotoItem>& left,
                                         const QList<PhotoItem>& right,
                                         const ComparisonSettings& settings,
                                         ComparisonRunContext& run, const FeatureSources& sources)
{
    const QList<PhotoItem> combined = combinedLeftRight(left, right);
    const qsizetype leftCount = left.size();
    const qsizetype rightCount = right.size();

    ScoredPairs pairs;
    switch (settings.mode) {
    case ComparisonMode::duplicateFiles:
        pairs = duplicatePairs(combined, leftCount, rightCount, run);
        break;
    case ComparisonMode::similarPhotos:
        pairs = similarPairs(combined, leftCount, rightCount, settings, run, sources,
                             repeatedPhotos(combined));
        break;
    case ComparisonMode::seriesOfShots:
        pairs = seriesPairs(leftCount, rightCount, settings, run, repeatedPhotos(combined));
        break;
    }

    run.progress.setPairwiseSimilarities(pairs);
    return buildGroups(pairs, combined, settings.mode);
}

QFuture<QList<PhotoGroup>> ComparisonEngine::compareLeftVsRight(
    const QList<PhotoItem>& left, const QList<PhotoItem>& right, const ComparisonSettings& settings,
    std::shared_ptr<PhotoLibraryService> library, std::shared_ptr<ThumbnailCache> thumbnailCache)
{
    setIsRunning(true);
    setProgress(0);
    setTotalPhotos(qint64(left.size()) * qint64(right.size()));
    setPhotosProcessed(0);
    setStartTime(now());
    setPairwiseSimilarities({});
    setCurrentPhase(kCrossPhase);
    setLastComparedPhotos(combinedLeftRight(left, right));
    setLastMode(settings.mode);

    // The lambda captures the lists and settings by value, because the run may outlast this call
    // and the caller's references.
    return startRun(
        [left, right, settings](ComparisonRunContext& run) {
            return compareLeftVsRightBody(left, right, settings, run);
        },
        false, std::move(library), std::move(thumbnailCache));
}

} // namespace orvanta

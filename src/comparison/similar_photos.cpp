/*
 * Finds groups of similar photos in two steps. The run's feature phase yields a map of features,
 * then the pair phase scores candidate pairs from that map and passes those that reach the
 * matching level to the group builder. Scoring reads the map, so the feature phase has to come
 * first. Single-pair similarity and the scoring of a whole run pick their measure through the same
 * mapping from method to feature kind, which keeps the two in step.
 */
#include "comparison/similar_photos.h"

#include "comparison/group_builder.h"
#include "comparison/repeated_photos.h"

#include <algorithm>

namespace orvanta {

FeatureKind featureKind(ComparisonMethod method)
{
    switch (method) {
    case ComparisonMethod::bitmaps:
        return FeatureKind::bitmap;
    case ComparisonMethod::histograms:
        return FeatureKind::histogram;
    case ComparisonMethod::subjects:
        break;
    }
    // Subjects leave the switch by break and share this return with values outside the enum.
    return FeatureKind::featurePrint;
}

double similarity(const ImageFeature* a, const ImageFeature* b, ComparisonMethod method)
{
    return featureSimilarity(a, b, featureKind(method));
}

QList<PhotoGroup> findSimilarPhotos(const QList<PhotoItem>& photos,
                                    const ComparisonSettings& settings, ComparisonRunContext& run)
{
    // Without a feature phase the map is empty, yet the pair phase still runs and sets its totals
    // and progress.
    const FeatureMap features =
        run.featurePhase ? run.featurePhase(photos, settings, run) : FeatureMap{};
    return groupSimilarPhotos(photos, settings, features, run);
}

QList<PhotoGroup> groupSimilarPhotos(const QList<PhotoItem>& photos,
                                     const ComparisonSettings& settings, const FeatureMap& features,
                                     ComparisonRunContext& run)
{
    ComparisonProgress& progress = run.progress;
    progress.setCurrentPhase(QStringLiteral("Comparing pairs…"));
    progress.restartClock();
    progress.setPhotosProcessed(0);

    const bool windowOn = timeWindowIsOn(settings.timeGap);
    const std::int64_t total = countCandidatePairs(pairEnumerationOrder(photos, windowOn), photos,
                                                   windowOn, settings.timeGap);
    progress.setTotalPhotos(total);

    PairScoringOptions options;
    options.kind = featureKind(settings.method);
    options.timeGap = settings.timeGap;
    options.threads = run.pairThreads;
    // Indices marked here take no part in scoring, so a file listed twice is not matched with
    // itself.
    options.ignored = repeatedPhotos(photos);
    const PairScoringResult scored = scorePairs(
        photos, features, options,
        [&](std::int64_t visited) {
            progress.setPhotosProcessed(visited);
            // The divisor is at least 1, which avoids dividing by zero when there are no candidate
            // pairs; 30 visited of 120 gives 0.25.
            progress.setProgress(static_cast<double>(visited) /
                                 static_cast<double>(std::max<std::int64_t>(total, 1)));
            progress.updateEstimatedTimeRemaining();
        },
        run.stop);

    progress.setPhotosProcessed(scored.visited);
    progress.setProgress(1.0);
    // Stored before the threshold is applied, so pairs below the matching level stay among the
    // run's similarities.
    progress.setPairwiseSimilarities(scored.pairs);

    // The level is a percentage: 75 becomes 0.75, and a pair scoring exactly 0.75 is kept.
    const double threshold = settings.matchingLevel / 100.0;
    ScoredPairs kept;
    for (const ScoredPair& pair : scored.pairs)
        if (pair.similarity >= threshold)
            kept.append(pair);
    return buildGroups(kept, photos, ComparisonMode::similarPhotos);
}

} // namespace orvanta

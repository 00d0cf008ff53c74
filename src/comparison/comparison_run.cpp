/*
 * Picks the search that matches the mode and runs it on the calling thread, returning its groups
 * unchanged.
 */
#include "comparison/comparison_run.h"

#include "comparison/exact_duplicates.h"
#include "comparison/repeated_photos.h"
#include "comparison/series_of_shots.h"
#include "comparison/similar_photos.h"

namespace orvanta {

QList<PhotoGroup> runComparison(const QList<PhotoItem>& photos, const ComparisonSettings& settings,
                                ComparisonRunContext& run)
{
    switch (settings.mode) {
    case ComparisonMode::duplicateFiles:
        run.progress.setCurrentPhase(QStringLiteral("Computing file hashes…"));
        return findDuplicateFiles(photos, run);
    case ComparisonMode::similarPhotos:
        run.progress.setCurrentPhase(QStringLiteral("Analyzing photos…"));
        return findSimilarPhotos(photos, settings, run);
    case ComparisonMode::seriesOfShots:
        run.progress.setCurrentPhase(QStringLiteral("Grouping by time…"));
        // This mode receives the progress sink alone, not the stop token. Repeated photos are
        // worked out first, as an argument, after the phase text is published.
        return groupSeriesOfShots(photos, settings.timeGap, run.progress, repeatedPhotos(photos));
    }
    // Reached only when the mode holds a value outside the enumerators.
    return {};
}

} // namespace orvanta

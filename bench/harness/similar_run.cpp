/*
 * Times one similar-photos comparison and reads the process's memory figures around it. The order
 * matters: the old cache file goes before the cache opens, and the peak is restarted before the
 * run.
 */
#include "harness/similar_run.h"

#include "comparison/comparison_analysis_cache.h"
#include "comparison/comparison_progress.h"
#include "comparison/comparison_run.h"
#include "comparison/image_features.h"
#include "harness/measure.h"
#include "platform/heap_trim.h"

#include <QElapsedTimer>
#include <QFile>

namespace orvanta::bench {

MeasuredRun measureSimilarRun(const QList<PhotoItem>& photos, const QString& cachePath)
{
    QFile::remove(cachePath);
    ComparisonAnalysisCache cache(ComparisonAnalysisCache::kDefaultMaxStoredBytes, cachePath);
    NoComparisonProgress progress;
    ComparisonRunContext run{
        .progress = progress, .analysisCache = &cache, .featurePhase = imageFeaturePhase()};
    // Freed heap pages still count as resident until returned, so this comes before both the
    // peak's restart and the starting figure.
    returnFreeHeapMemory();
    restartPeakResident();
    MeasuredRun measured;
    measured.beforeMiB = double(statusKiB("VmRSS:")) / 1024;
    QElapsedTimer timer;
    timer.start();
    measured.groups = runComparison(photos, ComparisonSettings{}, run);
    measured.seconds = double(timer.nsecsElapsed()) / 1e9;
    // VmHWM is the resident high-water mark in KiB; 524288 gives 512 MiB.
    measured.peakMiB = double(statusKiB("VmHWM:")) / 1024;
    return measured;
}

} // namespace orvanta::bench

#pragma once

#include "comparison/comparison_analysis_cache.h"
#include "comparison/comparison_run.h"
#include "support/recording_progress.h"

#include <QString>
#include <QTemporaryDir>

namespace orvanta::test {

// What a comparison phase runs with in a test: a scratch folder, an analysis cache kept in it
// (never the user's), a recorder of what the phase publishes, and a run context over both.
// Test fixtures derive from it and adjust `run` as a case needs.
struct ComparisonRunFixture {
    QTemporaryDir dir;
    ComparisonAnalysisCache cache{ComparisonAnalysisCache::kDefaultMaxStoredBytes,
                                  dir.filePath(QStringLiteral("cache.plist"))};
    RecordingProgress progress;
    ComparisonRunContext run{.progress = progress, .analysisCache = &cache};
};

} // namespace orvanta::test

#pragma once

#include "comparison/comparison_analysis_cache.h"
#include "comparison/comparison_progress.h"
#include "comparison/comparison_settings.h"
#include "comparison/image_feature.h"
#include "model/photo_group.h"
#include "model/photo_item.h"
#include "sources/hashing_service.h"

#include <QList>

#include <functional>
#include <memory>
#include <stop_token>

namespace orvanta {

class PhotoLibraryService;
class ThumbnailCache;
struct ComparisonRunContext;

// Makes one feature per photo for a similar-photos run (photo id → feature), publishing its
// own phases and progress; a photo without a feature has no entry.
using FeaturePhase = std::function<FeatureMap(
    const QList<PhotoItem>& photos, const ComparisonSettings& settings, ComparisonRunContext& run)>;

// Everything one comparison run works with. The bodies run on a worker thread; they publish
// through `progress` and look at `stop` where their loops allow it, then finish with what
// they have.
struct ComparisonRunContext {
    ComparisonProgress& progress;
    std::stop_token stop = {};
    std::shared_ptr<const HashingService> hashingService = std::make_shared<HashingService>();
    ComparisonAnalysisCache* analysisCache = &ComparisonAnalysisCache::shared();
    std::shared_ptr<PhotoLibraryService> library = {};
    std::shared_ptr<ThumbnailCache> thumbnailCache = {};
    FeaturePhase featurePhase = {};
    // Threads of the pair scoring; 0 uses every core.
    int pairThreads = 0;
};

// The body of a run: sets the mode's first phase text and hands the photos to its mode.
QList<PhotoGroup> runComparison(const QList<PhotoItem>& photos, const ComparisonSettings& settings,
                                ComparisonRunContext& run);

} // namespace orvanta

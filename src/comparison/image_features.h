#pragma once

#include "comparison/comparison_run.h"
#include "comparison/comparison_settings.h"
#include "comparison/image_feature.h"
#include "model/photo_item.h"
#include "platform/photos/photo_asset.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvanta {

class PhotoLibraryService;

// The feature phase of a similar-photos run: one small feature per photo (a grey bitmap, a
// colour histogram or a feature print, by the run's method), from the analysis cache or from a
// thumbnail made by a bounded pool of workers. Features that are bytes go back into the cache.

// Photos per batch of workers, and identifiers per library fetch.
inline constexpr qsizetype kFeatureBatchSize = 512;
inline constexpr qsizetype kFeatureAssetFetchSlice = 500;
// Cache keys looked up at a time.
inline constexpr qsizetype kFeatureKeySlice = 16384;
// Progress is published whenever this many more photos are done, and after the last.
inline constexpr std::int64_t kFeatureProgressInterval = 8;
inline constexpr int kHistogramBinsPerChannel = 32;

// Where the workers get their pictures and how many there are; tests replace them.
struct FeatureSources {
    // A file's thumbnail whose longer side is at most the size (embedded previews allowed).
    std::function<QImage(const QString& path, int maxPixelSize)> fileThumbnail;
    // Processors of the machine; 0 asks the system.
    int activeProcessorCount = 0;
    // How long a worker waits for a library thumbnail.
    std::chrono::milliseconds libraryThumbnailTimeout{750};
};

// "image-feature-v2|<method>|size:<px>|source:<asset id, path or id>|modified:<seconds since
// 2001>|bytes:<size>|dimensions:<w>x<h>". Only the method and the bitmap size of the settings
// take part.
QString imageFeatureCacheKey(const PhotoItem& photo, const ComparisonSettings& settings);

// Workers per batch: files keep the processors busy, library thumbnails mostly wait.
int featureWorkerCount(bool anyFileOnlyPhoto, int activeProcessorCount);

// The similar-photos run's feature phase: its phase text, the library assets of the list
// resolved in slices, then computeFeatures.
FeatureMap findSimilarPhotoFeatures(const QList<PhotoItem>& photos,
                                    const ComparisonSettings& settings, ComparisonRunContext& run,
                                    const FeatureSources& sources = {});

// The same as a run's feature phase, with the given sources.
FeaturePhase imageFeaturePhase(FeatureSources sources = {});

// Local identifier → asset of every identifier the library still knows, fetched in slices.
QHash<QString, PhotoAsset> resolveLibraryAssets(const QList<PhotoItem>& photos,
                                                PhotoLibraryService* library);

// Photo id → feature for the photos of the list: cache hits, then batches of workers. Counts
// every photo in photosProcessed against the list's length. When the run is stopped, the
// features made so far are still cached and returned.
FeatureMap computeFeatures(const QList<PhotoItem>& photos, const ComparisonSettings& settings,
                           ComparisonRunContext& run, const QHash<QString, PhotoAsset>& assets,
                           const FeatureSources& sources = {});

// The feature of one photo; nothing when it has no picture or no feature can be made of it.
std::optional<ImageFeature>
computeFeature(const PhotoItem& photo, const ComparisonSettings& settings,
               PhotoLibraryService* library, const QHash<QString, PhotoAsset>& assets,
               const FeatureSources& sources, std::stop_token stop = {});

// The feature of a thumbnail by method; nothing when it cannot be made.
std::optional<ImageFeature> featureOfThumbnail(const QImage& thumbnail, ComparisonMethod method,
                                               int pixelSize);

// The `subjects` feature: a feature print held in memory, never cached.
std::shared_ptr<const FeaturePrintObservation> visionFeaturePrint(const QImage& thumbnail);

} // namespace orvanta

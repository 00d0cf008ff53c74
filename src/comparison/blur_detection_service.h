#pragma once

#include "model/photo_item.h"
#include "platform/jpeg_grey_decode.h"
#include "platform/photos/photo_asset.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvanta {

class ComparisonAnalysisCache;
class PhotoLibraryService;

// Sharpness scores of the photos of a list, from 0 (the blurriest of the scan) to 100 (the
// sharpest). The measure is the variance of a 3 × 3 Laplacian over a copy of the photo at most
// 256 pixels on its longer side, turned into grey (the mean of red, green and blue). JPEG files
// are decoded straight into grey at a reduced scale, which is most of a scan's time saved. Raw
// variances are kept in the analysis cache under keys that change with the photo, so a rescan
// measures only new or changed photos; the scores are relative to each scan and never stored.
//
// Holds no state between scans. A scan blocks while it loads and measures: run it off the GUI
// thread.
class BlurDetectionService {
public:
    using ProgressCallback = std::function<void(std::int64_t processed, std::int64_t total)>;

    // Where the pictures of file photos come from; tests replace them.
    struct ImageSources {
        // From the embedded preview when the file has one, else decoded.
        std::function<QImage(const QString& path, int maxPixelSize)> thumbnail;
        // Always decoded from the full image.
        std::function<QImage(const QString& path, int maxPixelSize)> decodedThumbnail;
        // A JPEG's grey levels decoded at a reduced scale whose longer side still reaches
        // `minLongerSide`; nothing sends the file to `decodedThumbnail`.
        std::function<std::optional<GreyPlane>(const QString& path, int minLongerSide)> reducedGrey;
    };

    static constexpr int kMeasuredPixelSize = 256;
    static constexpr qsizetype kAssetFetchSlice = 500;
    static constexpr std::chrono::milliseconds kLibraryThumbnailTimeout{20'000};

    // The shared analysis cache and the metadata service's thumbnails unless given.
    explicit BlurDetectionService(ComparisonAnalysisCache* cache = nullptr,
                                  ImageSources sources = {});

    // Lower-case extensions of camera-raw files, measured from their embedded preview.
    static const QSet<QString>& rawImageExtensions();

    // Photo id → score for every photo that is neither a video nor a favourite and could be
    // measured. `width` photos are measured at the same time (none when below 1). `progress`
    // gets (processed, eligible photos) once after the cache lookup and once per measured
    // photo, on the calling thread. Library photos are read through `library`; without one
    // they have no score.
    QHash<QString, double> scanBlurScores(const QList<PhotoItem>& photos,
                                          PhotoLibraryService* library, int width,
                                          const ProgressCallback& progress = {}) const;

    // The raw variance of one photo; nothing when it cannot be loaded or measured.
    // `prefetched` maps local identifiers to assets fetched before.
    std::optional<double> blurScore(const PhotoItem& photo, PhotoLibraryService* library,
                                    const QHash<QString, PhotoAsset>* prefetched = nullptr) const;

    // Variance of the grey level of the Laplacian response; nothing for an image that cannot
    // be measured (null, or a result that is not a number), so that it never passes for the
    // blurriest photo.
    static std::optional<double> laplacianVariance(const QImage& image);
    // The same of grey levels: a plane larger than the measured size is first brought down to
    // it with a Lanczos-3 filter, as the decoders' thumbnails are.
    static std::optional<double> laplacianVariance(const GreyPlane& plane);

    // "blur-v2|file|<path>|<bytes>|<modified>", "blur-v2|asset|<identifier>|<modified>" or
    // "blur-v2|photo|<id>|<bytes>|<modified>".
    static QString blurCacheKey(const PhotoItem& photo);

    // Scores on a log scale between the smallest and the largest positive variance of the map.
    // Variances that are not finite numbers get no score.
    static QHash<QString, double> normalizeScores(const QHash<QString, double>& variances);

private:
    std::optional<QImage> loadImage(const PhotoItem& photo, PhotoLibraryService* library,
                                    const QHash<QString, PhotoAsset>* prefetched) const;

    ComparisonAnalysisCache* m_cache;
    ImageSources m_sources;
};

} // namespace orvanta

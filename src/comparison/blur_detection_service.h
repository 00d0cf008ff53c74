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

// Sharpness scores of the photos of a list, from 0 (blurred) to 100 (as sharp as the sharp end
// of the scan). Each photo is measured on a copy at most 1,024 pixels on its longer side, turned
// into grey (the mean of red, green and blue): smaller copies lose the blur of a large photo.
// The measure (edgeSharpness) follows neither exposure nor contrast and takes the photo's
// sharpest region. JPEG files are decoded straight into grey at a reduced scale, which is most
// of a scan's time saved. Raw measures are kept in the analysis cache under keys that change
// with the photo, so a rescan measures only new or changed photos; the scores depend on the
// scan's sharp end and are never stored.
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

    static constexpr int kMeasuredPixelSize = 1024;
    // The version of the scores' meaning that the application state records beside them.
    static constexpr int kScoreVersion = 5;
    // A photo scores 100 at the scan's sharp end (this quantile of the log measures) and 0 one
    // width below it in log10 of the measure: a fixed scale, so that the share of blurred photos
    // in a scan does not move the threshold.
    static constexpr double kSharpEndQuantile = 0.9;
    static constexpr double kScoreWidth = 0.22;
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

    // The raw measure of a picture (edgeSharpness of its grey levels at the measured size; 0
    // for a picture without edges); nothing for an image that cannot be measured (null), so
    // that it never passes for the blurriest photo.
    static std::optional<double> laplacianVariance(const QImage& image);
    // The same of grey levels: a plane larger than the measured size is first brought down to
    // it with a Lanczos-3 filter, as the decoders' thumbnails are.
    static std::optional<double> laplacianVariance(const GreyPlane& plane);

    // "blur-v3|file|<path>|<bytes>|<modified>", "blur-v3|asset|<identifier>|<modified>" or
    // "blur-v3|photo|<id>|<bytes>|<modified>".
    static QString blurCacheKey(const PhotoItem& photo);

    // Scores on a log scale anchored at the map's sharp end, with a fixed width: 0 for a
    // measure of 0 or less, 100 at and above the sharp end. Measures that are not finite
    // numbers get no score.
    static QHash<QString, double> normalizeScores(const QHash<QString, double>& variances);

private:
    std::optional<QImage> loadImage(const PhotoItem& photo, PhotoLibraryService* library,
                                    const QHash<QString, PhotoAsset>* prefetched) const;

    ComparisonAnalysisCache* m_cache;
    ImageSources m_sources;
};

} // namespace orvanta

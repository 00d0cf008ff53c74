#include "comparison/blur_detection_service.h"

#include "common/reference_date.h"
#include "common/sliding_window.h"
#include "comparison/comparison_analysis_cache.h"
#include "sources/metadata_service.h"
#include "sources/photo_library_service.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvanta {

namespace {

BlurDetectionService::ImageSources withDefaults(BlurDetectionService::ImageSources sources)
{
    if (!sources.thumbnail)
        sources.thumbnail = [](const QString& path, int size) {
            return MetadataService::thumbnail(path, size);
        };
    if (!sources.decodedThumbnail)
        sources.decodedThumbnail = [](const QString& path, int size) {
            return MetadataService::decodedThumbnail(path, size);
        };
    return sources;
}

// The path of a file URL with "." and ".." resolved, without scheme, escapes or a trailing
// slash.
QString standardizedPath(const QUrl& url)
{
    return QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path());
}

bool isEligible(const PhotoItem& photo)
{
    return photo.mediaType != PhotoItem::MediaType::video && !photo.isFavorite;
}

} // namespace

BlurDetectionService::BlurDetectionService(ComparisonAnalysisCache* cache, ImageSources sources)
    : m_cache(cache ? cache : &ComparisonAnalysisCache::shared())
    , m_sources(withDefaults(std::move(sources)))
{
}

const QSet<QString>& BlurDetectionService::rawImageExtensions()
{
    static const QSet<QString> extensions = {
        QStringLiteral("raw"), QStringLiteral("dng"), QStringLiteral("cr2"), QStringLiteral("cr3"),
        QStringLiteral("nef"), QStringLiteral("arw"), QStringLiteral("orf"), QStringLiteral("rw2"),
        QStringLiteral("raf"), QStringLiteral("pef"), QStringLiteral("srw"),
    };
    return extensions;
}

QString BlurDetectionService::blurCacheKey(const PhotoItem& photo)
{
    const QString modified = referenceSecondsText(photo.modificationDate);
    const QString bytes = QString::number(photo.fileSize);
    const QChar bar = u'|';
    if (photo.fileURL)
        return QStringLiteral("blur-v2|file|") + standardizedPath(*photo.fileURL) + bar + bytes +
               bar + modified;
    if (photo.assetIdentifier)
        return QStringLiteral("blur-v2|asset|") + *photo.assetIdentifier + bar + modified;
    return QStringLiteral("blur-v2|photo|") + photo.id + bar + bytes + bar + modified;
}

QHash<QString, double> BlurDetectionService::scanBlurScores(const QList<PhotoItem>& photos,
                                                            PhotoLibraryService* library, int width,
                                                            const ProgressCallback& progress) const
{
    QList<PhotoItem> eligible;
    for (const PhotoItem& photo : photos)
        if (isEligible(photo))
            eligible.append(photo);
    if (eligible.isEmpty())
        return {};

    QHash<QString, QString> keys;
    QStringList keyList;
    keyList.reserve(eligible.size());
    for (const PhotoItem& photo : eligible) {
        const QString key = blurCacheKey(photo);
        keys.insert(photo.id, key);
        keyList.append(key);
    }
    const QHash<QString, double> cached = m_cache->blurVariances(keyList);

    QHash<QString, double> results;
    QList<PhotoItem> toMeasure;
    for (const PhotoItem& photo : eligible) {
        const auto hit = cached.constFind(keys.value(photo.id));
        if (hit != cached.cend())
            results.insert(photo.id, *hit);
        else
            toMeasure.append(photo);
    }

    const auto total = std::int64_t(eligible.size());
    auto processed = std::int64_t(results.size());
    if (progress)
        progress(processed, total);

    QStringList identifiers;
    for (const PhotoItem& photo : toMeasure)
        if (photo.assetIdentifier)
            identifiers.append(*photo.assetIdentifier);
    QHash<QString, PhotoAsset> prefetched;
    if (library) {
        for (qsizetype start = 0; start < identifiers.size(); start += kAssetFetchSlice)
            for (const PhotoAsset& asset :
                 library->fetchAssets(identifiers.mid(start, kAssetFetchSlice)))
                prefetched.insert(asset.localIdentifier, asset);
    }

    QHash<QString, double> newVariances;
    if (width >= 1 && !toMeasure.isEmpty()) {
        slidingWindow<std::optional<double>>(
            std::size_t(toMeasure.size()), std::size_t(width),
            [&](std::size_t i) { return blurScore(toMeasure[qsizetype(i)], library, &prefetched); },
            [&](std::size_t i, std::optional<double>&& variance) {
                const PhotoItem& photo = toMeasure[qsizetype(i)];
                if (variance) {
                    results.insert(photo.id, *variance);
                    newVariances.insert(keys.value(photo.id), *variance);
                }
                ++processed;
                if (progress)
                    progress(processed, total);
            });
    }
    m_cache->storeBlurVariances(newVariances);
    return normalizeScores(results);
}

std::optional<QImage>
BlurDetectionService::loadImage(const PhotoItem& photo, PhotoLibraryService* library,
                                const QHash<QString, PhotoAsset>* prefetched) const
{
    if (photo.fileURL) {
        const QString path =
            photo.fileURL->isLocalFile() ? photo.fileURL->toLocalFile() : photo.fileURL->path();
        const QString extension = QFileInfo(path).suffix().toLower();
        QImage image = rawImageExtensions().contains(extension)
                           ? m_sources.thumbnail(path, kMeasuredPixelSize)
                           : m_sources.decodedThumbnail(path, kMeasuredPixelSize);
        if (image.isNull())
            return std::nullopt;
        return image;
    }
    if (photo.assetIdentifier) {
        if (!library)
            return std::nullopt;
        std::optional<PhotoAsset> asset;
        if (prefetched && prefetched->contains(*photo.assetIdentifier)) {
            asset = prefetched->value(*photo.assetIdentifier);
        } else {
            const QList<PhotoAsset> found =
                library->fetchAssets(QStringList{*photo.assetIdentifier});
            if (!found.isEmpty())
                asset = found.first();
        }
        if (!asset)
            return std::nullopt;
        std::optional<QImage> image = library->requestThumbnail(
            *asset, QSizeF(kMeasuredPixelSize, kMeasuredPixelSize),
            ImageDeliveryMode::highQualityFormat, true, kLibraryThumbnailTimeout);
        if (!image || image->isNull())
            return std::nullopt;
        return image;
    }
    return std::nullopt;
}

std::optional<double>
BlurDetectionService::blurScore(const PhotoItem& photo, PhotoLibraryService* library,
                                const QHash<QString, PhotoAsset>* prefetched) const
{
    const std::optional<QImage> image = loadImage(photo, library, prefetched);
    if (!image)
        return std::nullopt;
    return laplacianVariance(*image);
}

std::optional<double> BlurDetectionService::laplacianVariance(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    QImage bitmap = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const double scale = std::min(double(kMeasuredPixelSize) / bitmap.width(),
                                  double(kMeasuredPixelSize) / bitmap.height());
    if (scale < 1) {
        const int w = std::max(1, int(std::lround(bitmap.width() * scale)));
        const int h = std::max(1, int(std::lround(bitmap.height() * scale)));
        bitmap = bitmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const int w = bitmap.width();
    const int h = bitmap.height();
    if (bitmap.isNull() || w < 1 || h < 1)
        return std::nullopt;

    // Measured on the stored sRGB values, the same way for every photo, since stored variances
    // are compared with new ones. The filter is linear, so filtering the grey level equals
    // averaging the filtered components. Pixels beyond the border repeat the edge, so the frame
    // itself is no edge.
    std::vector<double> grey(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* line = bitmap.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uchar* p = line + 4 * x;
            grey[std::size_t(y) * w + x] =
                ((double(p[0]) + double(p[1])) + double(p[2])) / (3.0 * 255.0);
        }
    }
    const auto at = [&](int x, int y) {
        return grey[std::size_t(std::clamp(y, 0, h - 1)) * w +
                    std::size_t(std::clamp(x, 0, w - 1))];
    };
    double sum = 0;
    double sumOfSquares = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double g =
                at(x, y - 1) + at(x - 1, y) - 4 * at(x, y) + at(x + 1, y) + at(x, y + 1);
            sum += g;
            sumOfSquares += g * g;
        }
    }
    const double n = double(w) * double(h);
    const double mean = sum / n;
    const double variance = sumOfSquares / n - mean * mean;
    if (std::isnan(variance) || std::isinf(variance))
        return std::nullopt;
    return std::max(variance, 0.0);
}

QHash<QString, double>
BlurDetectionService::normalizeScores(const QHash<QString, double>& variances)
{
    std::vector<double> logs;
    for (double v : variances)
        if (std::isfinite(v) && v > 0)
            logs.push_back(std::log10(v));

    QHash<QString, double> scores;
    const auto flat = [&] {
        for (auto it = variances.cbegin(); it != variances.cend(); ++it)
            if (std::isfinite(*it))
                scores.insert(it.key(), *it > 0 ? 50.0 : 0.0);
        return scores;
    };
    if (logs.size() < 2)
        return flat();
    const auto [lo, hi] = std::minmax_element(logs.begin(), logs.end());
    const double low = *lo;
    const double range = *hi - low;
    if (!(range > 0.001))
        return flat();
    for (auto it = variances.cbegin(); it != variances.cend(); ++it) {
        const double v = *it;
        if (!std::isfinite(v))
            continue;
        if (v <= 0) {
            scores.insert(it.key(), 0.0);
            continue;
        }
        const double t = (std::log10(v) - low) / range * 100.0;
        scores.insert(it.key(), t <= 0 ? 0.0 : (t > 100 ? 100.0 : t));
    }
    return scores;
}

} // namespace orvanta

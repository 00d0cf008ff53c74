/*
 * Measures how sharp photos are and turns the measures into scores from 0 to 100, relative to the
 * scan they belong to. scanBlurScores drops videos and favorites, takes known measures from the
 * cache, runs the rest through a sliding window and normalizes the whole set at the end. blurScore
 * tries a reduced grey decode first and falls back to loadImage; both ways aim at the same
 * measured size before edgeSharpness, so that their values can be compared. The cache holds the
 * raw measures, since a score depends on the other photos of its scan.
 */
#include "comparison/blur_detection_service.h"

#include "common/reference_date.h"
#include "common/sliding_window.h"
#include "comparison/comparison_analysis_cache.h"
#include "comparison/edge_sharpness.h"
#include "sources/metadata_service.h"
#include "sources/photo_library_service.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace orvanta {

namespace {

// Fills only the sources left empty, so a caller can replace one and keep the defaults for the
// others. The measuring code can then call each without testing it.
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
    if (!sources.reducedGrey)
        sources.reducedGrey = decodeJpegGreyReduced;
    return sources;
}

// The path of a file URL with "." and ".." resolved, without scheme, escapes or a trailing
// slash.
QString standardizedPath(const QUrl& url)
{
    return QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path());
}

// Photos that fail this test are missing from the scan's result altogether, rather than scored 0.
bool isEligible(const PhotoItem& photo)
{
    return photo.mediaType != PhotoItem::MediaType::video && !photo.isFavorite;
}

// The size a picture of `width` × `height` is measured at: its longer side brought down to the
// measured size, never enlarged.
QSize measuredSize(int width, int height)
{
    // Were the measured size 512, a 4000 × 3000 picture would get the scale 0.128 and become 512 ×
    // 384.
    const double scale = std::min(double(BlurDetectionService::kMeasuredPixelSize) / width,
                                  double(BlurDetectionService::kMeasuredPixelSize) / height);
    if (scale >= 1)
        return {width, height};
    // The short side of a very long strip could round to 0, so it keeps at least one pixel.
    return {std::max(1, int(std::lround(width * scale))),
            std::max(1, int(std::lround(height * scale)))};
}

// The Lanczos-3 kernel, sinc(x) × sinc(x / 3) within three units of the centre and zero beyond.
double lanczos3(double x)
{
    x = std::abs(x);
    // The formula below divides by x squared, so its limit at zero is returned directly.
    if (x < 1e-9)
        return 1;
    if (x >= 3)
        return 0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// The weights of a Lanczos-3 reduction of `in` samples to `out`, widened by the reduction so
// that nothing aliases, with pixel centres aligned and the edge sample repeated beyond the edge.
struct Taps {
    std::vector<int> first;     // per output sample, its first input sample
    std::vector<int> count;     // and how many it weighs
    std::vector<float> weights; // `stride` per output sample
    int stride = 0;
};

// Halving 8 samples to 4 gives scale 2, support 6 and stride 14. Output 0 is centred at 0.5 and
// reaches from -5 to 6; the part below 0 is folded onto input 0, so it weighs the 7 inputs 0 to 6.
Taps lanczosTaps(int in, int out)
{
    const double scale = double(in) / out;
    const double support = 3 * std::max(1.0, scale);
    Taps taps;
    taps.stride = int(std::ceil(2 * support)) + 2;
    taps.first.resize(std::size_t(out));
    taps.count.resize(std::size_t(out));
    taps.weights.assign(std::size_t(out) * std::size_t(taps.stride), 0.0f);
    std::vector<double> w(std::size_t(taps.stride));
    for (int o = 0; o < out; ++o) {
        const double centre = (o + 0.5) * scale - 0.5;
        const int lo = int(std::ceil(centre - support));
        const int hi = int(std::floor(centre + support));
        const int first = std::clamp(lo, 0, in - 1);
        const int last = std::clamp(hi, 0, in - 1);
        std::fill(w.begin(), w.end(), 0.0);
        double total = 0;
        for (int i = lo; i <= hi; ++i) {
            const double weight = lanczos3((i - centre) / std::max(1.0, scale));
            // Weights that fall outside the picture add up on its edge sample, which is how that
            // sample is repeated without reading beyond the input.
            w[std::size_t(std::clamp(i, 0, in - 1) - first)] += weight;
            total += weight;
        }
        taps.first[std::size_t(o)] = first;
        taps.count[std::size_t(o)] = last - first + 1;
        float* into = &taps.weights[std::size_t(o) * std::size_t(taps.stride)];
        // Dividing by the sum makes the weights of one output add up to 1, so an even area keeps
        // its brightness.
        for (int k = 0; k <= last - first; ++k)
            into[k] = float(w[std::size_t(k)] / total);
    }
    return taps;
}

// The weights of the last reductions this thread made: a scan meets the same few sizes again
// and again. Each caller holds its own share of the weights it was given, since a later lookup
// may replace the entry they came from: a reduction looks up two sets, and the second may take
// the first one's place, which must not hand the rows the weights of the columns.
std::shared_ptr<const Taps> cachedTaps(int in, int out)
{
    struct Entry {
        int in = 0;
        int out = 0;
        std::shared_ptr<const Taps> taps;
    };
    // One set per thread, so lookups need no lock. Four entries are enough for two picture sizes,
    // each with its column and row reductions.
    thread_local std::array<Entry, 4> entries;
    thread_local std::size_t next = 0;
    for (const Entry& entry : entries)
        if (entry.taps && entry.in == in && entry.out == out)
            return entry.taps;
    Entry& entry = entries[next];
    // Entries are replaced in turn, oldest made first, whether or not they were used since.
    next = (next + 1) % entries.size();
    entry = {in, out, std::make_shared<const Taps>(lanczosTaps(in, out))};
    return entry.taps;
}

// A grey plane brought down to `width` × `height` (no larger than it is): down the columns
// first, whole rows at a time, then across the fewer rows that are left.
std::vector<float> reduced(const GreyPlane& plane, int width, int height)
{
    const std::shared_ptr<const Taps> downTaps = cachedTaps(plane.height, height);
    const std::shared_ptr<const Taps> acrossTaps = cachedTaps(plane.width, width);
    const Taps& down = *downTaps;
    const Taps& across = *acrossTaps;
    const auto planeWidth = std::size_t(plane.width);
    // Kept between calls to reuse its memory. resize() leaves old values in place, so the first
    // pass over each output row must assign and only the later ones may add.
    thread_local std::vector<float> columns;
    columns.resize(planeWidth * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        float* out = &columns[std::size_t(y) * planeWidth];
        const float* weights = &down.weights[std::size_t(y) * std::size_t(down.stride)];
        const auto row = [&](int k) {
            return &plane.values[std::size_t(down.first[std::size_t(y)] + k) * planeWidth];
        };
        // Four input rows per pass over the output row, which is written four times fewer.
        const int count = down.count[std::size_t(y)];
        int k = 0;
        for (; k < count; k += 4) {
            // With fewer than four rows left, the spare weights are zero and the spare pointers
            // repeat the last row, so nothing beyond the weighed rows is read. For 6 rows the
            // second pass has n = 2: `a` is row 4, while `b`, `c` and `d` are all row 5.
            const int n = std::min(4, count - k);
            const float w0 = weights[k];
            const float w1 = n > 1 ? weights[k + 1] : 0.0f;
            const float w2 = n > 2 ? weights[k + 2] : 0.0f;
            const float w3 = n > 3 ? weights[k + 3] : 0.0f;
            const float* a = row(k);
            const float* b = row(k + std::min(1, n - 1));
            const float* c = row(k + std::min(2, n - 1));
            const float* d = row(k + std::min(3, n - 1));
            if (k == 0)
                for (std::size_t x = 0; x < planeWidth; ++x)
                    out[x] = w0 * a[x] + w1 * b[x] + w2 * c[x] + w3 * d[x];
            else
                for (std::size_t x = 0; x < planeWidth; ++x)
                    out[x] += w0 * a[x] + w1 * b[x] + w2 * c[x] + w3 * d[x];
        }
    }
    std::vector<float> result(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const float* in = &columns[std::size_t(y) * planeWidth];
        float* out = &result[std::size_t(y) * std::size_t(width)];
        for (int x = 0; x < width; ++x) {
            const float* weights = &across.weights[std::size_t(x) * std::size_t(across.stride)];
            const float* from = in + across.first[std::size_t(x)];
            const int count = across.count[std::size_t(x)];
            // Two sums, so that each add need not wait for the one before.
            float even = 0;
            float odd = 0;
            int k = 0;
            for (; k + 1 < count; k += 2) {
                even += weights[k] * from[k];
                odd += weights[k + 1] * from[k + 1];
            }
            if (k < count)
                even += weights[k] * from[k];
            out[x] = even + odd;
        }
    }
    return result;
}

} // namespace

// A null cache stands for the shared one, so the scan can use m_cache without a test.
BlurDetectionService::BlurDetectionService(ComparisonAnalysisCache* cache, ImageSources sources)
    : m_cache(cache ? cache : &ComparisonAnalysisCache::shared())
    , m_sources(withDefaults(std::move(sources)))
{
}

// Lower case and without a dot, because the callers look up the lower-cased suffix of the path.
const QSet<QString>& BlurDetectionService::rawImageExtensions()
{
    static const QSet<QString> extensions = {
        QStringLiteral("raw"), QStringLiteral("dng"), QStringLiteral("cr2"), QStringLiteral("cr3"),
        QStringLiteral("nef"), QStringLiteral("arw"), QStringLiteral("orf"), QStringLiteral("rw2"),
        QStringLiteral("raf"), QStringLiteral("pef"), QStringLiteral("srw"),
    };
    return extensions;
}

// The key changes with the modification date, and for files also with the byte count, so an edited
// photo is measured again. The file URL comes before the asset identifier, the order in which
// loadImage looks for the picture. A 2048-byte file without a date gives
// "blur-v3|file|/p/a.jpg|2048|0.0". Nothing else in the key tells how the value was measured, so a
// changed measure needs a new prefix, or old and new values would be mixed.
QString BlurDetectionService::blurCacheKey(const PhotoItem& photo)
{
    const QString modified = referenceSecondsText(photo.modificationDate);
    const QString bytes = QString::number(photo.fileSize);
    const QChar bar = u'|';
    if (photo.fileURL)
        return QStringLiteral("blur-v3|file|") + standardizedPath(*photo.fileURL) + bar + bytes +
               bar + modified;
    if (photo.assetIdentifier)
        return QStringLiteral("blur-v3|asset|") + *photo.assetIdentifier + bar + modified;
    return QStringLiteral("blur-v3|photo|") + photo.id + bar + bytes + bar + modified;
}

// Progress starts at the number of cache hits and rises by one per photo tried, failures included:
// with 10 distinct photos and 4 hits it reports 4 of 10, then 5 to 10. A width below 1 measures
// nothing, and only the cached photos are scored.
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
    // Filled before the jobs start and only read by them, so the workers can share it without a
    // lock.
    QHash<QString, PhotoAsset> prefetched;
    if (library) {
        // mid() shortens the last slice: with slices of 100, 250 identifiers are fetched as 100,
        // 100 and 50.
        for (qsizetype start = 0; start < identifiers.size(); start += kAssetFetchSlice)
            for (const PhotoAsset& asset :
                 library->fetchAssets(identifiers.mid(start, kAssetFetchSlice)))
                prefetched.insert(asset.localIdentifier, asset);
    }

    QHash<QString, double> newVariances;
    if (width >= 1 && !toMeasure.isEmpty()) {
        // The first function runs on worker threads. The second runs on the calling thread, one
        // call at a time, so it can change the results and the count, and report progress, without
        // a lock.
        slidingWindow<std::optional<double>>(
            std::size_t(toMeasure.size()), std::size_t(width),
            [&](std::size_t i) { return blurScore(toMeasure[qsizetype(i)], library, &prefetched); },
            [&](std::size_t i, std::optional<double>&& variance) {
                const PhotoItem& photo = toMeasure[qsizetype(i)];
                // A photo that could not be measured enters neither the results nor the cache, so
                // it gets no score and a later scan tries it again.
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
    // Cached and new measures are normalized together, so the same photo can score differently
    // among other photos.
    return normalizeScores(results);
}

// A file URL decides the matter: when its picture cannot be read, the asset is not tried. Failures
// come back as no value, so the caller need not test for a null image.
std::optional<QImage>
BlurDetectionService::loadImage(const PhotoItem& photo, PhotoLibraryService* library,
                                const QHash<QString, PhotoAsset>* prefetched) const
{
    if (photo.fileURL) {
        const QString path =
            photo.fileURL->isLocalFile() ? photo.fileURL->toLocalFile() : photo.fileURL->path();
        const QString extension = QFileInfo(path).suffix().toLower();
        // The suffix alone tells raw camera files from the rest; the content is not looked at
        // here.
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
        // The prefetched table saves a library query per photo; an asset missing from it is
        // fetched on its own.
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
    if (photo.fileURL) {
        const QString path =
            photo.fileURL->isLocalFile() ? photo.fileURL->toLocalFile() : photo.fileURL->path();
        // The decoder's smallest scale that still reaches the measured size, then the Lanczos
        // reduction: a camera photo is decoded at a quarter or half of its size, which is most
        // of a scan's time saved.
        if (!rawImageExtensions().contains(QFileInfo(path).suffix().toLower()))
            if (const std::optional<GreyPlane> plane =
                    m_sources.reducedGrey(path, kMeasuredPixelSize))
                return laplacianVariance(*plane);
    }
    // Reached by raw files, by library assets and when the reduced decode gives no plane. Once
    // there is a plane its outcome stands, even when it has no value.
    const std::optional<QImage> image = loadImage(photo, library, prefetched);
    if (!image)
        return std::nullopt;
    return laplacianVariance(*image);
}

std::optional<double> BlurDetectionService::laplacianVariance(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    // This format stores four bytes per pixel in the order R, G, B, A on every platform, which the
    // reads below rely on. Being premultiplied, it makes fully transparent pixels count as black.
    QImage bitmap = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QSize size = measuredSize(bitmap.width(), bitmap.height());
    if (size != bitmap.size())
        bitmap = bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int w = bitmap.width();
    const int h = bitmap.height();
    // Tested again because the conversion and the scaling give a null image when they fail, for
    // instance for lack of memory.
    if (bitmap.isNull() || w < 1 || h < 1)
        return std::nullopt;
    // Measured on the stored sRGB values, the same way for every photo, since stored measures
    // are compared with new ones.
    std::vector<float> grey(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* line = bitmap.constScanLine(y);
        float* out = &grey[std::size_t(y) * std::size_t(w)];
        for (int x = 0; x < w; ++x) {
            const uchar* p = line + 4 * x;
            // The plain mean of the three channels, brought to 0…1: a pixel of 255, 128, 127 gives
            // 510 / 765, about 0.67.
            out[x] = float(int(p[0]) + int(p[1]) + int(p[2])) / (3.0f * 255.0f);
        }
    }
    return edgeSharpness(grey.data(), w, h);
}

std::optional<double> BlurDetectionService::laplacianVariance(const GreyPlane& plane)
{
    // The rows are addressed by width and height alone, so a buffer of another length is refused
    // before anything reads it.
    if (plane.width < 1 || plane.height < 1 ||
        plane.values.size() != std::size_t(plane.width) * std::size_t(plane.height))
        return std::nullopt;
    // The size follows the stored image, as a thumbnail of the whole file would have it; the
    // decoder's scaled plane may round its sides differently.
    const QSize stored = plane.storedWidth > 0 && plane.storedHeight > 0
                             ? QSize(plane.storedWidth, plane.storedHeight)
                             : QSize(plane.width, plane.height);
    QSize size = measuredSize(stored.width(), stored.height());
    // The plane is never enlarged. With a measured size of 512, a stored 4000 × 3000 asks for 512
    // × 384: a plane of 1000 × 750 is reduced to that, while one of 500 × 375 is measured as it
    // is.
    size = size.boundedTo(QSize(plane.width, plane.height));
    if (size == QSize(plane.width, plane.height))
        return edgeSharpness(plane.values.data(), plane.width, plane.height);
    const std::vector<float> small = reduced(plane, size.width(), size.height());
    return edgeSharpness(small.data(), size.width(), size.height());
}

// A measure at the sharp end scores 100, and the score falls evenly with the logarithm until it
// reaches 0, kScoreWidth powers of ten lower. Were that width 2, a measure a tenth of the sharp
// end would score 50. Sharper ones are held at 100.
QHash<QString, double>
BlurDetectionService::normalizeScores(const QHash<QString, double>& variances)
{
    std::vector<double> logs;
    // Zero and negative measures have no logarithm, so they do not shift the sharp end, yet they
    // still score 0 below. NaN and infinite ones get no score.
    for (double v : variances)
        if (std::isfinite(v) && v > 0)
            logs.push_back(std::log10(v));
    QHash<QString, double> scores;
    // Without a positive measure there is no sharp end to compare with, and logs.size() - 1 below
    // would wrap around.
    if (logs.empty()) {
        for (auto it = variances.cbegin(); it != variances.cend(); ++it)
            if (std::isfinite(*it))
                scores.insert(it.key(), 0.0);
        return scores;
    }
    // The sharp end of the scan, between the two nearest ranks.
    std::sort(logs.begin(), logs.end());
    // With 11 measures and a quantile of 0.95, `at` is 9.5, so the sharp end lies halfway between
    // the tenth and eleventh logarithms.
    const double at = kSharpEndQuantile * double(logs.size() - 1);
    const auto below = std::size_t(at);
    // At the last rank, as with a single measure, both neighbours are the same entry and the
    // interpolation adds nothing.
    const std::size_t above = std::min(below + 1, logs.size() - 1);
    const double sharpEnd = logs[below] + (at - double(below)) * (logs[above] - logs[below]);
    for (auto it = variances.cbegin(); it != variances.cend(); ++it) {
        const double v = *it;
        if (!std::isfinite(v))
            continue;
        const double t = v > 0 ? 100.0 * (1.0 - (sharpEnd - std::log10(v)) / kScoreWidth) : 0.0;
        scores.insert(it.key(), std::clamp(t, 0.0, 100.0));
    }
    return scores;
}

} // namespace orvanta

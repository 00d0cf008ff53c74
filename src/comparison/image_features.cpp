/*
 * Produces one feature per photo, from the analysis cache where it can and otherwise from a small
 * thumbnail. findSimilarPhotoFeatures resolves the library assets, then computeFeatures looks up
 * the cache and sends the remaining photos in batches through computeInParallel. Pool threads run
 * computeFeature, while the feature map, the progress and the new cache entries are touched on the
 * calling thread alone and so need no lock. A stop request is checked before each batch and each
 * job and is also passed to the library's thumbnail request.
 */
#include "comparison/image_features.h"

#include "common/reference_date.h"
#include "comparison/comparison_analysis_cache.h"
#include "platform/feature_print.h"
#include "platform/image_io.h"
#include "sources/hashing_service.h"
#include "sources/metadata_service.h"
#include "sources/photo_library_service.h"

#include <QDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <span>
#include <type_traits>
#include <vector>

namespace orvanta {

namespace {

// The feature of the `subjects` method: our feature print, compared by its distance.
class FeaturePrintFeature final : public FeaturePrintObservation {
public:
    explicit FeaturePrintFeature(FeaturePrint print)
        : m_print(print)
    {
    }

    std::optional<float> computeDistance(const FeaturePrintObservation& other) const override
    {
        // A print of another class gives a null pointer here, and so no distance instead of a
        // failed cast.
        const auto* print = dynamic_cast<const FeaturePrintFeature*>(&other);
        if (!print)
            return std::nullopt;
        return m_print.distance(print->m_print);
    }

private:
    FeaturePrint m_print;
};

QString standardizedPath(const QUrl& url)
{
    // Cleaning makes spellings such as /a/./b.jpg and /a//b.jpg one path, so they share a cache
    // key. Files are opened through localPath, which leaves the path as given.
    return QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path());
}

QString localPath(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

QImage defaultFileThumbnail(const QString& path, int maxPixelSize)
{
    return MetadataService::thumbnail(path, maxPixelSize);
}

int processorsOf(const FeatureSources& sources)
{
    return sources.activeProcessorCount > 0 ? sources.activeProcessorCount
                                            : std::max(1, QThread::idealThreadCount());
}

double fractionOf(std::int64_t processed, std::int64_t total)
{
    // An empty list divides by 1 rather than by 0.
    return double(processed) / double(std::max<std::int64_t>(total, 1));
}

// While any feature phase runs, each decode works on one thread: the workers already decode side
// by side, and every extra decoding thread holds buffers of its own.
class OneThreadPerDecode {
public:
    OneThreadPerDecode()
    {
        std::lock_guard lock(mutex());
        // Phases can overlap, so they are counted: the first saves the setting, the last puts it
        // back. If each saved its own, a second phase would save the 1 set by the first and could
        // leave it in place for good.
        if (state().phases++ == 0) {
            state().saved = ImageIo::threadsPerDecode();
            ImageIo::setThreadsPerDecode(1);
        }
    }
    ~OneThreadPerDecode()
    {
        std::lock_guard lock(mutex());
        if (--state().phases == 0)
            ImageIo::setThreadsPerDecode(state().saved);
    }
    // A copy would count a phase down without having counted it up.
    OneThreadPerDecode(const OneThreadPerDecode&) = delete;
    OneThreadPerDecode& operator=(const OneThreadPerDecode&) = delete;

private:
    struct State {
        int phases = 0;
        int saved = 1;
    };
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static State& state()
    {
        static State s;
        return s;
    }
};

QString featurePhaseText(qsizetype count)
{
    return QStringLiteral("Computing features (%1 photos)…").arg(count);
}

// Runs job(0) … job(count-1) on `width` workers of `pool`, each taking the next index as soon as
// it finishes one, so a worker never waits for the calling thread; sink(i, result) runs on the
// calling thread, one at a time, in the order the jobs complete. Once `stop` is requested no
// job starts; those running are waited for, and every job that ran is handed over.
template <class Job, class Sink>
void computeInParallel(QThreadPool& pool, std::size_t count, std::size_t width, Job&& job,
                       Sink&& sink, const std::stop_token& stop)
{
    using Result = std::invoke_result_t<Job&, std::size_t>;
    if (count == 0)
        return;
    // Each index is claimed by one worker through `next`, so a slot is written without the lock.
    // Taking the mutex afterwards to push the index is what makes the result visible to the
    // calling thread.
    std::vector<std::optional<Result>> slots(count);
    std::atomic<std::size_t> next = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::size_t> finished;
    // Never more workers than jobs: 5 jobs at width 12 start 5. The early return above matters
    // here, since the clamp needs an upper bound of at least 1.
    std::size_t workersLeft = std::clamp<std::size_t>(width, 1, count);
    // The workers hold this function's locals by reference, so it must not return before
    // `workersLeft` reaches 0.
    for (std::size_t w = workersLeft; w > 0; --w)
        pool.start([&] {
            for (;;) {
                if (stop.stop_requested())
                    break;
                // Claimed only after the stop check, so an index taken here is run and reported
                // even when a stop arrives meanwhile.
                const std::size_t i = next.fetch_add(1);
                if (i >= count)
                    break;
                slots[i].emplace(job(i));
                std::lock_guard lock(mutex);
                finished.push_back(i);
                changed.notify_one();
            }
            std::lock_guard lock(mutex);
            --workersLeft;
            // Notified with the lock still held: otherwise the calling thread could see 0 workers,
            // return and destroy `changed` while this call is still using it.
            changed.notify_one();
        });
    std::vector<std::size_t> taken;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !finished.empty() || workersLeft == 0; });
            // Results are looked at before the worker count, so those pushed by the last worker
            // are still handed over; the loop ends only when both are used up.
            if (finished.empty())
                break;
            // Swapping empties the shared list in one step, so the sink runs without the lock and
            // workers can go on reporting. The cleared vector goes back at the next swap and its
            // memory is reused.
            taken.swap(finished);
        }
        for (const std::size_t i : taken) {
            sink(i, std::move(*slots[i]));
            slots[i].reset();
        }
        taken.clear();
    }
}

} // namespace

QString imageFeatureCacheKey(const PhotoItem& photo, const ComparisonSettings& settings)
{
    // The library identifier comes before the path, and the photo's own id serves only when
    // neither exists. Since date, byte size and dimensions are part of the key, a photo in which
    // one of them changes no longer finds its old feature.
    QString source = photo.id;
    if (photo.assetIdentifier)
        source = *photo.assetIdentifier;
    else if (photo.fileURL)
        source = standardizedPath(*photo.fileURL);
    return QStringLiteral("image-feature-v2|") + toRaw(settings.method) + QStringLiteral("|size:") +
           QString::number(rawValue(settings.bitmapSize)) + QStringLiteral("|source:") + source +
           QStringLiteral("|modified:") + referenceSecondsText(photo.modificationDate) +
           QStringLiteral("|bytes:") + QString::number(photo.fileSize) +
           QStringLiteral("|dimensions:") + QString::number(photo.pixelWidth) + u'x' +
           QString::number(photo.pixelHeight);
}

int featureWorkerCount(bool anyFileOnlyPhoto, int activeProcessorCount)
{
    // With 8 processors, files get 8 workers and a purely library batch 24; with 2 processors the
    // lower bounds apply, giving 4 and 16; with 16 the upper ones, giving 12 and 24.
    const int p = std::max(1, activeProcessorCount);
    if (anyFileOnlyPhoto)
        return std::min(std::max(p, 4), 12);
    return std::min(std::max(3 * p, 16), 24);
}

FeaturePhase imageFeaturePhase(FeatureSources sources)
{
    // The closure owns its sources, so the phase can outlive the caller's copy, and it passes them
    // on by const reference, so it can run more than once.
    return [sources = std::move(sources)](const QList<PhotoItem>& photos,
                                          const ComparisonSettings& settings,
                                          ComparisonRunContext& run) {
        return findSimilarPhotoFeatures(photos, settings, run, sources);
    };
}

QHash<QString, PhotoAsset> resolveLibraryAssets(const QList<PhotoItem>& photos,
                                                PhotoLibraryService* library)
{
    QStringList identifiers;
    for (const PhotoItem& photo : photos)
        if (photo.assetIdentifier)
            identifiers.append(*photo.assetIdentifier);
    QHash<QString, PhotoAsset> assets;
    if (!library)
        return assets;
    // 1200 identifiers are fetched as 500, 500 and 200. One the library does not return gets no
    // entry, and computeFeature asks for it once more on its own.
    for (qsizetype start = 0; start < identifiers.size(); start += kFeatureAssetFetchSlice)
        for (const PhotoAsset& asset :
             library->fetchAssets(identifiers.mid(start, kFeatureAssetFetchSlice)))
            assets.insert(asset.localIdentifier, asset);
    return assets;
}

FeatureMap findSimilarPhotoFeatures(const QList<PhotoItem>& photos,
                                    const ComparisonSettings& settings, ComparisonRunContext& run,
                                    const FeatureSources& sources)
{
    run.progress.setTotalPhotos(photos.size());
    const QString phaseText = featurePhaseText(photos.size());
    run.progress.setCurrentPhase(phaseText);
    QHash<QString, PhotoAsset> assets;
    const bool anyLibraryPhoto =
        std::any_of(photos.cbegin(), photos.cend(),
                    [](const PhotoItem& p) { return p.assetIdentifier.has_value(); });
    if (anyLibraryPhoto) {
        run.progress.setCurrentPhase(QStringLiteral("Loading library assets…"));
        assets = resolveLibraryAssets(photos, run.library.get());
        run.progress.setCurrentPhase(phaseText);
    }
    return computeFeatures(photos, settings, run, assets, sources);
}

FeatureMap computeFeatures(const QList<PhotoItem>& photos, const ComparisonSettings& settings,
                           ComparisonRunContext& run, const QHash<QString, PhotoAsset>& assets,
                           const FeatureSources& sources)
{
    ComparisonProgress& progress = run.progress;
    const int px = rawValue(settings.bitmapSize);
    // Prints are objects, not bytes, so with `subjects` the lookup is skipped and the whole list
    // is computed.
    const bool cacheable = settings.method != ComparisonMethod::subjects;
    const auto total = std::int64_t(photos.size());

    // Keys are made again where they are needed rather than held for every photo, and looked up
    // a slice at a time: a large list would otherwise hold all of them twice.
    FeatureMap features;
    std::vector<qsizetype> toCompute;
    std::int64_t processed = 0;
    for (qsizetype start = 0; start < photos.size(); start += kFeatureKeySlice) {
        const qsizetype end = std::min(photos.size(), start + kFeatureKeySlice);
        QHash<QString, QByteArray> cached;
        if (cacheable && run.analysisCache) {
            QStringList keys;
            keys.reserve(end - start);
            for (qsizetype i = start; i < end; ++i)
                keys.append(imageFeatureCacheKey(photos[i], settings));
            cached = run.analysisCache->imageFeatures(keys);
        }
        for (qsizetype i = start; i < end; ++i) {
            // When the slice had no hits, the keys are not built a second time.
            const auto hit = cached.isEmpty()
                                 ? cached.cend()
                                 : cached.constFind(imageFeatureCacheKey(photos[i], settings));
            if (hit != cached.cend()) {
                features.insert(photos[i].id, *hit);
                ++processed;
            } else {
                toCompute.push_back(i);
            }
        }
    }
    progress.setPhotosProcessed(processed);
    if (processed > 0) {
        progress.setProgress(fractionOf(processed, total));
        progress.updateEstimatedTimeRemaining();
    }

    // Only photos still to be computed count here: a file found in the cache does not lower the
    // number of workers for the library photos that remain.
    const bool anyFileOnly = std::any_of(toCompute.cbegin(), toCompute.cend(), [&](qsizetype i) {
        return photos[i].fileURL && !photos[i].assetIdentifier;
    });
    const int workers = featureWorkerCount(anyFileOnly, processorsOf(sources));
    // Declared before the pool and so destroyed after it: the decoding threads have ended by the
    // time the old setting returns.
    const OneThreadPerDecode oneThreadPerDecode;
    // A copy, so that the default can be filled in without changing the caller's sources.
    FeatureSources workerSources = sources;
    if (!workerSources.fileThumbnail)
        workerSources.fileThumbnail = defaultFileThumbnail;
    PhotoLibraryService* library = run.library.get();
    const QSizeF targetSize(px, px);

    // New features go back into the cache, but no more than it can hold: past its limit a store
    // empties it whatever else it holds, so those collected beyond that would only take memory.
    QHash<QString, QByteArray> newFeatures;
    std::int64_t newFeatureBytes = 0;
    const std::int64_t storableBytes = run.analysisCache ? run.analysisCache->maxStoredBytes() : 0;
    // One pool for the whole phase: its threads live from the first batch to the last.
    QThreadPool pool;
    pool.setMaxThreadCount(workers);
    // Qt takes a negative timeout as no expiry, so threads left idle between batches are not ended
    // and started again.
    pool.setExpiryTimeout(-1);
    const auto toComputeCount = qsizetype(toCompute.size());
    for (qsizetype start = 0; start < toComputeCount; start += kFeatureBatchSize) {
        if (run.stop.stop_requested())
            break;
        // The last batch is shorter: 1200 photos make 512, 512 and 176.
        const std::span<const qsizetype> batch(
            toCompute.data() + start,
            std::size_t(std::min(kFeatureBatchSize, toComputeCount - start)));
        QList<PhotoAsset> batchAssets;
        for (const qsizetype index : batch)
            if (const PhotoItem& photo = photos[index]; photo.assetIdentifier)
                if (const auto asset = assets.constFind(*photo.assetIdentifier);
                    asset != assets.cend())
                    batchAssets.append(*asset);
        // Announced at the size computeFeature will request, and withdrawn after the batch with
        // the same list and size.
        if (library)
            library->startCachingImages(batchAssets, targetSize);

        computeInParallel(
            pool, std::size_t(batch.size()), std::size_t(workers),
            [&](std::size_t i) {
                // Runs on a pool thread and only reads what it captures. The references stay valid
                // because computeInParallel returns only after its workers have finished.
                return computeFeature(photos[batch[i]], settings, library, assets, workerSources,
                                      run.stop);
            },
            [&](std::size_t i, std::optional<ImageFeature>&& feature) {
                const PhotoItem& photo = photos[batch[i]];
                if (feature) {
                    const auto* bytes = std::get_if<QByteArray>(&*feature);
                    if (cacheable && bytes && newFeatureBytes <= storableBytes) {
                        newFeatures.insert(imageFeatureCacheKey(photo, settings), *bytes);
                        newFeatureBytes += bytes->size();
                    }
                    // The move comes last because `bytes` points into `feature`. This map goes by
                    // photo id, whereas the new cache entries go by cache key.
                    features.insert(photo.id, std::move(*feature));
                }
                // A photo without a feature counts too, so a run that is not stopped reaches
                // `total`. With 20 photos and 4 cache hits, the fraction is published at 8, 16 and
                // 20.
                ++processed;
                progress.setPhotosProcessed(processed);
                if (processed % kFeatureProgressInterval == 0 || processed == total) {
                    progress.setProgress(fractionOf(processed, total));
                    progress.updateEstimatedTimeRemaining();
                }
            },
            run.stop);

        // A stop inside the batch still passes here, since the loop is left only at its top;
        // caching that was started is therefore also ended.
        if (library)
            library->stopCachingImages(batchAssets, targetSize);
    }

    // Features made before a stop are kept for the next run.
    if (!newFeatures.isEmpty() && run.analysisCache)
        run.analysisCache->storeImageFeatures(newFeatures);
    // A stopped run keeps the progress it had reached. One that ran through ends at 1.0 even if
    // the list was empty and no job reported.
    if (!run.stop.stop_requested()) {
        progress.setPhotosProcessed(total);
        progress.setProgress(1.0);
        progress.updateEstimatedTimeRemaining();
    }
    return features;
}

std::optional<ImageFeature> computeFeature(const PhotoItem& photo,
                                           const ComparisonSettings& settings,
                                           PhotoLibraryService* library,
                                           const QHash<QString, PhotoAsset>& assets,
                                           const FeatureSources& sources, std::stop_token stop)
{
    const int px = rawValue(settings.bitmapSize);
    // Without a library, or when it does not know the identifier, the photo is treated like a file
    // and needs a fileURL to get a feature.
    if (photo.assetIdentifier && library) {
        std::optional<PhotoAsset> asset;
        if (const auto found = assets.constFind(*photo.assetIdentifier); found != assets.cend()) {
            asset = *found;
        } else {
            const QList<PhotoAsset> fetched =
                library->fetchAssets(QStringList{*photo.assetIdentifier});
            if (!fetched.isEmpty())
                asset = fetched.first();
        }
        if (asset) {
            // The library has the photo: its thumbnail or nothing, never the file instead.
            const std::optional<QImage> thumbnail =
                library->requestThumbnail(*asset, QSizeF(px, px), ImageDeliveryMode::fastFormat,
                                          false, sources.libraryThumbnailTimeout, std::move(stop));
            if (!thumbnail || thumbnail->isNull())
                return std::nullopt;
            return featureOfThumbnail(*thumbnail, settings.method, px);
        }
    }
    if (!photo.fileURL)
        return std::nullopt;
    // computeFeatures has already filled in the default; this covers direct callers, for whom
    // calling an empty std::function would throw.
    const auto thumbnailOf = sources.fileThumbnail ? sources.fileThumbnail : defaultFileThumbnail;
    const QImage thumbnail = thumbnailOf(localPath(*photo.fileURL), px);
    if (thumbnail.isNull())
        return std::nullopt;
    return featureOfThumbnail(thumbnail, settings.method, px);
}

std::optional<ImageFeature> featureOfThumbnail(const QImage& thumbnail, ComparisonMethod method,
                                               int pixelSize)
{
    switch (method) {
    case ComparisonMethod::bitmaps:
        if (auto bytes = HashingService::grayscaleFingerprint(thumbnail, pixelSize))
            return ImageFeature(std::move(*bytes));
        return std::nullopt;
    case ComparisonMethod::histograms:
        // The bin count is fixed, so here the bitmap size acts only through the thumbnail the
        // colours are counted in.
        if (auto bytes =
                HashingService::colorHistogramFingerprint(thumbnail, kHistogramBinsPerChannel))
            return ImageFeature(std::move(*bytes));
        return std::nullopt;
    case ComparisonMethod::subjects:
        // A null print becomes an empty result, so the returned variant does not hold a null
        // pointer.
        if (auto print = visionFeaturePrint(thumbnail))
            return ImageFeature(std::move(print));
        return std::nullopt;
    }
    return std::nullopt;
}

std::shared_ptr<const FeaturePrintObservation> visionFeaturePrint(const QImage& thumbnail)
{
    const std::optional<FeaturePrint> print = FeaturePrint::of(thumbnail);
    if (!print)
        return nullptr;
    return std::make_shared<const FeaturePrintFeature>(*print);
}

} // namespace orvanta

/*
 * Loads one large picture at a time for a pane and always lets the newest request decide what
 * comes next. load() answers from the cache or goes through start(), which waits for a permit,
 * runs the fetcher on a pool thread, shapes and stores the picture, and posts the result back
 * through the PostBox to finished(). That method emits the result if it is still wanted and starts
 * the waiting job. The request state is touched only by the loader's own methods, while workers
 * get copies. The free functions at the end look up library assets ahead of time in slices.
 */
#include "ui/review/preview_loader.h"

#include "common/post_to.h"
#include "sources/metadata_service.h"
#include "sources/photo_library_service.h"
#include "sources/thumbnail_cache.h"
#include "sources/thumbnail_load_limiter.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>

namespace orvanta {

namespace {

// Part of the cache key for lookup, store and cacheKey() alike; a different value in one of them
// would make every lookup miss. The key does not vary with the shape, so cached() has to compare
// sizes itself.
constexpr double kCardSide = 1200;

// Shared by all loaders and changed on pool threads, hence atomic.
std::atomic<int> g_running{0};
std::atomic<int> g_peak{0};

// Raises the peak without a lock. A failed exchange reloads `peak`, so the loop ends once another
// thread has stored a value at least as high: with now 4 and peak 3, if a 5 gets in first, the
// exchange fails, peak reads 5 and the loop stops.
void countStart()
{
    const int now = ++g_running;
    int peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

} // namespace

// Identity of one load. Both m_running and the delivery closure hold it, so its address cannot be
// reused while a result is under way and finished() can compare pointers.
struct PreviewLoader::Running {
    QString photoID;
    QSize shapeSize; // of the shape it was started with
    std::stop_source stop;
};

PreviewLoader::PreviewLoader(Options options, PreviewFetcher fetcher, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_fetcher(std::move(fetcher))
    , m_box(PostBox::to(this))
{
    // The default fetcher captures the library pointer and not `this`, because start() hands a
    // copy to a worker that may outlast the loader. Without a library each load ends with a null
    // image.
    if (!m_fetcher) {
        PhotoLibraryService* library = m_options.library;
        m_fetcher = [library](const PreviewJob& job, std::stop_token stop) {
            if (library)
                return fetch(job, *library, stop);
            PreviewResult none;
            none.photoID = job.photoID;
            return none;
        };
    }
}

PreviewLoader::~PreviewLoader()
{
    // Asks the worker to stop but does not wait for it, so the cache and the library must outlive
    // any load still on a worker.
    if (m_running)
        m_running->stop.request_stop();
}

std::optional<QString> PreviewLoader::runningID() const
{
    if (!m_running)
        return std::nullopt;
    return m_running->photoID;
}

QString PreviewLoader::cacheKey(const QString& photoID)
{
    return ThumbnailCache::cacheKey(photoID, kCardSide, kCardSide);
}

void PreviewLoader::setShape(Shape shape)
{
    // A running load keeps the copy of the old shape that start() took; a waiting job picks up the
    // new one, since start() reads m_shape only when its turn comes.
    m_shape = std::move(shape);
}

QSize PreviewLoader::shapeSize() const
{
    // Without a shape this is the invalid QSize, which equals itself, so two unshaped requests for
    // one photo still match in load().
    return m_shape ? m_shape->pixels : QSize();
}

// With a 600x800 shape set, a stored 1200x900 picture counts as a miss and load() fetches again.
// Without a shape, any stored size is accepted.
std::optional<QImage> PreviewLoader::cached(const QString& photoID)
{
    if (!m_options.cache)
        return std::nullopt;
    auto image = m_options.cache->cachedImage(photoID, kCardSide, kCardSide);
    // A picture shaped for another size is as good as none.
    if (image && m_shape && image->size() != m_shape->pixels)
        return std::nullopt;
    return image;
}

// librarySize keeps its default, as the options only carry a size for files. An empty asset is
// fine: fetch() then looks it up by identifier.
PreviewJob PreviewLoader::makeJob(const PhotoItem& photo,
                                  const std::optional<PhotoAsset>& asset) const
{
    PreviewJob job;
    job.photoID = photo.id;
    if (photo.fileURL)
        job.filePath = photo.fileURL->toLocalFile();
    job.assetIdentifier = photo.assetIdentifier;
    job.asset = asset;
    job.filePixelSize = m_options.filePixelSize;
    job.withMetadata = m_options.withMetadata;
    return job;
}

std::optional<QImage> PreviewLoader::load(const PhotoItem& photo,
                                          const std::optional<PhotoAsset>& asset)
{
    // Set before the cache is asked, so that even after a hit finished() drops a late result for
    // another photo.
    m_wanted = photo.id;
    if (auto image = cached(photo.id)) {
        m_waiting.reset();
        if (m_running && m_running->photoID != photo.id)
            m_running->stop.request_stop();
        return image;
    }
    // Joins the running load only if it would deliver the same picture. A stopped one would not:
    // ask for A, then B, then A again, and the first A is already stopped, so the new A takes B's
    // place as the waiting job.
    if (m_running) {
        if (m_running->photoID == photo.id && m_running->shapeSize == shapeSize() &&
            !m_running->stop.stop_requested()) {
            m_waiting.reset();
            return std::nullopt;
        }
        // The stopped load stays in m_running until its result is posted back; finished() then
        // starts the waiting job.
        m_running->stop.request_stop();
        m_waiting = makeJob(photo, asset);
        return std::nullopt;
    }
    start(makeJob(photo, asset));
    return std::nullopt;
}

void PreviewLoader::cancel()
{
    // m_running is left set, so isRunning() stays true until the worker reports back, and a load()
    // made before that has to wait.
    m_wanted.reset();
    m_waiting.reset();
    if (m_running)
        m_running->stop.request_stop();
}

// Expects no load in progress, since it overwrites m_running. Everything the worker needs is
// copied into locals first, because the loader may be destroyed before the worker is done.
void PreviewLoader::start(PreviewJob job)
{
    auto running = std::make_shared<Running>();
    running->photoID = job.photoID;
    running->shapeSize = shapeSize();
    m_running = running;
    const std::stop_token stop = running->stop.get_token();
    const std::shared_ptr<PostBox> box = m_box;
    ThumbnailCache* cache = m_options.cache;
    PreviewFetcher fetcher = m_fetcher;
    const std::optional<Shape> shape = m_shape;
    // Workers only carry `this` along; it is used inside the posted function, not on the pool
    // thread.
    const auto deliver = [box, this, running](PreviewResult result) {
        box->post([this, running, result = std::move(result)]() mutable {
            finished(running, std::move(result));
        });
    };
    ThumbnailLoadLimiter::shared().acquirePermit(
        stop, [job = std::move(job), stop, cache, fetcher, deliver, shape](bool granted) mutable {
            if (!granted) {
                // A refused permit must still be reported, because only finished() clears
                // m_running and lets the waiting job start.
                deliver(PreviewResult{job.photoID, {}, std::nullopt});
                return;
            }
            (void)QtConcurrent::run([job = std::move(job), stop, cache, fetcher, deliver, shape] {
                PreviewResult result{job.photoID, {}, std::nullopt};
                // The stop may have come between the grant of the permit and the start of this
                // thread.
                if (!stop.stop_requested()) {
                    countStart();
                    // An exception from the fetcher becomes a null image, so the counter still
                    // goes down, the permit is released and the result is delivered.
                    try {
                        result = fetcher(job, stop);
                    } catch (...) {
                        result = PreviewResult{job.photoID, {}, std::nullopt};
                    }
                    --g_running;
                    // Painted as is on the GUI thread: no format conversion left for it.
                    if (!result.image.isNull() && !stop.stop_requested())
                        result.image = result.image.convertToFormat(
                            result.image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
                }
                // Released before shaping and storing, so that this work does not keep another
                // pane's fetch waiting.
                ThumbnailLoadLimiter::shared().releasePermit();
                // Shaped here, so that the GUI thread only places the result.
                if (shape && !stop.stop_requested() && !result.image.isNull())
                    result.image = shape->apply(result.image);
                // A stopped load stores nothing: the picture may be for a card long gone.
                if (cache && !stop.stop_requested() && !result.image.isNull())
                    cache->store(result.image, job.photoID, kCardSide, kCardSide, true);
                deliver(std::move(result));
            });
        });
}

void PreviewLoader::finished(const std::shared_ptr<Running>& running, PreviewResult result)
{
    // Compares the load itself and not its photo ID, which two loads of the same photo would
    // share.
    if (m_running != running)
        return;
    const bool stopped = running->stop.stop_requested();
    // Cleared before the signal, so a slot that asks for another photo at once does not queue
    // behind a load that is over. A failed load is emitted too, with its null image.
    m_running.reset();
    if (!stopped && m_wanted == result.photoID)
        Q_EMIT loaded(result);
    if (m_waiting) {
        PreviewJob next = std::move(*m_waiting);
        // A moved-from optional still holds a value, so without the reset the emptied job would be
        // started again later.
        m_waiting.reset();
        start(std::move(next));
    }
}

PreviewResult PreviewLoader::fetch(const PreviewJob& job, PhotoLibraryService& library,
                                   std::stop_token stop)
{
    PreviewResult result{job.photoID, {}, std::nullopt};
    // A file path takes precedence over an asset identifier. The stop token is checked between the
    // steps, so a stopped job skips the decoding.
    if (job.filePath) {
        if (job.withMetadata) {
            result.metadata = MetadataService().readMetadata(QUrl::fromLocalFile(*job.filePath));
        }
        if (!stop.stop_requested())
            result.image = MetadataService::decodedThumbnail(*job.filePath, job.filePixelSize);
        return result;
    }
    if (!job.assetIdentifier)
        return result;
    std::optional<PhotoAsset> asset = job.asset;
    if (!asset) {
        // Reached when the asset was not fetched ahead. An identifier the library does not find
        // leaves the image null.
        const QList<PhotoAsset> found = library.fetchAssets({*job.assetIdentifier});
        if (found.isEmpty())
            return result;
        asset = found.first();
    }
    if (job.withMetadata && !stop.stop_requested())
        result.metadata = MetadataService().readMetadata(*asset, library);
    if (!stop.stop_requested())
        result.image = library
                           .requestThumbnail(*asset, QSizeF(job.librarySize),
                                             ImageDeliveryMode::highQualityFormat, true,
                                             PhotoLibraryService::kDefaultThumbnailTimeout, stop)
                           .value_or(QImage());
    return result;
}

int PreviewLoader::runningFetches()
{
    return g_running.load();
}

int PreviewLoader::peakRunningFetches()
{
    return g_peak.load();
}

void PreviewLoader::resetPeak()
{
    // Starts from the loads running now and not from zero, since they were counted when they
    // began: with two running, the new peak is 2.
    g_peak = g_running.load();
}

QStringList assetIdentifiers(const QList<PhotoGroup>& groups)
{
    QStringList identifiers;
    for (const PhotoGroup& group : groups)
        for (const PhotoItem& photo : group.photos)
            if (photo.assetIdentifier)
                identifiers.append(*photo.assetIdentifier);
    return identifiers;
}

// `size` is also the step of the loop, so it must be above zero. 1200 identifiers at 500 give
// slices of 500, 500 and 200, as mid() stops at the end of the list; an empty list gives none.
QList<QStringList> identifierSlices(const QStringList& identifiers, qsizetype size)
{
    QList<QStringList> slices;
    for (qsizetype start = 0; start < identifiers.size(); start += size)
        slices.append(identifiers.mid(start, size));
    return slices;
}

// Identifiers that `fetch` returns nothing for are simply absent from the result.
QHash<QString, PhotoAsset> prefetchAssets(const QStringList& identifiers, const AssetFetch& fetch)
{
    QHash<QString, PhotoAsset> assets;
    for (const QStringList& slice : identifierSlices(identifiers))
        for (const PhotoAsset& asset : fetch(slice))
            assets.insert(asset.localIdentifier, asset);
    return assets;
}

void prefetchAssetsInBackground(const QList<PhotoGroup>& groups, PhotoLibraryService& library,
                                QObject* context,
                                std::function<void(QHash<QString, PhotoAsset>)> done)
{
    // Collected before the worker starts, so it never reads the groups. The library is captured by
    // reference and must outlive the work.
    QStringList identifiers = assetIdentifiers(groups);
    if (identifiers.isEmpty())
        return;
    const std::shared_ptr<PostBox> box = PostBox::to(context);
    (void)QtConcurrent::run([identifiers = std::move(identifiers), &library, box, done] {
        QHash<QString, PhotoAsset> assets =
            prefetchAssets(identifiers, [&library](const QStringList& slice) {
                return library.fetchAssets(slice);
            });
        box->post([done, assets = std::move(assets)]() mutable { done(std::move(assets)); });
    });
}

namespace reviewServices {

PhotoLibraryService& oneByOneLibrary()
{
    // Held by a pointer that is never deleted, so no destructor runs at exit while a worker may
    // still be using the service. The other accessors do the same.
    static PhotoLibraryService* service = new PhotoLibraryService();
    return *service;
}

PhotoLibraryService& faceToFaceLibrary()
{
    static PhotoLibraryService* service = new PhotoLibraryService();
    return *service;
}

PhotoLibraryService& swipeAssetLibrary()
{
    static PhotoLibraryService* service = new PhotoLibraryService();
    return *service;
}

PhotoLibraryService& cardImageLibrary()
{
    static PhotoLibraryService* service = new PhotoLibraryService();
    return *service;
}

ThumbnailCache& cardImageCache()
{
    static ThumbnailCache* cache = new ThumbnailCache();
    return *cache;
}

} // namespace reviewServices

} // namespace orvanta

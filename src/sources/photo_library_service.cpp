/*
 * Puts blocking calls in front of a photo library and an image manager that answers through
 * callbacks. Fetches go straight to the library and are filtered, merged or sorted here; lookups
 * by identifier also fill a cache guarded by m_mutex. Each image request creates a Waiter shared
 * with its callback, starts the request and sleeps until an answer is handed over. Thumbnails add
 * a request state between callback and Waiter, so that a time-out or a stop request can end the
 * wait too.
 */
#include "sources/photo_library_service.h"

#include "platform/photos/caching_image_manager.h"
#include "sources/thumbnail_request_state.h"

#include <QCollator>
#include <QPromise>

#include <algorithm>
#include <atomic>
#include <condition_variable>

namespace orvanta {

namespace {

// Blocks the waiting caller until the one answer arrives.
template <class T>
class Waiter {
public:
    // The first value wins and later ones are dropped, so callbacks that fire more than once do no
    // harm.
    void resume(T value)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_value)
                return;
            m_value.emplace(std::move(value));
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        m_ready.notify_all();
    }
    // False when the deadline passed first.
    bool waitUntil(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(m_mutex);
        // The predicate covers spurious wake-ups and a value that arrived before the wait began.
        // The value stays in place for wait() to take.
        return m_ready.wait_until(lock, deadline, [this] { return m_value.has_value(); });
    }
    // Call it once: the value is moved out, yet m_value still counts as filled, so a second call
    // would return a moved-from value at once.
    T wait()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_value.has_value(); });
        return std::move(*m_value);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::optional<T> m_value;
};

PhotoFetchOptions libraryFilter()
{
    return PhotoFetchOptions{false, true, std::nullopt};
}

// Differs from libraryFilter in the third option, which is set to false here and left absent
// there.
PhotoFetchOptions newestFirst()
{
    return PhotoFetchOptions{false, true, false};
}

// Shared by the start and stop calls, so that both describe the same cached images.
ImageRequestOptions cachingOptions()
{
    return ImageRequestOptions{ImageDeliveryMode::fastFormat, ImageResizeMode::fast, false, false};
}

} // namespace

// A null pointer selects the default, so both members are set from here on and used without
// checks.
PhotoLibraryService::PhotoLibraryService(std::shared_ptr<PhotoLibrary> library,
                                         std::shared_ptr<ImageManager> imageManager)
    : m_library(library ? std::move(library) : PhotoLibrary::shared())
    , m_imageManager(imageManager ? std::move(imageManager)
                                  : std::make_shared<CachingImageManager>())
{
}

PhotoLibraryService::~PhotoLibraryService() = default;

QFuture<PhotoAuthorizationStatus> PhotoLibraryService::requestAuthorization()
{
    // QPromise can be moved but not copied, so the callback shares it through a pointer, which
    // also keeps it alive until the answer comes.
    auto promise = std::make_shared<QPromise<PhotoAuthorizationStatus>>();
    QFuture<PhotoAuthorizationStatus> future = promise->future();
    promise->start();
    m_library->requestAuthorization([promise](PhotoAuthorizationStatus status) {
        promise->addResult(status);
        promise->finish();
    });
    return future;
}

QList<PhotoAsset> PhotoLibraryService::fetchAllAssets()
{
    const PhotoFetchOptions options = newestFirst();
    const QList<PhotoAsset> images = m_library->fetchAssets(PhotoAssetMediaType::image, options);
    const QList<PhotoAsset> videos = m_library->fetchAssets(PhotoAssetMediaType::video, options);
    QList<PhotoAsset> all;
    all.reserve(images.size() + videos.size());
    all += images;
    all += videos;
    // Newest first; an undated asset counts as the most distant past. Stable, so equal dates
    // keep images before videos.
    std::stable_sort(all.begin(), all.end(), [](const PhotoAsset& a, const PhotoAsset& b) {
        // Also covers two undated assets: neither goes before the other, as a valid ordering
        // needs. An undated `a` never precedes a dated `b`, which puts the undated ones last.
        if (!a.creationDate)
            return false;
        if (!b.creationDate)
            return true;
        return *a.creationDate > *b.creationDate;
    });
    return all;
}

QList<UserAlbumSummary> PhotoLibraryService::fetchUserAlbums()
{
    QList<UserAlbumSummary> albums;
    for (const PhotoAssetCollection& c :
         m_library->fetchAssetCollections(PhotoAssetCollectionType::album)) {
        // The count comes from a real fetch with the library filter, so each album costs one
        // fetch.
        const qsizetype count = m_library->fetchAssets(c, libraryFilter()).size();
        if (count < 1)
            continue;
        // The fallback title replaces an absent title; an empty one is kept.
        albums.append(
            {c.localizedTitle.value_or(QStringLiteral("Untitled")), c.localIdentifier, count});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Compares by locale rules and without regard to case; albums whose titles compare equal, such
    // as "Trip" and "trip", keep the library's order.
    std::stable_sort(albums.begin(), albums.end(),
                     [&](const UserAlbumSummary& a, const UserAlbumSummary& b) {
                         return collator.compare(a.title, b.title) < 0;
                     });
    return albums;
}

QList<SmartAlbumSummary> PhotoLibraryService::fetchSmartAlbums()
{
    QList<SmartAlbumSummary> albums;
    for (const PhotoAssetCollection& c :
         m_library->fetchAssetCollections(PhotoAssetCollectionType::smartAlbum)) {
        const qsizetype count = m_library->fetchAssets(c, libraryFilter()).size();
        if (count < 1)
            continue;
        albums.append({c.localizedTitle.value_or(QStringLiteral("Untitled")), c.localIdentifier,
                       count, c.subtype});
    }
    return albums;
}

QList<PhotoAsset> PhotoLibraryService::fetchAssetsInAlbum(const QString& albumLocalIdentifier)
{
    const QList<PhotoAssetCollection> found =
        m_library->fetchAssetCollections(QStringList{albumLocalIdentifier});
    if (found.isEmpty())
        return {};
    return m_library->fetchAssets(found.first(), newestFirst());
}

QList<PhotoAsset> PhotoLibraryService::fetchAssets(const QStringList& withLocalIdentifiers)
{
    if (withLocalIdentifiers.isEmpty())
        return {};
    // A hit returns the record of the last lookup without asking the library. The lock ends with
    // this block, so it is not held during the fetch below.
    if (withLocalIdentifiers.size() == 1) {
        std::lock_guard lock(m_mutex);
        const auto it = m_assetCache.constFind(withLocalIdentifiers.first());
        if (it != m_assetCache.cend())
            return {*it};
    }
    const QList<PhotoAsset> assets = m_library->fetchAssets(withLocalIdentifiers, libraryFilter());
    std::lock_guard lock(m_mutex);
    // Newer records replace older ones. Identifiers that were not found leave no entry, so the
    // library is asked for them again next time.
    for (const PhotoAsset& asset : assets)
        m_assetCache.insert(asset.localIdentifier, asset);
    return assets;
}

void PhotoLibraryService::startCachingImages(const QList<PhotoAsset>& assets, QSizeF targetSize)
{
    if (assets.isEmpty())
        return;
    m_imageManager->startCachingImages(assets, targetSize, ImageContentMode::aspectFill,
                                       cachingOptions());
}

void PhotoLibraryService::stopCachingImages(const QList<PhotoAsset>& assets, QSizeF targetSize)
{
    if (assets.isEmpty())
        return;
    m_imageManager->stopCachingImages(assets, targetSize, ImageContentMode::aspectFill,
                                      cachingOptions());
}

std::optional<QImage>
PhotoLibraryService::requestThumbnail(const QString& localIdentifier, QSizeF size,
                                      ImageDeliveryMode deliveryMode, bool networkAccessAllowed,
                                      std::optional<std::chrono::milliseconds> timeout,
                                      std::stop_token stop)
{
    // The lookup runs before the deadline is set and before `stop` is watched, so neither cuts it
    // short.
    const QList<PhotoAsset> assets = fetchAssets(QStringList{localIdentifier});
    if (assets.isEmpty())
        return std::nullopt;
    return requestThumbnail(assets.first(), size, deliveryMode, networkAccessAllowed, timeout,
                            std::move(stop));
}

std::optional<QImage> PhotoLibraryService::requestThumbnail(
    const PhotoAsset& asset, QSizeF size, ImageDeliveryMode deliveryMode, bool networkAccessAllowed,
    std::optional<std::chrono::milliseconds> timeout, std::stop_token stop)
{
    // Shares ownership of the manager with the stop callback, which needs it to cancel.
    const std::shared_ptr<ImageManager> manager = m_imageManager;
    auto state = std::make_shared<ThumbnailRequestState>();
    // The time-out counts from here, before the library is asked.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (timeout)
        deadline = std::chrono::steady_clock::now() + *timeout;
    // Runs at once when the caller was cancelled already.
    std::stop_callback onCancel(stop, [state, manager] { state->cancel(*manager); });

    auto waiter = std::make_shared<Waiter<std::optional<QImage>>>();
    const ImageRequestOptions options{deliveryMode, ImageResizeMode::fast, networkAccessAllowed,
                                      false};
    const ImageRequestID requestID = manager->requestImage(
        asset, size, ImageContentMode::aspectFill, options,
        [state, deliveryMode](std::optional<QImage> image, const ImageResultInfo& info) {
            if (info.cancelled || info.error) {
                state->finish(std::nullopt);
                return;
            }
            // With fastFormat the first image is final even when marked degraded. With
            // highQualityFormat a degraded image is passed over and the wait goes on.
            if (deliveryMode == ImageDeliveryMode::fastFormat || !info.degraded)
                state->finish(std::move(image));
            // A degraded image of the other modes: the final one follows.
        });
    // The request's ID exists only once requestImage has returned, and the handler may have run by
    // then. That is why the handler reports to `state` and the Waiter is connected here.
    state->registerRequest(
        [waiter](std::optional<QImage> image) { waiter->resume(std::move(image)); }, requestID,
        *manager);
    // Cancelling does not return by itself: the wait below still collects the one answer. An image
    // that got in just before the cancellation is therefore returned, as the Waiter keeps its
    // first value.
    if (deadline && !waiter->waitUntil(*deadline))
        state->cancel(*manager);
    return waiter->wait();
}

std::optional<QImage> PhotoLibraryService::requestFullImage(const PhotoAsset& asset,
                                                            std::optional<QSizeF> targetSize)
{
    auto waiter = std::make_shared<Waiter<std::optional<QImage>>>();
    // Lets one answer through: exchange returns the old value, so the first caller sees false and
    // resumes, and later ones see true.
    auto resumed = std::make_shared<std::atomic<bool>>(false);
    const ImageRequestOptions options{ImageDeliveryMode::highQualityFormat, ImageResizeMode::exact,
                                      true, false};
    m_imageManager->requestImage(
        asset, targetSize.value_or(kImageManagerMaximumSize), ImageContentMode::aspectFit, options,
        [waiter, resumed](std::optional<QImage> image, const ImageResultInfo& info) {
            // Tested before `degraded`, so that a failure also marked degraded ends the wait.
            // There is no deadline here, and a skipped failure would leave the caller blocked.
            if (info.cancelled || info.error) {
                if (!resumed->exchange(true))
                    waiter->resume(std::nullopt);
                return;
            }
            if (info.degraded)
                return;
            if (!resumed->exchange(true))
                waiter->resume(std::move(image));
        });
    return waiter->wait();
}

std::optional<LivePhoto> PhotoLibraryService::requestLivePhoto(const PhotoAsset& asset, QSizeF size)
{
    auto waiter = std::make_shared<Waiter<std::optional<LivePhoto>>>();
    auto resumed = std::make_shared<std::atomic<bool>>(false);
    const LivePhotoRequestOptions options{ImageDeliveryMode::highQualityFormat, true};
    m_imageManager->requestLivePhoto(
        asset, size, ImageContentMode::aspectFit, options,
        [waiter, resumed](std::optional<LivePhoto> live, const ImageResultInfo& info) {
            // Only degraded answers are skipped. A failure needs no branch of its own: whatever
            // came with it, usually nothing, is passed on and ends the wait.
            if (info.degraded)
                return;
            if (!resumed->exchange(true))
                waiter->resume(std::move(live));
        });
    return waiter->wait();
}

std::optional<QByteArray> PhotoLibraryService::requestImageData(const PhotoAsset& asset)
{
    auto waiter = std::make_shared<Waiter<std::optional<QByteArray>>>();
    const ImageRequestOptions options{ImageDeliveryMode::highQualityFormat, ImageResizeMode::fast,
                                      true, false};
    m_imageManager->requestImageData(
        asset, options, [waiter](std::optional<QByteArray> data, const ImageResultInfo&) {
            // The result info is ignored and the first answer is final; the Waiter itself drops
            // repeats.
            waiter->resume(std::move(data));
        });
    return waiter->wait();
}

} // namespace orvanta

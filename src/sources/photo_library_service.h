#pragma once

#include "model/photo_item.h"
#include "platform/photos/image_manager.h"
#include "platform/photos/photo_asset.h"
#include "platform/photos/photo_library.h"
#include "platform/photos/photo_library_types.h"
#include "sources/photo_library_deletion.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace orvanta {

struct UserAlbumSummary {
    QString title;
    QString identifier;
    qsizetype count = 0;
    friend bool operator==(const UserAlbumSummary&, const UserAlbumSummary&) = default;
};

struct SmartAlbumSummary {
    QString title;
    QString identifier;
    qsizetype count = 0;
    PhotoAssetCollectionSubtype subtype = PhotoAssetCollectionSubtype::albumRegular;
    friend bool operator==(const SmartAlbumSummary&, const SmartAlbumSummary&) = default;
};

// The app's one way into the photo library: access, fetches, pre-caching, image requests and
// deletion. Thread-safe; each instance owns its image manager and its asset cache.
//
// The requests wait for the library and so block the calling thread: call them from worker
// threads (QtConcurrent::run from the GUI). Every request completes exactly once; failures,
// time-outs and cancellations give an absent result, never an error.
class PhotoLibraryService {
public:
    static constexpr std::chrono::milliseconds kDefaultThumbnailTimeout{20'000};

    // Defaults: the shared library of this desktop and a new caching image manager.
    explicit PhotoLibraryService(std::shared_ptr<PhotoLibrary> library = {},
                                 std::shared_ptr<ImageManager> imageManager = {});
    ~PhotoLibraryService();
    PhotoLibraryService(const PhotoLibraryService&) = delete;
    PhotoLibraryService& operator=(const PhotoLibraryService&) = delete;

    // The status after the user's answer (or the stored one). May be called on any thread;
    // the future finishes on the GUI thread, so do not wait for it there.
    QFuture<PhotoAuthorizationStatus> requestAuthorization();

    // Every image and video, newest first (undated last; ties keep images before videos).
    QList<PhotoAsset> fetchAllAssets();
    QList<UserAlbumSummary> fetchUserAlbums();   // non-empty albums sorted by title
    QList<SmartAlbumSummary> fetchSmartAlbums(); // non-empty smart albums, library order
    // The album's assets newest first; empty when there is no such album.
    QList<PhotoAsset> fetchAssetsInAlbum(const QString& albumLocalIdentifier);
    // The assets the library still has, in the library's order. A single identifier that was
    // fetched before is answered from this instance's cache.
    QList<PhotoAsset> fetchAssets(const QStringList& withLocalIdentifiers);

    void startCachingImages(const QList<PhotoAsset>& assets, QSizeF targetSize);
    void stopCachingImages(const QList<PhotoAsset>& assets, QSizeF targetSize);

    // A thumbnail filling `size`. Absent when the asset is unknown, the library fails, the
    // time-out passes (no time-out when absent) or `stop` is requested.
    std::optional<QImage>
    requestThumbnail(const QString& localIdentifier, QSizeF size, ImageDeliveryMode deliveryMode,
                     bool networkAccessAllowed,
                     std::optional<std::chrono::milliseconds> timeout = kDefaultThumbnailTimeout,
                     std::stop_token stop = {});
    // The same for an asset already at hand (no lookup).
    std::optional<QImage>
    requestThumbnail(const PhotoAsset& asset, QSizeF size, ImageDeliveryMode deliveryMode,
                     bool networkAccessAllowed,
                     std::optional<std::chrono::milliseconds> timeout = kDefaultThumbnailTimeout,
                     std::stop_token stop = {});
    // The image fitted into `targetSize`, or the whole image without one.
    std::optional<QImage> requestFullImage(const PhotoAsset& asset,
                                           std::optional<QSizeF> targetSize = std::nullopt);
    std::optional<LivePhoto> requestLivePhoto(const PhotoAsset& asset, QSizeF size);
    // The stored bytes of the asset's primary file (stills only).
    std::optional<QByteArray> requestImageData(const PhotoAsset& asset);

    // Deletion: moves the assets' files to the Trash in batches of 50; a failing batch is
    // split until each refusing asset stands alone. Fails as a whole only without
    // read/write access. Assets the library no longer has are reported missing.
    //
    // What goes is what the user reviewed: pass the photos the user saw (or the assets of the
    // fetch they were shown from). The library then removes an asset only while its files are
    // still exactly the ones recorded by that fetch (PhotoItem::assetResources: device, inode,
    // size, modification and change time); an asset whose file was changed, grown or replaced
    // since, or that carries no record of its files, is reported failed with the reason
    // ("“IMG_1.JPG” changed on disk after it was read."). Photos without an asset identifier
    // are left out.
    std::expected<PhotoLibraryDeletionResult, PhotoLibraryError>
    deleteReviewedAssets(const QList<PhotoItem>& reviewedPhotos);
    std::expected<PhotoLibraryDeletionResult, PhotoLibraryError>
    deleteAssetsAsFetched(const QList<PhotoAsset>& fetchedAssets);
    PhotoLibraryDeletionResult deleteBatch(const QStringList& identifiers);
    // (assets found, identifiers not found); does not use the asset cache.
    std::pair<QList<PhotoAsset>, QStringList> partitionForDeletion(const QStringList& identifiers);
    std::expected<void, PhotoLibraryError> performDeletion(const QList<PhotoAsset>& assets);

    const std::shared_ptr<PhotoLibrary>& library() const { return m_library; }
    const std::shared_ptr<ImageManager>& imageManager() const { return m_imageManager; }

private:
    // `seen`: identifier → the asset as the caller was shown it; null to take each as the
    // library has it now.
    using SeenAssets = QHash<QString, PhotoAsset>;
    std::expected<PhotoLibraryDeletionResult, PhotoLibraryError>
    deleteIdentified(const QStringList& identifiers, const SeenAssets* seen);
    PhotoLibraryDeletionResult deleteBatch(const QStringList& identifiers, const SeenAssets* seen);

    std::shared_ptr<PhotoLibrary> m_library;
    std::shared_ptr<ImageManager> m_imageManager;
    std::mutex m_mutex; // guards m_assetCache
    QHash<QString, PhotoAsset> m_assetCache;
};

} // namespace orvanta

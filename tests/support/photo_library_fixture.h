#pragma once

// A photo library folder written by the test, and scripted stand-ins for the dialog service,
// the image manager and the library, for tests of the library layer and its gateway.

#include "platform/photos/folder_photo_library.h"
#include "platform/photos/image_manager.h"
#include "platform/photos/photo_library.h"
#include "support/fixtures.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace orvanta::test {

// What a still written into the library carries.
struct StillFields {
    QSize size{96, 64};
    int seed = 0;
    ExifFields exif;               // date, orientation, GPS …
    std::optional<int> exifRating; // IFD0 Rating
    std::optional<int> xmpRating;  // xmp:Rating in an XMP packet
};

// The library folder of the test process (ORVANTA_PHOTOS_LIBRARY), created on construction.
class PhotoLibraryFolder {
public:
    PhotoLibraryFolder();
    explicit PhotoLibraryFolder(const QString& root);

    const QString& root() const { return m_root; }
    QString path(const QString& relative) const;

    // Each returns the absolute path and fails the current test when it cannot be written.
    QString jpeg(const QString& relative, const StillFields& fields = {});
    QString png(const QString& relative, QSize size = {40, 30});
    QString bytes(const QString& relative, const QByteArray& content = "x");
    QString video(const QString& relative, const VideoFields& fields = {}); // needs ffmpeg
    void setModified(const QString& relative, const QDateTime& when);

    // A fresh library over this folder, as after a restart (the catalogue file is shared).
    std::shared_ptr<FolderPhotoLibrary>
    open(PhotoFileProbe probe = probePhotoFile,
         FolderPhotoLibrary::TrashFunction trash = FolderPhotoLibrary::moveFileToTrash) const;

    // Stores the user's answer for this folder, as the prompt would.
    void authorize() const;
    void deny() const;

private:
    QString m_root;
};

// The relative path of an asset's primary file inside `root`.
QString relativePathOf(const PhotoAsset& asset, const QString& root);
// Identifier of the asset whose primary file is `relative`; empty when none.
QString identifierOf(const QList<PhotoAsset>& assets, const QString& root, const QString& relative);

// An image manager that answers only when the test tells it to.
class ScriptedImageManager final : public ImageManager {
public:
    struct Request {
        ImageRequestID id = 0;
        QString localIdentifier;
        QSizeF targetSize;
        ImageContentMode contentMode = ImageContentMode::aspectFit;
        ImageRequestOptions options;
        ImageResultHandler handler;
    };

    // Called inside requestImage (before it returns), when set.
    std::function<void(Request&)> onRequest;

    ImageRequestID requestImage(const PhotoAsset& asset, QSizeF targetSize,
                                ImageContentMode contentMode, const ImageRequestOptions& options,
                                ImageResultHandler resultHandler) override;
    void cancelImageRequest(ImageRequestID requestID) override;
    ImageRequestID requestLivePhoto(const PhotoAsset&, QSizeF, ImageContentMode,
                                    const LivePhotoRequestOptions&,
                                    LivePhotoResultHandler resultHandler) override;
    ImageRequestID requestImageData(const PhotoAsset&, const ImageRequestOptions&,
                                    ImageDataResultHandler resultHandler) override;
    void startCachingImages(const QList<PhotoAsset>& assets, QSizeF, ImageContentMode,
                            const ImageRequestOptions&) override;
    void stopCachingImages(const QList<PhotoAsset>& assets, QSizeF, ImageContentMode,
                           const ImageRequestOptions&) override;

    // Delivers to request `id` (from the calling thread).
    void deliver(ImageRequestID id, std::optional<QImage> image, ImageResultInfo info = {});
    // Blocks until `count` image requests have been made.
    bool waitForRequests(int count);

    QList<Request> requests() const;
    QList<ImageRequestID> cancelled() const;
    int cachingCalls() const { return m_cachingCalls; }

private:
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
    QList<ImageRequestID> m_cancelled;
    std::atomic<int> m_cachingCalls = 0;
    ImageRequestID m_nextID = 1;
};

// A library in front of another that counts the calls the gateway makes and can refuse the
// deletion of chosen assets (the whole change fails, as with the real library).
class RecordingPhotoLibrary final : public PhotoLibrary {
public:
    explicit RecordingPhotoLibrary(std::shared_ptr<PhotoLibrary> inner)
        : m_inner(std::move(inner))
    {
    }

    std::optional<PhotoAuthorizationStatus> statusOverride;
    QHash<QString, QString> refusals; // local identifier → error text

    PhotoAuthorizationStatus authorizationStatus() const override;
    void requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler) override;
    QList<PhotoAsset> fetchAssets(PhotoAssetMediaType mediaType,
                                  const PhotoFetchOptions& options) override;
    QList<PhotoAsset> fetchAssets(const QStringList& localIdentifiers,
                                  const PhotoFetchOptions& options) override;
    QList<PhotoAssetCollection> fetchAssetCollections(PhotoAssetCollectionType type) override;
    QList<PhotoAssetCollection> fetchAssetCollections(const QStringList& localIdentifiers) override;
    QList<PhotoAsset> fetchAssets(const PhotoAssetCollection& collection,
                                  const PhotoFetchOptions& options) override;
    std::expected<void, PhotoLibraryError> deleteAssets(const QList<PhotoAsset>& assets) override;

    mutable std::atomic<int> statusQueries = 0;
    std::atomic<int> identifierFetches = 0;
    QList<int> deletionSizes; // assets per change request

private:
    std::shared_ptr<PhotoLibrary> m_inner;
};

} // namespace orvanta::test

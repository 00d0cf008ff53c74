#pragma once

#include "platform/photos/photo_authorization.h"
#include "platform/photos/photo_catalogue.h"
#include "platform/photos/photo_library.h"
#include "platform/photos/photo_library_snapshot.h"

#include <expected>
#include <functional>
#include <memory>
#include <mutex>

namespace orvanta {

// The photo library of this desktop: a folder of images and videos (by default the user's
// Pictures folder). Assets are its media files, albums its folders; removing an asset moves
// its files to the Trash.
class FolderPhotoLibrary final : public PhotoLibrary {
public:
    // Moves one file to the Trash; the error text says why it could not.
    using TrashFunction = std::function<std::expected<void, QString>(const QString& path)>;

    static constexpr auto kErrorDomain = "Orvanta.PhotoLibrary";
    enum ErrorCode { notAuthorized = 1, fileChanged = 2, trashFailed = 3 };

    explicit FolderPhotoLibrary(const QString& libraryRoot, QString cataloguePath = {},
                                PhotoFileProbe probe = probePhotoFile,
                                TrashFunction trash = moveFileToTrash);

    const QString& libraryRoot() const { return m_root; }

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

    // ORVANTA_PHOTOS_LIBRARY when set, else the Pictures folder; absolute and clean.
    static QString defaultLibraryRoot();
    // Where the catalogue of `libraryRoot` is kept, in the app's data folder.
    static QString defaultCataloguePath(const QString& libraryRoot);
    static std::expected<void, QString> moveFileToTrash(const QString& path);

private:
    bool authorized() const;
    void ensureLoaded();
    void rebuild();
    QList<PhotoAsset>
    collect(const std::function<bool(const PhotoLibrarySnapshot::Item&)>& keep) const;
    PhotoLibraryError error(ErrorCode code, const QString& text) const;

    QString m_root;
    PhotoAuthorization m_authorization;
    TrashFunction m_trash;
    mutable std::mutex m_mutex; // guards everything below
    PhotoCatalogue m_catalogue;
    PhotoLibrarySnapshot m_snapshot;
    bool m_loaded = false;
};

} // namespace orvanta

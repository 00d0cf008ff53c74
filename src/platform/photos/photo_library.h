#pragma once

#include "platform/photos/photo_asset.h"
#include "platform/photos/photo_library_types.h"

#include <QList>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>

namespace orvanta {

// The desktop's photo library: its assets and albums, the user's permission, and removal of
// assets. Every call is thread-safe. Fetches return nothing until access is authorised.
class PhotoLibrary {
public:
    virtual ~PhotoLibrary() = default;

    // The stored answer; never asks.
    virtual PhotoAuthorizationStatus authorizationStatus() const = 0;
    // Asks the user when no answer is stored yet. `handler` runs exactly once, on the
    // application's GUI thread.
    virtual void requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler) = 0;

    virtual QList<PhotoAsset> fetchAssets(PhotoAssetMediaType mediaType,
                                          const PhotoFetchOptions& options) = 0;
    // The assets that still exist among `localIdentifiers`, in the library's order.
    virtual QList<PhotoAsset> fetchAssets(const QStringList& localIdentifiers,
                                          const PhotoFetchOptions& options) = 0;
    virtual QList<PhotoAssetCollection> fetchAssetCollections(PhotoAssetCollectionType type) = 0;
    virtual QList<PhotoAssetCollection>
    fetchAssetCollections(const QStringList& localIdentifiers) = 0;
    virtual QList<PhotoAsset> fetchAssets(const PhotoAssetCollection& collection,
                                          const PhotoFetchOptions& options) = 0;

    // Removes every asset of `assets` in one change. On failure nothing more is removed after
    // the asset that failed; the error names it.
    virtual std::expected<void, PhotoLibraryError>
    deleteAssets(const QList<PhotoAsset>& assets) = 0;

    // The library of this desktop: the folder named by ORVANTA_PHOTOS_LIBRARY, else the user's
    // Pictures folder. One instance per folder for the whole process.
    static std::shared_ptr<PhotoLibrary> shared();
};

} // namespace orvanta

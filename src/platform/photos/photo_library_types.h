#pragma once

#include "common/raw_enum.h"

#include <QString>

#include <optional>
#include <span>

namespace orvanta {

// Whether the app may read and change the photo library.
enum class PhotoAuthorizationStatus {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorized = 3,
    limited = 4
};

inline constexpr EnumText<PhotoAuthorizationStatus> kPhotoAuthorizationStatusTexts[] = {
    {PhotoAuthorizationStatus::notDetermined, u"notDetermined"},
    {PhotoAuthorizationStatus::restricted, u"restricted"},
    {PhotoAuthorizationStatus::denied, u"denied"},
    {PhotoAuthorizationStatus::authorized, u"authorized"},
    {PhotoAuthorizationStatus::limited, u"limited"},
};
constexpr std::span<const EnumText<PhotoAuthorizationStatus>> enumTexts(PhotoAuthorizationStatus)
{
    return kPhotoAuthorizationStatusTexts;
}

// How a fetch filters and orders assets.
struct PhotoFetchOptions {
    bool includeHiddenAssets = false;
    bool userLibraryOnly = true;
    // Sort by creation date (assets without one count as the most distant past); absent keeps
    // the library's own order.
    std::optional<bool> creationDateAscending;
};

enum class PhotoAssetCollectionType { album = 1, smartAlbum = 2 };

// Subtypes of collections, numbered as the desktop photo libraries number them.
enum class PhotoAssetCollectionSubtype {
    albumRegular = 2,
    smartAlbumVideos = 202,
    smartAlbumFavorites = 203,
    smartAlbumRecentlyAdded = 206,
    smartAlbumScreenshots = 211,
    smartAlbumLivePhotos = 213,
};

struct PhotoAssetCollection {
    QString localIdentifier;
    std::optional<QString> localizedTitle;
    PhotoAssetCollectionType type = PhotoAssetCollectionType::album;
    PhotoAssetCollectionSubtype subtype = PhotoAssetCollectionSubtype::albumRegular;

    friend bool operator==(const PhotoAssetCollection&, const PhotoAssetCollection&) = default;
};

// A failure reported by the library: a domain, a code and a text for the user.
struct PhotoLibraryError {
    QString domain;
    int code = 0;
    QString localizedDescription;

    QString userMessage() const { return localizedDescription; }
    friend bool operator==(const PhotoLibraryError&, const PhotoLibraryError&) = default;
};

} // namespace orvanta

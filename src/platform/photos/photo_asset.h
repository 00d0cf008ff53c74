#pragma once

#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanta {

// Kind of an asset, numbered as the desktop photo libraries number them.
enum class PhotoAssetMediaType { unknown = 0, image = 1, video = 2, audio = 3 };

// Special properties of an asset; several may hold at once.
enum class PhotoAssetMediaSubtype : std::uint32_t {
    photoPanorama = 1u << 0,
    photoHDR = 1u << 1,
    photoScreenshot = 1u << 2,
    photoLive = 1u << 3,
    photoDepthEffect = 1u << 4,
    videoStreamed = 1u << 16,
    videoHighFrameRate = 1u << 17,
    videoTimelapse = 1u << 18,
};
using PhotoAssetMediaSubtypes = QFlags<PhotoAssetMediaSubtype>;
Q_DECLARE_OPERATORS_FOR_FLAGS(PhotoAssetMediaSubtypes)

// Role of one stored file of an asset.
enum class PhotoAssetResourceType {
    photo = 1,
    video = 2,
    audio = 3,
    alternatePhoto = 4,
    fullSizePhoto = 5,
    fullSizeVideo = 6,
    adjustmentData = 7,
    adjustmentBasePhoto = 8,
    pairedVideo = 9,
};

// What a stored file was when the library read it: its device and inode say which file it is,
// its size and its modification and change times whether its bytes may have been rewritten
// since (a rewrite moves the change time on even when it puts the size and the modification
// time back). Times in nanoseconds since 1970.
struct PhotoFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modificationNanoseconds = 0;
    std::int64_t changeNanoseconds = 0;

    friend bool operator==(const PhotoFileStamp&, const PhotoFileStamp&) = default;
};

// One stored file of an asset.
struct PhotoAssetResource {
    PhotoAssetResourceType type = PhotoAssetResourceType::photo;
    QString originalFilename;
    // Size in bytes as the library recorded it; absent when unknown.
    std::optional<std::int64_t> fileSize;
    // Where the bytes live: inside the library folder ('/'-separated, as the library names it)
    // and as an absolute path.
    QString relativePath;
    QString filePath;
    // The file when the library last read it. Deletion removes the file only while it is still
    // exactly this one.
    PhotoFileStamp stamp;

    friend bool operator==(const PhotoAssetResource&, const PhotoAssetResource&) = default;
};

struct PhotoLocation {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> altitude; // metres

    friend bool operator==(const PhotoLocation&, const PhotoLocation&) = default;
};

// One photo or video of the library: an immutable snapshot of what the library knew when it
// was fetched. Resources are listed primary first.
struct PhotoAsset {
    QString localIdentifier; // "UUID/L0/001"
    PhotoAssetMediaType mediaType = PhotoAssetMediaType::unknown;
    PhotoAssetMediaSubtypes mediaSubtypes;
    std::optional<QDateTime> creationDate;
    // True when creationDate is a file time standing in for a capture date the files lack: it
    // says when the file was copied, not when the photo was taken.
    bool creationDateFromFileSystem = false;
    std::optional<QDateTime> modificationDate;
    bool isFavorite = false;
    std::int64_t pixelWidth = 0; // as displayed (orientation applied)
    std::int64_t pixelHeight = 0;
    double duration = 0; // seconds; 0 for stills
    std::optional<PhotoLocation> location;
    QList<PhotoAssetResource> resources;

    friend bool operator==(const PhotoAsset&, const PhotoAsset&) = default;
};

} // namespace orvanta

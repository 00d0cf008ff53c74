#pragma once

#include "common/json_codec.h"
#include "common/raw_enum.h"
#include "platform/photos/photo_asset.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <span>

namespace orvanta {

// One photo or video of the current source, from the Photos library or from a file.
// A plain value: copies never share changes.
struct PhotoItem {
    enum class MediaType { image, video, livePhoto, unknown };
    enum class MediaSubtype { none, screenshot, hdr, panorama, livePhoto, depthEffect };
    enum class SourceSide { none, left, right };
    // Where `creationDate` came from. Only a date the photo carries itself (its metadata, a
    // video's container, the library asset) says when it was taken; a file's creation date says
    // when the file was written, so a folder copied in one go has them all seconds apart.
    enum class DateOrigin { unknown, metadata, fileSystem };

    QString id;
    std::optional<QString> assetIdentifier;
    std::optional<QUrl> fileURL;
    QString fileName;
    std::int64_t fileSize = 0;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> modificationDate;
    MediaType mediaType = MediaType::unknown;
    MediaSubtype mediaSubtype = MediaSubtype::none;
    bool isFavorite = false;
    bool isFromLibrary = false;
    double duration = 0;
    bool isMarked = false;
    bool isLocked = false;
    bool isSensitive = false;
    double blurScore = 0;
    double exposureScore = 0;
    double faceQualityScore = 0;
    double compositeScore = 0;
    std::optional<QString> groupID;
    std::optional<std::uint64_t> pHash;
    std::optional<std::uint64_t> aHash;
    std::optional<std::uint64_t> dHash;
    std::optional<QString> sha256;
    QList<QUrl> sidecarFileURLs;
    SourceSide sourceSide = SourceSide::none;
    // Set where the item is made; unknown for an item that does not say.
    DateOrigin creationDateOrigin = DateOrigin::unknown;
    // Library items: the asset's stored files as the fetch that made this item found them,
    // primary first. Deletion removes the asset only while its files are still exactly these,
    // so what the user reviewed is what goes to the Trash. Not coded: an item restored from a
    // session is made again from its asset. Empty for files.
    QList<PhotoAssetResource> assetResources;
    // Files: the file as the load that made this item read it (device, inode, size,
    // modification and change time). The Trash moves the file only while it is still exactly
    // this one, so a file rewritten or replaced after the review stays. Not coded: an item
    // restored from a session is loaded again. Absent for library items.
    std::optional<PhotoFileStamp> fileStamp;

    // Same length and, position by position, items alike by sameIdentityAndFlags.
    static bool listsEqual(const QList<PhotoItem>& a, const QList<PhotoItem>& b);

    // Derived on every access, never stored or coded.
    bool isLivePhoto() const;
    QString formatLabel() const;      // "HEIC", or the media kind when the name has no extension
    QString typeLabel() const;        // "Video · 1:15", "Live Photo", "Unknown", "Image"
    QString durationText() const;     // "1:15", "1:02:05", or empty
    QString physicalFileName() const; // the name of the file as stored on disk
    // The moment the photo itself says it was taken: creationDate when it came from the
    // photo's own metadata; absent for a file-system date, an unknown origin or no date.
    std::optional<QDateTime> ownCaptureDate() const;
};

// The equality photo lists are observed by: the same id, mark, lock and sensitivity. Sizes,
// dates, scores and every other field are ignored, which is why it is not operator== (there is
// none: two photos must not compare equal while their sizes and dates differ).
inline bool sameIdentityAndFlags(const PhotoItem& a, const PhotoItem& b)
{
    return a.id == b.id && a.isMarked == b.isMarked && a.isLocked == b.isLocked &&
           a.isSensitive == b.isSensitive;
}

// By id alone, so consistent with sameIdentityAndFlags: items it finds alike have equal ids.
inline size_t qHash(const PhotoItem& item, size_t seed = 0) noexcept
{
    return qHash(item.id, seed);
}

QJsonObject toJson(const PhotoItem& item);
template <>
Decoded<PhotoItem> fromJson<PhotoItem>(const QJsonObject& object);

inline constexpr EnumText<PhotoItem::MediaType> kMediaTypeTexts[] = {
    {PhotoItem::MediaType::image, u"image"},
    {PhotoItem::MediaType::video, u"video"},
    {PhotoItem::MediaType::livePhoto, u"livePhoto"},
    {PhotoItem::MediaType::unknown, u"unknown"},
};
constexpr std::span<const EnumText<PhotoItem::MediaType>> enumTexts(PhotoItem::MediaType)
{
    return kMediaTypeTexts;
}

inline constexpr EnumText<PhotoItem::MediaSubtype> kMediaSubtypeTexts[] = {
    {PhotoItem::MediaSubtype::none, u"none"},
    {PhotoItem::MediaSubtype::screenshot, u"screenshot"},
    {PhotoItem::MediaSubtype::hdr, u"hdr"},
    {PhotoItem::MediaSubtype::panorama, u"panorama"},
    {PhotoItem::MediaSubtype::livePhoto, u"livePhoto"},
    {PhotoItem::MediaSubtype::depthEffect, u"depthEffect"},
};
constexpr std::span<const EnumText<PhotoItem::MediaSubtype>> enumTexts(PhotoItem::MediaSubtype)
{
    return kMediaSubtypeTexts;
}

inline constexpr EnumText<PhotoItem::SourceSide> kSourceSideTexts[] = {
    {PhotoItem::SourceSide::none, u"none"},
    {PhotoItem::SourceSide::left, u"left"},
    {PhotoItem::SourceSide::right, u"right"},
};
constexpr std::span<const EnumText<PhotoItem::SourceSide>> enumTexts(PhotoItem::SourceSide)
{
    return kSourceSideTexts;
}

inline constexpr EnumText<PhotoItem::DateOrigin> kDateOriginTexts[] = {
    {PhotoItem::DateOrigin::unknown, u"unknown"},
    {PhotoItem::DateOrigin::metadata, u"metadata"},
    {PhotoItem::DateOrigin::fileSystem, u"fileSystem"},
};
constexpr std::span<const EnumText<PhotoItem::DateOrigin>> enumTexts(PhotoItem::DateOrigin)
{
    return kDateOriginTexts;
}

} // namespace orvanta

template <>
struct std::hash<orvanta::PhotoItem> {
    size_t operator()(const orvanta::PhotoItem& item) const noexcept { return qHash(item.id); }
};

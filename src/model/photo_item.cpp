/*
 * Derives the texts shown for a photo or video from its stored fields, and converts the record to
 * and from JSON. The labels share small helpers that take a path apart and name the media type,
 * and the type label of a video also draws on the duration text. Optional fields are left out of
 * the JSON when unset, and the reader accepts their absence, while a missing required field makes
 * the whole read fail.
 */
#include "model/photo_item.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

// The last component of a slash-separated path; trailing slashes are not a component.
QString lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == u'/')
        --end;
    // A path of slashes alone gives one slash. Returning here also keeps end - 1 from becoming -1,
    // which lastIndexOf takes as the last character.
    if (end == 0)
        return path.isEmpty() ? QString() : u"/"_s;
    // For "/a/b//" the loop leaves end at 4, the slash is found at 2, and one character from 3
    // gives "b". Without any slash the index is -1, so the text starts at 0.
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

// The text after the last dot of the last path component; empty without a dot.
QString pathExtension(const QString& path)
{
    const QString component = lastPathComponent(path);
    // Only the last dot counts: "a.tar.gz" gives "gz". A leading dot counts too, and a name ending
    // in a dot gives an empty text.
    const qsizetype dot = component.lastIndexOf(u'.');
    return dot < 0 ? QString() : component.mid(dot + 1);
}

} // namespace

bool PhotoItem::listsEqual(const QList<PhotoItem>& a, const QList<PhotoItem>& b)
{
    // The sizes must match before std::equal runs, as it reads as many elements from b as a has.
    if (a.size() != b.size())
        return false;
    // Copies of a QList share their data until one is changed, so equal pointers with equal sizes
    // mean the same elements and the walk can be skipped.
    if (a.constData() == b.constData())
        return true;
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), &sameIdentityAndFlags);
}

bool PhotoItem::isLivePhoto() const
{
    // Either field is enough, as the two are stored separately.
    return mediaType == MediaType::livePhoto || mediaSubtype == MediaSubtype::livePhoto;
}

namespace {

// The kind of media in words, where nothing more telling is known.
QString mediaTypeText(PhotoItem::MediaType type)
{
    switch (type) {
    case PhotoItem::MediaType::video:
        return u"Video"_s;
    case PhotoItem::MediaType::livePhoto:
        return u"Live Photo"_s;
    case PhotoItem::MediaType::unknown:
        return u"Unknown"_s;
    // Breaks to the return after the switch, which also covers a value outside the enumeration.
    case PhotoItem::MediaType::image:
        break;
    }
    return u"Image"_s;
}

} // namespace

QString PhotoItem::formatLabel() const
{
    // The extension wins over the media type: "IMG_1.heic" reads HEIC even for a live photo.
    // Without one, the media type is named instead.
    const QString extension = pathExtension(fileName);
    return extension.isEmpty() ? mediaTypeText(mediaType) : extension.toUpper();
}

QString PhotoItem::typeLabel() const
{
    if (mediaType == MediaType::video) {
        // A length of 75 seconds gives "Video · 1:15"; an empty text, for an unusable length,
        // drops the dot as well.
        const QString text = durationText();
        return text.isEmpty() ? u"Video"_s : u"Video \u00B7 "_s + text;
    }
    return mediaTypeText(mediaType);
}

QString PhotoItem::durationText() const
{
    // 2^63: from here on the whole seconds do not fit a 64-bit integer, so such a length is
    // treated like an infinite one.
    constexpr double firstUnrepresentable = 9223372036854775808.0;
    // Written as !(duration > 0) so that NaN is refused along with zero and negative lengths. The
    // upper bound matters because converting a double that does not fit the integer type is
    // undefined behaviour.
    if (!(duration > 0) || !std::isfinite(duration) || duration >= firstUnrepresentable)
        return {};
    // Drops the fraction rather than rounding: 59.9 gives 0:59, and 0.4 gives 0:00, not an empty
    // text.
    const auto s = static_cast<long long>(duration);
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s % 3600 / 60, s % 60);
    // For 3725 seconds: 3725 / 3600 is 1, the remaining 125 / 60 is 2 and 3725 % 60 is 5, giving
    // 1:02:05.
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
}

QString PhotoItem::physicalFileName() const
{
    // The first piece of the asset identifier becomes the base name, with the extension of
    // fileName in lower case: "AB12/L0/001" with "IMG_7.HEIC" gives "AB12.heic". An identifier
    // that is empty or only slashes yields no pieces and falls through to the URL.
    if (isFromLibrary && assetIdentifier) {
        const QStringList pieces = assetIdentifier->split(u'/', Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) {
            const QString extension = pathExtension(fileName);
            return extension.isEmpty() ? pieces.first()
                                       : pieces.first() + u'.' + extension.toLower();
        }
    }
    // Decoding turns "my%20pic.jpg" into "my pic.jpg", the name as it stands on disk.
    if (fileURL)
        return lastPathComponent(fileURL->path(QUrl::FullyDecoded));
    return fileName;
}

std::optional<QDateTime> PhotoItem::ownCaptureDate() const
{
    // A date of any other origin is withheld even when it is valid. The presence test must come
    // before the date is dereferenced.
    if (creationDateOrigin != DateOrigin::metadata || !creationDate || !creationDate->isValid())
        return std::nullopt;
    return creationDate;
}

QJsonObject toJson(const PhotoItem& item)
{
    QJsonObject o;
    o.insert(u"id"_s, item.id);
    if (item.assetIdentifier)
        o.insert(u"assetIdentifier"_s, *item.assetIdentifier);
    if (item.fileURL)
        o.insert(u"fileURL"_s, json::urlValue(*item.fileURL));
    o.insert(u"fileName"_s, item.fileName);
    // The cast selects QJsonValue's integer form; as a double, a value above 2^53 could lose its
    // last digits.
    o.insert(u"fileSize"_s, QJsonValue(qint64(item.fileSize)));
    o.insert(u"pixelWidth"_s, QJsonValue(qint64(item.pixelWidth)));
    o.insert(u"pixelHeight"_s, QJsonValue(qint64(item.pixelHeight)));
    if (item.creationDate)
        o.insert(u"creationDate"_s, json::dateValue(*item.creationDate));
    if (item.modificationDate)
        o.insert(u"modificationDate"_s, json::dateValue(*item.modificationDate));
    o.insert(u"mediaType"_s, json::enumValue(item.mediaType));
    o.insert(u"mediaSubtype"_s, json::enumValue(item.mediaSubtype));
    o.insert(u"isFavorite"_s, item.isFavorite);
    o.insert(u"isFromLibrary"_s, item.isFromLibrary);
    o.insert(u"duration"_s, item.duration);
    o.insert(u"isMarked"_s, item.isMarked);
    o.insert(u"isLocked"_s, item.isLocked);
    o.insert(u"isSensitive"_s, item.isSensitive);
    o.insert(u"blurScore"_s, item.blurScore);
    o.insert(u"exposureScore"_s, item.exposureScore);
    o.insert(u"faceQualityScore"_s, item.faceQualityScore);
    o.insert(u"compositeScore"_s, item.compositeScore);
    if (item.groupID)
        o.insert(u"groupID"_s, *item.groupID);
    // An unsigned 64-bit hash can exceed the signed range QJsonValue holds, so the hashes go
    // through their own helper, paired with readUInt64 on reading.
    if (item.pHash)
        o.insert(u"pHash"_s, json::uint64Value(*item.pHash));
    if (item.aHash)
        o.insert(u"aHash"_s, json::uint64Value(*item.aHash));
    if (item.dHash)
        o.insert(u"dHash"_s, json::uint64Value(*item.dHash));
    if (item.sha256)
        o.insert(u"sha256"_s, *item.sha256);
    o.insert(u"sidecarFileURLs"_s, json::arrayOf(item.sidecarFileURLs, json::urlValue));
    o.insert(u"sourceSide"_s, json::enumValue(item.sourceSide));
    // Optional, so that forms written before it still read: without it the origin is unknown,
    // and such a date makes no series.
    if (item.creationDateOrigin != PhotoItem::DateOrigin::unknown)
        o.insert(u"creationDateOrigin"_s, json::enumValue(item.creationDateOrigin));
    return o;
}

template <>
Decoded<PhotoItem> fromJson<PhotoItem>(const QJsonObject& object)
{
    // The keys and kinds here must stay in step with toJson above. A field added as required would
    // make records saved earlier fail to load; creationDateOrigin shows how to add one as
    // optional.
    json::ObjectReader in(object);
    PhotoItem item;
    item.id = in.required(u"id"_s, json::readString);
    item.assetIdentifier = in.optional(u"assetIdentifier"_s, json::readString);
    item.fileURL = in.optional(u"fileURL"_s, json::readUrl);
    item.fileName = in.required(u"fileName"_s, json::readString);
    item.fileSize = in.required(u"fileSize"_s, json::readInt64);
    item.pixelWidth = in.required(u"pixelWidth"_s, json::readInt64);
    item.pixelHeight = in.required(u"pixelHeight"_s, json::readInt64);
    item.creationDate = in.optional(u"creationDate"_s, json::readDate);
    item.modificationDate = in.optional(u"modificationDate"_s, json::readDate);
    item.mediaType = in.required(u"mediaType"_s, json::readEnum<PhotoItem::MediaType>);
    item.mediaSubtype = in.required(u"mediaSubtype"_s, json::readEnum<PhotoItem::MediaSubtype>);
    item.isFavorite = in.required(u"isFavorite"_s, json::readBool);
    item.isFromLibrary = in.required(u"isFromLibrary"_s, json::readBool);
    item.duration = in.required(u"duration"_s, json::readDouble);
    item.isMarked = in.required(u"isMarked"_s, json::readBool);
    item.isLocked = in.required(u"isLocked"_s, json::readBool);
    item.isSensitive = in.required(u"isSensitive"_s, json::readBool);
    item.blurScore = in.required(u"blurScore"_s, json::readDouble);
    item.exposureScore = in.required(u"exposureScore"_s, json::readDouble);
    item.faceQualityScore = in.required(u"faceQualityScore"_s, json::readDouble);
    item.compositeScore = in.required(u"compositeScore"_s, json::readDouble);
    item.groupID = in.optional(u"groupID"_s, json::readString);
    item.pHash = in.optional(u"pHash"_s, json::readUInt64);
    item.aHash = in.optional(u"aHash"_s, json::readUInt64);
    item.dHash = in.optional(u"dHash"_s, json::readUInt64);
    item.sha256 = in.optional(u"sha256"_s, json::readString);
    item.sidecarFileURLs = in.required(u"sidecarFileURLs"_s, json::listOf(json::readUrl));
    item.sourceSide = in.required(u"sourceSide"_s, json::readEnum<PhotoItem::SourceSide>);
    // The writer leaves out an unknown origin, so an absent key restores the value that was saved.
    item.creationDateOrigin =
        in.optional(u"creationDateOrigin"_s, json::readEnum<PhotoItem::DateOrigin>)
            .value_or(PhotoItem::DateOrigin::unknown);
    // The item is handed out only if every read succeeded; otherwise the caller gets the error and
    // no partial record.
    if (!in.ok())
        return std::unexpected(in.error());
    return item;
}

} // namespace orvanta

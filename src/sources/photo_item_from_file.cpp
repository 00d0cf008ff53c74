#include "sources/photo_item_from_file.h"

#include "common/uuid_text.h"
#include "platform/image_io.h"
#include "platform/video_io.h"
#include "sources/folder_listings.h"
#include "sources/paired_movie.h"
#include "sources/property_value.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace orvanta {

namespace {

using namespace ImagePropertyKey;

constexpr double kTwoTo63 = 9223372036854775808.0;

const QSet<QString>& videoExtensions()
{
    static const QSet<QString> set{QStringLiteral("mov"), QStringLiteral("mp4"),
                                   QStringLiteral("m4v"), QStringLiteral("avi"),
                                   QStringLiteral("mkv"), QStringLiteral("wmv"),
                                   QStringLiteral("flv"), QStringLiteral("webm")};
    return set;
}

const QSet<QString>& imageExtensions()
{
    static const QSet<QString> set{
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tiff"),
        QStringLiteral("tif"),  QStringLiteral("bmp"),  QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("raw"),  QStringLiteral("cr2"),
        QStringLiteral("cr3"),  QStringLiteral("nef"),  QStringLiteral("arw"),
        QStringLiteral("dng"),  QStringLiteral("orf"),  QStringLiteral("rw2")};
    return set;
}

struct Probe {
    std::int64_t width = 0;
    std::int64_t height = 0;
    PhotoItem::MediaType type = PhotoItem::MediaType::image;
    PhotoItem::MediaSubtype subtype = PhotoItem::MediaSubtype::none;
    double duration = 0;
    std::optional<QDateTime> captureDate;
};

std::int64_t wholePositive(double value)
{
    if (!std::isfinite(value) || value <= 0 || value >= kTwoTo63)
        return 0;
    return std::int64_t(value);
}

Probe probeVideo(const QString& path)
{
    Probe p;
    p.type = PhotoItem::MediaType::video;
    const std::optional<VideoInfo> info = VideoIo::probe(path);
    if (!info)
        return p;
    if (info->duration && std::isfinite(*info->duration) && *info->duration > 0)
        p.duration = *info->duration;
    if (info->hasVideoTrack && info->naturalSize) {
        p.width = wholePositive(info->naturalSize->width());
        p.height = wholePositive(info->naturalSize->height());
    }
    return p;
}

bool isScreenshotName(const QString& fileName)
{
    const QString n = fileName.toLower();
    return n.contains(QLatin1String("screenshot")) || n.startsWith(QLatin1String("screen shot")) ||
           n.startsWith(QLatin1String("cleanshot"));
}

Probe probeImage(const QString& path, const QString& fileName, FolderListings* listings)
{
    Probe p;
    if (const std::optional<ImageProperties> properties = ImageIo::itemProperties(path)) {
        const QVariantMap& values = properties->values;
        p.width = PhotoItemFromFile::positiveInt(values.value(pixelWidth)).value_or(0);
        p.height = PhotoItemFromFile::positiveInt(values.value(pixelHeight)).value_or(0);
        const auto orientationValue = propertyInteger(values.value(orientation));
        if (orientationValue && *orientationValue >= 5 && *orientationValue <= 8)
            std::swap(p.width, p.height);

        if (const auto maker = propertyDictionary(values.value(makerAppleDictionary))) {
            const auto marker = propertyText(maker->value(QStringLiteral("17")));
            if (marker && !marker->isEmpty()) {
                p.type = PhotoItem::MediaType::livePhoto;
                p.subtype = PhotoItem::MediaSubtype::livePhoto;
            }
        }
        if (const auto exif = propertyDictionary(values.value(exifDictionary))) {
            if (const auto text = propertyText(exif->value(QStringLiteral("DateTimeOriginal")))) {
                // The camera's clock text, read in this machine's time zone.
                const QDateTime date =
                    QDateTime::fromString(*text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
                if (date.isValid())
                    p.captureDate = date.toUTC();
            }
        }
    }
    if (isScreenshotName(fileName))
        p.subtype = PhotoItem::MediaSubtype::screenshot;
    if (p.type != PhotoItem::MediaType::livePhoto &&
        (listings ? listings->hasPairedMovie(path) : hasPairedMovie(path))) {
        p.type = PhotoItem::MediaType::livePhoto;
        p.subtype = PhotoItem::MediaSubtype::livePhoto;
    }
    return p;
}

std::optional<QDateTime> validUtc(const QDateTime& date)
{
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

} // namespace

std::optional<PhotoItemFromFile::FileAttributes>
PhotoItemFromFile::readFileAttributes(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    FileAttributes attributes;
    attributes.size = info.size();
    attributes.creationDate = validUtc(info.birthTime());
    attributes.modificationDate = validUtc(info.lastModified());
    return attributes;
}

std::optional<std::int64_t> PhotoItemFromFile::positiveInt(const QVariant& value)
{
    if (const auto i = propertyInteger(value);
        i && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float) {
        if (*i > 0)
            return *i;
    }
    if (const auto d = propertyNumber(value)) {
        if (std::isfinite(*d) && *d > 0 && *d < kTwoTo63)
            return std::int64_t(*d);
    }
    return std::nullopt;
}

std::optional<PhotoItem> PhotoItemFromFile::load(const QUrl& from)
{
    return load(from, &PhotoItemFromFile::readFileAttributes);
}

std::optional<PhotoItem> PhotoItemFromFile::load(const QUrl& from, FolderListings& listings)
{
    return loadWith(from, &PhotoItemFromFile::readFileAttributes, &listings);
}

std::optional<PhotoItem> PhotoItemFromFile::load(const QUrl& from,
                                                 const AttributesReader& readAttributes)
{
    return loadWith(from, readAttributes, nullptr);
}

std::optional<PhotoItem> PhotoItemFromFile::loadWith(const QUrl& from,
                                                     const AttributesReader& readAttributes,
                                                     FolderListings* listings)
{
    if (!from.isLocalFile())
        return std::nullopt;
    const QString path = from.toLocalFile();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const std::optional<FileAttributes> attributes = readAttributes(path);
    if (!attributes)
        return std::nullopt;

    const QString fileName = QFileInfo(path).fileName();
    const QString ext = QFileInfo(path).suffix().toLower();
    Probe probe;
    if (videoExtensions().contains(ext)) {
        probe = probeVideo(path);
    } else if (imageExtensions().contains(ext)) {
        probe = probeImage(path, fileName, listings);
    } else {
        probe.type = PhotoItem::MediaType::unknown;
    }

    PhotoItem item;
    item.id = newUuidText();
    item.fileURL = from;
    item.fileName = fileName;
    item.fileSize = attributes->size;
    item.pixelWidth = probe.width;
    item.pixelHeight = probe.height;
    item.mediaType = probe.type;
    item.mediaSubtype = probe.subtype;
    item.duration = probe.type == PhotoItem::MediaType::video ? probe.duration : 0;
    item.creationDate = probe.captureDate ? probe.captureDate : attributes->creationDate;
    item.modificationDate = attributes->modificationDate;
    item.isFavorite = false;
    item.isFromLibrary = false;
    return item;
}

} // namespace orvanta

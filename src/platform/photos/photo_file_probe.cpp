/*
 * Turns the metadata of one image or video into PhotoFileFacts. The isVideo flag alone picks the
 * branch: images are read from nested property maps, videos from a probe result. The helpers give
 * an empty optional for a missing, mistyped or unusable value, so one bad tag costs only the field
 * it feeds. When the reader returns nothing at all, the facts keep their defaults.
 */
#include "platform/photos/photo_file_facts.h"

#include "platform/exif_reader.h"
#include "platform/image_io.h"
#include "platform/video_io.h"

#include <QRegularExpression>
#include <QVariantMap>

#include <cmath>

namespace orvanta {

namespace {

constexpr int kFavoriteRating = 5;

// Accepts only a 64-bit integer variant; a double, a string or a missing key gives nullopt rather
// than a converted number.
std::optional<qint64> wholeNumber(const QVariant& v)
{
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    return std::nullopt;
}

// Takes integers as well as doubles but drops NaN and infinity. A NaN would pass the range checks
// in location(), since every ordered comparison with it is false.
std::optional<double> number(const QVariant& v)
{
    if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Double)
        return std::nullopt;
    const double d = v.toDouble();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

// DateTimeOriginal carries no zone: it is read as the local time of this machine.
std::optional<QDateTime> captureDate(const QVariantMap& exif)
{
    const QVariant text = exif.value(QStringLiteral("DateTimeOriginal"));
    if (text.typeId() != QMetaType::QString)
        return std::nullopt;
    const QDateTime date =
        QDateTime::fromString(text.toString().trimmed(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!date.isValid())
        return std::nullopt;
    // On a machine at UTC+2, "2024:07:01 12:00:00" becomes 10:00 UTC.
    return date.toUTC();
}

std::optional<PhotoLocation> location(const QVariantMap& gps)
{
    auto lat = number(gps.value(QStringLiteral("Latitude")));
    auto lon = number(gps.value(QStringLiteral("Longitude")));
    if (!lat || !lon)
        return std::nullopt;
    // The hemisphere comes from a separate tag: 33.5 with "S" becomes -33.5. Without a reference
    // the sign stays as read.
    if (gps.value(QStringLiteral("LatitudeRef")).toString().startsWith(u'S', Qt::CaseInsensitive))
        *lat = -*lat;
    if (gps.value(QStringLiteral("LongitudeRef")).toString().startsWith(u'W', Qt::CaseInsensitive))
        *lon = -*lon;
    if (std::abs(*lat) > 90 || std::abs(*lon) > 180)
        return std::nullopt;
    PhotoLocation result{*lat, *lon, std::nullopt};
    if (auto alt = number(gps.value(QStringLiteral("Altitude")))) {
        if (wholeNumber(gps.value(QStringLiteral("AltitudeRef"))).value_or(0) == 1)
            *alt = -*alt; // below sea level
        result.altitude = *alt;
    }
    return result;
}

PhotoFileFacts probeImage(const QString& path)
{
    PhotoFileFacts facts;
    const auto properties = ImageIo::properties(path);
    if (!properties)
        return facts;
    const QVariantMap& p = properties->values;
    facts.pixelWidth =
        std::max<qint64>(0, wholeNumber(p.value(ImagePropertyKey::pixelWidth)).value_or(0));
    facts.pixelHeight =
        std::max<qint64>(0, wholeNumber(p.value(ImagePropertyKey::pixelHeight)).value_or(0));
    const qint64 orientation = wholeNumber(p.value(ImagePropertyKey::orientation)).value_or(1);
    // Orientations 5 to 8 include a quarter turn, so a stored 4000 x 3000 with orientation 6 is
    // reported as 3000 x 4000. A missing tag counts as 1, upright.
    if (orientation >= 5 && orientation <= 8)
        std::swap(facts.pixelWidth, facts.pixelHeight);
    const QVariantMap exif = p.value(ImagePropertyKey::exifDictionary).toMap();
    const QVariantMap tiff = p.value(ImagePropertyKey::tiffDictionary).toMap();
    facts.captureDate = captureDate(exif);
    facts.location = location(p.value(ImagePropertyKey::gpsDictionary).toMap());
    const auto exifRating = wholeNumber(tiff.value(QStringLiteral("Rating")));
    // An absent rating never equals 5. The XMP is read only when the first rating is not 5.
    facts.isFavorite = exifRating == kFavoriteRating || readXmpRating(path) == kFavoriteRating;
    return facts;
}

// ISO 6709 in decimal degrees, as cameras write it: "+48.8584+002.2945+035.000/".
std::optional<PhotoLocation> iso6709Location(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]\d{1,2}(?:\.\d+)?)([+-]\d{1,3}(?:\.\d+)?)([+-]\d+(?:\.\d+)?)?(?:CRS[^/]*)?/?$)"));
    // Degrees with minutes, such as "+4851.5+00217.6/", do not match, because at most two and
    // three digits may stand before the point; they give no location instead of a wrong one.
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    PhotoLocation result{m.captured(1).toDouble(), m.captured(2).toDouble(), std::nullopt};
    if (std::abs(result.latitude) > 90 || std::abs(result.longitude) > 180)
        return std::nullopt;
    if (m.hasCaptured(3))
        result.altitude = m.captured(3).toDouble();
    return result;
}

PhotoFileFacts probeVideo(const QString& path)
{
    PhotoFileFacts facts;
    const auto info = VideoIo::probe(path);
    if (!info)
        return facts;
    facts.duration = info->duration.value_or(0);
    const auto whole = [](double v) {
        // Casting NaN or a double too large for the integer is undefined, so the range is tested
        // first; anything outside it becomes 0.
        return std::isfinite(v) && v > 0 && v < 1e9 ? qint64(v) : qint64(0);
    };
    if (const auto size = info->displaySize()) {
        facts.pixelWidth = whole(size->width());
        facts.pixelHeight = whole(size->height());
    }
    facts.captureDate = info->creationDate;
    if (info->location)
        facts.location = iso6709Location(*info->location);
    return facts;
}

} // namespace

PhotoFileFacts probePhotoFile(const QString& path, bool isVideo)
{
    return isVideo ? probeVideo(path) : probeImage(path);
}

} // namespace orvanta

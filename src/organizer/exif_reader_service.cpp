/*
 * Converts the properties of an image or the probe result of a video into one common record of
 * dates, camera details, size and position. The two read methods accept local files, fetch the raw
 * data and pass it to the static converters, which need no file. Each value is checked on its own,
 * so a missing or unusable one leaves its field absent without spoiling the rest. The text helpers
 * turn exposure, aperture and focal length into short pieces that do not depend on the user's
 * locale.
 */
#include "organizer/exif_reader_service.h"

#include "organizer/fixed_date_format.h"
#include "platform/image_io.h"
#include "platform/video_io.h"
#include "sources/property_value.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

// 2^63 as a double: every finite value below it fits a signed 64-bit integer once cut.
constexpr double kInt64Limit = 9223372036854775808.0;

// A missing value, one that is not text, or text that does not fit the pattern gives no date. The
// pattern has colons in the date part too, as Exif writes it.
std::optional<QDateTime> exifDate(const QVariant& value)
{
    static const FixedDateFormat format(u"yyyy:MM:dd HH:mm:ss");
    const auto text = propertyText(value);
    return text ? format.read(*text) : std::nullopt;
}

// A number as printf writes it in the C locale ("%.1g", "%.1f", "%.6g"), ties rounded to even
// as printf does; the user's locale never changes a file name.
QString printfText(double value, std::chars_format format, int precision)
{
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    // to_chars writes no terminating zero, so the length comes from the end pointer. A number too
    // long for the buffer gives an empty string.
    return error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString();
}

// Goes by the stored type, not the value: a double holding 100.0 is not a whole number here.
bool isWholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Drops the sign and cuts the fraction, so -1920.7 gives 1920 and 0.4 gives none. The limit is
// tested before the cast, because casting a double outside the integer's range is undefined.
std::optional<std::int64_t> displayedLength(double length)
{
    if (!std::isfinite(length) || length == 0 || std::fabs(length) >= kInt64Limit)
        return std::nullopt;
    const auto whole = std::int64_t(std::fabs(length));
    return whole > 0 ? std::optional(whole) : std::nullopt;
}

} // namespace

ExifReaderService::FileExifData ExifReaderService::readImageMetadata(const QUrl& from) const
{
    if (!from.isLocalFile())
        return {};
    return imageMetadata(ImageIo::metadataProperties(from.toLocalFile()));
}

ExifReaderService::FileExifData ExifReaderService::readVideoMetadata(const QUrl& from) const
{
    if (!from.isLocalFile())
        return {};
    return videoMetadata(VideoIo::probe(from.toLocalFile()));
}

ExifReaderService::FileExifData
ExifReaderService::imageMetadata(const std::optional<ImageProperties>& properties)
{
    FileExifData d;
    if (!properties)
        return d;
    const QVariantMap& values = properties->values;
    d.pixelWidth = positiveInt(values.value(ImagePropertyKey::pixelWidth));
    d.pixelHeight = positiveInt(values.value(ImagePropertyKey::pixelHeight));

    if (const auto exif = propertyDictionary(values.value(ImagePropertyKey::exifDictionary))) {
        d.dateTimeOriginal = exifDate(exif->value(u"DateTimeOriginal"_s));
        d.createDate = exifDate(exif->value(u"DateTimeDigitized"_s));
        if (const auto f = propertyNumber(exif->value(u"FNumber"_s)))
            d.fNumber = fNumberText(*f);
        // The list is used only if every entry is a whole number, and then only its first one. The
        // empty test is needed because all_of accepts an empty list, which has no first entry.
        if (const auto iso = propertyList(exif->value(u"ISOSpeedRatings"_s));
            iso && !iso->isEmpty() && std::all_of(iso->cbegin(), iso->cend(), isWholeNumber))
            d.isoSpeed = QString::number(iso->first().toLongLong());
        if (const auto exposure = propertyNumber(exif->value(u"ExposureTime"_s)))
            d.exposureTime = exposureText(*exposure);
        if (const auto focal = propertyNumber(exif->value(u"FocalLength"_s)))
            d.focalLength = focalLengthText(*focal);
        d.lensModel = propertyText(exif->value(u"LensModel"_s));
    }

    if (const auto tiff = propertyDictionary(values.value(ImagePropertyKey::tiffDictionary))) {
        d.cameraMake = propertyText(tiff->value(u"Make"_s));
        d.cameraModel = propertyText(tiff->value(u"Model"_s));
        // Depends on the Exif block above having run first: the modification date is read only
        // when no original date was found.
        if (!d.dateTimeOriginal)
            d.modifyDate = exifDate(tiff->value(u"DateTime"_s));
    }

    if (const auto gps = propertyDictionary(values.value(ImagePropertyKey::gpsDictionary))) {
        const auto latitude = propertyNumber(gps->value(u"Latitude"_s));
        const auto longitude = propertyNumber(gps->value(u"Longitude"_s));
        // The stored numbers are magnitudes, with the hemisphere held separately, so negative ones
        // are rejected. Both must pass, or neither is set.
        if (latitude && longitude && std::isfinite(*latitude) && std::isfinite(*longitude) &&
            *latitude >= 0 && *latitude <= 90 && *longitude >= 0 && *longitude <= 180) {
            const QString latitudeRef = propertyText(gps->value(u"LatitudeRef"_s)).value_or(u"N"_s);
            const QString longitudeRef =
                propertyText(gps->value(u"LongitudeRef"_s)).value_or(u"E"_s);
            // The reference supplies the sign: 33.9 with "S" becomes -33.9. A missing reference
            // counts as north or east.
            d.gpsLatitude = latitudeRef == u"S"_s ? -*latitude : *latitude;
            d.gpsLongitude = longitudeRef == u"W"_s ? -*longitude : *longitude;
        }
    }
    return d;
}

ExifReaderService::FileExifData
ExifReaderService::videoMetadata(const std::optional<VideoInfo>& info)
{
    FileExifData d;
    if (!info)
        return d;
    // The container's creation date comes first; the date item is used only when that is absent.
    d.dateTimeOriginal = info->creationDate ? info->creationDate : info->dateItem;
    d.cameraMake = info->make;
    d.cameraModel = info->model;
    if (const auto size = info->displaySize()) {
        d.pixelWidth = displayedLength(size->width());
        d.pixelHeight = displayedLength(size->height());
    }
    for (const auto& [key, text] : info->locationItems) {
        const auto [latitude, longitude] = parseISO6709(text);
        // An item without coordinates (the accuracy phones write after the position) leaves
        // the position it follows in place.
        if (!latitude && !longitude)
            continue;
        // A later item with a coordinate replaces both fields, even if one of its two values is
        // absent, so latitude and longitude never come from different items.
        d.gpsLatitude = latitude;
        d.gpsLongitude = longitude;
    }
    return d;
}

// One second or more is written with one decimal, 2.5 as "2.5s". Shorter times become a rounded
// fraction with a hyphen for the slash: 0.004 gives 1 / 0.004 = 250, so "1-250", and 0.3 gives
// 3.33, so "1-3".
std::optional<QString> ExifReaderService::exposureText(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    if (seconds >= 1)
        return printfText(seconds, std::chars_format::fixed, 1) + u's';
    const double n = std::round(1.0 / seconds);
    if (std::isfinite(n) && n >= 1 && n < kInt64Limit)
        return u"1-"_s + QString::number(qint64(n));
    // Reached only by times so short that the denominator does not fit a 64-bit integer: 1e-20 is
    // written as "1e-20s".
    return printfText(seconds, std::chars_format::general, 6) + u's';
}

std::optional<QString> ExifReaderService::fNumberText(double fNumber)
{
    if (!std::isfinite(fNumber) || fNumber <= 0)
        return std::nullopt;
    return u"f"_s + printfText(fNumber, std::chars_format::general, 1);
}

std::optional<QString> ExifReaderService::focalLengthText(double millimetres)
{
    if (!std::isfinite(millimetres) || millimetres <= 0 || millimetres >= kInt64Limit)
        return std::nullopt;
    // The fraction is cut, not rounded: 4.25 and 4.9 both give "4mm".
    return QString::number(qint64(millimetres)) + u"mm"_s;
}

std::pair<std::optional<double>, std::optional<double>>
ExifReaderService::parseISO6709(const QString& text)
{
    // Both numbers need a sign, which also marks where the second begins: "+37.7749-122.4194+010/"
    // gives +37.7749 and -122.4194, and the altitude after them is ignored. A text with a single
    // number does not match and gives neither.
    static const QRegularExpression pattern(uR"(([+-]\d+\.?\d*?)([+-]\d+\.?\d*))"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    // Each coordinate is judged alone, so one beyond its limit is absent while the other is kept.
    auto read = [&](int group, double limit) -> std::optional<double> {
        bool ok = false;
        const double value = match.capturedView(group).toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::fabs(value) > limit)
            return std::nullopt;
        return value;
    };
    return {read(1, 90), read(2, 180)};
}

std::optional<std::int64_t> ExifReaderService::positiveInt(const QVariant& value)
{
    // Integers stay integers, since a double cannot hold every large one exactly. Other numbers
    // are cut further down: 4032.9 gives 4032, while 0.5 becomes 0 and so gives none.
    if (isWholeNumber(value)) {
        const auto whole = propertyInteger(value);
        return whole && *whole > 0 ? whole : std::nullopt;
    }
    const auto number = propertyNumber(value);
    if (!number || !std::isfinite(*number) || *number <= 0 || *number >= kInt64Limit)
        return std::nullopt;
    const auto whole = std::int64_t(*number);
    return whole > 0 ? std::optional(whole) : std::nullopt;
}

} // namespace orvanta

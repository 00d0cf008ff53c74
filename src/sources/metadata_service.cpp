/*
 * Turns image properties into display-ready text and numbers, coordinates into place names, and
 * pictures into raw pixel buffers. Both readMetadata overloads end in parseImageProperties: a
 * file's properties go there directly, a library photo's by way of metadataForAsset, which then
 * lays the library's date and position over the result. A date or number that cannot be read does
 * not stop the reading of the other fields. The geocoder is set at construction, and both
 * geocoding calls share placeText for their wording.
 */
#include "sources/metadata_service.h"

#include "sources/photo_library_service.h"
#include "sources/property_value.h"

#include <QColorSpace>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace orvanta {

namespace {

using namespace ImagePropertyKey;

// Side lengths whose byte array would pass this size are refused.
constexpr qint64 kMaxRgbaBytes = qint64(1) << 30;

std::optional<QString> formatted(std::optional<double> number, const char* format)
{
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return QString::asprintf(format, *number);
}

std::optional<QDateTime> captureDateFrom(const QVariant& value)
{
    const auto text = propertyText(value);
    if (!text)
        return std::nullopt;
    // Read in the machine's own time zone, as camera clocks are set.
    const QDateTime date = QDateTime::fromString(*text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    // A text in another layout, or one that names no real date, leaves the date absent.
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

} // namespace

// The geocoding calls dereference geocoder_ without a check, so a null argument is replaced here.
MetadataService::MetadataService(std::shared_ptr<ReverseGeocoder> geocoder)
    : geocoder_(geocoder ? std::move(geocoder) : GazetteerGeocoder::shared())
{
}

ImageMetadata MetadataService::readMetadata(const QUrl& fileURL) const
{
    if (!fileURL.isLocalFile())
        return {};
    return parseImageProperties(ImageIo::properties(fileURL.toLocalFile()));
}

ImageMetadata MetadataService::readMetadata(const PhotoAsset& asset,
                                            PhotoLibraryService& library) const
{
    AssetFacts facts;
    facts.creationDate = asset.creationDate;
    if (asset.location) {
        facts.latitude = asset.location->latitude;
        facts.longitude = asset.location->longitude;
        facts.altitude = asset.location->altitude;
    }
    return metadataForAsset(library.requestImageData(asset), facts);
}

ImageMetadata MetadataService::metadataForAsset(const std::optional<QByteArray>& imageData,
                                                const AssetFacts& asset)
{
    if (!imageData)
        return {};
    ImageMetadata record = parseImageProperties(ImageIo::properties(*imageData));
    // The assignment is unconditional: a photo for which the library has no date loses the date
    // parsed from its data.
    record.captureDate =
        asset.creationDate ? std::optional(asset.creationDate->toUTC()) : std::nullopt;
    // A position counts only with both coordinates. The altitude is then replaced too, even by an
    // absent one, so that the data's altitude is not paired with the library's position.
    if (asset.latitude && asset.longitude) {
        record.gpsLatitude = asset.latitude;
        record.gpsLongitude = asset.longitude;
        record.gpsAltitude = asset.altitude;
    }
    return record;
}

ImageMetadata MetadataService::parseImageProperties(const std::optional<ImageProperties>& source)
{
    ImageMetadata r;
    if (!source)
        return r;
    const QVariantMap& p = source->values;

    // Width and height stay as the properties give them, beside the orientation; they are not
    // swapped for a turned image, as probeImage does for a PhotoItem.
    r.width = propertyInteger(p.value(pixelWidth));
    r.height = propertyInteger(p.value(pixelHeight));
    r.dpi = propertyInteger(p.value(dpiWidth));
    r.bitDepth = propertyInteger(p.value(depth));
    r.hasAlpha = propertyBool(p.value(hasAlpha));
    r.profileName = propertyText(p.value(profileName));
    r.colorSpace = propertyText(p.value(colorModel));
    r.orientation = propertyInteger(p.value(orientation));

    if (const auto exif = propertyDictionary(p.value(exifDictionary))) {
        r.aperture = formatted(propertyNumber(exif->value(QStringLiteral("FNumber"))), "f/%.1f");
        // The ISO property is a list, of which the first entry is used: [200, 400] gives "ISO
        // 200". An empty list must be caught before first() is called.
        if (const auto isoList = propertyList(exif->value(QStringLiteral("ISOSpeedRatings")));
            isoList && !isoList->isEmpty()) {
            if (const auto first = propertyInteger(isoList->first()))
                r.iso = QStringLiteral("ISO ") + QString::number(*first);
        }
        r.shutterSpeed =
            shutterSpeedText(propertyNumber(exif->value(QStringLiteral("ExposureTime"))));
        r.focalLength =
            formatted(propertyNumber(exif->value(QStringLiteral("FocalLength"))), "%.0f mm");
        r.exposureCompensation =
            formatted(propertyNumber(exif->value(QStringLiteral("ExposureBiasValue"))), "%+.1f EV");
        // Bit 0 of the EXIF flash value tells whether the flash fired; the higher bits carry other
        // details. So 25 (binary 11001) reads as "Fired" and 16 (binary 10000) as "Did Not Fire".
        if (const auto flash = propertyInteger(exif->value(QStringLiteral("Flash"))))
            r.flash = (*flash & 1) ? QStringLiteral("Fired") : QStringLiteral("Did Not Fire");
        if (const auto balance = propertyInteger(exif->value(QStringLiteral("WhiteBalance"))))
            r.whiteBalance = *balance == 0 ? QStringLiteral("Auto") : QStringLiteral("Manual");
        r.lens = propertyText(exif->value(QStringLiteral("LensModel")));
        r.captureDate = captureDateFrom(exif->value(QStringLiteral("DateTimeOriginal")));
    }

    if (const auto tiff = propertyDictionary(p.value(tiffDictionary))) {
        r.cameraMake = propertyText(tiff->value(QStringLiteral("Make")));
        r.cameraModel = propertyText(tiff->value(QStringLiteral("Model")));
        r.software = propertyText(tiff->value(QStringLiteral("Software")));
    }

    if (const auto gps = propertyDictionary(p.value(gpsDictionary))) {
        double latitude = propertyNumber(gps->value(QStringLiteral("Latitude"))).value_or(0);
        double longitude = propertyNumber(gps->value(QStringLiteral("Longitude"))).value_or(0);
        // EXIF coordinates carry no sign; the hemisphere letter does. 33.9 with "S" becomes -33.9.
        // A missing letter compares unequal and leaves the value positive.
        if (propertyText(gps->value(QStringLiteral("LatitudeRef"))) == QStringLiteral("S"))
            latitude = -latitude;
        if (propertyText(gps->value(QStringLiteral("LongitudeRef"))) == QStringLiteral("W"))
            longitude = -longitude;
        // 0, 0 is where a position ends up when a device wrote none.
        if (latitude != 0 || longitude != 0) {
            r.gpsLatitude = latitude;
            r.gpsLongitude = longitude;
        }
        r.gpsAltitude = propertyNumber(gps->value(QStringLiteral("Altitude")));
    }

    if (!source->typeIdentifier.isEmpty())
        r.fileFormat = source->typeIdentifier;
    return r;
}

// Times from one second up are written as seconds, shorter ones as a fraction with a whole
// denominator: 0.004 gives 1 / 0.004 = 250, thus "1/250 s".
std::optional<QString> MetadataService::shutterSpeedText(std::optional<double> exposureTime)
{
    if (!exposureTime || !std::isfinite(*exposureTime) || *exposureTime <= 0)
        return std::nullopt;
    const double x = *exposureTime;
    if (x >= 1)
        return QString::asprintf("%.1f s", x);
    const double n = std::round(1 / x); // halves away from zero
    // The upper bound is 2^63, the first value too large for qint64; converting such a double
    // would be undefined. A time of 1e-20 gives 1e20, fails the test and falls through to the "%g"
    // form.
    if (std::isfinite(n) && n >= 1 && n < 9223372036854775808.0)
        return QStringLiteral("1/%1 s").arg(qint64(n));
    return QString::asprintf("%g s", x);
}

QFuture<std::optional<QString>> MetadataService::reverseGeocode(double latitude,
                                                                double longitude) const
{
    // The task captures its own shared pointer instead of this, so the service may be destroyed
    // while a lookup is still waiting or running.
    std::shared_ptr<ReverseGeocoder> geocoder = geocoder_;
    return QtConcurrent::run([geocoder, latitude, longitude] {
        return placeText(geocoder->reverseGeocode(latitude, longitude));
    });
}

std::optional<QString> MetadataService::placeName(double latitude, double longitude) const
{
    return placeText(geocoder_->reverseGeocode(latitude, longitude));
}

// A failed answer and an empty one look the same to the caller. Absent parts are skipped along
// with their comma: without a locality the text is "Region, Country".
std::optional<QString>
MetadataService::placeText(const std::expected<QList<Placemark>, QString>& answer)
{
    if (!answer || answer->isEmpty())
        return std::nullopt;
    const Placemark& first = answer->first();
    QStringList parts;
    for (const auto& part : {first.locality, first.administrativeArea, first.country}) {
        if (part)
            parts.append(*part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

std::optional<QByteArray> MetadataService::rgbaPixels(const QImage& image, int side)
{
    // The largest side that passes is 16384, as 16384 × 16384 × 4 is exactly 2^30 bytes; 16385 is
    // refused.
    if (side < 1 || image.isNull() || qint64(side) * side * 4 > kMaxRgbaBytes)
        return std::nullopt;
    QImage source = image;
    // Images without a colour space are drawn with their values unchanged; only tagged ones that
    // are not sRGB pay for a conversion.
    if (source.colorSpace().isValid() && source.colorSpace() != QColorSpace(QColorSpace::SRgb))
        source = source.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
    QImage canvas(side, side, QImage::Format_RGBA8888_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    // A new QImage has uninitialised memory, and drawing blends over what is there, so translucent
    // pixels would mix with garbage without this fill.
    canvas.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the canvas bytes are read.
        QPainter painter(&canvas);
        if (!painter.isActive())
            return std::nullopt;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, side, side), source);
    }
    // A row takes side × 4 bytes, already a multiple of the 4-byte alignment QImage uses, so rows
    // have no padding and the buffer can be taken in one piece. QByteArray copies it, so the
    // result outlives the canvas.
    return QByteArray(reinterpret_cast<const char*>(canvas.constBits()),
                      qsizetype(side) * side * 4);
}

QImage MetadataService::thumbnail(const QString& at, int maxPixelSize)
{
    return ImageIo::thumbnail(at, maxPixelSize);
}

QImage MetadataService::decodedThumbnail(const QString& at, int maxPixelSize)
{
    return ImageIo::decodedThumbnail(at, maxPixelSize);
}

} // namespace orvanta

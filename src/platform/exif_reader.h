#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvanta {

class RegularFile;

// One embedded preview of an image file (EXIF thumbnail, TIFF or camera-raw preview), encoded.
struct EmbeddedPreview {
    QByteArray data;
    QSize size; // may be empty when the container does not say
};

// What the metadata library reads from an image file. The maps follow the key and value
// conventions of ImageProperties; a map is empty when its block is missing.
struct ExifReading {
    QVariantMap exif;
    QVariantMap tiff;
    QVariantMap gps;
    QVariantMap makerApple;
    std::optional<qint64> orientation;
    QSize pixelSize;                        // as the container states it; empty when unknown
    QString mimeType;                       // as the library names the format
    std::optional<EmbeddedPreview> preview; // filled only when asked for
};

// Reads the metadata of a file or of encoded data. `previewFor` > 0 also picks an embedded
// preview: the smallest whose longer side reaches previewFor, else the largest.
// Absent when the content is not a format the library knows.
std::optional<ExifReading> readExif(const QString& path, int previewFor = 0);
std::optional<ExifReading> readExif(const RegularFile& file, int previewFor = 0);
std::optional<ExifReading> readExif(const QByteArray& data, int previewFor = 0);
// The XMP rating ("xmp:Rating") of a file, which the EXIF reading does not carry.
std::optional<long> readXmpRating(const QString& path);
// A GPS latitude or longitude as decimal degrees: one number, or degrees, minutes and seconds
// (or fewer parts) summed. Invalid for anything else.
QVariant gpsDegrees(const QVariant& value);
// Reads an EXIF block on its own (TIFF header onwards, or with the "Exif\0\0" prefix).
std::optional<ExifReading> readExifBlock(const QByteArray& block);

} // namespace orvanta

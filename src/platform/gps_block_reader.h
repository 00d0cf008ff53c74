#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvanta {

// The position tags of a JPEG file's GPS block (the keys "Latitude", "LatitudeRef", "Longitude"
// and "LongitudeRef", as readExif gives them: unsigned decimal degrees and their reference
// letters), read straight from the file's segment headers and EXIF directories without the
// metadata library. A reader of many files calls it first.
//
// An empty map: the file surely has none of these tags. Absent: the reader is not sure what
// the metadata library would read (not a JPEG, an unusual layout or value type, a segment or
// directory that runs out of bounds, several EXIF blocks…); the caller then reads the file in
// full. Every read is bounds-checked; nothing is read outside the file.
std::optional<QVariantMap> readJpegGpsBlock(const QString& path);
std::optional<QVariantMap> readJpegGpsBlock(const QByteArray& data);

} // namespace orvanta

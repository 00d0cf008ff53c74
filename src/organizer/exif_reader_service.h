#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <utility>

namespace orvanta {

struct ImageProperties;
struct VideoInfo;

// The organiser's reader of embedded metadata: capture dates, camera, position, pixel size and
// the photographic values as the short texts file names use. It never writes, never fails and
// keeps no state, so any number of threads may use one reader at once. What cannot be read is
// an absent field.
class ExifReaderService {
public:
    struct FileExifData {
        std::optional<QDateTime> dateTimeOriginal; // UTC
        std::optional<QDateTime> createDate;
        std::optional<QDateTime> modifyDate; // the TIFF date, only without an original date
        std::optional<QString> cameraMake;
        std::optional<QString> cameraModel;
        std::optional<double> gpsLatitude;  // degrees, north positive
        std::optional<double> gpsLongitude; // degrees, east positive
        std::optional<std::int64_t> pixelWidth;
        std::optional<std::int64_t> pixelHeight;
        std::optional<QString> lensModel;
        std::optional<QString> focalLength;  // "26mm"
        std::optional<QString> fNumber;      // "f2", "f1e+01"
        std::optional<QString> exposureTime; // "1-250", "2.5s"
        std::optional<QString> isoSpeed;     // "100"

        friend bool operator==(const FileExifData&, const FileExifData&) = default;
    };

    // The properties of the file's first image, without decoding pixels.
    FileExifData readImageMetadata(const QUrl& from) const;
    // The container facts of a video file.
    FileExifData readVideoMetadata(const QUrl& from) const;

    // The same from properties or container facts already read.
    static FileExifData imageMetadata(const std::optional<ImageProperties>& properties);
    static FileExifData videoMetadata(const std::optional<VideoInfo>& info);

    // "1.0s" from one second up, "1-250" below, "%.6gs" for the vanishingly short; absent for a
    // time not above 0 or not finite. Numbers are written in the C locale.
    static std::optional<QString> exposureText(double seconds);
    // "f" and one significant digit ("f3" for 2.8); absent for a value not above 0.
    static std::optional<QString> fNumberText(double fNumber);
    // Whole millimetres and "mm" ("4mm" for 4.25); absent for a value not above 0.
    static std::optional<QString> focalLengthText(double millimetres);
    // The first pair of signed numbers of an ISO 6709 text; each absent when it does not read
    // or lies off the globe.
    static std::pair<std::optional<double>, std::optional<double>>
    parseISO6709(const QString& text);
    // A whole number above 0, or a floating-point one above 0 cut toward zero; absent otherwise.
    static std::optional<std::int64_t> positiveInt(const QVariant& value);
};

} // namespace orvanta

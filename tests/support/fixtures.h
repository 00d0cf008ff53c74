#pragma once

// Writers of small media files for tests and benchmarks: images with chosen EXIF, HEIC, PNG,
// camera-raw (DNG), broken files and short videos. Everything is generated here; nothing is
// fetched. Writers return false (and leave no promise about the file) when they fail.

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace orvanta::test {

// A picture with detail (gradients and a grid), the same for the same arguments, so that
// decoders and encoders behave as on photographs. `seed` varies it.
QImage patternImage(int width, int height, int seed = 0, bool withAlpha = false);

struct GpsFix {
    double latitude = 0; // degrees, without sign; the reference gives the hemisphere
    QString latitudeRef = QStringLiteral("N");
    double longitude = 0;
    QString longitudeRef = QStringLiteral("E");
    std::optional<double> altitude; // metres
};

struct ExifThumbnail {
    QSize size{160, 120};
    // A flat colour instead of the main picture scaled down, to tell which one a reader used.
    std::optional<QColor> fill;
};

// What an EXIF block holds; absent fields are not written.
struct ExifFields {
    std::optional<int> orientation;
    std::optional<QString> dateTimeOriginal; // written as given, e.g. "2023:07:14 18:30:05"
    std::optional<QString> make;
    std::optional<QString> model;
    std::optional<QString> software;
    std::optional<QString> lensModel;
    std::optional<double> fNumber;
    std::optional<double> exposureTime; // seconds
    std::optional<double> focalLength;  // millimetres
    std::optional<double> exposureBias; // EV
    QList<int> isoSpeedRatings;
    std::optional<int> flash;
    std::optional<int> whiteBalance;
    std::optional<GpsFix> gps;
    // Writes an Apple maker note whose tag 17 (the Live Photo content identifier) holds this
    // text; an empty text writes the note with an empty tag 17.
    std::optional<QString> appleContentIdentifier;
    std::optional<ExifThumbnail> thumbnail;
};

// The EXIF block (TIFF header onwards, big-endian), as embedded in JPEG APP1 after "Exif\0\0"
// and in HEIF Exif items.
QByteArray exifBlock(const ExifFields& fields);

// A camera-like EXIF set: Apple iPhone make/model, exposure values, a capture date, no GPS.
ExifFields cameraExif();

[[nodiscard]] bool writeJpeg(const QString& path, const QImage& image, const ExifFields& exif = {},
                             int quality = 90);
// How a JPEG is coded, for readers that must take every kind a camera or an editor writes.
struct JpegCoding {
    enum class Colour { grey, ycbcr, cmyk };
    Colour colour = Colour::ycbcr;
    bool progressive = false;
    int restartRows = 0; // a restart marker after every that many rows of blocks; 0: none
    // Brightness samples across and down per colour sample of YCbCr: 2 × 2 is 4:2:0, 2 × 1
    // 4:2:2, 1 × 1 4:4:4, 1 × 2 4:4:0.
    QSize sampling{2, 2};
    int quality = 90;
};
// Written with the JPEG library itself, so that every coding above is possible. CMYK is stored
// inverted with an Adobe marker, as image editors write it.
[[nodiscard]] bool writeCodedJpeg(const QString& path, const QImage& image,
                                  const JpegCoding& coding, const ExifFields& exif = {});
[[nodiscard]] bool writePng(const QString& path, const QImage& image);
// HEIC with the EXIF block; thumbnailMaxPixelSize > 0 adds a HEIF thumbnail of that box.
[[nodiscard]] bool writeHeic(const QString& path, const QImage& image, const ExifFields& exif = {},
                             int quality = 60, int thumbnailMaxPixelSize = 0);

struct DngFields {
    int width = 64;  // even
    int height = 48; // even
    int orientation = 1;
    QString make = QStringLiteral("Orvanta");
    QString model = QStringLiteral("Test Raw");
    // An 8-bit RGB preview of this size in IFD0 (the raw data then lives in a sub-IFD).
    std::optional<QSize> previewSize;
};
[[nodiscard]] bool writeDng(const QString& path, const DngFields& fields = {});

[[nodiscard]] bool writeBytes(const QString& path, const QByteArray& bytes);
// Bytes that start like a JPEG and then make no sense.
QByteArray corruptJpegBytes();

struct VideoFields {
    int width = 64;
    int height = 48;
    double seconds = 1.0;
    std::optional<QDateTime> creationTime;
    std::optional<QString> iso6709Location; // e.g. "+48.8584+002.2945/"
    int rotationDegrees = 0;                // display rotation, clockwise
    std::optional<QString> make;
    std::optional<QString> model;
    // The command's encoder name ("libx264", "libx265", …); empty: mpeg4 (vp8 for .webm).
    QString codec;
    std::optional<QString> tag; // the track's four-character code, e.g. "hvc1"
    // A sine tone through this encoder ("aac", "pcm_s16le", …); empty: no sound.
    QString audioCodec;
    int rate = 10;           // pictures a second
    bool indexFirst = false; // MP4: the index before the media data
    // As phones write it, in the movie's own key table: "2024-05-06T09:08:09+0200".
    std::optional<QString> appleCreationDate;
    bool keyTable = false; // all metadata in the movie's own key table (so with a date given)
    std::optional<QString> pixelAspect; // e.g. "4/3": pixels wider than tall
    bool fragmented = false;            // MP4: in fragments, with an empty index first
};
// Writes a short test-pattern video through the ffmpeg command; the container follows the
// extension (.mov, .mp4, .m4v, .mkv, .webm, .avi).
[[nodiscard]] bool writeVideo(const QString& path, const VideoFields& fields = {});
bool ffmpegAvailable();

} // namespace orvanta::test

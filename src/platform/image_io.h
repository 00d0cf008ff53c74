#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvanta {

// Keys of ImageProperties::values. Top-level keys hold facts of the first image; the
// dictionary keys hold maps of the tags of that block, keyed by tag name (maker notes by
// the tag number in decimal).
//
// Value kinds: text → QString; whole numbers → qint64; rationals → double; several values →
// QVariantList; true/false → bool. ISOSpeedRatings is always a list. GPS Latitude and
// Longitude are decimal degrees without their reference applied.
namespace ImagePropertyKey {
inline constexpr char pixelWidth[] = "PixelWidth";
inline constexpr char pixelHeight[] = "PixelHeight";
inline constexpr char orientation[] = "Orientation"; // EXIF orientation 1…8
inline constexpr char dpiWidth[] = "DPIWidth";
inline constexpr char dpiHeight[] = "DPIHeight";
inline constexpr char depth[] = "Depth"; // bits per component
inline constexpr char hasAlpha[] = "HasAlpha";
inline constexpr char colorModel[] = "ColorModel";   // "RGB", "Gray", "CMYK", "Lab"
inline constexpr char profileName[] = "ProfileName"; // description of the embedded ICC profile

inline constexpr char exifDictionary[] = "{Exif}";
inline constexpr char tiffDictionary[] = "{TIFF}";
inline constexpr char gpsDictionary[] = "{GPS}";
inline constexpr char makerAppleDictionary[] = "{MakerApple}";
} // namespace ImagePropertyKey

struct ImageProperties {
    QVariantMap values;
    // Uniform type identifier of the content ("public.jpeg", "public.heic", …), empty when unknown.
    QString typeIdentifier;
};

// Reading and decoding of still images. Every function may be called from any thread at the
// same time; none keeps decoded pixels in a cache. Failures give an absent value or a null image.
class ImageIo final {
public:
    // Properties of the first image of a file or of encoded image data; absent when the
    // content is not an image this platform can read.
    static std::optional<ImageProperties> properties(const QString& path);
    static std::optional<ImageProperties> properties(const QByteArray& data);
    // The same facts of a file as far as its metadata states them: the EXIF, TIFF and GPS blocks,
    // the orientation and the pixel size, without the colour facts of the decoder's header
    // (depth, alpha, colour model, resolution, profile), which is read only when the metadata
    // gives no pixel size. For readers of many files that need no more.
    static std::optional<ImageProperties> metadataProperties(const QString& path);
    // The facts a photo item is made from, as properties() gives them: the pixel size, the
    // orientation, the EXIF capture text and the maker dictionary (other keys may be missing).
    // A JPEG's are read straight from its markers, which is many times quicker; other kinds as
    // metadataProperties() reads them.
    static std::optional<ImageProperties> itemProperties(const QString& path);

    // An upright image whose longer side is at most maxPixelSize, from the file's embedded
    // preview when it has one (EXIF thumbnail, HEIF thumbnail, camera-raw preview), else
    // decoded from the full image. A preview smaller than maxPixelSize is not enlarged.
    static QImage thumbnail(const QString& path, int maxPixelSize);

    // An upright image whose longer side is at most maxPixelSize, always decoded from the
    // full image (shrink-on-load where the format allows it).
    static QImage decodedThumbnail(const QString& path, int maxPixelSize);
    static QImage decodedThumbnail(const QByteArray& data, int maxPixelSize);

    // The whole image at full size, upright.
    static QImage decode(const QString& path);
    static QImage decode(const QByteArray& data);

    // Encodings of an image; `exif` is an EXIF block (TIFF header onwards) to embed, or empty.
    // A HEIC may carry a thumbnail that fits a square of thumbnailMaxPixelSize.
    // Empty result on failure.
    static QByteArray encodeJpeg(const QImage& image, int quality, const QByteArray& exif = {});
    static QByteArray encodeHeic(const QImage& image, int quality, const QByteArray& exif = {},
                                 int thumbnailMaxPixelSize = 0);

    // How many worker threads one decode may use (the core count unless set). Decodes that run
    // side by side on a pool of their own are fastest with 1, and then leave the other cores,
    // the GUI thread's among them, free. Applies to decodes that start afterwards.
    static void setThreadsPerDecode(int threads);
    static int threadsPerDecode();
    // Starts the image library now; it otherwise starts with the first picture read through it.
    static void start();

    // True for the file extensions decoded through the camera-raw reader (lower-case, no dot).
    static bool isCameraRawExtension(const QString& extension);
};

} // namespace orvanta

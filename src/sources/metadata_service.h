#pragma once

#include "platform/geocoder.h"
#include "platform/image_io.h"
#include "platform/photos/photo_asset.h"
#include "sources/image_metadata.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace orvanta {

class PhotoLibraryService;

// Reads the camera and image properties of one image into an ImageMetadata record, names the
// place of a coordinate, and holds the image functions the whole application uses: the two
// thumbnails of a file and the RGBA bytes of a picture drawn into a square.
//
// Holds nothing but its geocoder; every function may run on any thread. Failures give absent
// values, never errors.
class MetadataService {
public:
    using ImageMetadata = orvanta::ImageMetadata;

    // No geocoder: the offline gazetteer.
    explicit MetadataService(std::shared_ptr<ReverseGeocoder> geocoder = {});

    // The record of a file; the empty record when the file is not an image.
    ImageMetadata readMetadata(const QUrl& fileURL) const;

    // The record of a library photo: its image data through the gateway (this waits for the
    // library, so call it off the GUI thread), read as metadataForAsset does.
    ImageMetadata readMetadata(const PhotoAsset& asset, PhotoLibraryService& library) const;

    // The record of a library photo from its image data and the library's own facts: the
    // library's creation date always replaces the one in the data, and its location, when it
    // has one, replaces the data's position. Without data the record is empty.
    struct AssetFacts {
        std::optional<QDateTime> creationDate;
        std::optional<double> latitude;
        std::optional<double> longitude;
        std::optional<double> altitude;
    };
    static ImageMetadata metadataForAsset(const std::optional<QByteArray>& imageData,
                                          const AssetFacts& asset);

    // The record of the properties of an image; the empty record without them.
    static ImageMetadata parseImageProperties(const std::optional<ImageProperties>& source);

    // "1/250 s", "2.0 s"; absent for no time, a time not above 0, or one that is not finite.
    static std::optional<QString> shutterSpeedText(std::optional<double> exposureTime);

    // The place of a coordinate as "Town, Region, Country" (or fewer parts); absent when the
    // geocoder fails or knows no place there. Runs off the calling thread.
    QFuture<std::optional<QString>> reverseGeocode(double latitude, double longitude) const;
    // The same, on the calling thread.
    std::optional<QString> placeName(double latitude, double longitude) const;
    // The text of the first placemark of a geocoder answer.
    static std::optional<QString> placeText(const std::expected<QList<Placemark>, QString>& answer);

    // side × side × 4 bytes: the image stretched over a side × side square, sRGB, 8 bits per
    // component, premultiplied alpha last (RGBA). Absent for side < 1 or a null image.
    static std::optional<QByteArray> rgbaPixels(const QImage& image, int side);

    // An upright thumbnail whose longer side is at most maxPixelSize: from the file's embedded
    // preview when it has one, else decoded.
    static QImage thumbnail(const QString& at, int maxPixelSize);
    // The same, always decoded from the full image.
    static QImage decodedThumbnail(const QString& at, int maxPixelSize);

private:
    std::shared_ptr<ReverseGeocoder> geocoder_;
};

} // namespace orvanta

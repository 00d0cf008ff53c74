#pragma once

#include "platform/photos/photo_asset.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanta {

// What the library reads from the contents of one media file.
struct PhotoFileFacts {
    std::int64_t pixelWidth = 0; // as displayed (orientation applied)
    std::int64_t pixelHeight = 0;
    std::optional<QDateTime> captureDate; // from the file's metadata
    bool isFavorite = false;              // rated 5 in XMP or EXIF
    double duration = 0;                  // videos, seconds
    std::optional<PhotoLocation> location;

    friend bool operator==(const PhotoFileFacts&, const PhotoFileFacts&) = default;
};

// Reads the facts of the file at `path`; `isVideo` tells which reader applies. Must be
// thread-safe; a file that cannot be read gives default facts.
using PhotoFileProbe = std::function<PhotoFileFacts(const QString& path, bool isVideo)>;

// The probe of the real library, over the image and video readers.
PhotoFileFacts probePhotoFile(const QString& path, bool isVideo);

} // namespace orvanta

#pragma once

#include "platform/decode_limits.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanta {

class RegularFile;

// Facts of the primary image of a HEIF container.
struct HeifFacts {
    QSize storedSize;  // as coded, before the container's rotation and mirroring
    QSize displaySize; // after them
    bool hasAlpha = false;
    int bitDepth = 8;
    QByteArray iccProfile;
    QByteArray exif; // the EXIF block from the TIFF header on; empty when there is none
};

std::optional<HeifFacts> heifFacts(const QString& path);
std::optional<HeifFacts> heifFacts(const RegularFile& file);
std::optional<HeifFacts> heifFacts(const QByteArray& data);

// How heifPicture decodes.
struct HeifPictureRequest {
    // The longer side at most this many pixels, shrunk to fit and never enlarged; 0 keeps the
    // whole size.
    int maxPixelSize = 0;
    // When set, the container's first thumbnail stands for the picture whenever this says that
    // it shows the same (both sizes as they show, the container's rotation applied).
    std::function<bool(QSize thumbnail, QSize picture)> thumbnailAgrees;
    // A picture of more pixels than this is not decoded.
    std::int64_t maxPixels = kMaxDecodePixels;
    // Threads that may decode the tiles of a tiled picture side by side.
    int threads = 1;
};

// The primary picture of a HEIF container as it shows (the container's rotation, mirroring and
// crop applied; an EXIF orientation is not), 8 bits per channel, RGB or RGBA. Null when it
// cannot be decoded. A picture wanted small is decoded by a decoder that shrinks it as it is
// made, where the container allows that; large decodes wait for their share of
// decodeMemoryBudget().
QImage heifPicture(const RegularFile& file, const HeifPictureRequest& request);
QImage heifPicture(const QByteArray& data, const HeifPictureRequest& request);

// Encodes an image as HEIC (HEVC). `exif` (TIFF header onwards) is attached when not empty;
// thumbnailBox > 0 adds a thumbnail that fits that square. Empty on failure.
QByteArray encodeHeif(const QImage& image, int quality, const QByteArray& exif, int thumbnailBox);

} // namespace orvanta

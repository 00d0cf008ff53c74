#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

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
    bool hasThumbnail = false;
    QSize thumbnailSize; // of the first thumbnail as it shows; empty without one
    QByteArray exif;     // the EXIF block from the TIFF header on; empty when there is none
};

std::optional<HeifFacts> heifFacts(const QString& path);
std::optional<HeifFacts> heifFacts(const RegularFile& file);
std::optional<HeifFacts> heifFacts(const QByteArray& data);

// Encodes an image as HEIC (HEVC). `exif` (TIFF header onwards) is attached when not empty;
// thumbnailBox > 0 adds a thumbnail that fits that square. Empty on failure.
QByteArray encodeHeif(const QImage& image, int quality, const QByteArray& exif, int thumbnailBox);

} // namespace orvanta

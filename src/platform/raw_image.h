#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace orvanta {

class RegularFile;

// Camera-raw files through the raw decoder.
struct RawFacts {
    QSize pixelSize;     // the developed image before rotation
    int orientation = 1; // EXIF orientation that makes it upright
};

struct RawPreview {
    QByteArray jpeg; // an encoded JPEG preview, or
    QImage bitmap;   // a bitmap preview
    int orientation = 1;
    QSize imageSize; // of the developed image, before rotation (as RawFacts::pixelSize)
};

std::optional<RawFacts> rawFacts(const QString& path);
std::optional<RawFacts> rawFacts(const RegularFile& file);
std::optional<RawPreview> rawPreview(const QString& path);
std::optional<RawPreview> rawPreview(const RegularFile& file);
// Develops the raw data, upright; halfSize develops at half the width and height (fast).
QImage rawDecode(const QString& path, bool halfSize);
QImage rawDecode(const RegularFile& file, bool halfSize);

} // namespace orvanta

#pragma once

#include <QImage>
#include <QSize>

#include <optional>

namespace orvanta {

// The image turned and mirrored so that an EXIF orientation (1…8) shows upright.
// Values outside 1…8 leave it as it is.
QImage orientedImage(const QImage& image, int orientation);

// True for the EXIF orientations that turn the image by a quarter (5…8).
constexpr bool isQuarterTurn(qint64 orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The orientation to report for a HEIF image: the container's rotation decides how it shows.
// An EXIF orientation is kept when it agrees with that rotation (a quarter turn exactly when the
// displayed size is the stored size turned); otherwise 6 for a turned image and none for one
// shown as stored.
std::optional<qint64> heifOrientation(QSize stored, QSize displayed,
                                      std::optional<qint64> exifOrientation);

} // namespace orvanta

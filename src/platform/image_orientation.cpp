/*
 * Turns an image upright for its EXIF orientation, and settles which orientation to report for a
 * HEIF image by comparing its stored and displayed sizes.
 */
#include "platform/image_orientation.h"

#include <QTransform>

namespace orvanta {

QImage orientedImage(const QImage& image, int orientation)
{
    if (image.isNull() || orientation <= 1 || orientation > 8)
        return image;
    QImage result = image;
    // The mirror comes before the turn: 5 mirrored left to right and then turned 270 degrees
    // clockwise is a transpose, while the reverse order would give the result of 7.
    if (orientation == 2 || orientation == 5 || orientation == 7)
        result = result.mirrored(true, false);
    else if (orientation == 4)
        result = result.mirrored(false, true);
    int degrees = 0;
    if (orientation == 3)
        degrees = 180;
    else if (orientation == 6 || orientation == 7)
        degrees = 90;
    else if (orientation == 5 || orientation == 8)
        degrees = 270;
    if (degrees != 0)
        result = result.transformed(QTransform().rotate(degrees));
    return result;
}

std::optional<qint64> heifOrientation(QSize stored, QSize displayed,
                                      std::optional<qint64> exifOrientation)
{
    // A square image never counts as turned, so an EXIF value of 5 to 8 is dropped for it.
    const bool turned = stored != displayed && stored.transposed() == displayed &&
                        stored.width() != stored.height();
    if (exifOrientation && *exifOrientation >= 1 && *exifOrientation <= 8 &&
        isQuarterTurn(*exifOrientation) == turned)
        return exifOrientation;
    if (turned)
        return 6;
    return std::nullopt;
}

} // namespace orvanta

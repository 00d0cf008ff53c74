/*
 * Builds a chain of halved copies of an image and picks the one to draw from for a given width.
 */
#include "ui/browse/image_pyramid.h"

#include <algorithm>

namespace orvanta {

ImagePyramid ImagePyramid::build(const QImage& image)
{
    ImagePyramid pyramid;
    if (image.isNull())
        return pyramid;
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    pyramid.m_levels.append(image.format() == format ? image : image.convertToFormat(format));
    // A side of 4000 gives levels of 4000, 2000, 1000 and 500; it stops there because 250 is below
    // kSmallestSide.
    while (std::max(pyramid.m_levels.last().width(), pyramid.m_levels.last().height()) / 2 >=
           kSmallestSide) {
        const QImage& larger = pyramid.m_levels.last();
        pyramid.m_levels.append(larger.scaled(std::max(1, larger.width() / 2),
                                              std::max(1, larger.height() / 2),
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return pyramid;
}

qsizetype ImagePyramid::levelFor(qreal shownWidth) const
{
    // Searches from the smallest copy up: with widths 4000, 2000, 1000 and 500, a shown width of
    // 900 picks index 2.
    for (qsizetype i = m_levels.size() - 1; i > 0; --i)
        if (m_levels[i].width() >= shownWidth)
            return i;
    return 0;
}

} // namespace orvanta

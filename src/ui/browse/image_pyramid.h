#pragma once

#include <QImage>
#include <QList>
#include <QSize>

namespace orvanta {

// A decoded photo with copies at half, quarter, … size, so that any zoom draws from a copy at
// most twice the size it is shown at: the frame's cost then follows the view, not the photo.
// Build it off the GUI thread; drawing only reads it.
class ImagePyramid {
public:
    ImagePyramid() = default;
    // The image in a format the painter draws fast, and its halvings down to kSmallestSide.
    static ImagePyramid build(const QImage& image);

    static constexpr int kSmallestSide = 256;

    bool isNull() const { return m_levels.isEmpty(); }
    QSize size() const { return isNull() ? QSize() : m_levels.first().size(); }
    const QImage& full() const { return m_levels.first(); }
    qsizetype levelCount() const { return m_levels.size(); }
    const QImage& level(qsizetype index) const { return m_levels[index]; }

    // The smallest level at least `shownWidth` device pixels wide (the full image when the
    // photo is shown larger than it is); its index.
    qsizetype levelFor(qreal shownWidth) const;

private:
    QList<QImage> m_levels;
};

} // namespace orvanta

#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointF>

class QPainter;

namespace orvanta {

// Soft shadows and glows: the shape's alpha blurred and filled with one colour.
class Glow {
public:
    // `source`'s alpha spread by about `radius` pixels and tinted with `color`, with `radius`
    // pixels of room on every side.
    static QImage shadowImage(const QImage& source, const QColor& color, qreal radius);

    // Draws the shadow of `shape` centred at `center` (`offset` moves it).
    static void paint(QPainter& painter, const QPixmap& shape, const QPointF& center,
                      const QColor& color, qreal radius, QPointF offset = {});
};

} // namespace orvanta

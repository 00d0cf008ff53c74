#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace orvanta {

// The symbols of the interface, drawn from the Material Icons font by ligature. Views name a
// symbol by its symbol name ("trash", "checkmark.circle.fill"); this table is the only place that
// knows which icon stands for it.
class Symbols {
public:
    // The icon's ligature, or an empty text for a name the table does not know.
    static QString ligature(QStringView name);
    static bool contains(QStringView name) { return !ligature(name).isEmpty(); }
    static QStringList names();

    // The icon font at a size in pixels (the icon's em square is that many pixels).
    static QFont font(qreal pixelSize);
    // Empty when the icon font could not be loaded.
    static QString fontFamily();

    // Draws the symbol centred in `box`, tinted with `color`. Weights above normal thicken the
    // outline, as the icon font has a single weight. An unknown name draws nothing.
    static void paint(QPainter& painter, const QRectF& box, QStringView name, const QColor& color,
                      qreal pixelSize, QFont::Weight weight = QFont::Normal);

    // A square pixmap of the symbol, pixelSize × pixelSize logical pixels; cached.
    static QPixmap pixmap(QStringView name, qreal pixelSize, const QColor& color,
                          qreal devicePixelRatio = 1.0, QFont::Weight weight = QFont::Normal);
    static QIcon icon(QStringView name, const QColor& color, qreal pixelSize = 16);
    // Draws the cached pixmap centred in `box`, at the painter's device pixel ratio: a list of
    // thousands of rows must not lay out glyph outlines for every icon it paints.
    static void drawCached(QPainter& painter, const QRectF& box, QStringView name,
                           const QColor& color, qreal pixelSize);
};

} // namespace orvanta

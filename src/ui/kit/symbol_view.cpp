/*
 * Shows one named symbol, centred in the widget, by handing the drawing to Symbols at paint time.
 * Setters for the look ask for a repaint, while those that affect the size also tell the
 * surrounding layout, since the size hint comes from the pixel size or the frame.
 */
#include "ui/kit/symbol_view.h"

#include "ui/kit/glow.h"
#include "ui/kit/symbols.h"

#include <QPainter>

#include <cmath>

namespace orvanta {

SymbolView::SymbolView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

SymbolView::SymbolView(const QString& name, qreal pixelSize, const QColor& color, QWidget* parent)
    : SymbolView(parent)
{
    m_name = name;
    m_pixelSize = pixelSize;
    m_color = color;
}

void SymbolView::setName(const QString& name)
{
    // A new name needs no new geometry: the size hint does not depend on which symbol is shown.
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void SymbolView::setPixelSize(qreal pixelSize)
{
    m_pixelSize = pixelSize;
    updateGeometry();
    update();
}

void SymbolView::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void SymbolView::setWeight(QFont::Weight weight)
{
    if (weight == m_weight)
        return;
    m_weight = weight;
    update();
}

void SymbolView::setFrameWidth(qreal width)
{
    m_frameWidth = width;
    updateGeometry();
}

void SymbolView::setFrameHeight(qreal height)
{
    m_frameHeight = height;
    updateGeometry();
}

void SymbolView::setGlow(const QColor& color, qreal radius)
{
    m_glowColor = color;
    m_glowRadius = radius;
    update();
}

QSize SymbolView::sizeHint() const
{
    const qreal side = std::ceil(m_pixelSize);
    // Each frame dimension replaces the symbol's size by itself. A 12.5 symbol with a frame width
    // of 20 asks for 20 by 13.
    return QSize(static_cast<int>(m_frameWidth > 0 ? m_frameWidth : side),
                 static_cast<int>(m_frameHeight > 0 ? m_frameHeight : side));
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box(rect());
    if (m_glowColor.alpha() > 0 && m_glowRadius > 0) {
        // Rendered at the screen's pixel ratio and in the same weight as the symbol drawn below,
        // so the shapes match. The glow is painted first to lie underneath.
        const QPixmap symbol =
            Symbols::pixmap(m_name, m_pixelSize, Qt::white, devicePixelRatioF(), m_weight);
        Glow::paint(painter, symbol, box.center(), m_glowColor, m_glowRadius);
    }
    Symbols::paint(painter, box, m_name, m_color, m_pixelSize, m_weight);
}

} // namespace orvanta

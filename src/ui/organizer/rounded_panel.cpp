/*
 * Paints a widget's background as a filled shape with an optional outline; the setters store
 * values and schedule a repaint, and paintEvent() draws the fill first and the border over it.
 */
#include "ui/organizer/rounded_panel.h"

#include "ui/kit/shapes.h"

#include <QPainter>
#include <QPainterPath>

namespace orvanta {

RoundedPanel::RoundedPanel(qreal cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_radius(cornerRadius)
{
}

void RoundedPanel::setFill(const QColor& fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

void RoundedPanel::setBorder(const QColor& color, qreal width, bool dashed)
{
    m_border = color;
    m_borderWidth = width;
    m_dashed = dashed;
    update();
}

void RoundedPanel::setCapsule(bool capsule)
{
    m_capsule = capsule;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(rect());
    const QPainterPath shape =
        m_capsule ? Shapes::capsule(box) : Shapes::continuousRoundedRect(box, m_radius);
    painter.fillPath(shape, m_fill);
    if (m_borderWidth <= 0 || m_border.alpha() == 0)
        return;
    // A pen's stroke is centred on its path, so the path moves in by half the width to keep the
    // border within the widget. A width of 2 insets by 1 and turns a corner radius of 12 into 11;
    // the radius stops at 0.
    const qreal inset = m_borderWidth / 2;
    const QRectF inner = box.adjusted(inset, inset, -inset, -inset);
    const QPainterPath edge =
        m_capsule ? Shapes::capsule(inner)
                  : Shapes::continuousRoundedRect(inner, std::max<qreal>(0, m_radius - inset));
    QPen pen(m_border, m_borderWidth);
    if (m_dashed) {
        // 8-point dashes and gaps; the pattern is in units of the pen's width.
        pen.setDashPattern({8 / m_borderWidth, 8 / m_borderWidth});
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge);
}

} // namespace orvanta

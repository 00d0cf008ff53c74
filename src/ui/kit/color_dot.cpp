/*
 * Paints an antialiased disc that fills a widget of fixed size.
 */
#include "ui/kit/color_dot.h"

#include <QPainter>

namespace orvanta {

ColorDot::ColorDot(const QColor& color, int diameter, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(diameter, diameter);
    // Leaves the corners outside the circle showing what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
}

void ColorDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Without a pen the disc gets no outline in another colour.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace orvanta

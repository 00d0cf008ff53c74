/*
 * Draws a ring with a brighter arc on it, whose angle a looping animation moves while the widget
 * is shown. Each new angle is stored and triggers a repaint, and hiding stops the loop.
 */
#include "ui/kit/arc_spinner.h"

#include "ui/kit/animations.h"
#include "ui/kit/theme.h"

#include <QPainter>

#include <algorithm>

namespace orvanta {

ArcSpinner::ArcSpinner(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_color(Theme::textSecondary())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(1000);
    // A loop count of -1 repeats until stopped; 360 and 0 degrees look the same, so the restart
    // shows no jump.
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        update();
    });
}

void ArcSpinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ArcSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (Animations::speedFactor() > 0)
        m_turn.start();
}

void ArcSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_turn.stop();
}

void ArcSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal pen = std::max(2.0, m_size / 9.0);
    // The box is drawn in by a whole pen width so that the strokes, centred on its edge, stay
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(withOpacity(m_color, 0.25), pen));
    painter.drawEllipse(box);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Angle 0
    // therefore starts at the top, angle 90 at the right, and the negative span runs 100 degrees
    // clockwise.
    painter.drawArc(box, static_cast<int>((90 - m_angle) * 16), -100 * 16);
}

} // namespace orvanta

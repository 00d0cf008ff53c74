/*
 * Draws a faint full ring with a brighter arc turning clockwise over it. A timer advances the
 * angle and asks for a repaint; it is started on show and stopped on hide, so a hidden indicator
 * causes no ticks.
 */
#include "ui/places/busy_indicator.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <QTimer>

namespace orvanta {

BusyIndicator::BusyIndicator(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_timer(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 6 degrees each 16 ms makes a full turn in 60 ticks, about 0.96 s.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    m_timer->start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A size of 28 gives a pen of about 3.1; 18 or less gives the floor of 2.
    const qreal pen = std::max(2.0, m_size / 9.0);
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(white(0.12), pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(box);
    painter.setPen(QPen(Theme::textSecondary(), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: 90 is
    // the top, and the negative terms turn clockwise.
    painter.drawArc(box, (90 - m_angle) * 16, -100 * 16);
}

} // namespace orvanta

/*
 * Paints a ring of fading spokes, with an optional label below, and turns it by advancing a step
 * counter on a timer. The timer runs only between a show and a hide event, so a hidden spinner
 * causes no repaints. The size hint is also the measure of the painted block: painting centres
 * that block in the widget and places spokes and label from its top.
 */
#include "ui/kit/activity_spinner.h"

#include "ui/kit/animations.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace orvanta {

namespace {
constexpr int kSpokes = 12;
constexpr qreal kLabelGap = 8;
} // namespace

ActivitySpinner::ActivitySpinner(const QString& label, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_size(size)
    , m_timer(new QTimer(this))
{
    // Twelve steps of 80 ms make one turn in 0.96 s. The speed factor does not change this pace;
    // it only decides whether the timer starts.
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

bool ActivitySpinner::isSpinning() const
{
    return m_timer->isActive();
}

QSize ActivitySpinner::sizeHint() const
{
    qreal width = m_size;
    qreal height = m_size;
    if (!m_label.isEmpty()) {
        const QFontMetricsF metrics(TextStyles::font(TextStyle::body));
        // The wider of ring and label sets the width, while their heights add up with the gap
        // between them.
        width = std::max(width, metrics.horizontalAdvance(m_label));
        height += kLabelGap + metrics.height();
    }
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void ActivitySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Without animations (tests) the spokes stand still.
    if (Animations::speedFactor() > 0)
        m_timer->start();
}

void ActivitySpinner::setTint(const QColor& color)
{
    m_tint = color;
    update();
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The step is kept, so the next show continues from the same position.
    m_timer->stop();
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QSizeF content = sizeHint();
    // For a ring of 24 and a label 16 high in a widget 100 high, the block is 48 high and starts
    // at 26; the ring's centre is at 38 and the label starts at 58.
    const QPointF topLeft((width() - content.width()) / 2, (height() - content.height()) / 2);
    const QPointF center(width() / 2.0, topLeft.y() + m_size / 2);

    const qreal outer = m_size / 2;
    const qreal inner = outer * 0.45;
    const qreal thickness = std::max<qreal>(1.5, m_size * 0.09);
    for (int i = 0; i < kSpokes; ++i) {
        // The newest spoke is brightest; the others fade behind it.
        const int age = (m_step - i + kSpokes) % kSpokes;
        // Age 0 gives opacity 0.85 and age 11 gives 0.25. Adding the spoke count before the
        // remainder keeps the age from going negative: at step 0, spoke 11 has age 1.
        const QColor color = withOpacity(m_tint, 0.85 - 0.6 * age / double(kSpokes - 1));
        // The quarter turn taken off puts spoke 0 at the top; as y grows downwards, higher indices
        // follow clockwise.
        const double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.setPen(QPen(color, thickness, Qt::SolidLine, Qt::RoundCap));
        // The line ends half a thickness early because the round cap adds that much again.
        painter.drawLine(center + direction * inner, center + direction * (outer - thickness / 2));
    }
    if (!m_label.isEmpty()) {
        painter.setPen(Theme::textSecondary());
        painter.setFont(TextStyles::font(TextStyle::body));
        const QRectF labelRect(0, topLeft.y() + m_size + kLabelGap, width(),
                               content.height() - m_size - kLabelGap);
        painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop, m_label);
    }
}

} // namespace orvanta

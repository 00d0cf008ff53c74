#include "ui/kit/pulsing_orb.h"

#include "ui/kit/animations.h"
#include "ui/kit/theme.h"

#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvanta {

PulsingOrb::PulsingOrb(const QColor& color, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize PulsingOrb::sizeHint() const
{
    // Room for the halo at its largest (1.15 × size), so its soft edge is never cut square.
    const int side = static_cast<int>(std::ceil(std::max<qreal>(0, m_size) * 1.15));
    return QSize(side, side);
}

void PulsingOrb::setPhase(double phase)
{
    m_phase = phase;
    // A glow this slow looks the same in a few dozen steps per breath; between steps nothing is
    // repainted.
    const int step = static_cast<int>(std::lround(std::clamp(phase, 0.0, 1.0) * kSteps));
    if (step == m_step)
        return;
    // Only the square of the larger halo of the two steps changes.
    const double halo = m_size * (0.95 + 0.2 * double(std::max(step, m_step)) / kSteps);
    const int side = std::min(static_cast<int>(std::ceil(halo)) + 2, std::max(width(), height()));
    m_step = step;
    QRect changed(0, 0, side, side);
    changed.moveCenter(rect().center());
    update(changed);
}

bool PulsingOrb::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void PulsingOrb::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_pulse = true;
    const int halfCycle = Animations::durationMs(1.8);
    if (halfCycle == 0) {
        setPhase(1);
        return;
    }
    if (m_animation)
        return;
    // One loop is there and back; each half eases in and out.
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(2.0);
    animation->setDuration(2 * halfCycle);
    animation->setLoopCount(-1);
    const QEasingCurve ease = Animations::easeInOut();
    connect(animation, &QVariantAnimation::valueChanged, this, [this, ease](const QVariant& value) {
        const double t = value.toDouble();
        setPhase(ease.valueForProgress(t <= 1.0 ? t : 2.0 - t));
    });
    m_animation = animation;
    animation->start();
}

void PulsingOrb::hideEvent(QHideEvent* event)
{
    // Off screen nothing needs to breathe; it starts again on the next show.
    delete m_animation.data();
    m_frames.clear();
    m_framesDpr = 0;
    QWidget::hideEvent(event);
}

const QPixmap& PulsingOrb::frame(int step)
{
    // Each step is drawn once while the orb is on screen rather than on every tick; the frames
    // go with the orb's hiding.
    const qreal dpr = devicePixelRatioF();
    if (m_framesDpr != dpr) {
        m_frames.assign(kSteps + 1, QPixmap());
        m_framesDpr = dpr;
    }
    QPixmap& pixmap = m_frames[static_cast<std::size_t>(std::clamp(step, 0, kSteps))];
    if (pixmap.isNull()) {
        const QSize side = sizeHint().expandedTo(QSize(1, 1));
        QImage image(side * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paintOrb(painter, QRectF(QPointF(), QSizeF(side)).center(), double(step) / kSteps);
        }
        pixmap = QPixmap::fromImage(std::move(image));
    }
    return pixmap;
}

void PulsingOrb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap& pixmap = frame(m_step);
    const QSizeF side = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    const QPointF topLeft = QRectF(rect()).center() - QPointF(side.width(), side.height()) / 2;
    painter.drawPixmap(topLeft, pixmap);
}

void PulsingOrb::paintOrb(QPainter& painter, QPointF center, double p) const
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    auto mix = [p](double rest, double peak) { return rest + (peak - rest) * p; };

    // Halo: diameter `size`, gradient from 0.1 to 0.55 of the size.
    {
        painter.save();
        painter.translate(center);
        const double scale = mix(0.95, 1.15);
        painter.scale(scale, scale);
        painter.setOpacity(mix(0.5, 0.9));
        QRadialGradient g(QPointF(0, 0), m_size * 0.55);
        g.setColorAt(0.1 / 0.55, withOpacity(m_color, 0.25));
        g.setColorAt(0.5 * (0.1 / 0.55 + 1.0), withOpacity(m_color, 0.08));
        g.setColorAt(1.0, withOpacity(m_color, 0.0));
        painter.setBrush(g);
        painter.drawEllipse(QPointF(0, 0), m_size / 2, m_size / 2);
        painter.restore();
    }
    // Core: diameter 0.6 × size, gradient from the centre to 0.3 of the size.
    {
        painter.save();
        painter.translate(center);
        const double scale = mix(0.9, 1.1);
        painter.scale(scale, scale);
        painter.setOpacity(mix(0.6, 1.0));
        QRadialGradient g(QPointF(0, 0), m_size * 0.3);
        g.setColorAt(0.0, withOpacity(m_color, 0.35));
        g.setColorAt(0.5, withOpacity(m_color, 0.1));
        g.setColorAt(1.0, withOpacity(m_color, 0.0));
        painter.setBrush(g);
        painter.drawEllipse(QPointF(0, 0), m_size * 0.3, m_size * 0.3);
        painter.restore();
    }
}

} // namespace orvanta

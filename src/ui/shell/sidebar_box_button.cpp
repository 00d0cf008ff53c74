/*
 * A button that reacts only within box(), not over its whole widget area. Clicks are limited by
 * hitButton(), while event() turns enter, hover and leave events into one inside flag, whose
 * changes setInside() reports as pointerEntered and pointerExited. Separately, fadeHover() moves
 * m_hoverAmount between 0 and 1 and repaints along the way.
 */
#include "ui/shell/sidebar_box_button.h"

#include "ui/kit/animations.h"

#include <QEnterEvent>
#include <QHoverEvent>
#include <QVariantAnimation>

namespace orvanta {

SidebarBoxButton::SidebarBoxButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

qreal SidebarBoxButton::boxMiddleIn(const QWidget* ancestor) const
{
    const QPointF middle = box().center();
    if (!ancestor || ancestor == this)
        return middle.y();
    // mapTo() works here on whole pixels, so the rounding is undone afterwards. A middle of 17.5
    // is rounded to 18, an offset of 100 makes it 118, and adding -0.5 gives 117.5.
    return mapTo(ancestor, middle.toPoint()).y() + (middle.y() - middle.toPoint().y());
}

void SidebarBoxButton::fadeHover(bool hovered)
{
    const qreal target = hovered ? 1.0 : 0.0;
    if (m_hoverFade)
        m_hoverFade->stop();
    const int duration = Animations::durationMs(0.15);
    // Without a duration or while hidden there is nothing to animate, so the amount jumps to its
    // target.
    if (duration == 0 || !isVisible()) {
        m_hoverAmount = target;
        update();
        return;
    }
    auto* fade = new QVariantAnimation(this);
    // Starts from the current amount, so a fade reversed at 0.4 runs back from 0.4 without a jump.
    fade->setStartValue(m_hoverAmount);
    fade->setEndValue(target);
    fade->setDuration(duration);
    fade->setEasingCurve(Animations::easeInOut());
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hoverAmount = v.toDouble();
        update();
    });
    m_hoverFade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool SidebarBoxButton::hitButton(const QPoint& pos) const
{
    return box().contains(pos);
}

bool SidebarBoxButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        setInside(box().contains(static_cast<QEnterEvent*>(event)->position()));
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setInside(box().contains(static_cast<QHoverEvent*>(event)->position()));
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        setInside(false);
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void SidebarBoxButton::hideEvent(QHideEvent* event)
{
    // Hiding counts as leaving, so a pointerEntered is still followed by its pointerExited.
    setInside(false);
    QAbstractButton::hideEvent(event);
}

void SidebarBoxButton::setInside(bool inside)
{
    // Several event types can report the same movement; only a real change gets past this test, so
    // the two signals alternate.
    if (inside == m_inside)
        return;
    m_inside = inside;
    if (inside)
        Q_EMIT pointerEntered();
    else
        Q_EMIT pointerExited();
}

} // namespace orvanta

#include "ui/shell/sidebar_box_button.h"

#include <QEnterEvent>
#include <QHoverEvent>

namespace orvanta {

SidebarBoxButton::SidebarBoxButton(QWidget* parent) : QAbstractButton(parent)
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
    return mapTo(ancestor, middle.toPoint()).y() + (middle.y() - middle.toPoint().y());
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
    setInside(false);
    QAbstractButton::hideEvent(event);
}

void SidebarBoxButton::setInside(bool inside)
{
    if (inside == m_inside)
        return;
    m_inside = inside;
    if (inside)
        Q_EMIT pointerEntered();
    else
        Q_EMIT pointerExited();
}

} // namespace orvanta

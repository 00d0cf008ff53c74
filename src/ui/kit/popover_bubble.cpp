/*
 * Places a tooltip-type window beside its anchor and paints body and arrow as one outline.
 * showAtAnchor measures the content, picks the side and leaves m_arrowUp and m_arrowX for
 * paintEvent; the layout's top or bottom margin reserves the arrow's strip.
 */
#include "ui/kit/popover_bubble.h"

#include "ui/kit/shapes.h"
#include "ui/kit/theme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta {

PopoverBubble::PopoverBubble(QWidget* anchor)
    : QWidget(anchor, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_anchor(anchor)
    , m_layout(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_layout->setContentsMargins(0, kArrow, 0, 0);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PopoverBubble::showAtAnchor()
{
    if (!m_anchor)
        return;
    const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QScreen* screen =
        m_anchor->screen() ? m_anchor->screen() : QGuiApplication::primaryScreen();
    const QRect available =
        screen ? screen->availableGeometry() : QRect(-100000, -100000, 200000, 200000);

    // An earlier show may have left the arrow's margin at the bottom.
    m_layout->setContentsMargins(0, kArrow, 0, 0);
    adjustSize();
    // Below also wins when neither side has room. With an anchor bottom of 900, a height of 200
    // and a limit of 1079, 1100 is too far, so above is tried.
    m_arrowUp = anchorRect.bottom() + height() <= available.bottom() ||
                anchorRect.top() - height() < available.top();
    if (!m_arrowUp) {
        m_layout->setContentsMargins(0, 0, 0, kArrow);
        adjustSize();
    }
    int x = anchorRect.center().x() - width() / 2;
    // The inner max keeps the bounds in order for a bubble wider than the screen, as std::clamp
    // requires.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() - width()));
    const int y = m_arrowUp ? anchorRect.bottom() + 1 : anchorRect.top() - height();
    // Taken after the clamp, so a bubble pushed sideways still aims at the anchor's centre.
    m_arrowX = anchorRect.center().x() - x;
    move(x, y);
    show();
    update();
}

void PopoverBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF body = m_arrowUp ? QRectF(rect()).adjusted(0.5, kArrow, -0.5, -0.5)
                                  : QRectF(rect()).adjusted(0.5, 0.5, -0.5, -kArrow);
    QPainterPath shape = Shapes::continuousRoundedRect(body, 8);
    const qreal ax = std::clamp(m_arrowX, body.left() + 14, body.right() - 14);
    QPainterPath arrow;
    if (m_arrowUp) {
        // The base lies 1 px inside the body so that united() leaves a single outline.
        arrow.moveTo(ax - kArrow, body.top() + 1);
        arrow.lineTo(ax, body.top() - kArrow + 1);
        arrow.lineTo(ax + kArrow, body.top() + 1);
    } else {
        arrow.moveTo(ax - kArrow, body.bottom() - 1);
        arrow.lineTo(ax, body.bottom() + kArrow - 1);
        arrow.lineTo(ax + kArrow, body.bottom() - 1);
    }
    arrow.closeSubpath();
    shape = shape.united(arrow);
    painter.setPen(QPen(white(0.14), 1));
    painter.setBrush(QColor(44, 44, 48, 250));
    painter.drawPath(shape);
}

} // namespace orvanta

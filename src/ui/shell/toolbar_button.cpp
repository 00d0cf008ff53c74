/*
 * Draws a flat toolbar button by hand, while QAbstractButton still supplies the click handling and
 * the pressed state. Enter and leave events set the hover flag that painting reads, schedule a
 * repaint and pass the change on as a signal.
 */
#include "ui/shell/toolbar_button.h"

#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/theme.h"

#include <QEnterEvent>
#include <QPainter>

namespace orvanta {

ToolbarButton::ToolbarButton(const QString& id, const QString& symbol, const QString& tooltipText,
                             QWidget* parent)
    : QAbstractButton(parent)
    , m_id(id)
    , m_symbol(symbol)
    , m_tooltipText(tooltipText)
{
    setObjectName(id);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tooltipText);
}

void ToolbarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The hover flag alone is not enough, since a button can be disabled under the pointer.
    // Pressing doubles the plate's opacity from 0.08 to 0.16.
    if (m_hovered && isEnabled())
        p.fillPath(Shapes::continuousRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 6),
                   white(isDown() ? 0.16 : 0.08));
    const QColor color = isEnabled() ? white(0.9) : white(0.3);
    Symbols::paint(p, rect(), m_symbol, color, 18);
}

void ToolbarButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
    Q_EMIT hoverChanged(true);
}

void ToolbarButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
    Q_EMIT hoverChanged(false);
}

void ToolbarButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace orvanta

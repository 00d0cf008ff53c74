/*
 * Draws one horizontal line, 1 unit thick, whose length, padding and tint depend on whether the
 * column is expanded; a single flag drives the fixed height, the line's rectangle and the
 * painting.
 */
#include "ui/shell/sidebar_divider.h"

#include "ui/kit/theme.h"

#include <QPainter>

namespace orvanta {

SidebarDivider::SidebarDivider(bool expanded, QWidget* parent)
    : QWidget(parent)
    , m_expanded(!expanded)
{
    setObjectName(QStringLiteral("sidebarDivider"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The flag was initialised to the opposite value, so this call passes the equality check and
    // sets the height.
    setExpanded(expanded);
}

void SidebarDivider::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    // One line plus its vertical padding: 4 above and below when expanded, 6 when collapsed.
    setFixedHeight(expanded ? 1 + 2 * 4 : 1 + 2 * 6);
    update();
}

QRectF SidebarDivider::line() const
{
    if (m_expanded)
        return QRectF(20, 4, std::max(0, width() - 40), 1);
    // Centred: a width of 56 puts the line at x 16 to 40.
    return QRectF((width() - 24) / 2.0, 6, 24, 1);
}

void SidebarDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(line(), white(m_expanded ? 0.08 : 0.12));
}

} // namespace orvanta

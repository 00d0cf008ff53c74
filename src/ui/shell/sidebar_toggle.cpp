/*
 * Paints the button that switches the sidebar between its two widths, as a symbol with a label or
 * as a symbol alone. It doesn't change its own state on a click: the sidebar listens for the click
 * and calls setExpanded() back, which fixes the new height and repaints. Hover also comes from the
 * sidebar, through setHovered(), and reaches the painting as a fading amount.
 */
#include "ui/shell/sidebar_toggle.h"

#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace orvanta {

namespace {
constexpr qreal kExpandedHeight = 34;
constexpr qreal kCollapsedBox = 36;
constexpr qreal kOuterPadding = 8;
} // namespace

SidebarToggle::SidebarToggle(bool expanded, QWidget* parent)
    : SidebarBoxButton(parent)
    , m_expanded(expanded)
{
    setObjectName(QStringLiteral("sidebarToggle"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The setter returns early for the value already stored, so the constructor has to set the
    // first height itself.
    setFixedHeight(static_cast<int>(expanded ? kExpandedHeight : kCollapsedBox));
}

void SidebarToggle::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    setFixedHeight(static_cast<int>(expanded ? kExpandedHeight : kCollapsedBox));
    update();
}

void SidebarToggle::setHovered(bool hovered)
{
    // The sidebar repeats the hover state on every refresh; without this check each repeat would
    // call for another fade.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    fadeHover(hovered);
}

QRectF SidebarToggle::box() const
{
    // These are the same measures as a row's box, so the toggle's symbol lines up with those of
    // the rows below it.
    if (m_expanded)
        return QRectF(kOuterPadding, 0, std::max<qreal>(0, width() - 2 * kOuterPadding),
                      kExpandedHeight);
    return QRectF((width() - kCollapsedBox) / 2, 0, kCollapsedBox, kCollapsedBox);
}

QSize SidebarToggle::sizeHint() const
{
    return m_expanded ? QSize(200, int(kExpandedHeight)) : QSize(56, int(kCollapsedBox));
}

void SidebarToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF b = box();
    if (m_expanded) {
        if (hoverAmount() > 0)
            painter.fillPath(Shapes::continuousRoundedRect(b, 8), white(0.07 * hoverAmount()));
        const qreal x = b.left() + 12;
        Symbols::paint(painter, QRectF(x, b.top(), 22, b.height()), u"sidebar.right",
                       Theme::textSecondary(), 16);
        painter.setFont(TextStyles::systemFont(12));
        painter.setPen(Theme::textSecondary());
        // The 32 is the symbol's 22 plus the gap of 10. At a width of 200 the text runs from x 52
        // to 180.
        painter.drawText(
            QRectF(x + 22 + 10, b.top(), std::max<qreal>(0, b.right() - 12 - x - 32), b.height()),
            Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Collapse"));
    } else {
        if (hoverAmount() > 0)
            painter.fillPath(Shapes::continuousRoundedRect(b, 10), white(0.08 * hoverAmount()));
        Symbols::paint(painter, b, u"line.3.horizontal", Theme::textSecondary(), 17);
    }
}

} // namespace orvanta

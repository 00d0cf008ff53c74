/*
 * Paints one sidebar entry in either of two layouts and keeps the flags that choose its look. The
 * setters compare first, then store the value and request a repaint, so the sidebar can push the
 * same state to its rows repeatedly at little cost. Hover takes a longer path: the flag starts a
 * fade in the base class, and the paint code reads the resulting amount rather than the flag. Both
 * layouts start from box(), so the background, symbol and badge move with it.
 */
#include "ui/shell/sidebar_row.h"

#include "ui/kit/glow.h"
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

// A capsule badge with its text, centred on `center`.
void paintBadge(QPainter& painter, const QString& text, const QPointF& center, qreal fontSize,
                qreal padX, qreal padY, const QColor& color)
{
    // The font and the padding sums must match badgeSize(), which the expanded layout uses to
    // reserve room for this capsule.
    const QFont font = TextStyles::systemFont(fontSize, QFont::Bold);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * padY);
    const QRectF capsule(center.x() - size.width() / 2, center.y() - size.height() / 2,
                         size.width(), size.height());
    painter.setPen(Qt::NoPen);
    painter.fillPath(Shapes::capsule(capsule), color);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, text);
}

QSizeF badgeSize(const QString& text, qreal fontSize, qreal padX, qreal padY)
{
    const QFontMetricsF metrics(TextStyles::systemFont(fontSize, QFont::Bold));
    return {metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * padY};
}
} // namespace

SidebarRow::SidebarRow(const SidebarRowItem& item, bool expanded, QWidget* parent)
    : SidebarBoxButton(parent)
    , m_item(item)
    , m_expanded(expanded)
{
    // The screen's raw name makes the object name distinct for each screen, so a single row can be
    // found by name.
    setObjectName(QStringLiteral("sidebarRow:") + toRaw(item.screen));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(expanded ? kExpandedHeight : kCollapsedBox));
}

void SidebarRow::setItem(const SidebarRowItem& item)
{
    // The comparison covers the badge count too, so a changed count alone is enough to repaint.
    if (item == m_item)
        return;
    m_item = item;
    update();
}

void SidebarRow::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    setFixedHeight(static_cast<int>(expanded ? kExpandedHeight : kCollapsedBox));
    update();
}

void SidebarRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void SidebarRow::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // The fade changes the highlight gradually; the flag above already holds the final state.
    fadeHover(hovered);
}

QRectF SidebarRow::box() const
{
    // At a width of 200 the expanded box runs from x 8 to 192; the clamp to 0 keeps a column
    // narrower than the padding from giving a negative width.
    if (m_expanded)
        return QRectF(kOuterPadding, 0, std::max<qreal>(0, width() - 2 * kOuterPadding),
                      kExpandedHeight);
    // At a width of 56 the square starts at x 10, leaving 10 on both sides.
    return QRectF((width() - kCollapsedBox) / 2, 0, kCollapsedBox, kCollapsedBox);
}

QString SidebarRow::shownBadge() const
{
    // Zero gives an empty string, which both layouts take as a sign to paint no badge.
    return m_item.badgeCount >= 1 ? SidebarNavigation::badgeText(m_item.badgeCount) : QString();
}

QSize SidebarRow::sizeHint() const
{
    return m_expanded ? QSize(200, int(kExpandedHeight)) : QSize(56, int(kCollapsedBox));
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (m_expanded)
        paintExpanded(painter);
    else
        paintCollapsed(painter);
}

void SidebarRow::paintSymbol(QPainter& painter, const QRectF& frame, qreal size)
{
    const QFont::Weight weight = m_selected ? QFont::DemiBold : QFont::Normal;
    const QColor color = m_selected ? m_item.color : Theme::textSecondary();
    if (m_selected) {
        // The glow takes its shape from the same symbol at the same size and weight, and is
        // painted before the symbol so that it lies beneath it.
        const QPixmap shape =
            Symbols::pixmap(m_item.symbol, size, Qt::white, devicePixelRatioF(), weight);
        Glow::paint(painter, shape, frame.center(), withOpacity(m_item.color, 0.6), 8);
    }
    Symbols::paint(painter, frame, m_item.symbol, color, size, weight);
}

void SidebarRow::paintExpanded(QPainter& painter)
{
    const QRectF b = box();
    const QPainterPath background = Shapes::continuousRoundedRect(b, 8);
    // Selection wins over hover: a selected row shows no hover highlight, even while its fade is
    // running.
    if (m_selected) {
        painter.fillPath(background, withOpacity(m_item.color, 0.18));
        painter.setPen(QPen(withOpacity(m_item.color, 0.3), 1));
        painter.setBrush(Qt::NoBrush);
        // The outline is 1 wide and centred on its path, so insetting the path by 0.5 keeps the
        // whole stroke inside the box.
        painter.drawPath(Shapes::insetContinuousRoundedRect(b, 8, 0.5));
    } else if (hoverAmount() > 0) {
        painter.fillPath(background, white(0.07 * hoverAmount()));
    }

    // At a width of 200 the content runs from x 20 to 180: the symbol takes 20 to 42 and the title
    // starts at 52.
    qreal x = b.left() + 12;
    const qreal right = b.right() - 12;
    paintSymbol(painter, QRectF(x, b.top(), 22, b.height()), 16);
    x += 22 + 10;

    qreal titleRight = right;
    const QString badge = shownBadge();
    if (!badge.isEmpty()) {
        // The size is measured before painting because the badge is aligned by its right edge
        // while paintBadge() takes a centre.
        const QSizeF size = badgeSize(badge, 10, 5, 1);
        paintBadge(painter, badge, QPointF(right - size.width() / 2, b.center().y()), 10, 5, 1,
                   m_item.color);
        // A badge 20 wide moves the title's end from 180 to 152, which leaves the title 100 at a
        // row width of 200.
        titleRight = right - size.width() - 8;
    }

    const QFont font = TextStyles::systemFont(12, m_selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(m_selected ? Theme::textPrimary() : Theme::textSecondary());
    const QRectF titleRect(x, b.top(), std::max<qreal>(0, titleRight - x), b.height());
    // Elided with the font used for drawing: the heavier weight of a selected row is wider, so the
    // cut can fall earlier than in an unselected one.
    const QString title =
        QFontMetricsF(font).elidedText(m_item.title, Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, title);
}

void SidebarRow::paintCollapsed(QPainter& painter)
{
    const QRectF b = box();
    const QPainterPath background = Shapes::continuousRoundedRect(b, 10);
    if (m_selected) {
        painter.fillPath(background, withOpacity(m_item.color, 0.2));
        painter.setPen(QPen(withOpacity(m_item.color, 0.35), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Shapes::insetContinuousRoundedRect(b, 10, 0.5));
    } else if (hoverAmount() > 0) {
        painter.fillPath(background, white(0.08 * hoverAmount()));
    }
    paintSymbol(painter, b, 17);
    // The badge is painted after the symbol so that it covers the symbol's corner. Its centre sits
    // 10 right of and 10 above the middle of the box, at (28, 8) within the 36 square.
    const QString badge = shownBadge();
    if (!badge.isEmpty())
        paintBadge(painter, badge, b.center() + QPointF(10, -10), 9, 4, 1, m_item.color);
}

} // namespace orvanta

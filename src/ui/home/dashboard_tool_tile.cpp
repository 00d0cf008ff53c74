/*
 * Paints a dashboard tile by hand from its spec and leaves clicks, keys and the pressed state to
 * QAbstractButton. Entering and leaving only flip a hover flag and ask for a repaint; paintEvent
 * then reads that flag, isDown and hasFocus to choose the look.
 */
#include "ui/home/dashboard_tool_tile.h"

#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"

#include <QPainter>

namespace orvanta {

namespace {
constexpr qreal kPadding = 16;
constexpr qreal kRadius = 16;
constexpr qreal kSymbolSize = 24;
} // namespace

DashboardToolTile::DashboardToolTile(ToolTileSpec spec, QWidget* parent)
    : QAbstractButton(parent)
    , m_spec(std::move(spec))
{
    // The texts must come from m_spec here: the parameter was moved from in the initializer list.
    setObjectName(QStringLiteral("tile:") + m_spec.title);
    setText(m_spec.title);
    setAccessibleName(m_spec.title);
    setAccessibleDescription(m_spec.subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(tileHeight);
}

QSize DashboardToolTile::sizeHint() const
{
    return {200, tileHeight};
}

QSize DashboardToolTile::minimumSizeHint() const
{
    // Wide enough for the longer text plus padding: a title of 90 and a subtitle of 150 give 150 +
    // 2 * 16 = 182. The fonts must match those in paintEvent, or texts could be elided at this
    // width.
    const QFontMetrics title(TextStyles::systemFont(15, QFont::DemiBold));
    const QFontMetrics subtitle(TextStyles::systemFont(12));
    const int text = std::max(title.horizontalAdvance(m_spec.title),
                              subtitle.horizontalAdvance(m_spec.subtitle));
    return {text + 2 * static_cast<int>(kPadding), tileHeight};
}

void DashboardToolTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DashboardToolTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void DashboardToolTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF box = QRectF(rect());
    const QPainterPath shape = Shapes::continuousRoundedRect(box, kRadius);

    // Only the gradient is dimmed; opacity returns to 1 before the overlay, edge and texts.
    p.setOpacity(isDown() ? 0.7 : 0.85);
    p.fillPath(shape, m_spec.gradient.over(box));
    p.setOpacity(1);
    if (m_hovered)
        p.fillPath(shape, white(0.06));
    p.setPen(QPen(white(0.15), 1));
    p.setBrush(Qt::NoBrush);
    // An inset of half the pen's width keeps the whole stroke inside the widget, where it is not
    // clipped. The 2-wide focus ring is inset by 1 for the same reason.
    p.drawPath(Shapes::insetContinuousRoundedRect(box, kRadius, 0.5));
    if (hasFocus()) {
        p.setPen(QPen(white(0.6), 2));
        p.drawPath(Shapes::insetContinuousRoundedRect(box, kRadius, 1));
    }

    const QRectF inner = box.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    Symbols::paint(p, QRectF(inner.left(), inner.top(), kSymbolSize + 4, kSymbolSize + 4),
                   m_spec.symbol, white(0.9), kSymbolSize, QFont::Medium);

    const QFont subtitleFont = TextStyles::systemFont(12);
    const QFont titleFont = TextStyles::systemFont(15, QFont::DemiBold);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    const QFontMetricsF titleMetrics(titleFont);
    // The texts are stacked upward from the bottom. The padded area ends at 140 - 16 = 124, so
    // with text heights of 15 and 18 the subtitle starts at 109 and the title at 109 - 2 - 18 =
    // 89.
    const qreal subtitleTop = inner.bottom() - subtitleMetrics.height();
    const qreal titleTop = subtitleTop - 2 - titleMetrics.height();

    p.setFont(titleFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(inner.left(), titleTop, inner.width(), titleMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(m_spec.title, Qt::ElideRight, inner.width()));
    p.setFont(subtitleFont);
    p.setPen(white(0.6));
    p.drawText(QRectF(inner.left(), subtitleTop, inner.width(), subtitleMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               subtitleMetrics.elidedText(m_spec.subtitle, Qt::ElideRight, inner.width()));
}

} // namespace orvanta

/*
 * Paints a rounded translucent card and keeps the margins of a content layout equal to the card's
 * padding. The widget holds one modifier value: setting it rewrites the margins and schedules a
 * repaint, and the paint event then hands the whole widget rectangle to that value, which stacks
 * two fills and a border.
 */
#include "ui/kit/glass_card.h"

#include "ui/kit/shapes.h"
#include "ui/kit/theme.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta {

namespace {
// Stand-in for a blurred backdrop: a dark translucent tint over whatever lies behind.
QColor materialColor()
{
    return rgb(0.11, 0.11, 0.13, 0.72);
}
} // namespace

void GlassCardModifier::paint(QPainter& painter, const QRectF& rect) const
{
    // A rectangle without width or height, as before the first layout, draws nothing.
    if (!rect.isValid())
        return;
    const QPainterPath shape = Shapes::continuousRoundedRect(rect, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(materialColor(), 0.3));
    painter.drawPath(shape);
    painter.setBrush(white(0.07));
    painter.drawPath(shape);
    // The border lies inside the edge: its centre line is half a pixel in.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.12), 1.0));
    painter.drawPath(Shapes::insetContinuousRoundedRect(rect, cornerRadius, 0.5));
    painter.restore();
}

GlassCard::GlassCard(GlassCardModifier modifier, QWidget* parent)
    : QFrame(parent)
    , m_modifier(modifier)
    , m_layout(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    m_layout->setSpacing(0);
    setModifier(modifier);
}

void GlassCard::setModifier(GlassCardModifier modifier)
{
    m_modifier = modifier;
    // Layout margins are whole pixels, so a padding of 12.5 becomes 13 and a negative one becomes
    // 0.
    const int pad = static_cast<int>(std::lround(std::max<qreal>(0, modifier.padding)));
    m_layout->setContentsMargins(pad, pad, pad, pad);
    update();
}

void GlassCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_modifier.paint(painter, QRectF(rect()));
}

} // namespace orvanta

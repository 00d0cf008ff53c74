/*
 * Draws radio and check box indicators from the option's palette and state, and passes all other
 * primitives on to the Fusion base style. A marked indicator is a filled shape with a dot, tick or
 * dash; an unmarked one is a faint fill with a ring. One style object is shared by the controls
 * found under a root widget and lives as long as that root.
 */
#include "ui/kit/indicator_style.h"

#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace orvanta {

namespace {

// Moves each channel linearly from `a` to `b`: going 0.6 of the way from 0.2 to 1.0 gives 0.68.
// The result is opaque, as alpha is not carried over.
QColor mixed(const QColor& a, const QColor& b, double towardB)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * towardB,
                            a.greenF() + (b.greenF() - a.greenF()) * towardB,
                            a.blueF() + (b.blueF() - a.blueF()) * towardB);
}

} // namespace

// The proxy style takes ownership of the Fusion style given to it.
IndicatorStyle::IndicatorStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void IndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const
{
    const bool radio = element == PE_IndicatorRadioButton;
    if (!radio && element != PE_IndicatorCheckBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPalette& palette = option->palette;
    const bool on = (option->state & State_On) != 0;
    // State_NoChange marks the half-checked state of a three-state check box.
    const bool partly = (option->state & State_NoChange) != 0;
    const bool enabled = (option->state & State_Enabled) != 0;
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    const QColor ring = mixed(window, text, (option->state & State_MouseOver) ? 0.75 : 0.6);
    const QColor fill = palette.color(QPalette::Highlight);
    const QColor mark = palette.color(QPalette::HighlightedText);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter->setOpacity(0.45);
    // The 1.5-pixel ring is centred on the shape's edge and reaches 0.75 outside it; this inset
    // keeps it from being cut off.
    const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
    const qreal side = std::min(box.width(), box.height());
    // The largest centred square: an option of 20 by 16 leaves a box of 18 by 14, so the side is
    // 14 and the square starts 2 pixels into the box.
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    QPainterPath shape;
    if (radio)
        shape.addEllipse(square);
    else
        shape.addRoundedRect(square, side * 0.22, side * 0.22);

    if (on || partly) {
        painter->fillPath(shape, fill);
        if (radio) {
            const qreal dot = side * 0.38;
            painter->setPen(Qt::NoPen);
            painter->setBrush(mark);
            painter->drawEllipse(
                QRectF(square.center().x() - dot / 2, square.center().y() - dot / 2, dot, dot));
        } else {
            // The stroke grows with the indicator but stays legible when small: a side of 14 gives
            // 1.96, while a side of 10 would give 1.4 and is raised to 1.6.
            QPen pen(mark, std::max<qreal>(1.6, side * 0.14), Qt::SolidLine, Qt::RoundCap,
                     Qt::RoundJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            const QRectF m = square.adjusted(side * 0.24, side * 0.24, -side * 0.24, -side * 0.24);
            // The dash wins over the tick should both states be set.
            if (partly) {
                painter->drawLine(QPointF(m.left(), m.center().y()),
                                  QPointF(m.right(), m.center().y()));
            } else {
                QPainterPath check;
                check.moveTo(m.left(), m.top() + m.height() * 0.55);
                check.lineTo(m.left() + m.width() * 0.38, m.bottom());
                check.lineTo(m.right(), m.top());
                painter->drawPath(check);
            }
        }
    } else {
        painter->fillPath(shape, mixed(window, text, 0.08));
        painter->setPen(QPen(ring, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(shape);
    }
    painter->restore();
}

void IndicatorStyle::applyTo(QWidget* root)
{
    auto* style = new IndicatorStyle;
    // Setting a style on a widget doesn't hand over ownership, so the parent is what frees this
    // one.
    style->setParent(root);
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren searches all depths but leaves out the root itself.
    widgets.prepend(root);
    for (QWidget* widget : std::as_const(widgets))
        if (qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget))
            widget->setStyle(style);
}

} // namespace orvanta

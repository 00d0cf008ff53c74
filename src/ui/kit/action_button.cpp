/*
 * Draws a push button by hand and reports the size it needs, leaving click, press and focus
 * handling to QAbstractButton. Setters store a value and schedule a repaint; those that change the
 * space needed also tell the layout. The size hint and the painting take their font from one
 * helper and add up text, symbol and gap in the same way, so a change to one must be made in the
 * other or the content no longer fits its box. Hover is tracked here through enter and leave
 * events, while the pressed state is read from the base class at paint time.
 */
#include "ui/kit/action_button.h"

#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvanta {

ActionButton::ActionButton(const QString& text, Style style, ControlSize size, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_size(size)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button but a click does not give it focus, so using the mouse does not bring
    // up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void ActionButton::setButtonStyle(Style style)
{
    m_style = style;
    update();
}

void ActionButton::setControlSize(ControlSize size)
{
    m_size = size;
    // The size decides height, padding and font, so the layout has to ask for the hint again
    // before the repaint.
    updateGeometry();
    update();
}

void ActionButton::setTint(const QColor& color)
{
    m_tint = color;
    update();
}

void ActionButton::setGradient(const DiagonalGradient& gradient)
{
    m_gradient = gradient;
    update();
}

void ActionButton::setSymbol(const QString& name)
{
    m_symbol = name;
    // A symbol widens the button by its own width, plus a gap when there is text, so the layout
    // must be told.
    updateGeometry();
    update();
}

void ActionButton::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void ActionButton::setCapsule(bool capsule)
{
    m_capsule = capsule;
    update();
}

// Hides QWidget::height(): within this class an unqualified height() is the height wanted for the
// control size, not the one the widget has. Painting therefore measures rect().
int ActionButton::height() const
{
    switch (m_size) {
    case ControlSize::small:
        return 22;
    case ControlSize::regular:
        return 26;
    case ControlSize::large:
        return 32;
    }
    return 26;
}

QFont ActionButton::buttonFont() const
{
    const qreal size = m_size == ControlSize::small ? 11 : 13;
    return TextStyles::systemFont(size, m_style == Style::borderedProminent ? QFont::DemiBold
                                                                            : QFont::Medium);
}

qreal ActionButton::horizontalPadding() const
{
    switch (m_size) {
    case ControlSize::small:
        return 8;
    case ControlSize::regular:
        return 12;
    case ControlSize::large:
        return 16;
    }
    return 12;
}

// The palette is read at each call, so a button without a tint of its own follows later palette
// changes.
QColor ActionButton::tint() const
{
    return m_tint.value_or(palette().color(QPalette::Highlight));
}

QSize ActionButton::sizeHint() const
{
    const QFontMetricsF metrics(buttonFont());
    qreal width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding();
    // The 6 pixel gap counts only between a symbol and a text. A regular button with a 13 pixel
    // font and a text 50.3 wide needs 50.3 + 24 + 13 + 6 = 93.3, rounded up to 94 so that the text
    // is not cut.
    if (!m_symbol.isEmpty())
        width += buttonFont().pixelSize() + (text().isEmpty() ? 0 : 6);
    return QSize(static_cast<int>(std::ceil(width)), height());
}

void ActionButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActionButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Dimmed, but its words still readable on the dark backgrounds.
    if (!isEnabled())
        painter.setOpacity(0.55);

    const QRectF box = QRectF(rect());
    // The corner radius follows the actual height, in whole pixels: 26 gives 7 and 32 gives 9.
    const QPainterPath shape =
        m_capsule ? Shapes::capsule(box)
                  : Shapes::continuousRoundedRect(box, std::round(box.height() * 0.27));
    const bool pressed = isDown();

    QColor foreground = Qt::white;
    switch (m_style) {
    case Style::borderedProminent:
        if (m_gradient)
            painter.fillPath(shape, m_gradient->over(box));
        else
            painter.fillPath(shape, tint());
        // Pressed is tested before hovered because the pointer is normally over the button during
        // a press, and only one veil should cover the fill.
        if (pressed)
            painter.fillPath(shape, black(0.2));
        else if (m_hovered)
            painter.fillPath(shape, white(0.08));
        break;
    case Style::bordered:
        painter.fillPath(shape, white(pressed ? 0.2 : m_hovered ? 0.15 : 0.1));
        painter.setPen(QPen(white(0.08), 1));
        // The inset of half the pen's width keeps the one pixel line wholly inside the widget,
        // where it is not clipped.
        painter.drawPath(
            Shapes::insetContinuousRoundedRect(box, std::round(box.height() * 0.27), 0.5));
        break;
    case Style::plain:
        foreground = m_tint.value_or(Qt::white);
        if (pressed)
            painter.setOpacity(painter.opacity() * 0.6);
        break;
    }
    // An explicit text colour wins over whatever the style chose, and colours the symbol as well.
    foreground = m_textColor.value_or(foreground);

    const QFont font = buttonFont();
    const QFontMetricsF metrics(font);
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal symbolSize = font.pixelSize();
    const qreal gap = (m_symbol.isEmpty() || text().isEmpty()) ? 0 : 6;
    const qreal contentWidth = textWidth + (m_symbol.isEmpty() ? 0 : symbolSize + gap);
    // Symbol, gap and text are centred as one block; x then moves from left to right through it.
    qreal x = box.center().x() - contentWidth / 2;
    if (!m_symbol.isEmpty()) {
        Symbols::paint(painter,
                       QRectF(x, box.center().y() - symbolSize / 2, symbolSize, symbolSize),
                       m_symbol, foreground, symbolSize);
        x += symbolSize + gap;
    }
    painter.setFont(font);
    painter.setPen(foreground);
    // The extra pixel leaves room for rounding in the measured width.
    painter.drawText(QRectF(x, box.top(), textWidth + 1, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());

    if (hasFocus()) {
        // The ring is drawn last and at full opacity, so neither the fill nor a dimmed state hides
        // it. The brush is cleared because drawPath also fills, which would cover the content.
        painter.setOpacity(1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(palette().color(QPalette::Highlight), 0.8), 2));
        painter.drawPath(
            Shapes::insetContinuousRoundedRect(box, std::round(box.height() * 0.27), 1));
    }
}

} // namespace orvanta

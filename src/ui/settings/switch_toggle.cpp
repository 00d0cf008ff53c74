/*
 * Draws a labelled switch on top of QAbstractButton, which keeps the checked state, handles clicks
 * and keys, and emits the signals. The size hints and the painting share the same track and gap
 * constants, so the room asked for matches what is drawn.
 */
#include "ui/settings/switch_toggle.h"

#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QPainter>

namespace orvanta {

namespace {
constexpr int kTrackWidth = 32;
constexpr int kTrackHeight = 18;
constexpr int kGap = 12;
} // namespace

SwitchToggle::SwitchToggle(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setFont(TextStyles::font(TextStyle::body));
    setCursor(Qt::PointingHandCursor);
    // The row stretches across its layout, which is what pushes the switch to the far edge.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SwitchToggle::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The taller of the text and the track, plus 6 pixels: never less than 24 high.
    return {metrics.horizontalAdvance(text()) + kGap + kTrackWidth,
            std::max(metrics.height(), kTrackHeight) + 6};
}

QSize SwitchToggle::minimumSizeHint() const
{
    // Leaves 40 pixels for the label, 84 in total; a longer label is elided when painted.
    return {kTrackWidth + kGap + 40, sizeHint().height()};
}

void SwitchToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect textRect(0, 0, width() - kTrackWidth - kGap, height());
    painter.setPen(isEnabled() ? Theme::textPrimary() : Theme::textTertiary());
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));

    const QRectF track(width() - kTrackWidth, (height() - kTrackHeight) / 2.0, kTrackWidth,
                       kTrackHeight);
    QColor fill = isChecked() ? palette().color(QPalette::Highlight) : white(0.18);
    if (!isEnabled())
        fill = withOpacity(fill, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    const qreal knob = kTrackHeight - 4;
    // The knob is 14 wide and keeps 2 pixels from the track's edge. In a row 200 wide the track
    // runs from 168 to 200, so the knob starts at 170 when off and at 184 when on.
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(isEnabled() ? QColor(Qt::white) : white(0.6));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(palette().color(QPalette::Highlight), 0.6), 2));
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), kTrackHeight / 2.0 + 1,
                                kTrackHeight / 2.0 + 1);
    }
}

} // namespace orvanta

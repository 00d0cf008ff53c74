/*
 * Shows a short text in a floating rounded box that fades in and out. The widget is larger than
 * the visible bubble by a margin on each side, which leaves room for the shadow, so positions are
 * converted between the two. present() and dismiss() record what is wanted and both go through
 * fadeTo(), which runs one fade at a time from the current opacity; the widget is hidden only
 * after a fade-out has ended.
 */
#include "ui/shell/sidebar_tooltip_bubble.h"

#include "ui/kit/animations.h"
#include "ui/kit/glow.h"
#include "ui/kit/shapes.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace orvanta {

namespace {
QFont bubbleFont()
{
    return TextStyles::systemFont(11, QFont::Medium);
}
} // namespace

SidebarTooltipBubble::SidebarTooltipBubble(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("sidebarTooltip"));
    // The bubble overlaps other widgets of the window; pointer events pass through to them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

QSize SidebarTooltipBubble::bubbleSize() const
{
    const QFontMetricsF metrics(bubbleFont());
    // Rounded up so that a fractional text width is not clipped; the 16 and 8 are the padding of
    // both sides together.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text) + 16)),
                 static_cast<int>(std::ceil(metrics.height() + 8)));
}

QPoint SidebarTooltipBubble::bubbleTopLeft() const
{
    return pos() + QPoint(kMargin, kMargin);
}

void SidebarTooltipBubble::present(const QString& text, const QPoint& topLeft)
{
    m_text = text;
    m_presented = true;
    const QSize size = bubbleSize();
    // A bubble wanted at (60, 100) puts the widget at (54, 94) and makes it 12 wider and taller
    // than the bubble.
    setGeometry(QRect(topLeft - QPoint(kMargin, kMargin), size + QSize(2 * kMargin, 2 * kMargin)));
    show();
    raise();
    fadeTo(1);
    update();
}

void SidebarTooltipBubble::dismiss()
{
    if (!m_presented)
        return;
    m_presented = false;
    fadeTo(0);
}

void SidebarTooltipBubble::fadeTo(double target)
{
    // A fade still running would keep writing the opacity against the new one.
    if (m_fade)
        m_fade->stop();
    const int duration = Animations::durationMs(0.15);
    // With no duration there is no animation to report its end, so the opacity and visibility are
    // set at once.
    if (duration == 0) {
        m_opacity = target;
        setVisible(target > 0);
        update();
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(m_opacity);
    fade->setEndValue(target);
    fade->setDuration(duration);
    fade->setEasingCurve(Animations::easeInOut());
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toDouble();
        update();
    });
    connect(fade, &QVariantAnimation::finished, this, [this, target] {
        // Visibility depends on the wish as well as the target: a bubble presented again by now
        // must stay.
        if (target <= 0 && !m_presented)
            hide();
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SidebarTooltipBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(m_opacity);
    const QRectF body(kMargin, kMargin, bubbleSize().width(), bubbleSize().height());
    const QPainterPath shape = Shapes::continuousRoundedRect(body, 6);

    // The mask is sized in device pixels and tagged with the ratio, so the shadow's outline stays
    // sharp on high-density screens.
    QPixmap mask(body.size().toSize() * devicePixelRatioF());
    mask.setDevicePixelRatio(devicePixelRatioF());
    mask.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the pixmap is used below.
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing, true);
        m.fillPath(Shapes::continuousRoundedRect(QRectF(QPointF(0, 0), body.size()), 6), Qt::black);
    }
    // Painted before the body, which covers all but the part of the shadow that spreads beyond it.
    Glow::paint(painter, mask, body.center(), black(0.4), 4, QPointF(0, 2));

    painter.fillPath(shape, QColor::fromRgbF(0.15f, 0.15f, 0.15f));
    painter.setFont(bubbleFont());
    painter.setPen(Qt::white);
    painter.drawText(body, Qt::AlignCenter, m_text);
}

} // namespace orvanta

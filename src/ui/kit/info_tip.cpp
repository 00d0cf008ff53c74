/*
 * Shows a small symbol and, while the pointer is on it, a popover with the help text. Enter, leave
 * and hide events all go through one setter, which builds the popover when it opens and destroys
 * it when it closes. The flag and the guarded pointer change together there, before the signal
 * goes out.
 */
#include "ui/kit/info_tip.h"

#include "ui/kit/popover_bubble.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {

InfoTip::InfoTip(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

InfoTip::~InfoTip()
{
    // The guarded pointer is null if the bubble has already gone, and deleting null does nothing.
    delete m_popover;
}

void InfoTip::setText(const QString& text)
{
    m_text = text;
    // The label copies the text when the popover is built, so an open one is rebuilt; listeners
    // hear false, then true.
    if (m_isPresented) {
        setPresented(false);
        setPresented(true);
    }
}

QWidget* InfoTip::popover() const
{
    return m_popover;
}

void InfoTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Symbols::paint(painter, QRectF(rect()), u"info.circle", Theme::textSecondary(), 11);
}

void InfoTip::enterEvent(QEnterEvent* event)
{
    setPresented(true);
    QWidget::enterEvent(event);
}

void InfoTip::leaveEvent(QEvent* event)
{
    setPresented(false);
    QWidget::leaveEvent(event);
}

void InfoTip::hideEvent(QHideEvent* event)
{
    setPresented(false);
    QWidget::hideEvent(event);
}

void InfoTip::setPresented(bool presented)
{
    // A hide may follow a leave; the second call stops here, so the signal marks real changes.
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    if (presented) {
        auto* bubble = new PopoverBubble(this);
        auto* label =
            new TextLabel(m_text, TextStyles::systemFont(12), Theme::textPrimary(), bubble);
        label->setWordWrap(true);
        label->setContentsMargins(10, 10, 10, 10);
        // At most 260 wide, as tall as the whole text needs.
        const int natural = label->fontMetrics().horizontalAdvance(m_text) + 20 + 2;
        // The 20 covers the label's side margins and 2 is spare: text 100 wide gives 122, while
        // 300 gives 322 and is cut to 260, where it wraps.
        label->setFixedWidth(std::min(260, natural));
        // The height depends on the wrapping, so the width must be fixed first.
        label->setFixedHeight(label->heightForWidth(label->width()));
        bubble->contentLayout()->addWidget(label);
        m_popover = bubble;
        bubble->showAtAnchor();
    } else {
        delete m_popover;
    }
    Q_EMIT presentedChanged(presented);
}

} // namespace orvanta

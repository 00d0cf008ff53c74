/*
 * Paints the rows of the cleanup list by hand and turns left-button releases over two painted
 * rectangles into buttonClicked. One set of measurements serves every step: sizeHint reserves the
 * height that cardHeight adds up, paintCard walks down the card in the same steps, and buttonRect
 * gives both the painted place and the hit area of a button. Groups and the enabled state come
 * from ContactGroupListModel; with another model nothing is painted and clicks are not handled. A
 * change of spacing therefore has to reach cardHeight and paintCard together.
 */
#include "ui/contacts/contact_group_delegate.h"

#include "ui/contacts/contact_group_list_model.h"
#include "ui/kit/action_button.h"
#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace orvanta {

namespace {

constexpr int kOuterPadding = 16; // around the list
// The same gap lies below each card: sizeHint adds it to the item's height and cardRect takes it
// off again.
constexpr int kGap = 12;          // between the count line and the cards
constexpr int kCardPadding = 12;
constexpr int kCardSpacing = 8;
constexpr int kLineSpacing = 2;
constexpr int kSymbolSize = 24;
constexpr int kSymbolGap = 8;
constexpr int kButtonSpacing = 8;

QFont captionFont()
{
    return TextStyles::font(TextStyle::caption);
}
QFont captionMediumFont()
{
    return TextStyles::font(TextStyle::caption, QFont::Medium);
}
QFont nameFont()
{
    return TextStyles::font(TextStyle::body, QFont::Medium);
}
QFont countFont()
{
    return TextStyles::font(TextStyle::subheadline);
}

int lineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

// Counts the name plus one line each for phone and e-mail, however many are stored: three numbers
// and no address give 2.
int linesOf(const Contact& contact)
{
    return 1 + (contact.phoneNumbers.isEmpty() ? 0 : 1) +
           (contact.emailAddresses.isEmpty() ? 0 : 1);
}

void drawLine(QPainter* painter, const QRect& box, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment alignment = Qt::AlignLeft)
{
    painter->setFont(font);
    painter->setPen(color);
    // Elided to the box, so a long name or reason ends in an ellipsis instead of running out of
    // the card.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width());
    painter->drawText(box, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

} // namespace

ContactGroupDelegate::ContactGroupDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_merge(new ActionButton(QStringLiteral("Merge"), ActionButton::Style::borderedProminent,
                               ActionButton::ControlSize::small))
    , m_delete(new ActionButton(QStringLiteral("Delete Duplicates"), ActionButton::Style::bordered,
                                ActionButton::ControlSize::small))
{
    // The buttons are painted from these two, never shown themselves.
    for (ActionButton* button : {m_merge, m_delete}) {
        button->setAttribute(Qt::WA_DontShowOnScreen);
        // Polished first, so that the size hint is taken with the style applied.
        button->ensurePolished();
        button->resize(button->sizeHint());
    }
}

ContactGroupDelegate::~ContactGroupDelegate()
{
    // The buttons were created without a parent, so no parent widget deletes them.
    delete m_merge;
    delete m_delete;
}

// `lines` includes the name. With a name 16 high and captions 14 high, one line gives max(24, 16)
// = 24, the symbol's height, and three lines give 16 + 2 * (2 + 14) = 48.
int ContactGroupDelegate::contactRowHeight(int lines) const
{
    const int text =
        lineHeight(nameFont()) + (lines - 1) * (kLineSpacing + lineHeight(captionFont()));
    return std::max(kSymbolSize, text);
}

int ContactGroupDelegate::cardHeight(const ContactDuplicateGroup& group) const
{
    // With a caption 14 high, a button 22 high and two contact rows of 32: 12 + 14 + 8, then 2 *
    // (32 + 8), then 22 + 12, which makes 148.
    int height = kCardPadding + lineHeight(captionFont()) + kCardSpacing;
    for (const Contact& contact : group.contacts)
        height += contactRowHeight(linesOf(contact)) + kCardSpacing;
    return height + m_merge->sizeHint().height() + kCardPadding;
}

QSize ContactGroupDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    // Items span the whole viewport; the option's rectangle is the fallback once the view is gone.
    const int width = m_view ? m_view->viewport()->width() : option.rect.width();
    const auto* model = qobject_cast<const ContactGroupListModel*>(index.model());
    const ContactDuplicateGroup* group = model ? model->groupAt(index.row()) : nullptr;
    if (!group)
        return {width, kOuterPadding + lineHeight(countFont()) + kGap};
    return {width, cardHeight(*group) + kGap};
}

QRect ContactGroupDelegate::cardRect(const QRect& itemRect) const
{
    return itemRect.adjusted(kOuterPadding, 0, -kOuterPadding, -kGap);
}

QRect ContactGroupDelegate::buttonRect(const QRect& itemRect, Button button) const
{
    const QRect card = cardRect(itemRect);
    const QSize deleteSize = m_delete->sizeHint();
    const QSize mergeSize = m_merge->sizeHint();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. For a card at x = 16
    // that is 368 wide the edge is 384: a delete button 110 wide starts at 384 - 12 - 110 = 262,
    // and a merge button 50 wide at 262 - 8 - 50 = 204.
    const int bottom = card.bottom() + 1 - kCardPadding;
    const QRect deleteRect(card.right() + 1 - kCardPadding - deleteSize.width(),
                           bottom - deleteSize.height(), deleteSize.width(), deleteSize.height());
    if (button == Button::deleteDuplicates)
        return deleteRect;
    return {deleteRect.left() - kButtonSpacing - mergeSize.width(), bottom - mergeSize.height(),
            mergeSize.width(), mergeSize.height()};
}

void ContactGroupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ContactGroupListModel*>(index.model());
    if (!model)
        return;
    // The helpers change font, pen and render hints without putting them back, and the view goes
    // on using this painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (const ContactDuplicateGroup* group = model->groupAt(index.row())) {
        paintCard(painter, option.rect, *group, model->actionsEnabled());
    } else {
        // The count line, inside the list's padding and its own.
        const QRect line(option.rect.left() + 2 * kOuterPadding, option.rect.top() + kOuterPadding,
                         option.rect.width() - 4 * kOuterPadding, lineHeight(countFont()));
        drawLine(painter, line, index.data().toString(), countFont(), Theme::textSecondary());
    }
    painter->restore();
}

void ContactGroupDelegate::paintCard(QPainter* painter, const QRect& itemRect,
                                     const ContactDuplicateGroup& group, bool enabled) const
{
    const QRect card = cardRect(itemRect);
    painter->fillPath(Shapes::continuousRoundedRect(QRectF(card), 8), white(0.07));
    const QRect inner = card.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);

    int y = inner.top();
    const int captionHeight = lineHeight(captionFont());
    const QString count = QString::number(group.contacts.size()) + QStringLiteral(" contacts");
    // The 2 extra pixels keep drawLine from eliding a count that fits exactly. The reason then
    // gets what is left of the line, less a gap of 8.
    const int countWidth = QFontMetrics(captionMediumFont()).horizontalAdvance(count) + 2;
    drawLine(painter, QRect(inner.right() + 1 - countWidth, y, countWidth, captionHeight), count,
             captionMediumFont(), Theme::textPrimary(), Qt::AlignRight);
    drawLine(painter, QRect(inner.left(), y, inner.width() - countWidth - 8, captionHeight),
             QStringLiteral("Reason: ") + group.reason, captionFont(), Theme::textSecondary());
    y += captionHeight + kCardSpacing;

    const int nameHeight = lineHeight(nameFont());
    const int textLeft = inner.left() + kSymbolSize + kSymbolGap;
    const int textWidth = inner.right() + 1 - textLeft;
    for (const Contact& contact : group.contacts) {
        const int rowHeight = contactRowHeight(linesOf(contact));
        Symbols::paint(
            *painter,
            QRectF(inner.left(), y + (rowHeight - kSymbolSize) / 2.0, kSymbolSize, kSymbolSize),
            u"person.circle", Theme::textSecondary(), kSymbolSize);
        // Text and symbol are each centred in the row. A name 16 high alone in a row of 24 starts
        // 4 below its top; in a row of 48 the symbol starts 12 below.
        const int textHeight = nameHeight + (linesOf(contact) - 1) * (kLineSpacing + captionHeight);
        int line = y + (rowHeight - textHeight) / 2;
        drawLine(painter, QRect(textLeft, line, textWidth, nameHeight), contactNameLine(contact),
                 nameFont(), Theme::textPrimary());
        line += nameHeight + kLineSpacing;
        // Without a phone number `line` does not advance, so the e-mail address moves up into its
        // place, as linesOf counted.
        if (!contact.phoneNumbers.isEmpty()) {
            drawLine(painter, QRect(textLeft, line, textWidth, captionHeight),
                     contact.phoneNumbers.front().value, captionFont(), Theme::textSecondary());
            line += captionHeight + kLineSpacing;
        }
        if (!contact.emailAddresses.isEmpty())
            drawLine(painter, QRect(textLeft, line, textWidth, captionHeight),
                     contact.emailAddresses.front().value, captionFont(), Theme::textSecondary());
        y += rowHeight + kCardSpacing;
    }

    for (auto [button, which] :
         {std::pair{m_merge, Button::merge}, std::pair{m_delete, Button::deleteDuplicates}}) {
        const QRect box = buttonRect(itemRect, which);
        button->setEnabled(enabled);
        button->resize(box.size());
        painter->save();
        painter->translate(box.topLeft());
        // DrawChildren without DrawWindowBackground lets the card's fill show around the button.
        // The painter is moved to the box first because the target offset is zero.
        button->render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter->restore();
    }
}

bool ContactGroupDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                       const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* list = qobject_cast<const ContactGroupListModel*>(model);
    // The count line has no buttons, so its events are left unhandled.
    if (!list || !list->groupAt(index.row()))
        return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    for (const Button button : {Button::merge, Button::deleteDuplicates}) {
        if (!buttonRect(option.rect, button).contains(mouse->position().toPoint()))
            continue;
        // The press is taken but only the release emits. While actions are off, a click on a
        // button is still reported as handled, without a signal.
        if (event->type() == QEvent::MouseButtonRelease && list->actionsEnabled())
            Q_EMIT buttonClicked(index.row(), button);
        return true;
    }
    return false;
}

} // namespace orvanta

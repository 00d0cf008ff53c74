/*
 * Draws a whole rule row by hand and finds out by geometry which part was clicked, as the row
 * holds no real widgets. Three static functions derive the switch, picker and text rectangles from
 * the row rectangle, and painting, sizing and hit testing share them, so a changed measure moves
 * the picture and the click area together. The contents come from the model's roles. A left
 * release on the switch writes through the list model, while one on the picker only emits a signal
 * with the place where a menu can open.
 */
#include "ui/settings/auto_mark_rule_delegate.h"

#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/settings/auto_mark_rule_list_model.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

namespace orvanta {

namespace {

using Model = AutoMarkRuleListModel;

// Measures of a row, from left to right: margin, handle, switch, symbol, text, picker, position
// label, margin. The text gets what the fixed parts leave over.
constexpr int kMargin = 8;
constexpr int kVerticalPadding = 2 + 6;
constexpr int kHandle = 16;
constexpr int kSwitchWidth = 28;
constexpr int kSwitchHeight = 16;
constexpr int kSymbolFrame = 20;
constexpr int kPickerWidth = 130;
constexpr int kPickerHeight = 22;
constexpr int kPositionWidth = 30;
constexpr int kSpacing = 8;

QFont nameFont()
{
    return TextStyles::font(TextStyle::body, QFont::Medium);
}

QFont captionFont()
{
    return TextStyles::font(TextStyle::caption);
}

} // namespace

AutoMarkRuleDelegate::AutoMarkRuleDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QRect AutoMarkRuleDelegate::switchRect(const QRect& row)
{
    // Counted from the left edge: in a row that starts at 0 the switch begins at 8 + 16 + 8 = 32
    // and, being 28 wide, ends with pixel 59.
    const int x = row.left() + kMargin + kHandle + kSpacing;
    return {x, row.center().y() - kSwitchHeight / 2, kSwitchWidth, kSwitchHeight};
}

QRect AutoMarkRuleDelegate::pickerRect(const QRect& row)
{
    // Counted from the right edge, so the picker keeps its distance from the position label at any
    // width. In a row 460 wide, right() is 459 and x is 459 - 8 - 30 - 8 - 130 = 283.
    const int x = row.right() - kMargin - kPositionWidth - kSpacing - kPickerWidth;
    return {x, row.center().y() - kPickerHeight / 2, kPickerWidth, kPickerHeight};
}

QRect AutoMarkRuleDelegate::textRect(const QRect& row)
{
    // QRect::right() is the last pixel inside, hence the + 1. In a row 460 wide the text starts at
    // 59 + 1 + 8 + 20 + 6 = 94 and ends at 283 - 8 = 275, which makes it 181 wide. Rows narrower
    // than 319 get the minimum of 40, so the wrapping width stays positive.
    const int left = switchRect(row).right() + 1 + kSpacing + kSymbolFrame + 6;
    const int right = pickerRect(row).left() - kSpacing;
    return {left, row.top() + kVerticalPadding, std::max(40, right - left),
            row.height() - 2 * kVerticalPadding};
}

QSize AutoMarkRuleDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    // The row spans the list's viewport; the description wraps within what is left of it.
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    // Without a usable width yet, a plausible one is assumed so that the description can still be
    // wrapped.
    if (width <= 0)
        width = 460;
    // Only the width of this rectangle is used, so the row height of 100 does not matter.
    const QRect text = textRect(QRect(0, 0, width, 100));
    const QFontMetrics name(nameFont());
    const QFontMetrics caption(captionFont());
    // Has to wrap with the same font, width and flags as paint(), or the description would not fit
    // the height reserved here.
    const QRect description =
        caption.boundingRect(QRect(0, 0, text.width(), 1000), Qt::TextWordWrap,
                             index.data(Model::DescriptionRole).toString());
    // The text block or the picker decides, whichever is taller: a name 16 high above a
    // description 26 high gives 44, plus 2 * 8 of padding makes 60.
    return {width, std::max(kPickerHeight, name.height() + 2 + description.height()) +
                       2 * kVerticalPadding};
}

void AutoMarkRuleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // The view goes on using this painter for other items, so pen, brush, font and hints are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(row, withOpacity(option.palette.color(QPalette::Highlight), 0.25));
    // The line marks the top edge of a row, so the first row goes without.
    if (index.row() > 0) {
        painter->setPen(QPen(white(0.08), 1));
        painter->drawLine(row.left() + kMargin, row.top(), row.right() - kMargin, row.top());
    }

    // Drag handle.
    Symbols::paint(*painter, QRectF(row.left() + kMargin, row.top(), kHandle, row.height()),
                   u"line.3.horizontal", Theme::textTertiary(), 14);

    // The switch.
    const bool enabled = index.data(Model::EnabledRole).toBool();
    const QRectF track = switchRect(row);
    painter->setPen(Qt::NoPen);
    painter->setBrush(enabled ? option.palette.color(QPalette::Highlight) : white(0.18));
    painter->drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob leaves 2 around it: 12 across in a track 16 high. With the track from 32 to 60, its
    // left edge is at 34 when off and at 46 when on.
    const qreal knob = track.height() - 4;
    painter->setBrush(Qt::white);
    painter->drawEllipse(
        QRectF(enabled ? track.right() - 2 - knob : track.left() + 2, track.top() + 2, knob, knob));

    // Symbol, name and description.
    const QRect text = textRect(row);
    Symbols::paint(*painter,
                   QRectF(text.left() - 6 - kSymbolFrame, row.top(), kSymbolFrame, row.height()),
                   index.data(Model::SymbolNameRole).toString(),
                   option.palette.color(QPalette::Highlight), 16);
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics captionMetrics(captionFont());
    const QString description = index.data(Model::DescriptionRole).toString();
    const QRect descriptionBox =
        captionMetrics.boundingRect(QRect(0, 0, text.width(), 1000), Qt::TextWordWrap, description);
    // Name, gap of 2 and description are centred in the row as one block.
    const int blockHeight = nameMetrics.height() + 2 + descriptionBox.height();
    const int top = row.center().y() - blockHeight / 2;
    painter->setFont(nameFont());
    painter->setPen(Theme::textPrimary());
    // The name is cut to one line with an ellipsis, whereas the description wraps, which is why
    // only the latter makes a row taller.
    painter->drawText(QRect(text.left(), top, text.width(), nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                             text.width()));
    painter->setFont(captionFont());
    painter->setPen(Theme::textSecondary());
    painter->drawText(
        QRect(text.left(), top + nameMetrics.height() + 2, text.width(), descriptionBox.height()),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, description);

    // The direction picker, drawn as a pop-up button.
    const QRectF picker = pickerRect(row);
    painter->setPen(QPen(white(0.14), 1));
    painter->setBrush(white(0.08));
    // The inset of half a pixel puts the outline, 1 wide, on whole pixels and keeps it inside the
    // picker.
    painter->drawRoundedRect(picker.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter->setFont(TextStyles::font(TextStyle::callout));
    painter->setPen(Theme::textPrimary());
    // The 20 kept free at the right hold the chevron, which lies from 18 to 4 before the edge.
    painter->drawText(picker.adjusted(8, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Model::DirectionLabelRole).toString());
    Symbols::paint(*painter, QRectF(picker.right() - 18, picker.top(), 14, picker.height()),
                   u"chevron.down", Theme::textSecondary(), 12);

    // Position label.
    painter->setFont(captionFont());
    painter->setPen(Theme::textTertiary());
    painter->drawText(
        QRect(row.right() - kMargin - kPositionWidth, row.top(), kPositionWidth, row.height()),
        Qt::AlignRight | Qt::AlignVCenter, index.data(Model::PositionTextRole).toString());
    painter->restore();
}

bool AutoMarkRuleDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                       const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // The row reacts to the release, not the press; other events take the base class's way.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    const int row = index.row();
    // The id goes along with the row number, so that the receiver can tell whether the row still
    // stands for the same rule.
    const QString id = index.data(Model::RuleIDRole).toString();
    auto* rules = qobject_cast<AutoMarkRuleListModel*>(model);
    // The target is 4 larger on each side, 36 by 24, as the switch is small. With a model of
    // another type the click is not taken as a switch click.
    if (switchRect(option.rect).adjusted(-4, -4, 4, 4).contains(at) && rules) {
        rules->writeEnabled(row, id, !index.data(Model::EnabledRole).toBool());
        return true;
    }
    if (pickerRect(option.rect).contains(at)) {
        // The rectangle is in viewport coordinates; moving its top left corner to the screen
        // position keeps the size.
        QRect global = pickerRect(option.rect);
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
            global.moveTopLeft(view->viewport()->mapToGlobal(global.topLeft()));
        Q_EMIT pickerClicked(row, id, global);
        return true;
    }
    return false;
}

} // namespace orvanta

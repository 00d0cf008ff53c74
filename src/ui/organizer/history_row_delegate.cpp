/*
 * Feeds the history list from the shared state and draws each row by hand, buttons included. The
 * model keeps no copy: its rows are read from the state on demand, and the state's signals tell
 * the view when to reload or repaint. The delegate fetches the whole entry through entryAt() both
 * to paint a row and to handle a click on it. Painting and hit testing share undoRect() and
 * removeRect(), so a button is clickable exactly where it is drawn. The delegate acts on nothing
 * itself; it emits the entry's id for others to handle.
 */
#include "ui/organizer/history_row_delegate.h"

#include "organizer/organization_history_state.h"
#include "organizer/organization_system_info.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

constexpr int kSideMargin = 16;
constexpr int kButtonHeight = 22;
constexpr int kUndoWidth = 52;
constexpr int kRemoveWidth = 30;
constexpr int kButtonGap = 8;

// The families are tried in order, and the style hint steers Qt to another fixed-width font if
// neither is installed.
QFont monospaced(int pixels)
{
    QFont font = TextStyles::systemFont(pixels);
    font.setFamilies({u"DejaVu Sans Mono"_s, u"monospace"_s});
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Draws either the symbol or the text: a non-empty symbol wins and the text is then ignored. The
// save and restore keep the reduced opacity of a disabled button from spreading to whatever is
// painted next.
void paintButton(QPainter& p, const QRect& box, const QString& text, const QString& symbol,
                 const QColor& color, bool enabled)
{
    p.save();
    p.setOpacity(enabled ? 1.0 : 0.4);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(box), 6, 6);
    p.fillPath(shape, white(0.12));
    if (!symbol.isEmpty()) {
        Symbols::paint(p, QRectF(box), symbol, color, 14);
    } else {
        p.setPen(color);
        p.setFont(TextStyles::systemFont(11, QFont::Medium));
        p.drawText(box, Qt::AlignCenter, text);
    }
    p.restore();
}

// A capsule badge with a symbol and a label; returns its width.
int paintBadge(QPainter& p, QPoint at, int height, const QString& symbol, const QString& text,
               const QColor& color)
{
    const QFont font = TextStyles::systemFont(10, QFont::Medium);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const int iconWidth = symbol.isEmpty() ? 0 : 14;
    // Five pixels of padding on each side of the icon slot and the text. With a symbol and a text
    // 60 wide this is 5 + 14 + 60 + 5 = 84; without a symbol, 70.
    const int width = 5 + iconWidth + textWidth + 5;
    const QRect box(at.x(), at.y(), width, height);
    QPainterPath capsule;
    // A radius of half the height makes the ends semicircles, for example 7.5 for a badge 15 high.
    capsule.addRoundedRect(QRectF(box), height / 2.0, height / 2.0);
    p.fillPath(capsule, withOpacity(color, 0.15));
    if (!symbol.isEmpty())
        Symbols::paint(p, QRectF(box.x() + 5, box.y(), 12, height), symbol, color, 11);
    // Pen and font stay changed after the call, as there is no save here; the caller has to set
    // its own before drawing more text.
    p.setPen(color);
    p.setFont(font);
    p.drawText(QRect(box.x() + 5 + iconWidth, box.y(), textWidth + 1, height), Qt::AlignVCenter,
               text);
    return width;
}

} // namespace

HistoryListModel::HistoryListModel(OrganizationHistoryState& state, QObject* parent)
    : QAbstractListModel(parent)
    , m_state(state)
{
    // A full reset makes views drop their indexes and read every row again, so no track is kept of
    // which entries came or went.
    connect(&state, &OrganizationHistoryState::entriesChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // The Undo buttons are dimmed while an undo runs.
    connect(&state, &OrganizationHistoryState::rollingBackChanged, this, [this] {
        // An empty list has no first or last index to report, hence the guard. The rows themselves
        // are unchanged; the signal just makes the view repaint them.
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    });
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_state.entries().size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    // Supplies just the time text and the id; the delegate takes everything else from entryAt().
    // An invalid index has row -1, for which entryAt() gives null.
    const HistoryEntry* entry = entryAt(index.row());
    if (!entry || !index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return historyTimeText(entry->summary.timestamp);
    if (role == Qt::UserRole)
        return entry->summary.id;
    return {};
}

// The pointer leads into the state's own list, so use it at once and do not keep it past a change
// of the entries.
const HistoryEntry* HistoryListModel::entryAt(int row) const
{
    if (row < 0 || row >= m_state.entries().size())
        return nullptr;
    return &m_state.entries()[row];
}

bool HistoryListModel::actionsEnabled() const
{
    return !m_state.isRollingBack();
}

HistoryRowDelegate::HistoryRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// QRect::right() is the last pixel inside the rectangle, so the 1 is added to get the true edge.
// For a row at 0,0 of 400 by 78 the left is 399 + 1 - 16 - 30 = 354 and the top (78 - 22) / 2 =
// 28.
QRect HistoryRowDelegate::removeRect(const QRect& row)
{
    return QRect(row.right() + 1 - kSideMargin - kRemoveWidth,
                 row.top() + (row.height() - kButtonHeight) / 2, kRemoveWidth, kButtonHeight);
}

// Placed relative to the trash button, so moving that one moves both. In the same 400-wide row the
// left is 354 - 8 - 52 = 294.
QRect HistoryRowDelegate::undoRect(const QRect& row)
{
    const QRect remove = removeRect(row);
    return QRect(remove.left() - kButtonGap - kUndoWidth, remove.top(), kUndoWidth, kButtonHeight);
}

// The gap between the buttons belongs to neither: in a 400-wide row Undo covers x 294 to 345 and
// the trash starts at 354, so a point at x 350 gives none.
HistoryRowDelegate::Button HistoryRowDelegate::buttonAt(const QRect& row, const QPoint& point)
{
    if (undoRect(row).contains(point))
        return Button::undo;
    if (removeRect(row).contains(point))
        return Button::remove;
    return Button::none;
}

// The height is fixed because paint() stacks its three lines at fixed offsets: 12 + 17 + 4 + 14 +
// 4 + 14 = 65 of the 78 pixels.
QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), kRowHeight);
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    // The cast needs the view to use HistoryListModel directly; with a proxy model in between it
    // gives null and the row stays blank.
    const auto* model = qobject_cast<const HistoryListModel*>(index.model());
    const HistoryEntry* entry = model ? model->entryAt(index.row()) : nullptr;
    if (!entry)
        return;
    const ManifestSummary& m = entry->summary;
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    if (index.row() % 2 == 1)
        p.fillRect(row, white(0.04));
    // The divider under every row, at 30 % of a divider's strength.
    p.fillRect(QRect(row.left(), row.bottom(), row.width(), 1), white(0.1 * 0.3));

    const QColor secondary = Theme::textSecondary();
    const QColor tertiary = Theme::textTertiary();
    int x = row.left() + kSideMargin;
    const QFont iconFont = TextStyles::font(TextStyle::title2);
    Symbols::paint(p, QRectF(x, row.top(), 32, row.height()), iconName(m.system), secondary,
                   QFontInfo(iconFont).pixelSize());
    x += 32 + 12;

    // The width kept free for the trailing end; the two buttons with their gap take 52 + 8 + 30 =
    // 90.
    const int trailing = entry->inProgress ? 90 : kUndoWidth + kButtonGap + kRemoveWidth;
    const int textRight = row.right() - kSideMargin - trailing - 12;
    // In a 400-wide row textRight is 399 - 16 - 90 - 12 = 281 and x is 60, leaving 221 for the
    // text. The floor of 40 keeps the width positive in a very narrow row.
    const int textWidth = std::max(40, textRight - x);
    int y = row.top() + 12;

    // Line 1: the time and, when the destination cannot be reached, the badge.
    const QFont timeFont = TextStyles::systemFont(13, QFont::Medium);
    const QString time = historyTimeText(m.timestamp);
    p.setFont(timeFont);
    p.setPen(Theme::textPrimary());
    const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(time);
    p.drawText(QRect(x, y, timeWidth + 1, 17), Qt::AlignLeft | Qt::AlignVCenter, time);
    if (!entry->reachable)
        paintBadge(p, QPoint(x + timeWidth + 6, y + 1), 15,
                   u"externaldrive.badge.exclamationmark"_s, u"Drive offline"_s,
                   Theme::systemOrange());
    y += 17 + 4;

    // Line 2: the system and the number of files.
    const QFont small = TextStyles::systemFont(11);
    p.setFont(small);
    p.setPen(secondary);
    const QString system = displayName(m.system);
    const int systemWidth = QFontMetrics(small).horizontalAdvance(system);
    p.drawText(QRect(x, y, systemWidth + 1, 14), Qt::AlignLeft | Qt::AlignVCenter, system);
    p.drawText(QRect(x + systemWidth + 8, y, textWidth, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(m.moveCount) + u" files"_s);
    y += 14 + 4;

    // Line 3: the folders, cut in the middle when too long.
    const QFont mono = monospaced(11);
    p.setFont(mono);
    p.setPen(tertiary);
    const QString folders = folderName(m.sourceFolder) + u" → "_s + folderName(m.destinationFolder);
    // Elision must measure with the font the painter has set, or the cut would not match the drawn
    // width.
    p.drawText(QRect(x, y, textWidth, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(mono).elidedText(folders, Qt::ElideMiddle, textWidth));

    if (entry->inProgress) {
        // Its organisation is still writing the record: nothing to undo or delete yet.
        const QFont font = TextStyles::systemFont(10, QFont::Medium);
        // Repeats the width paintBadge() will compute, 5 + 14 + 5 around the text, because the
        // badge is placed by its left edge but must end at the right margin. Change both together.
        const int width = 10 + QFontMetrics(font).horizontalAdvance(u"In progress"_s) + 14;
        paintBadge(
            p, QPoint(row.right() + 1 - kSideMargin - width, row.top() + (row.height() - 18) / 2),
            18, u"clock"_s, u"In progress"_s, Theme::systemBlue());
    } else {
        // Only Undo follows the running undo; the trash button is painted at full strength
        // regardless.
        const bool enabled = model->actionsEnabled();
        paintButton(p, undoRect(row), u"Undo"_s, {}, Theme::textPrimary(), enabled);
        paintButton(p, removeRect(row), {}, u"trash"_s, Theme::systemRed(), true);
    }
    p.restore();
}

bool HistoryRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Buttons react to the release; other events keep the base class's handling. The type check is
    // also what makes the cast to QMouseEvent below valid.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* history = qobject_cast<const HistoryListModel*>(model);
    const HistoryEntry* entry = history ? history->entryAt(index.row()) : nullptr;
    // An entry in progress shows a badge where the buttons would be, so a click there must not
    // reach buttonAt(), which knows nothing of the entry.
    if (mouse->button() != Qt::LeftButton || !entry || entry->inProgress)
        return false;
    // Uses option.rect, the same rectangle paint() lays the buttons out in. True marks the release
    // as handled; a click elsewhere in the row returns false.
    switch (buttonAt(option.rect, mouse->position().toPoint())) {
    case Button::undo:
        Q_EMIT undoClicked(entry->summary.id);
        return true;
    case Button::remove:
        Q_EMIT removeClicked(entry->summary.id);
        return true;
    case Button::none:
        break;
    }
    return false;
}

} // namespace orvanta

/*
 * Shows the outcome of a batch in a window-modal dialog and lets the user trash the originals,
 * reveal the copies or finish. The content is fixed when the sheet is built, and the list model
 * and row painter read it by reference. The sheet does not close itself: Done, Return and Escape
 * call the owner's onDone, which is expected to call dismiss(), while the Trash button asks first
 * and then calls onMove. moveOriginalsFromSheet() is the owner's side of that step, running one
 * move at a time and reporting the ids that moved.
 */
#include "ui/compression/results_sheet.h"

#include "common/byte_count_formatter.h"
#include "common/destructive_question.h"
#include "common/dialog_service.h"
#include "common/when_finished.h"
#include "compression/video_row_values.h"
#include "ui/kit/action_button.h"
#include "ui/kit/desktop_launch.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// Sets both the size of a row and the height of the list, which would cut rows off or leave a gap
// if the two differed.
constexpr int kRowHeight = 40;
constexpr int kMaxListHeight = 300;

// Serves the rows by position and signals no changes, which works only because the sheet's content
// stays the same once shown.
class RowModel : public QAbstractListModel {
public:
    explicit RowModel(const ResultsSheetContent& content, QObject* parent)
        : QAbstractListModel(parent)
        , m_content(content)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_content.rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_content.rows.size())
            return {};
        const ResultsSheetRow& row = m_content.rows[index.row()];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return row.fileName;
        // Tooltips render text that looks like markup, so a name with an angle bracket in it is
        // escaped to appear as written.
        if (role == Qt::ToolTipRole)
            return row.fileName.toHtmlEscaped();
        return {};
    }
    const ResultsSheetContent& content() const { return m_content; }

private:
    const ResultsSheetContent& m_content;
};

// Draws a whole row by hand: the status symbol at the left, the result at the right and the file
// name in what remains. The row lookup in paint() has no bounds check, so the model must be built
// from the same content.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(const ResultsSheetContent& content, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_content(content)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), kRowHeight);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const ResultsSheetRow& row = m_content.rows[index.row()];
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF rect = option.rect.adjusted(12, 0, -12, 0);
        if (index.row() % 2 == 1)
            painter->fillRect(option.rect, white(0.04));
        const double symbol = 16;
        Symbols::paint(*painter,
                       QRectF(rect.left(), rect.center().y() - symbol / 2, symbol, symbol),
                       ResultsSheet::statusSymbol(row.status),
                       ResultsSheet::statusColor(row.status, m_content.kind), symbol);

        // Right side first: the name takes what is left.
        double right = rect.right();
        const QFont caption = TextStyles::font(TextStyle::caption);
        const QFont caption2 = TextStyles::font(TextStyle::caption2);
        if (row.status == ResultsSheetRow::Status::success) {
            const QString original = ByteCountFormatter::string(row.originalSize);
            const QString compressed = ByteCountFormatter::string(row.compressedSize);
            const QString saved = savingText(row.originalSize - row.compressedSize, false);
            const QFontMetricsF m(caption), m2(caption2);
            const double arrow = 12;
            // The 8 is a gap of 4 on each side of the arrow. With sizes 50 and 45 wide the line
            // takes 50 + 12 + 8 + 45 = 115; if the inset row ends at 548, the original starts at
            // 433, the arrow at 487 and the compressed size at 503, ending at 548.
            const double lineWidth =
                m.horizontalAdvance(original) + arrow + 8 + m.horizontalAdvance(compressed);
            // The saving on the second line may be wider than the sizes, so the wider of the two
            // decides where the name must stop. At 115 that is 548 - 115 - 12 = 421.
            const double width = std::max(lineWidth, m2.horizontalAdvance(saved));
            const double top = rect.center().y() - (m.height() + m2.height()) / 2;
            double x = right - lineWidth;
            painter->setFont(caption);
            painter->setPen(Theme::textSecondary());
            painter->drawText(QRectF(x, top, m.horizontalAdvance(original), m.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, original);
            x += m.horizontalAdvance(original) + 4;
            Symbols::paint(*painter, QRectF(x, top + (m.height() - arrow) / 2, arrow, arrow),
                           u"arrow.right", Theme::textTertiary(), arrow);
            x += arrow + 4;
            painter->setPen(Theme::systemGreen());
            painter->drawText(QRectF(x, top, m.horizontalAdvance(compressed), m.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, compressed);
            painter->setFont(caption2);
            painter->setPen(Theme::systemOrange());
            painter->drawText(QRectF(right - width, top + m.height(), width, m2.height()),
                              Qt::AlignRight | Qt::AlignVCenter, saved);
            right -= width + 12;
        } else {
            const QFontMetricsF m(caption);
            // An error text takes its natural width up to 55% of the inset row, at most 294.8 of
            // 536, so a long message is cut at its end and still leaves room for the name.
            const double width = std::min(m.horizontalAdvance(row.errorText), rect.width() * 0.55);
            painter->setFont(caption);
            painter->setPen(ResultsSheet::statusColor(row.status, m_content.kind));
            painter->drawText(QRectF(right - width, rect.top(), width, rect.height()),
                              Qt::AlignRight | Qt::AlignVCenter,
                              m.elidedText(row.errorText, Qt::ElideRight, width));
            right -= width + 12;
        }
        const QFont body = TextStyles::font(TextStyle::body);
        const QFontMetricsF mb(body);
        // In a row starting at 0 the name begins at 12 + 16 + 8 = 36. max() keeps the width from
        // going negative in a narrow row, and eliding in the middle keeps both the start of the
        // name and its extension.
        const QRectF nameRect(rect.left() + symbol + 8, rect.top(),
                              std::max(0.0, right - rect.left() - symbol - 8), rect.height());
        painter->setFont(body);
        painter->setPen(Theme::textPrimary());
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                          mb.elidedText(row.fileName, Qt::ElideMiddle, nameRect.width()));
        painter->restore();
    }

private:
    const ResultsSheetContent& m_content;
};

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.12); border: none;"));
    return line;
}

} // namespace

// Either callback may be empty, as each is tested before it is called. The content argument is
// moved from in the initialiser list, so everything below has to read m_content.
ResultsSheet::ResultsSheet(ResultsSheetContent content, std::function<void()> onMove,
                           std::function<void()> onDone, QWidget* parent)
    : QDialog(parent)
    , m_content(std::move(content))
    , m_onMoveOriginalsToTrash(std::move(onMove))
    , m_onDone(std::move(onDone))
{
    setWindowTitle(QStringLiteral("Compression Complete"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 16);
    column->setSpacing(12);

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    auto* symbol = new SymbolView(
        m_content.headerSymbol(), 40,
        m_content.headerIsWarning() ? Theme::systemOrange() : Theme::systemGreen(), this);
    symbol->setObjectName(QStringLiteral("headerSymbol"));
    header->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new TextLabel(QStringLiteral("Compression Complete"),
                                TextStyles::font(TextStyle::title2, QFont::DemiBold),
                                Theme::textPrimary(), this);
    header->addWidget(title, 0, Qt::AlignHCenter);
    m_summary = new TextLabel(m_content.summaryLine(), TextStyles::font(TextStyle::subheadline),
                              Theme::textSecondary(), this);
    m_summary->setObjectName(QStringLiteral("summary"));
    header->addWidget(m_summary, 0, Qt::AlignHCenter);
    column->addLayout(header);
    column->addWidget(divider(this));

    // One row per item, built as they scroll into view.
    m_list = new QListView(this);
    // setModel() and setItemDelegate() do not take ownership, so the list is named as the parent
    // of both. They keep references to what they are given, which must be the member: the
    // constructor's argument is gone once the constructor returns.
    m_list->setModel(new RowModel(m_content, m_list));
    m_list->setItemDelegate(new RowDelegate(m_content, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No rows still give the height of one, 5 rows give 200, and 8 rows would need 320 but are
    // held to 300, from where the list scrolls.
    m_list->setFixedHeight(
        std::min(kMaxListHeight, int(std::max<qsizetype>(1, m_content.rows.size())) * kRowHeight));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    column->addWidget(m_list);
    column->addWidget(divider(this));

    // The note.
    auto* note = new QHBoxLayout;
    note->setContentsMargins(20, 0, 20, 0);
    note->setSpacing(6);
    note->addWidget(new SymbolView(QStringLiteral("info.circle"),
                                   TextStyles::metrics(TextStyle::caption).size,
                                   Theme::textSecondary(), this),
                    0, Qt::AlignTop);
    auto* noteText = new TextLabel(
        QStringLiteral("Compressed copies are saved alongside the originals. Your original files "
                       "are untouched until you move them to Trash."),
        TextStyles::font(TextStyle::caption), Theme::textSecondary(), this);
    noteText->setWordWrap(true);
    note->addWidget(noteText, 1);
    column->addLayout(note);

    // The actions.
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(20, 4, 20, 0);
    actions->setSpacing(10);
    m_trashButton =
        new ActionButton(QStringLiteral("Move Originals to Trash"), ActionButton::Style::bordered,
                         ActionButton::ControlSize::regular, this);
    m_trashButton->setSymbol(QStringLiteral("trash"));
    m_trashButton->setTextColor(Theme::systemRed());
    m_trashButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_trashButton->setEnabled(m_content.canMoveToTrash());
    m_trashButton->setToolTip(m_content.trashToolTip());
    connect(m_trashButton, &QAbstractButton::clicked, this, &ResultsSheet::askToMoveOriginals);
    m_revealButton =
        new ActionButton(QStringLiteral("Reveal in File Manager"), ActionButton::Style::bordered,
                         ActionButton::ControlSize::regular, this);
    m_revealButton->setSymbol(QStringLiteral("folder"));
    m_revealButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_revealButton->setEnabled(m_content.canReveal());
    connect(m_revealButton, &QAbstractButton::clicked, this, &ResultsSheet::reveal);
    m_doneButton = new ActionButton(QStringLiteral("Done"), ActionButton::Style::borderedProminent,
                                    ActionButton::ControlSize::regular, this);
    connect(m_doneButton, &QAbstractButton::clicked, this, [this] {
        if (m_onDone)
            m_onDone();
    });
    actions->addWidget(m_trashButton, 1);
    actions->addWidget(m_revealButton, 1);
    actions->addWidget(m_doneButton, 0);
    column->addLayout(actions);
    // The keys start on Done: a Space or Return meant to close the sheet never trashes the
    // originals, which Tab reaches last.
    setTabOrder(m_doneButton, m_revealButton);
    setTabOrder(m_revealButton, m_trashButton);
    m_doneButton->setFocus(Qt::OtherFocusReason);
}

ResultsSheet::~ResultsSheet() = default;

// open() returns at once, so the caller gets the pointer while the sheet is still on screen, and
// the user's choices come later through the callbacks. The sheet can be deleted by its parent or
// on close, so callers should hold it in a QPointer, as dismiss() expects.
ResultsSheet* ResultsSheet::present(ResultsSheetContent content, std::function<void()> onMove,
                                    std::function<void()> onDone, QWidget* parent)
{
    auto* sheet =
        new ResultsSheet(std::move(content), std::move(onMove), std::move(onDone), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

// Does nothing when the sheet is already gone. The pointer is cleared first, so a second call
// during hide() finds nothing to do. Deletion waits for the event loop, because this can run
// inside a callback from the sheet's own button or key handler, and deleting it there would
// destroy an object whose code is still running.
void ResultsSheet::dismiss(QPointer<ResultsSheet>& sheet)
{
    if (!sheet)
        return;
    ResultsSheet* held = sheet;
    sheet = nullptr;
    held->hide();
    held->deleteLater();
}

QString ResultsSheet::summaryText() const
{
    return m_summary->text();
}

// The kind plays no part in the colour. A failed status leaves the switch for the last return,
// which also covers a value outside the enum.
QColor ResultsSheet::statusColor(ResultsSheetRow::Status status, ResultsSheetContent::Kind)
{
    switch (status) {
    case ResultsSheetRow::Status::success:
        return Theme::systemGreen();
    case ResultsSheetRow::Status::skipped:
        return Theme::textSecondary();
    case ResultsSheetRow::Status::failed:
        break;
    }
    return Theme::systemRed();
}

QString ResultsSheet::statusSymbol(ResultsSheetRow::Status status)
{
    switch (status) {
    case ResultsSheetRow::Status::success:
        return QStringLiteral("checkmark.circle.fill");
    case ResultsSheetRow::Status::skipped:
        return QStringLiteral("minus.circle.fill");
    case ResultsSheetRow::Status::failed:
        break;
    }
    return QStringLiteral("xmark.circle.fill");
}

// m_showTrashConfirm keeps a second press from putting up another question while the first is
// open. Only answer 0 goes on to the move; other answers just clear the flag, and the sheet stays
// open.
void ResultsSheet::askToMoveOriginals()
{
    if (!m_content.canMoveToTrash() || m_showTrashConfirm)
        return;
    m_showTrashConfirm = true;
    const QuestionRequest request =
        destructiveQuestion(m_content.confirmationTitle(), m_content.confirmationMessage(),
                            QStringLiteral("Move to Trash"));
    // The answer may arrive after the sheet has been dismissed and deleted, so the callback holds
    // a QPointer instead of this.
    QPointer<ResultsSheet> self(this);
    DialogService::instance().ask(request, [self](int answer) {
        if (!self)
            return;
        self->m_showTrashConfirm = false;
        if (answer == 0 && self->m_onMoveOriginalsToTrash)
            self->m_onMoveOriginalsToTrash();
    });
}

void ResultsSheet::reveal()
{
    const QStringList paths = m_content.copyPaths();
    if (!paths.isEmpty())
        DesktopLaunch::showInFileManager(paths);
}

// QDialog calls this for Escape and when the window is closed. The base version is not called, so
// nothing is hidden here: that is left to the owner's onDone, and without one the sheet stays
// open.
void ResultsSheet::reject()
{
    if (m_onDone)
        m_onDone();
}

// A key arrives here only if the focused child did not use it. The event can still be accepted
// after onDone because dismiss() defers the deletion. Other keys go to QDialog, which turns Escape
// into reject().
void ResultsSheet::keyPressEvent(QKeyEvent* event)
{
    // Return is Done, the default action.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_onDone)
            m_onDone();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Calls done at once with an empty set when there is nothing to move, later with the moved ids
// otherwise, and not at all when a move is already under way. busy is captured by reference and
// written when the move ends, so it has to live as long as screen does; the photo screen passes
// its own member and itself.
void moveOriginalsFromSheet(QList<TrashableOriginal> originals,
                            const std::shared_ptr<TrashService>& trash, QObject* screen, bool& busy,
                            std::function<void(const QSet<QString>&)> done)
{
    if (busy)
        return;
    if (originals.isEmpty()) {
        done({});
        return;
    }
    busy = true;
    whenFinished(trashOriginals(std::move(originals), trash), screen,
                 [&busy, done = std::move(done)](const QSet<QString>& moved) {
                     // Cleared before done runs, so that done may start another move.
                     busy = false;
                     done(moved);
                 });
}

} // namespace orvanta

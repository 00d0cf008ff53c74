/*
 * Shows past organization runs and lets the user undo or remove them, while the history state does
 * the work. Clicks on the buttons and rows go to the state as requests, and its signals come back
 * to refresh, refreshProgress and showAlert, which read the state again and update the view. A
 * request to undo or delete can raise an alert in the state; showAlert asks the question and
 * returns the answer to the state. One flag keeps it to a single dialog at a time.
 */
#include "ui/organizer/rollback_view.h"

#include "common/dialog_service.h"
#include "organizer/organization_history_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/divider.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/organizer/history_row_delegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

constexpr int kMargin = 16;

} // namespace

// Most widgets start without a parent and are adopted when added to a layout or to the stack. The
// model and the delegate get this view as parent, because QListView does not take ownership of
// either.
RollbackView::RollbackView(OrganizationHistoryState& state, DialogService& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_dialogs(dialogs)
    , m_refresh(new ActionButton(u"Refresh"_s, ActionButton::Style::bordered,
                                 ActionButton::ControlSize::small))
    , m_body(new QStackedWidget)
    , m_empty(new EmptyStateView(
          u"clock.arrow.circlepath"_s, u"No organization history"_s,
          u"Past organization operations will appear here with the option to undo."_s))
    , m_list(new QListView)
    , m_model(new HistoryListModel(state, this))
    , m_delegate(new HistoryRowDelegate(this))
    , m_progressSection(new QWidget)
    , m_progressBar(new QProgressBar)
    , m_progressLabel(new QLabel)
    , m_cancel(new ActionButton(u"Cancel"_s, ActionButton::Style::bordered,
                                ActionButton::ControlSize::small))
{
    setObjectName(u"rollbackView"_s);
    // The screen itself takes the first focus, so that no button looks like the default.
    setFocusPolicy(Qt::StrongFocus);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* title = new QLabel(u"Organization History"_s);
    title->setFont(TextStyles::font(TextStyle::headline));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(m_refresh);
    stack->addWidget(header);
    stack->addWidget(new Divider);

    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // The view measures one row and uses its size for the rest, so the delegate must give every
    // row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    // An ever-present scroll bar keeps the row width steady as entries come and go.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The list, its viewport and the style sheet each have a say in the background, so all three
    // are set to let the page show through.
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(u"QListView { background: transparent; }"_s);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    stack->addWidget(m_body, 1);

    // The divider lives inside the section, so hiding the section takes the line away as well.
    auto* progressColumn = new QVBoxLayout(m_progressSection);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(0);
    progressColumn->addWidget(new Divider);
    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    progressRow->setSpacing(12);
    // The label beside the bar gives the exact counts.
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(6);
    m_progressLabel->setFont(TextStyles::systemFont(12));
    QPalette labelPalette = m_progressLabel->palette();
    labelPalette.setColor(QPalette::WindowText, Theme::textSecondary());
    m_progressLabel->setPalette(labelPalette);
    progressRow->addWidget(m_progressBar, 1);
    progressRow->addWidget(m_progressLabel);
    progressRow->addWidget(m_cancel);
    progressColumn->addLayout(progressRow);
    stack->addWidget(m_progressSection);

    // The buttons and the delegate's signals change nothing in the view directly; what is shown
    // changes when the state answers with a signal.
    connect(m_refresh, &QAbstractButton::clicked, &m_state, &OrganizationHistoryState::reload);
    connect(m_cancel, &QAbstractButton::clicked, &m_state,
            &OrganizationHistoryState::cancelRollback);
    connect(m_delegate, &HistoryRowDelegate::undoClicked, &m_state,
            &OrganizationHistoryState::requestUndo);
    connect(m_delegate, &HistoryRowDelegate::removeClicked, &m_state,
            &OrganizationHistoryState::requestDelete);
    connect(&m_state, &OrganizationHistoryState::entriesChanged, this, &RollbackView::refresh);
    connect(&m_state, &OrganizationHistoryState::rollingBackChanged, this,
            &RollbackView::refreshProgress);
    connect(&m_state, &OrganizationHistoryState::rollbackProgressChanged, this,
            &RollbackView::refreshProgress);
    connect(&m_state, &OrganizationHistoryState::alertChanged, this, &RollbackView::showAlert);
    // Brings the view in line with a state that may already hold entries or a running rollback.
    refresh();
    refreshProgress();
}

void RollbackView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored, and
    // does not read the history again. The alert check runs either way, because showAlert ignores
    // alerts while the view is hidden.
    if (!event->spontaneous())
        m_state.reload();
    showAlert();
}

void RollbackView::refresh()
{
    // The casts give both branches one common type, which the conditional operator needs for two
    // unrelated widget pointers.
    m_body->setCurrentWidget(m_state.entries().isEmpty() ? static_cast<QWidget*>(m_empty)
                                                         : static_cast<QWidget*>(m_list));
}

void RollbackView::refreshProgress()
{
    const auto& progress = m_state.rollbackProgress();
    // A rollback that has not reported progress yet keeps the section hidden, and the early return
    // below protects the dereference of the empty optional.
    const bool shown = m_state.isRollingBack() && progress.has_value();
    m_progressSection->setVisible(shown);
    m_cancel->setEnabled(m_state.isRollingBack());
    if (!shown)
        return;
    const auto [handled, total] = *progress;
    // The bar counts in ints; large totals are scaled down to fit.
    const std::int64_t scale = std::max<std::int64_t>(1, total / 1'000'000 + 1);
    // QProgressBar repaints itself at once on a visible change; the report's other texts are
    // drawn in the next paint, so the bar waits for it too.
    m_progressBar->setUpdatesEnabled(false);
    // A total of 2,500,000 gives scale 3 and a range up to 833,333, so 1,250,000 handled files
    // show as 416,666. The range is set before the value because QProgressBar ignores a value
    // outside its range. A total of 0 gives the range 0 to 0, which Qt shows as a busy indicator.
    m_progressBar->setRange(0, int(total / scale));
    m_progressBar->setValue(int(handled / scale));
    m_progressBar->setUpdatesEnabled(true);
    // The label uses the unscaled numbers.
    m_progressLabel->setText(u"Reversing "_s + QString::number(handled) + u'/' +
                             QString::number(total) + u" files..."_s);
}

void RollbackView::showAlert()
{
    const std::optional<HistoryAlert> alert = m_state.alert();
    // An alert that cannot be shown now stays in the state; the next showEvent or alertChanged
    // tries again.
    if (!alert || m_alertShown || !isVisible())
        return;
    m_alertShown = true;
    QuestionRequest request;
    request.title = alert->title;
    request.text = alert->message;
    request.buttons = alert->buttons;
    request.cancelButton = alert->cancelButton;
    // A destructive question defaults to its cancel button if it has one: with cancel 0 and action
    // 1, Return picks 0. With a cancel index of -1 the action button is the default.
    request.defaultButton =
        alert->destructive && alert->cancelButton >= 0 ? alert->cancelButton : alert->actionButton;
    request.destructive = alert->destructive;
    QPointer<RollbackView> self(this);
    m_dialogs.ask(request, [self](int answer) {
        if (!self)
            return;
        // Must come before answerAlert: the next alert arrives through alertChanged during that
        // call, and showAlert would turn it away while the flag is set.
        self->m_alertShown = false;
        // Answering shows the next alert, if one waits.
        self->m_state.answerAlert(answer);
    });
}

} // namespace orvanta

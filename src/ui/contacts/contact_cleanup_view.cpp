/*
 * Finds duplicate contacts through a ContactCleanupService and lets the user merge them, delete
 * the extra ones and undo the last action. The first show asks for access, a grant starts a
 * search, and its result fills the group list. A merge or deletion goes through a question, then
 * the shared thread pool, then a new search that brings the list up to date. Service calls that
 * may take long run in the background on a shared copy of the service pointer, while members and
 * widgets are touched on the view's own thread. Setters store one piece of state and call refresh,
 * which derives the visible page, bars and buttons from all of it.
 */
#include "ui/contacts/contact_cleanup_view.h"

#include "contacts/contact_cleanup_questions.h"
#include "ui/contacts/contact_group_delegate.h"
#include "ui/contacts/contact_group_list_model.h"
#include "ui/kit/action_button.h"
#include "ui/kit/arc_spinner.h"
#include "ui/kit/divider.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace orvanta {

namespace {

constexpr int kPadding = 16;
// Caps the lines in the banner, so that a folder with many unreadable cards does not push the
// content off the screen.
constexpr int kShownProblems = 3;

// A one-pixel line across the screen.
// The yellow strip below the content.
class Banner : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), withOpacity(Theme::systemYellow(), 0.1));
    }
};

// Runs `work` on the shared pool and hands its result to `done` on the owner's thread, through
// the event loop. A watcher owned by `owner` carries it, so that a result arriving after the
// owner is gone goes nowhere.
template <class Work, class Done>
void runInBackground(QObject* owner, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    // As a child of the owner the watcher dies with it, but the work on the pool runs on. `work`
    // must therefore own all it uses: callers capture the service's shared pointer, not the view.
    auto* watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::move(done)]() mutable {
                         done(watcher->result());
                         // Deleted later because this runs inside a signal of the watcher itself.
                         watcher->deleteLater();
                     });
    // Set after the connection, so that work which ends at once still reaches `done`.
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

// Expects at least one problem. One gives a single line; five give the heading, the first three
// and "…and 2 more."; exactly three give no closing line.
QString problemsText(const QStringList& problems)
{
    if (problems.size() == 1)
        return QStringLiteral("A card could not be read: ") + problems.front();
    QStringList lines{QStringLiteral("%1 cards could not be read:").arg(problems.size())};
    lines += problems.first(std::min<qsizetype>(problems.size(), kShownProblems));
    if (problems.size() > kShownProblems)
        lines.append(QStringLiteral("…and %1 more.").arg(problems.size() - kShownProblems));
    return lines.join(u'\n');
}

} // namespace

ContactCleanupView::ContactCleanupView(std::shared_ptr<ContactCleanupService> service,
                                       QWidget* parent)
    : QWidget(parent)
    , m_service(service ? std::move(service) : std::make_shared<ContactCleanupService>())
    , m_model(new ContactGroupListModel(this))
{
    // The screen takes the focus itself, so that no button shows a focus ring on arrival.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    header->setSpacing(8);
    header->addWidget(new SymbolView(QStringLiteral("person.2.circle"), 22,
                                     Theme::accentColor(Screen::contacts), this));
    header->addWidget(new TextLabel(QStringLiteral("Contact Cleanup"),
                                    TextStyles::font(TextStyle::title2, QFont::DemiBold),
                                    Theme::textPrimary(), this));
    header->addStretch();
    m_chooseFolder =
        new ActionButton(QStringLiteral("Choose Folder…"), ActionButton::Style::bordered,
                         ActionButton::ControlSize::regular, this);
    m_chooseFolder->setToolTip(m_service->folder().toHtmlEscaped());
    connect(m_chooseFolder, &QAbstractButton::clicked, this, &ContactCleanupView::chooseFolder);
    header->addWidget(m_chooseFolder);
    m_rescan = new ActionButton(QStringLiteral("Rescan"), ActionButton::Style::bordered,
                                ActionButton::ControlSize::regular, this);
    connect(m_rescan, &QAbstractButton::clicked, this, &ContactCleanupView::scanContacts);
    // The header keeps its height while the button is hidden.
    QSizePolicy rescanPolicy = m_rescan->sizePolicy();
    // A hidden widget normally gives up its place in the layout, and the header would jump when
    // access is granted or lost.
    rescanPolicy.setRetainSizeWhenHidden(true);
    m_rescan->setSizePolicy(rescanPolicy);
    header->addWidget(m_rescan);
    column->addLayout(header);
    column->addWidget(new Divider(this));

    // What the last merge or deletion did, with its undo.
    m_undoBar = new QWidget(this);
    auto* undoRow = new QHBoxLayout(m_undoBar);
    undoRow->setContentsMargins(kPadding, 8, kPadding, 8);
    undoRow->setSpacing(8);
    undoRow->addWidget(
        new SymbolView(QStringLiteral("checkmark.circle"), 14, Theme::systemGreen(), m_undoBar));
    m_undoText = new TextLabel(QString(), TextStyles::font(TextStyle::callout),
                               Theme::textPrimary(), m_undoBar);
    m_undoText->setWordWrap(true);
    undoRow->addWidget(m_undoText, 1);
    m_undo = new ActionButton(QStringLiteral("Undo"), ActionButton::Style::bordered,
                              ActionButton::ControlSize::small, m_undoBar);
    m_undo->setSymbol(QStringLiteral("arrow.uturn.backward"));
    connect(m_undo, &QAbstractButton::clicked, this, &ContactCleanupView::undoLastAction);
    undoRow->addWidget(m_undo);
    column->addWidget(m_undoBar);

    m_stack = new QStackedWidget(this);
    m_access = new EmptyStateView(
        QStringLiteral("person.crop.circle.badge.questionmark"),
        QStringLiteral("Contacts Access Required"),
        QStringLiteral("Grant access to your contacts to find and merge duplicates."),
        QStringLiteral("Grant Access"), [this] { grantAccess(); }, std::nullopt, {}, m_stack);
    m_stack->addWidget(m_access);

    m_loading = new QWidget(m_stack);
    auto* loading = new QVBoxLayout(m_loading);
    loading->setSpacing(12);
    loading->addStretch();
    m_spinner = new ArcSpinner(28, m_loading);
    loading->addWidget(m_spinner, 0, Qt::AlignHCenter);
    loading->addWidget(new TextLabel(QStringLiteral("Scanning contacts…"),
                                     TextStyles::font(TextStyle::body), Theme::textSecondary(),
                                     m_loading),
                       0, Qt::AlignHCenter);
    loading->addStretch();
    m_stack->addWidget(m_loading);

    m_list = new QListView(m_stack);
    m_list->setModel(m_model);
    m_delegate = new ContactGroupDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // The list's base colour would cover the gradient that paintEvent draws on the view, so it is
    // made transparent along with the viewport's fill.
    QPalette transparent = m_list->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(transparent);
    connect(m_delegate, &ContactGroupDelegate::buttonClicked, this,
            [this](int row, ContactGroupDelegate::Button button) {
                // Groups start at the second row of the list, so row 1 is group 0. Row 0 would
                // give -1, which the range checks in mergeGroup and deleteDuplicates turn away.
                const int group = row - 1;
                if (button == ContactGroupDelegate::Button::merge)
                    mergeGroup(group);
                else
                    deleteDuplicates(group);
            });
    m_stack->addWidget(m_list);

    m_noDuplicates = new EmptyStateView(
        QStringLiteral("checkmark.circle"), QStringLiteral("No Duplicate Contacts"),
        QStringLiteral("Your contacts look clean! No duplicates were found."), std::nullopt, {},
        std::nullopt, {}, m_stack);
    m_stack->addWidget(m_noDuplicates);
    column->addWidget(m_stack, 1);

    m_banner = new Banner(this);
    auto* bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(8, 8, 8, 8);
    bannerRow->setSpacing(8);
    bannerRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle"), 14,
                                        Theme::systemYellow(), m_banner),
                         0, Qt::AlignTop);
    m_bannerText = new TextLabel(QString(), TextStyles::font(TextStyle::caption),
                                 Theme::textPrimary(), m_banner);
    m_bannerText->setWordWrap(true);
    bannerRow->addWidget(m_bannerText, 1);
    column->addWidget(m_banner);

    // Has to come last, since refresh touches the buttons, pages and bars built above. It also
    // picks the first page, before any access request has been made.
    refresh();
}

// Requests, searches and actions still running keep the service alive through their own shared
// pointer, and their results are dropped with the watchers.
ContactCleanupView::~ContactCleanupView() = default;

// The reference points into the model, whose groups are replaced when a search finishes; a caller
// that needs them longer should copy them.
const QList<ContactDuplicateGroup>& ContactCleanupView::duplicateGroups() const
{
    return m_model->groups();
}

bool ContactCleanupView::actionsEnabled() const
{
    return m_model->actionsEnabled();
}

// The order of the checks is the priority: missing access hides a running search, and a running
// search hides the groups of the one before. The page is worked out on each call, so it cannot
// drift from the state behind it.
ContactCleanupView::Content ContactCleanupView::content() const
{
    if (!m_hasAccess)
        return Content::access;
    if (m_isLoading)
        return Content::loading;
    return m_model->groups().isEmpty() ? Content::noDuplicates : Content::groups;
}

void ContactCleanupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the screen is returned to; only the first one takes the
    // focus and starts the scan, and later ones keep the groups already found.
    if (!m_appeared) {
        m_appeared = true;
        setFocus(Qt::OtherFocusReason);
        requestAccessAndScan();
    }
}

void ContactCleanupView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::backgroundGradient(Screen::contacts).over(QRectF(rect())));
}

void ContactCleanupView::requestAccessAndScan()
{
    // Numbers the request so that its answer can be told from an older one. If the user picks a
    // folder while request 1 is open, request 2 begins, and the answer to 1 is ignored even if it
    // arrives last.
    const int request = ++m_accessRequests;
    const auto service = m_service;
    runInBackground(
        this, [service] { return service->requestAccess(); },
        [this, request](bool granted) {
            if (request != m_accessRequests)
                return; // a later request decides
            setHasAccess(granted);
            if (granted)
                scanContacts();
        });
}

FolderChoiceRequest ContactCleanupView::folderRequest(const QString& current)
{
    FolderChoiceRequest request;
    request.title = QStringLiteral("Choose Contacts Folder");
    request.message = QStringLiteral("Choose the folder that holds your contacts as vCard files "
                                     "(.vcf): one a contact-sync tool keeps, or one you exported "
                                     "your contacts to.");
    request.prompt = QStringLiteral("Choose");
    request.allowsMultiple = false;
    request.canChooseFiles = false;
    request.canCreateFolders = false;
    request.startFolder = current;
    return request;
}

// Access comes in two ways, depending on the service: by picking the folder that holds the cards,
// or by a request to the service. Picking a folder ends in the same request, so both continue
// alike.
void ContactCleanupView::grantAccess()
{
    if (m_service->grantsAccessByFolder())
        chooseFolder();
    else
        requestAccessAndScan();
}

void ContactCleanupView::chooseFolder()
{
    // The dialog answers through a callback that the view does not own, so the view may be gone by
    // then; the guarded pointer turns null in that case.
    const QPointer<ContactCleanupView> self(this);
    DialogService::instance().chooseFolders(
        folderRequest(m_service->folder()), [self](const QStringList& folders) {
            if (!self || folders.isEmpty())
                return; // cancelled: everything stays as it was
            self->m_service->chooseFolder(folders.front());
            // Reads the folder back from the service instead of showing the chosen path, so the
            // tooltip tells what the service really uses.
            self->m_chooseFolder->setToolTip(self->m_service->folder().toHtmlEscaped());
            self->requestAccessAndScan();
        });
}

void ContactCleanupView::scanContacts()
{
    // Each search gets a new number, and searchFinished accepts only the latest. With search 4
    // still running, a rescan starts 5; when 4 ends it changes nothing, and the loading page stays
    // until 5 is done.
    const int search = ++m_searches;
    // Clears the message of the last scan. A failed action therefore leaves its text in
    // m_actionFailure, not in the banner, until the search that follows has ended.
    setErrorMessage(std::nullopt);
    setLoading(true);
    const auto service = m_service;
    runInBackground(
        this, [service] { return service->searchDuplicates(); },
        [this, search](const ContactDuplicateSearch& result) { searchFinished(search, result); });
}

void ContactCleanupView::searchFinished(int search, const ContactDuplicateSearch& result)
{
    if (search != m_searches)
        return; // a later search began: its result is the one to show
    m_model->setGroups(result.groups);
    // A rescan can end while a merge or deletion is still running. The buttons then stay off, and
    // the search started after that action turns them on.
    m_model->setActionsEnabled(m_runningActions == 0);
    QStringList message;
    // Taking the failure out with exchange shows it once, and the next scan starts without it. It
    // goes above the unreadable cards, and both can share the banner.
    if (m_actionFailure)
        message.append(*std::exchange(m_actionFailure, std::nullopt));
    if (!result.problems.isEmpty())
        message.append(problemsText(result.problems));
    setErrorMessage(message.isEmpty() ? std::nullopt : std::optional(message.join(u'\n')));
    Q_EMIT duplicateGroupsChanged();
    // Comes after the groups are in the model, so that the loading page gives way directly to the
    // new list or to the page without duplicates, not to old groups. Slots of
    // duplicateGroupsChanged still see the view as loading.
    setLoading(false);
}

void ContactCleanupView::mergeGroup(int groupIndex)
{
    if (!m_model->actionsEnabled() || groupIndex < 0 || groupIndex >= m_model->groups().size())
        return;
    // Copied, since the answer comes later and a search may have replaced the groups by then. The
    // index would then name another group, while the copy is the one the question was about.
    const ContactDuplicateGroup group = m_model->groups()[groupIndex];
    askThen(contactQuestions::merge(group), [this, group] {
        const auto service = m_service;
        // The contacts are copied into the work, so the pool thread reads neither the view nor its
        // model. On success the view offers the undo, and runAction starts the new search after
        // that.
        runAction(
            QStringLiteral("The merge failed: "),
            [service, contacts = group.contacts] { return service->merge(contacts); },
            [this, group] { setUndoable(contactQuestions::merged(group)); });
    });
}

void ContactCleanupView::deleteDuplicates(int groupIndex)
{
    if (!m_model->actionsEnabled() || groupIndex < 0 || groupIndex >= m_model->groups().size())
        return;
    const ContactDuplicateGroup group = m_model->groups()[groupIndex];
    askThen(contactQuestions::deleteDuplicates(group), [this, group] {
        // The first contact of the group is kept.
        const auto service = m_service;
        runAction(
            QStringLiteral("Deleting the duplicates failed: "),
            [service, others = group.contacts.sliced(1)] {
                return service->deleteContacts(others);
            },
            [this, group] { setUndoable(contactQuestions::deleted(group)); });
    });
}

void ContactCleanupView::undoLastAction()
{
    // Undo waits for running actions because undoLast names no action: it reverses whatever the
    // service did last, which has to be the one shown in the bar.
    if (!m_undoable || m_runningActions > 0)
        return;
    // Kept aside because the next call empties m_undoable, and the note written after the undo
    // repeats this text.
    const QString undone = *m_undoable;
    // Withdrawn before the undo starts, so the same action is not offered twice. Should the undo
    // fail, the offer stays withdrawn and the reason appears in the banner.
    setUndoable(std::nullopt);
    const auto service = m_service;
    runAction(
        QStringLiteral("The undo failed: "), [service] { return service->undoLast(); },
        [this, undone] {
            m_undoNote = QStringLiteral("Undone: ") + undone;
            refresh();
        });
}

// Answer 0 goes ahead; any other drops `proceed` without a trace. The callbacks given here capture
// the plain `this`, which holds because self is checked before they run.
void ContactCleanupView::askThen(const QuestionRequest& question, std::function<void()> proceed)
{
    const QPointer<ContactCleanupView> self(this);
    DialogService::instance().ask(question, [self, proceed = std::move(proceed)](int answer) {
        // The buttons may have gone off meanwhile (a search began): the group may be gone.
        if (answer == 0 && self && self->m_model->actionsEnabled())
            proceed();
    });
}

// The shared path of merge, deletion and undo. Success and failure both end in scanContacts,
// because the list has to be read again either way. A failure leaves m_undoable alone, so an
// earlier action can still be undone.
void ContactCleanupView::runAction(const QString& failure,
                                   std::function<std::expected<void, ContactStoreError>()> action,
                                   std::function<void()> succeeded)
{
    // The buttons stay off until the search that follows this action ends.
    m_model->setActionsEnabled(false);
    m_undoNote.clear();
    // Counted, not flagged: searchFinished, undoLastAction and refresh compare it with zero to
    // tell whether an action is still under way.
    ++m_runningActions;
    refresh();
    runInBackground(this, std::move(action),
                    [this, failure, succeeded = std::move(succeeded)](
                        const std::expected<void, ContactStoreError>& result) {
                        // Lowered before the callbacks and the new search, whose end turns the
                        // buttons on only at zero. It also lets the refresh in setUndoable enable
                        // the Undo button at once.
                        --m_runningActions;
                        if (result)
                            succeeded();
                        else
                            m_actionFailure = failure + result.error().userMessage();
                        scanContacts();
                    });
}

void ContactCleanupView::setUndoable(std::optional<QString> done)
{
    m_undoable = std::move(done);
    refresh();
}

void ContactCleanupView::setLoading(bool loading)
{
    // The signal goes out only on a real change, so a second scan begun during the first is
    // silent. The refresh runs regardless, as other state may have changed since the last one.
    // setHasAccess and setErrorMessage work the same way.
    if (m_isLoading != loading) {
        m_isLoading = loading;
        Q_EMIT isLoadingChanged();
    }
    refresh();
}

void ContactCleanupView::setHasAccess(bool hasAccess)
{
    if (m_hasAccess != hasAccess) {
        m_hasAccess = hasAccess;
        Q_EMIT hasAccessChanged();
    }
    refresh();
}

void ContactCleanupView::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage != message) {
        m_errorMessage = std::move(message);
        Q_EMIT errorMessageChanged();
    }
    refresh();
}

// Sets each widget from the state alone, so it can be called at any time and as often as needed.
// New state that affects the screen belongs here, and whoever changes it must call this
// afterwards.
void ContactCleanupView::refresh()
{
    m_rescan->setVisible(m_hasAccess);
    m_chooseFolder->setVisible(m_hasAccess && m_service->grantsAccessByFolder());
    switch (content()) {
    case Content::access:
        m_stack->setCurrentWidget(m_access);
        break;
    case Content::loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case Content::groups:
        m_stack->setCurrentWidget(m_list);
        break;
    case Content::noDuplicates:
        m_stack->setCurrentWidget(m_noDuplicates);
        break;
    }
    m_banner->setVisible(m_errorMessage.has_value());
    m_bannerText->setText(m_errorMessage.value_or(QString()));
    // The bar has two forms: an action that can be undone, with the button, or the note "Undone:
    // …" without it. An undoable action takes precedence over the note, and without access the bar
    // is hidden, though its state is kept.
    m_undoBar->setVisible(m_hasAccess && (m_undoable || !m_undoNote.isEmpty()));
    m_undoText->setText(m_undoable.value_or(m_undoNote));
    m_undo->setVisible(m_undoable.has_value());
    m_undo->setEnabled(m_runningActions == 0);
}

} // namespace orvanta

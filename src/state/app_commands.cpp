/*
 * Holds one table of menu entries and, for each command, a rule that says whether it can run now
 * and an action that runs it. Signals from the state queue a single refresh, which evaluates the
 * rules again, stores the answers in m_enabled and signals once when one of them differs. perform
 * asks the rule again and then hands the work to the state, a routine, the updater or a dialog.
 * The mark, lock and group commands first ask shownReview, which decides between what a review
 * shows and the selection.
 */
#include "state/app_commands.h"

#include "common/destructive_question.h"
#include "common/plural.h"
#include "comparison/auto_mark_engine.h"
#include "platform/updater.h"
#include "state/app_state.h"
#include "state/import_routine.h"
#include "state/mark_questions.h"
#include "state/restore_routine.h"
#include "state/session_manager.h"
#include "state/shown_review.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace orvanta {

namespace {

using Kind = AppMenuEntry::Kind;

AppMenuEntry command(AppMenu menu, AppCommand id, const char16_t* title,
                     const char16_t* shortcut = u"")
{
    return {menu, Kind::command, id, QString::fromUtf16(title), QString::fromUtf16(shortcut)};
}

// Separators and labels need some command value to fill the field, and checkForUpdates is only
// that filler. Code that looks up a command must therefore test the kind first, as entry does.
AppMenuEntry separator(AppMenu menu)
{
    return {menu, Kind::separator, AppCommand::checkForUpdates, {}, {}};
}

AppMenuEntry label(AppMenu menu, const char16_t* title)
{
    return {menu, Kind::label, AppCommand::checkForUpdates, QString::fromUtf16(title), {}};
}

const QList<AppMenuEntry>& table()
{
    using enum AppCommand;
    // Built on the first call and never changed afterwards, so the references and spans handed out
    // by entry and entries stay valid.
    static const QList<AppMenuEntry> entries = {
        command(AppMenu::file, addFromFolder, u"Add from Folder...", u"Ctrl+O"),
        command(AppMenu::file, addFromPhotosLibrary, u"Add from Photos Library", u"Ctrl+Shift+L"),
        separator(AppMenu::file),
        command(AppMenu::file, clearPhotoList, u"Clear Photo List", u"Ctrl+Shift+Backspace"),
        separator(AppMenu::file),
        command(AppMenu::file, restoreLastSession, u"Restore Last Session"),

        command(AppMenu::edit, mark, u"Mark", u"Return"),
        command(AppMenu::edit, markAllExceptSelected, u"Mark All Except Selected",
                u"Ctrl+Shift+Return"),
        command(AppMenu::edit, unmarkAll, u"Unmark All", u"Ctrl+Shift+U"),
        separator(AppMenu::edit),
        command(AppMenu::edit, lockUnlock, u"Lock/Unlock", u"Ctrl+L"),
        command(AppMenu::edit, selectInSameFolder, u"Select in Same Folder", u"Ctrl+Shift+F"),

        command(AppMenu::view, showDashboard, u"Dashboard", u"Alt+1"),
        command(AppMenu::view, showBrowser, u"Photo Browser", u"Alt+2"),
        command(AppMenu::view, showResults, u"Results", u"Alt+3"),
        command(AppMenu::view, showMarkedPhotos, u"Marked Photos", u"Alt+4"),
        // The one way to the contact cleanup, which no sidebar row or tile leads to.
        command(AppMenu::view, showContacts, u"Contact Cleanup"),
        separator(AppMenu::view),
        command(AppMenu::view, toggleInfoPanel, u"Toggle Info Panel", u"Ctrl+I"),
        command(AppMenu::view, toggleMediaBrowser, u"Toggle Media Browser", u"Ctrl+Shift+M"),
        separator(AppMenu::view),
        command(AppMenu::view, gridView, u"Grid View", u"Ctrl+1"),
        command(AppMenu::view, listView, u"List View", u"Ctrl+2"),

        command(AppMenu::compare, compareDuplicateFiles, u"Duplicate Files"),
        command(AppMenu::compare, compareSimilarPhotos, u"Similar Photos"),
        command(AppMenu::compare, compareSeriesOfShots, u"Series of Shots"),
        separator(AppMenu::compare),
        command(AppMenu::compare, stopComparison, u"Stop Comparison", u"Ctrl+."),
        separator(AppMenu::compare),
        command(AppMenu::compare, comparisonSettings, u"Comparison Settings..."),

        command(AppMenu::organize, organizeFolder, u"Organize Folder...", u"Ctrl+Shift+O"),
        separator(AppMenu::organize),
        label(AppMenu::organize, u"Start with system:"),
        command(AppMenu::organize, organizeChronological, u"Chronological"),
        command(AppMenu::organize, organizeEventBased, u"Event-Based"),
        command(AppMenu::organize, organizeCameraFirst, u"Camera-First"),
        command(AppMenu::organize, organizeFlat, u"Flat"),
        command(AppMenu::organize, organizeCustom, u"Custom Template"),
        separator(AppMenu::organize),
        command(AppMenu::organize, organizationHistory, u"Organization History..."),

        command(AppMenu::groups, autoMark, u"Auto Mark", u"Ctrl+Shift+A"),
        command(AppMenu::groups, markAllInGroup, u"Mark All in Group"),
        separator(AppMenu::groups),
        command(AppMenu::groups, nextGroup, u"Next Group", u"Down"),
        command(AppMenu::groups, previousGroup, u"Previous Group", u"Up"),

        command(AppMenu::help, checkForUpdates, u"Check for Updates..."),
    };
    return entries;
}

} // namespace

// Members are initialised in the order of their declaration, not of this list. m_environment must
// be declared ahead of m_roads, because it copies the environment that is then moved on to
// m_roads.
AppCommands::AppCommands(AppState& state, ImportRoutine& imports, RestoreRoutine& restores,
                         Updater* updater, SourceRoadsEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_imports(imports)
    , m_restores(restores)
    , m_updater(updater)
    , m_environment(environment)
    , m_roads(state, imports, restores, std::move(environment))
    // Looked up once: making the folder on every evaluation would cost a mkdir each time.
    , m_sessionFile(SessionManager::sessionFilePath())
{
    // These signals only schedule a refresh. A new rule in evaluate that reads other state needs
    // its own signal here, or its stored answer stays as it was until one of these fires.
    for (auto signal :
         {&AppState::photosChanged, &AppState::selectedPhotoIDsChanged, &AppState::groupsChanged,
          &AppState::isComparingChanged, &AppState::currentScreenChanged})
        connect(&m_state, signal, this, &AppCommands::scheduleRefresh);
    // A review coming on screen or going changes what Mark and Lock/Unlock act on.
    connect(ShownReview::notifier(m_state), &ShownReviewSlot::changed, this,
            &AppCommands::scheduleRefresh);
    // Fills in the first answers directly, without a signal, so that the first refresh has real
    // values to compare with.
    for (AppCommand id : allCases<AppCommand>())
        m_enabled[index(id)] = evaluate(id);
}

std::span<const AppMenuEntry> AppCommands::entries()
{
    const QList<AppMenuEntry>& all = table();
    return {all.constData(), static_cast<std::size_t>(all.size())};
}

// Searches the table from the top. A command without a line there gives an empty static entry, so
// the returned reference is valid in either case.
const AppMenuEntry& AppCommands::entry(AppCommand id)
{
    for (const AppMenuEntry& line : table())
        if (line.kind == Kind::command && line.command == id)
            return line;
    static const AppMenuEntry none{};
    return none;
}

QString AppCommands::menuTitle(AppMenu menu)
{
    switch (menu) {
    case AppMenu::file:
        return QStringLiteral("File");
    case AppMenu::edit:
        return QStringLiteral("Edit");
    case AppMenu::view:
        return QStringLiteral("View");
    case AppMenu::compare:
        return QStringLiteral("Compare");
    case AppMenu::organize:
        return QStringLiteral("Organize");
    case AppMenu::groups:
        return QStringLiteral("Groups");
    case AppMenu::help:
        return QStringLiteral("Help");
    }
    // Reached only by a value outside the enumerators handled above; the title is then empty.
    return {};
}

// The single rule for each command, shared by the constructor, refresh and perform. It changes
// nothing, so it can be asked at any time.
bool AppCommands::evaluate(AppCommand id) const
{
    using enum AppCommand;
    const PhotoList& photos = m_state.photos();
    const auto source = m_state.currentSource();
    const bool fromLibrary = source == PhotoSource::photosLibrary;
    switch (id) {
    case checkForUpdates:
        // Without a feed the command still answers: it says why it cannot check.
        return m_updater && !m_updater->isChecking();
    case addFromFolder:
        // Only a list that came from the photo library blocks this; with no source yet, folders
        // can be added.
        return !fromLibrary;
    case addFromPhotosLibrary:
        // An empty list accepts the library whatever the source says. A filled one accepts it
        // unless its photos came from files, so the two kinds are not mixed.
        return photos.isEmpty() || source != PhotoSource::files;
    case clearPhotoList:
    case markAllExceptSelected:
        return !photos.isEmpty();
    case restoreLastSession:
        // Looks at the disk on each evaluation, so a session file written later is noticed by the
        // next refresh.
        return QFileInfo::exists(m_sessionFile);
    case mark:
    case lockUnlock:
        // On a review, the photo it shows; elsewhere the selection.
        if (const ShownReview* review = shownReview())
            return review->showsOnePhoto();
        return !m_state.selectedPhotoIDs().isEmpty();
    // Unlike mark and lockUnlock, this one goes by the selection even while a review is on screen.
    case selectInSameFolder:
        return !m_state.selectedPhotoIDs().isEmpty();
    case unmarkAll:
        return m_state.markedCount() > 0;
    case showDashboard:
    case showBrowser:
    case showResults:
    case showMarkedPhotos:
    case showContacts:
    case toggleInfoPanel:
    case toggleMediaBrowser:
    case gridView:
    case listView:
    case comparisonSettings:
        return true;
    // A comparison needs a pair: one photo leaves these off, two turn them on.
    case compareDuplicateFiles:
    case compareSimilarPhotos:
    case compareSeriesOfShots:
        return photos.size() >= 2;
    case stopComparison:
        return m_state.isComparing();
    case organizeFolder:
    case organizeChronological:
    case organizeEventBased:
    case organizeCameraFirst:
    case organizeFlat:
    case organizeCustom:
    case organizationHistory:
        return !fromLibrary;
    case autoMark:
    case markAllInGroup:
    case nextGroup:
    case previousGroup:
        return !m_state.groups().isEmpty();
    }
    return false;
}

void AppCommands::refresh()
{
    // Cleared before the signal goes out, so a listener that changes the state again can queue a
    // further refresh.
    m_refreshPending = false;
    bool changed = false;
    for (AppCommand id : allCases<AppCommand>()) {
        const bool enabled = evaluate(id);
        // Once one difference is found, || skips the remaining comparisons, but the assignment
        // below still runs for each command. All stored answers are therefore up to date before
        // the signal.
        changed = changed || enabled != m_enabled[index(id)];
        m_enabled[index(id)] = enabled;
    }
    if (changed)
        Q_EMIT enablingChanged();
}

// The current screen decides the direction, not the flag, which addFromPhotosLibrary also sets.
// From the results, the first call remembers them and shows the browser, and the second returns to
// them. With nothing remembered, the way back leads to the dashboard.
void AppCommands::toggleMediaBrowser()
{
    m_state.setShowMediaBrowser(!m_state.showMediaBrowser());
    // What the flag presents: the photo browser, shown from anywhere and hidden again back to
    // the screen it was shown from.
    if (m_state.currentScreen() != Screen::browser) {
        m_beforeMediaBrowser = m_state.currentScreen();
        m_state.setCurrentScreen(Screen::browser);
        return;
    }
    const Screen back = m_beforeMediaBrowser.value_or(Screen::dashboard);
    m_beforeMediaBrowser.reset();
    // Returning to the browser itself would leave the user where they are, so that case goes to
    // the dashboard as well.
    m_state.setCurrentScreen(back == Screen::browser ? Screen::dashboard : back);
}

void AppCommands::chooseViewMode(bool grid)
{
    // The photo browser shows its grid or its table; elsewhere the results take the commands
    // (all groups in one list, or one photo at a time).
    if (m_state.currentScreen() == Screen::browser)
        m_state.setBrowserViewMode(grid ? BrowserViewMode::grid : BrowserViewMode::list);
    else
        m_state.setResultViewMode(grid ? ResultViewMode::allInOne : ResultViewMode::oneByOne);
}

void AppCommands::scheduleRefresh()
{
    // Several changes in one pass of the event loop cost one evaluation.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // Passing this as the context object makes Qt drop the queued call if the object is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct call to refresh in the meantime has already cleared the flag, and the
            // queued call then has nothing left to do.
            if (m_refreshPending)
                refresh();
        },
        Qt::QueuedConnection);
}

// False means that the rule refused the command and nothing happened. True means that it was
// dispatched, not that it had an effect: a question may still be declined.
bool AppCommands::perform(AppCommand id)
{
    // A rule is checked at the moment of use too: a key can arrive before a coalesced update.
    if (!evaluate(id))
        return false;
    using enum AppCommand;
    switch (id) {
    case checkForUpdates:
        // The rule has just required a non-null updater, so no test is needed here.
        m_updater->checkForUpdates();
        break;
    case addFromFolder:
        // Qualified because the enumerator of the same name, brought in by using enum, hides the
        // member function in this scope. The same holds for restoreLastSession, toggleMediaBrowser
        // and markAllInGroup below.
        AppCommands::addFromFolder();
        break;
    case addFromPhotosLibrary:
        // No screen reads the flag; what the command presents is the library import itself.
        m_state.setShowMediaBrowser(true);
        m_roads.importPhotosLibrary();
        break;
    case clearPhotoList:
        AppCommands::confirmClearPhotoList();
        break;
    case restoreLastSession:
        AppCommands::restoreLastSession();
        break;
    case mark:
    case lockUnlock: {
        if (ShownReview* review = shownReview()) {
            if (id == mark)
                review->toggleMarkOfShownPhoto();
            else
                review->toggleLockOfShownPhoto();
            break;
        }
        // Each photo flips on its own: a mixed selection does not come out all marked.
        const PhotoIDSet selection = m_state.selectedPhotoIDs();
        // With A marked and B unmarked, mark leaves A unmarked and B marked. The loop runs over
        // its own copy of the selection, so a change of selection set off by a toggle cannot
        // disturb it.
        for (const QString& photoID : selection) {
            if (id == mark)
                m_state.toggleMark(photoID);
            else
                m_state.toggleLock(photoID);
        }
        break;
    }
    case markAllExceptSelected:
        m_state.markAllExceptSelected();
        break;
    case unmarkAll: {
        // The answer may arrive after the state is gone, so the callback holds a guarded pointer
        // instead of this. The number in the question is the count at the time of asking; the
        // action unmarks whatever is marked by then.
        QPointer<AppState> state(&m_state);
        const qsizetype marked = m_state.markedCount();
        markQuestions::askThen(
            marked, markQuestions::clearAllMarks(marked, QStringLiteral("Unmark All")), [state] {
                if (state)
                    state->unmarkAll();
            });
        break;
    }
    case selectInSameFolder:
        m_state.selectInSameFolder();
        break;
    case showDashboard:
        m_state.setCurrentScreen(Screen::dashboard);
        break;
    case showBrowser:
        m_state.setCurrentScreen(Screen::browser);
        break;
    case showResults:
        m_state.setCurrentScreen(Screen::results);
        break;
    case showMarkedPhotos:
        m_state.setCurrentScreen(Screen::markedPhotos);
        break;
    case showContacts:
        m_state.setCurrentScreen(Screen::contacts);
        break;
    case toggleInfoPanel:
        m_state.setShowInfoPanel(!m_state.showInfoPanel());
        break;
    case toggleMediaBrowser:
        AppCommands::toggleMediaBrowser();
        break;
    case gridView:
    case listView:
        AppCommands::chooseViewMode(id == gridView);
        break;
    case compareDuplicateFiles:
        markQuestions::startComparison(m_state, ComparisonMode::duplicateFiles);
        break;
    case compareSimilarPhotos:
        markQuestions::startComparison(m_state, ComparisonMode::similarPhotos);
        break;
    case compareSeriesOfShots:
        markQuestions::startComparison(m_state, ComparisonMode::seriesOfShots);
        break;
    case stopComparison:
        m_state.stopComparison();
        break;
    case comparisonSettings:
        m_state.setCurrentScreen(Screen::settings);
        break;
    case organizeFolder:
        openOrganizer(std::nullopt);
        break;
    case organizeChronological:
        openOrganizer(OrganizationSystem::chronological);
        break;
    case organizeEventBased:
        openOrganizer(OrganizationSystem::eventBased);
        break;
    case organizeCameraFirst:
        openOrganizer(OrganizationSystem::cameraFirst);
        break;
    case organizeFlat:
        openOrganizer(OrganizationSystem::flatChronological);
        break;
    case organizeCustom:
        openOrganizer(OrganizationSystem::custom);
        break;
    case organizationHistory:
        m_state.setCurrentScreen(Screen::organizeHistory);
        break;
    case autoMark: {
        // The rules mark inside the groups; the list takes those marks, as every group edit.
        const AutoMarkRuleList rules = m_state.autoMarkRules();
        // The rules are captured by reference to a local, so the callback has to run before
        // modifyGroups returns; it must not be kept for later.
        m_state.modifyGroups(
            [&rules](GroupList& groups) { AutoMarkEngine::applyRules(groups, rules); });
        break;
    }
    case markAllInGroup:
        AppCommands::markAllInGroup();
        break;
    case nextGroup:
    // With a review the step goes to it, and on any other screen it moves the selection. On the
    // results without a review neither branch applies, and the command passes without effect.
    case previousGroup:
        // The results move the group their review shows; what they do not show is not moved.
        if (ShownReview* review = shownReview())
            review->stepGroup(id == nextGroup);
        else if (m_state.currentScreen() != Screen::results)
            selectAdjacentGroup(id == nextGroup);
        break;
    }
    return true;
}

void AppCommands::openOrganizer(std::optional<OrganizationSystem> system)
{
    // Set before the screen changes, so the choice is already there when the organizer comes up.
    // No system is stored too, which replaces a choice left from an earlier command.
    m_state.setPendingOrganizeSystem(system);
    m_state.setCurrentScreen(Screen::organize);
}

FolderChoiceRequest AppCommands::addFromFolderRequest()
{
    FolderChoiceRequest request;
    request.message = QStringLiteral("Select folders or image files to add");
    request.prompt = QStringLiteral("Add");
    request.allowsMultiple = true;
    request.canChooseFiles = true;
    return request;
}

void AppCommands::addFromFolder()
{
    QPointer<ImportRoutine> imports(&m_imports);
    // Copied out so that the callback needs neither this nor m_environment; the import routine is
    // reached through a guarded pointer, which turns null if it is destroyed while the dialog is
    // open.
    const double scale = m_environment.pauseScale;
    DialogService::instance().chooseFolders(
        addFromFolderRequest(), [imports, scale](QStringList paths) {
            // An empty list of paths means that nothing was chosen, and no import is started.
            if (!imports || paths.isEmpty())
                return;
            QList<QUrl> urls;
            for (const QString& path : paths)
                urls.append(QUrl::fromLocalFile(path));
            imports->importAndAdd(urls, ImportFinish::menu(scale));
        });
}

QuestionRequest AppCommands::clearQuestion(qsizetype count)
{
    return destructiveQuestion(
        QStringLiteral("Clear %1 from Orvanta?").arg(counted(count, u"photo", u"photos")),
        QStringLiteral("This removes all photos from the list. Your files will not be deleted."),
        QStringLiteral("Clear"));
}

void AppCommands::confirmClearPhotoList()
{
    QPointer<AppState> state(&m_state);
    // Answer 0 alone clears the list; any other value leaves it as it is. The question names the
    // number of photos at the time it is asked.
    DialogService::instance().ask(clearQuestion(m_state.photos().size()), [state](int answer) {
        // Only the list is emptied; no file is touched.
        if (state && answer == 0)
            state->clearPhotoList();
    });
}

void AppCommands::restoreLastSession()
{
    m_restores.restoreSavedSession();
}

// Null on any screen but the results, even if the state still has a review. Callers must test the
// pointer and ask again for each command, since the review can come and go.
ShownReview* AppCommands::shownReview() const
{
    return m_state.currentScreen() == Screen::results ? ShownReview::of(m_state) : nullptr;
}

void AppCommands::markAllInGroup()
{
    const PhotoIDSet& selection = m_state.selectedPhotoIDs();
    const GroupList& groups = m_state.groups();
    // On a review, the group it shows; elsewhere the first group of the selection.
    const ShownReview* review = shownReview();
    const std::optional<QString> shown = review ? review->shownGroupID() : std::nullopt;
    // A review that shows no group ends the command here instead of falling back to the selection.
    // After this line an empty shown can only mean that there is no review.
    if (review && !shown)
        return;
    // With groups {a, b} and {c, d} and a selection of b and d, the first group is taken, since
    // the search stops at the first match. An empty selection matches none, and nothing is marked.
    const auto current = std::find_if(groups.cbegin(), groups.cend(), [&](const PhotoGroup& g) {
        if (shown)
            return g.id == *shown;
        return std::any_of(g.photos.cbegin(), g.photos.cend(),
                           [&](const PhotoItem& p) { return selection.contains(p.id); });
    });
    if (current == groups.cend())
        return;
    // Marked as a single mark does, in the list that holds the marks; nothing is unmarked and
    // locked photos stay as they are.
    QList<QString> toMark;
    // The identifiers are collected before the state is touched, because groups and current refer
    // into data that a change of marks could replace.
    for (const PhotoItem& copy : current->photos)
        toMark.append(copy.id);
    m_state.markPhotos(toMark);
}

// Finds the first group with a selected photo, steps one place without wrapping round, and selects
// all photos of the group it lands on.
void AppCommands::selectAdjacentGroup(bool forward)
{
    const GroupList& groups = m_state.groups();
    // Without this, the last index would be -1 and the lookup of the target group would be out of
    // range.
    if (groups.isEmpty())
        return;
    const PhotoIDSet& selection = m_state.selectedPhotoIDs();
    qsizetype current = -1;
    // The break leaves only the inner loop; the test of current in the outer condition is what
    // ends the search.
    for (qsizetype g = 0; g < groups.size() && current < 0; ++g)
        for (const PhotoItem& photo : groups.at(g).photos)
            if (selection.contains(photo.id)) {
                current = g;
                break;
            }
    // With three groups and the selection in group 1, forward gives 2 and back gives 0. From group
    // 2, forward stays at 2. With no match current is -1, and both directions give 0, the first
    // group.
    const qsizetype target =
        forward ? std::min(current + 1, groups.size() - 1) : std::max<qsizetype>(current - 1, 0);
    PhotoIDSet ids;
    for (const PhotoItem& photo : groups.at(target).photos)
        ids.insert(photo.id);
    // Replaces the whole selection, so photos selected in other groups drop out. The next step
    // then starts from the first group that holds one of these photos.
    m_state.setSelectedPhotoIDs(std::move(ids));
}

} // namespace orvanta

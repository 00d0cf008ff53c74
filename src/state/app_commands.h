#pragma once

#include "common/dialog_service.h"
#include "common/raw_enum.h"
#include "state/organization_system.h"
#include "state/screen.h"
#include "state/source_roads.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <span>

namespace orvanta {

class AppState;
class ImportRoutine;
class RestoreRoutine;
class ShownReview;
class Updater;

// Every command of the main window's menus, by id.
enum class AppCommand {
    checkForUpdates,
    addFromFolder,
    addFromPhotosLibrary,
    clearPhotoList,
    restoreLastSession,
    mark,
    markAllExceptSelected,
    unmarkAll,
    lockUnlock,
    selectInSameFolder,
    showDashboard,
    showBrowser,
    showResults,
    showMarkedPhotos,
    showContacts,
    toggleInfoPanel,
    toggleMediaBrowser,
    gridView,
    listView,
    compareDuplicateFiles,
    compareSimilarPhotos,
    compareSeriesOfShots,
    stopComparison,
    comparisonSettings,
    organizeFolder,
    organizeChronological,
    organizeEventBased,
    organizeCameraFirst,
    organizeFlat,
    organizeCustom,
    organizationHistory,
    autoMark,
    markAllInGroup,
    nextGroup,
    previousGroup,
};

inline constexpr EnumText<AppCommand> kAppCommandTexts[] = {
    {AppCommand::checkForUpdates, u"checkForUpdates"},
    {AppCommand::addFromFolder, u"addFromFolder"},
    {AppCommand::addFromPhotosLibrary, u"addFromPhotosLibrary"},
    {AppCommand::clearPhotoList, u"clearPhotoList"},
    {AppCommand::restoreLastSession, u"restoreLastSession"},
    {AppCommand::mark, u"mark"},
    {AppCommand::markAllExceptSelected, u"markAllExceptSelected"},
    {AppCommand::unmarkAll, u"unmarkAll"},
    {AppCommand::lockUnlock, u"lockUnlock"},
    {AppCommand::selectInSameFolder, u"selectInSameFolder"},
    {AppCommand::showDashboard, u"showDashboard"},
    {AppCommand::showBrowser, u"showBrowser"},
    {AppCommand::showResults, u"showResults"},
    {AppCommand::showMarkedPhotos, u"showMarkedPhotos"},
    {AppCommand::showContacts, u"showContacts"},
    {AppCommand::toggleInfoPanel, u"toggleInfoPanel"},
    {AppCommand::toggleMediaBrowser, u"toggleMediaBrowser"},
    {AppCommand::gridView, u"gridView"},
    {AppCommand::listView, u"listView"},
    {AppCommand::compareDuplicateFiles, u"compareDuplicateFiles"},
    {AppCommand::compareSimilarPhotos, u"compareSimilarPhotos"},
    {AppCommand::compareSeriesOfShots, u"compareSeriesOfShots"},
    {AppCommand::stopComparison, u"stopComparison"},
    {AppCommand::comparisonSettings, u"comparisonSettings"},
    {AppCommand::organizeFolder, u"organizeFolder"},
    {AppCommand::organizeChronological, u"organizeChronological"},
    {AppCommand::organizeEventBased, u"organizeEventBased"},
    {AppCommand::organizeCameraFirst, u"organizeCameraFirst"},
    {AppCommand::organizeFlat, u"organizeFlat"},
    {AppCommand::organizeCustom, u"organizeCustom"},
    {AppCommand::organizationHistory, u"organizationHistory"},
    {AppCommand::autoMark, u"autoMark"},
    {AppCommand::markAllInGroup, u"markAllInGroup"},
    {AppCommand::nextGroup, u"nextGroup"},
    {AppCommand::previousGroup, u"previousGroup"},
};
constexpr std::span<const EnumText<AppCommand>> enumTexts(AppCommand)
{
    return kAppCommandTexts;
}
inline constexpr std::size_t kAppCommandCount = std::size(kAppCommandTexts);

// The menus the commands live in, in menu-bar order.
enum class AppMenu { file, edit, view, compare, organize, groups, help };

// One line of a menu: a command, a separator, or a label that cannot be chosen.
struct AppMenuEntry {
    enum class Kind { command, separator, label };
    AppMenu menu;
    Kind kind;
    AppCommand command; // for Kind::command
    QString title;      // commands and labels
    QString shortcut;   // portable key-sequence text ("Ctrl+Shift+Backspace"); empty: none
};

// The menu commands of the main window, without widgets: each command's enabling rule over the
// state (plus whether a saved session exists, and whether the updater can check now) and its
// action. The rules are evaluated again, coalesced, whenever a field they read changes, and on
// refresh(); a command is only ever carried out while its rule allows it.
class AppCommands : public QObject {
    Q_OBJECT
public:
    // `updater` may be null (the update command is then disabled).
    AppCommands(AppState& state, ImportRoutine& imports, RestoreRoutine& restores, Updater* updater,
                SourceRoadsEnvironment environment = {}, QObject* parent = nullptr);

    // Every menu line, in menu order.
    static std::span<const AppMenuEntry> entries();
    static const AppMenuEntry& entry(AppCommand command);
    static QString menuTitle(AppMenu menu);

    // The rule, evaluated now.
    bool evaluate(AppCommand command) const;
    // The rule as last evaluated (by the constructor, a coalesced update or refresh()).
    bool isEnabled(AppCommand command) const { return m_enabled[index(command)]; }
    // Evaluates every rule now; enablingChanged when one differs from before.
    void refresh();

    // Carries out the command when its rule allows it now; false when it did nothing.
    bool perform(AppCommand command);

    // The longer flows.
    void addFromFolder();
    void confirmClearPhotoList();
    void restoreLastSession();
    // Marks the photos of the group the review on screen shows, elsewhere of the first group
    // that holds a selected photo.
    void markAllInGroup();
    void selectAdjacentGroup(bool forward);
    // Shows the photo browser, or leaves it for the screen it was shown from.
    void toggleMediaBrowser();
    // Grid View (true) or List View: the browser's grid or table while the browser is shown,
    // the results' all-in-one or one-by-one mode otherwise.
    void chooseViewMode(bool grid);

    static QuestionRequest clearQuestion(qsizetype count);
    static FolderChoiceRequest addFromFolderRequest();

Q_SIGNALS:
    void enablingChanged();

private:
    static std::size_t index(AppCommand command) { return static_cast<std::size_t>(command); }
    void scheduleRefresh();
    void openOrganizer(std::optional<OrganizationSystem> system);
    // The review the results screen shows now, which the group and mark commands act on.
    ShownReview* shownReview() const;

    AppState& m_state;
    ImportRoutine& m_imports;
    RestoreRoutine& m_restores;
    Updater* m_updater;
    SourceRoadsEnvironment m_environment;
    SourceRoads m_roads;
    QString m_sessionFile;
    std::optional<Screen> m_beforeMediaBrowser; // where Toggle Media Browser came from
    std::array<bool, kAppCommandCount> m_enabled{};
    bool m_refreshPending = false;
};

} // namespace orvanta

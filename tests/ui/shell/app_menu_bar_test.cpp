/*
 * Builds a real menu bar over the fixture's application state and checks three things: the text,
 * order and shortcuts of the menus, the effect of triggering an action, and which key presses get
 * through for a given focus. MenuFixture joins state, commands, bar and window, so a test changes
 * the state, triggers an action or sends a key, and reads the state back. Enabling depends on that
 * state, so the tests call refresh() or run the event loop between a change and the next action.
 * The steps inside a test build on one another and cannot be reordered freely.
 */
#include "state/app_commands.h"
#include "support/photo_builder.h"
#include "ui/shell/app_menu_bar.h"
#include "ui/shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace orvanta {
namespace {

using enum AppCommand;

struct MenuFixture : test::ShellFixture {
    MenuFixture()
    {
        SourceRoadsEnvironment environment;
        environment.pauseScale = 0;
        commands = std::make_unique<AppCommands>(state, imports, restores, nullptr, environment);
        AppMenuHooks hooks;
        // The hooks only count, so triggering Quit here does not end the test program. They
        // capture this, which means the fixture has to stay at the address where it was built.
        hooks.openSettings = [this] { ++settingsOpened; };
        hooks.quit = [this] { ++quits; };
        bar = new AppMenuBar(*commands, hooks, &window);
        window.setMenuBar(bar);
    }
    QAction* action(AppCommand id) const { return bar->action(id); }

    // Declared before window on purpose: members are destroyed in reverse order, so the window and
    // the bar it owns are gone before the commands that the bar was given.
    std::unique_ptr<AppCommands> commands;
    QMainWindow window;
    // Owned by window, which took it over in setMenuBar; never delete it here.
    AppMenuBar* bar;
    int settingsOpened = 0;
    int quits = 0;
};

// Flattens a menu into comparable strings: a separator becomes "-", and an action with a shortcut
// becomes, for example, "Quit [Ctrl+Q]". The separator test comes first because a separator
// usually has neither text nor shortcut and would otherwise add an empty string. The shortcut is
// in the platform's native notation, so the expected lists hold where that is written "Ctrl+...".
QStringList lines(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            texts.append("-");
        else if (action->shortcut().isEmpty())
            texts.append(action->text());
        else
            texts.append(action->text() + " [" +
                         action->shortcut().toString(QKeySequence::NativeText) + "]");
    }
    return texts;
}

TEST(AppMenuBar, MenusHoldTheCommandsInOrderWithTheirShortcuts)
{
    MenuFixture f;
    QStringList titles;
    // The bar's own actions are the titles of its menus, in the order they are shown.
    for (QAction* menu : f.bar->actions())
        titles.append(menu->text());
    EXPECT_EQ(titles,
              (QStringList{"File", "Edit", "View", "Compare", "Organize", "Groups", "Help"}));

    // Whole lists are compared, so an added, missing or moved entry fails as surely as a changed
    // shortcut.
    EXPECT_EQ(lines(f.bar->menu(AppMenu::file)),
              (QStringList{"Add from Folder... [Ctrl+O]", "Add from Photos Library [Ctrl+Shift+L]",
                           "-", "Clear Photo List [Ctrl+Shift+Backspace]", "-",
                           "Restore Last Session", "-", "Quit [Ctrl+Q]"}));
    EXPECT_EQ(lines(f.bar->menu(AppMenu::edit)),
              (QStringList{"Mark [Return]", "Mark All Except Selected [Ctrl+Shift+Return]",
                           "Unmark All [Ctrl+Shift+U]", "-", "Lock/Unlock [Ctrl+L]",
                           "Select in Same Folder [Ctrl+Shift+F]", "-", "Settings... [Ctrl+,]"}));
    EXPECT_EQ(lines(f.bar->menu(AppMenu::view)),
              (QStringList{"Dashboard [Alt+1]", "Photo Browser [Alt+2]", "Results [Alt+3]",
                           "Marked Photos [Alt+4]", "Contact Cleanup", "-",
                           "Toggle Info Panel [Ctrl+I]", "Toggle Media Browser [Ctrl+Shift+M]", "-",
                           "Grid View [Ctrl+1]", "List View [Ctrl+2]"}));
    EXPECT_EQ(lines(f.bar->menu(AppMenu::compare)),
              (QStringList{"Duplicate Files", "Similar Photos", "Series of Shots", "-",
                           "Stop Comparison [Ctrl+.]", "-", "Comparison Settings..."}));
    // "Start with system:" has to be an action with text: a heading made as a QMenu section is a
    // separator and would come out of lines() as "-".
    EXPECT_EQ(lines(f.bar->menu(AppMenu::organize)),
              (QStringList{"Organize Folder... [Ctrl+Shift+O]", "-",
                           "Start with system:", "Chronological", "Event-Based", "Camera-First",
                           "Flat", "Custom Template", "-", "Organization History..."}));
    EXPECT_EQ(lines(f.bar->menu(AppMenu::groups)),
              (QStringList{"Auto Mark [Ctrl+Shift+A]", "Mark All in Group", "-",
                           "Next Group [Down]", "Previous Group [Up]"}));
    EXPECT_EQ(lines(f.bar->menu(AppMenu::help)),
              (QStringList{"About Orvanta", "-", "Check for Updates..."}));

    // These two go to the hooks and leave no trace in the state, so the counters are what shows
    // that each ran once.
    f.bar->settingsAction()->trigger();
    f.bar->quitAction()->trigger();
    EXPECT_EQ(f.settingsOpened, 1);
    EXPECT_EQ(f.quits, 1);
}

TEST(AppMenuBar, EachActionReachesItsOperation)
{
    MenuFixture f;
    // One selected photo out of two lets "Mark" and "Mark All Except Selected" be told apart: the
    // first must reach a, the second b. The group is there for Next Group.
    f.state.addPhotos({test::photo({.id = "a", .path = "/p/a.jpg"}),
                       test::photo({.id = "b", .path = "/p/b.jpg"})});
    f.state.setGroups({test::group("g", {"a", "b"})});
    f.state.setSelectedPhotoIDs({"a"});
    f.bar->menu(AppMenu::edit)->aboutToShow(); // the enabling is read again as a menu opens
    f.dialogs.answer = 0; // Unmark All and a comparison over marks ask first: agreed

    struct Case {
        AppCommand command;
        std::function<bool(const AppState&)> happened;
    };
    // The cases run in this order on one state, and each starts from what the one before left.
    // Unmark All needs the mark just made, Grid View undoes List View, and Stop Comparison is
    // enabled by the comparison started before it. Moving a case can make its condition true
    // beforehand, so that it proves nothing.
    const Case cases[] = {
        {mark, [](const AppState& s) { return s.photos()[0].isMarked; }},
        {unmarkAll, [](const AppState& s) { return s.markedCount() == 0; }},
        {markAllExceptSelected, [](const AppState& s) { return s.photos()[1].isMarked; }},
        {lockUnlock, [](const AppState& s) { return s.photos()[0].isLocked; }},
        {showBrowser, [](const AppState& s) { return s.currentScreen() == Screen::browser; }},
        {showResults, [](const AppState& s) { return s.currentScreen() == Screen::results; }},
        {showMarkedPhotos,
         [](const AppState& s) { return s.currentScreen() == Screen::markedPhotos; }},
        {showContacts, [](const AppState& s) { return s.currentScreen() == Screen::contacts; }},
        {showDashboard, [](const AppState& s) { return s.currentScreen() == Screen::dashboard; }},
        {toggleInfoPanel, [](const AppState& s) { return s.showInfoPanel(); }},
        {listView,
         [](const AppState& s) { return s.resultViewMode() == ResultViewMode::oneByOne; }},
        {gridView,
         [](const AppState& s) { return s.resultViewMode() == ResultViewMode::allInOne; }},
        {toggleMediaBrowser,
         [](const AppState& s) {
             // The browser must also come up, since the next two cases depend on it: List View and
             // Grid View changed the result view mode while the dashboard was open, and change the
             // browser's mode from here on.
             return s.showMediaBrowser() && s.currentScreen() == Screen::browser;
         }},
        {listView, [](const AppState& s) { return s.browserViewMode() == BrowserViewMode::list; }},
        {gridView, [](const AppState& s) { return s.browserViewMode() == BrowserViewMode::grid; }},
        {organizeCameraFirst,
         [](const AppState& s) {
             return s.pendingOrganizeSystem() == OrganizationSystem::cameraFirst &&
                    s.currentScreen() == Screen::organize;
         }},
        {nextGroup,
         [](const AppState& s) {
             // The selection was a alone; moving to a group selects all its photos.
             return s.selectedPhotoIDs() == PhotoIDSet{"a", "b"};
         }},
        {compareDuplicateFiles, [](const AppState& s) { return s.isComparing(); }},
        {stopComparison, [](const AppState& s) { return !s.isComparing(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toRaw(c.command).toStdString());
        // The previous case changed the state, so the enabling is read again before it is tested.
        f.commands->refresh();
        // Triggering a disabled QAction does nothing, which would look like a broken operation
        // below. The assertion names the real cause and stops, as later cases build on this one.
        ASSERT_TRUE(f.action(c.command)->isEnabled());
        f.action(c.command)->trigger();
        EXPECT_TRUE(c.happened(f.state));
    }
}

TEST(AppMenuBar, ShortcutsFireOnlyWhenEnabledAndPhotoKeysOnlyInAPhotoView)
{
    MenuFixture f;
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    auto* field = new QLineEdit;
    auto* other = new QWidget; // takes focus but shows no photos, like the sidebar
    other->setFocusPolicy(Qt::StrongFocus);
    auto* photos = new QWidget;
    // This property is what sets the widget apart from "other", which is otherwise built the same
    // way.
    photos->setProperty("photoView", true);
    photos->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(field);
    column->addWidget(other);
    column->addWidget(photos);
    f.window.setCentralWidget(central);
    f.window.show();
    f.window.activateWindow();
    // Window shortcuts are matched only in the active window, so without activation each key check
    // below would be meaningless.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));

    f.state.addPhotos({test::photo({.id = "a", .path = "/p/a.jpg"}),
                       test::photo({.id = "b", .path = "/p/b.jpg"})});
    f.state.setGroups({test::group("g", {"a", "b"})});
    f.dialogs.answer = 0; // Unmark All asks first while photos are marked: agreed
    // Lets work queued by the state changes finish before the first key arrives.
    QCoreApplication::processEvents();

    // Nothing selected: "Mark" is disabled, and Return does nothing even in the photo view.
    photos->setFocus();
    QTest::keyClick(photos, Qt::Key_Return);
    EXPECT_EQ(f.state.markedCount(), 0);

    // Down outside a photo view selects nothing; in the photo view it selects the first group.
    for (QWidget* outside : {static_cast<QWidget*>(field), other}) {
        outside->setFocus();
        QTest::keyClick(outside, Qt::Key_Down);
        EXPECT_TRUE(f.state.selectedPhotoIDs().isEmpty());
    }
    photos->setFocus();
    QTest::keyClick(photos, Qt::Key_Down);
    EXPECT_EQ(f.state.selectedPhotoIDs(), (PhotoIDSet{"a", "b"}));
    // There is a selection now; the event loop runs so that "Mark" can become enabled before
    // Return is pressed.
    QCoreApplication::processEvents();

    // Return outside a photo view goes to the focused widget; in the photo view it marks.
    for (QWidget* outside : {static_cast<QWidget*>(field), other}) {
        outside->setFocus();
        QTest::keyClick(outside, Qt::Key_Return);
        EXPECT_EQ(f.state.markedCount(), 0);
        QTest::keyClick(outside, Qt::Key_Up);
        EXPECT_EQ(f.state.selectedPhotoIDs(), (PhotoIDSet{"a", "b"}));
    }
    photos->setFocus();
    QTest::keyClick(photos, Qt::Key_Return);
    // Both photos of the selected group are marked by the one key press.
    EXPECT_EQ(f.state.markedCount(), 2);

    // A modified shortcut works wherever the focus is.
    field->setFocus();
    // Gives Unmark All the chance to become enabled now that two photos are marked.
    QCoreApplication::processEvents();
    QTest::keyClick(field, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.state.markedCount(), 0);
    QTest::keyClick(field, Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(f.state.currentScreen(), Screen::browser);
}

} // namespace
} // namespace orvanta

/*
 * Drives the main window through state changes, clicks and drops, then reads back what it shows:
 * the questions asked, the overlay, the toolbar, the sheets and the current screen. ShellFixture
 * supplies the state, the window and dialogs that record each question and give a preset answer,
 * so no test waits for a user. The launch tests also use storage that outlives a fixture, the user
 * defaults and the session file, and prepare it before they build the window. Results that come
 * from other threads, and widgets that are deleted later, need a wait or a flush of posted events
 * before they can be checked.
 */
#include "common/atomic_file.h"
#include "common/user_defaults.h"
#include "platform/bookmarks.h"
#include "state/session_file.h"
#include "state/session_manager.h"
#include "support/file_tree.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/browse/image_info_panel.h"
#include "ui/home/dashboard_view.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/shell/busy_overlay.h"
#include "ui/shell/content_view.h"
#include "ui/shell/main_toolbar.h"
#include "ui/shell/screen_factory.h"
#include "ui/shell/shell_fixture.h"
#include "ui/shell/sidebar_row.h"
#include "ui/shell/sidebar_view.h"
#include "ui/shell/toolbar_button.h"
#include "ui/shell/update_banner.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QThreadPool>

namespace orvanta {
namespace {

using test::ShellFixture;

// Lets the launch check count off the GUI thread and answer.
void settle()
{
    // The order matters: once the pool is idle its results have been posted, and the event loop
    // then has 50 ms to deliver them to this thread. Waiting the other way round could leave an
    // answer undelivered.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
}

// A saved session of these files; with a bookmark of their folder when `withFolder`.
void writeSavedSession(const QStringList& paths, bool withFolder)
{
    SessionData d;
    d.savedAt = QDateTime::currentDateTimeUtc();
    for (const QString& path : paths)
        d.photoFileURLs.append(SessionData::urlText(QUrl::fromLocalFile(path)));
    d.autoMarkRules = AutoMarkRule::defaultRules();
    // Only the folder of the first path is bookmarked, so the list must not be empty and its files
    // should share one folder. The folder must exist, though the files themselves may be gone.
    if (withFolder)
        d.fileSourceBookmarks =
            QList<QByteArray>{*Bookmarks::system().bookmarkData(QFileInfo(paths[0]).path())};
    // ASSERT_TRUE needs a function returning void and leaves only this one; the calling test
    // carries on after a failure here.
    ASSERT_TRUE(writeFileAtomically(SessionManager::sessionFilePath(), *encodeSession(d)));
}

TEST(ContentView, LaunchCheckShowsWelcomeOrOffersTheSavedSession)
{
    enum class Shown { welcome, prompt, nothing };
    enum class File { none, restorable, unreadable };
    struct Case {
        // nullopt leaves the key out of the defaults, which is a different case from storing
        // false.
        std::optional<bool> hasLaunchedBefore;
        std::optional<bool> restoreOnLaunch;
        File file;
        Shown shown;
    };
    // The welcome sheet wins whenever hasLaunchedBefore is absent or false, even with a session to
    // restore. After that a missing restoreSessionOnLaunch counts as true, an explicit false
    // silences the offer, and without a file there is nothing to offer.
    const Case cases[] = {
        {std::nullopt, std::nullopt, File::restorable, Shown::welcome},
        {false, true, File::restorable, Shown::welcome},
        {true, std::nullopt, File::restorable, Shown::prompt},
        {true, true, File::restorable, Shown::prompt},
        {true, false, File::restorable, Shown::nothing},
        {true, std::nullopt, File::none, Shown::nothing},
        {true, true, File::none, Shown::nothing},
        {true, true, File::unreadable, Shown::prompt},
    };
    test::FileTree tree;
    const QStringList photos = {tree.file("photos/a.jpg"), tree.file("photos/b.jpg")};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hasLaunchedBefore.value_or(-1) << " "
                                        << c.restoreOnLaunch.value_or(-1) << " " << int(c.file));
        // Both keys are removed first, since the defaults keep their values from one case to the
        // next and nullopt must really mean absent.
        UserDefaults::remove(QStringLiteral("hasLaunchedBefore"));
        UserDefaults::remove(QStringLiteral("restoreSessionOnLaunch"));
        if (c.hasLaunchedBefore)
            UserDefaults::setValue(QStringLiteral("hasLaunchedBefore"), *c.hasLaunchedBefore);
        if (c.restoreOnLaunch)
            UserDefaults::setValue(QStringLiteral("restoreSessionOnLaunch"), *c.restoreOnLaunch);
        const QString path = SessionManager::sessionFilePath();
        // Either a file or, after the unreadable case, a folder may be at this path. QFile::remove
        // deals with the first and removeRecursively with the second.
        QFile::remove(path);
        QDir(path).removeRecursively();
        if (c.file == File::restorable)
            writeSavedSession(photos, /*withFolder=*/true);
        else if (c.file == File::unreadable)
            QDir().mkpath(path); // something that cannot be read is still offered

        // Built only after the defaults and the file are in place. The answer is an index into the
        // question's buttons, so 1 picks the second.
        ShellFixture f(/*answer=*/1); // "Open Dashboard"
        ContentView& view = *f.window().contentView();
        view.checkForSavedSession();
        view.checkForSavedSession(); // offered once per window
        settle();

        EXPECT_EQ(view.welcomeSheet() != nullptr, c.shown == Shown::welcome);
        const qsizetype prompts = f.dialogs.questions.size();
        // The check was called twice above, so a count of 1 also proves that the second call asked
        // nothing.
        EXPECT_EQ(prompts, c.shown == Shown::prompt ? 1 : 0);
        if (prompts == 1) {
            const QuestionRequest& q = f.dialogs.questions.first();
            EXPECT_EQ(q.title, "Restore your previous library?");
            // A path that cannot be read gives no number of photos, so the text goes without one.
            EXPECT_EQ(q.text, c.file == File::unreadable
                                  ? "A saved photo library is available to restore."
                                  : "Your saved session contains 2 photos. Restoring it may take "
                                    "a little while.");
            EXPECT_EQ(q.buttons, (QStringList{"Restore Library", "Open Dashboard"}));
            // Declining leaves the saved session alone: no restore may have begun.
            EXPECT_FALSE(f.state.isRestoringSession());
        }
        if (view.welcomeSheet())
            view.welcomeSheet()->close();
    }
    // The last case leaves a folder where the session file belongs; the next test could not write
    // its file over it.
    QDir(SessionManager::sessionFilePath()).removeRecursively();
    EXPECT_EQ(ContentView::restorePromptText(1234),
              "Your saved session contains 1,234 photos. Restoring it may take a little while.");
}

TEST(ContentView, TheRestorePromptCountsWhatCanComeBackAndADamagedFileIsSaidOnce)
{
    // Without this the window would show the welcome sheet in place of the questions checked here.
    UserDefaults::setValue(QStringLiteral("hasLaunchedBefore"), true);
    test::FileTree tree;
    const QString a = tree.file("photos/a.jpg"), b = tree.file("photos/b.jpg"),
                  c = tree.file("photos/c.jpg");
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QStringList titles; // the dialogs, in order
        // Compared as a beginning only, so the dialog may say more after it. Not looked at when no
        // dialog is expected.
        QString text;       // of the first
    };
    // The order counts. The first case deletes c, and the next two save a session of c alone,
    // which is then a missing file in a folder that a and b keep in existence. The damaged file
    // comes last because the check after the loop is about what becomes of it.
    const Case cases[] = {
        {"two of three files still there",
         [&] {
             // The session is written while all three files exist and c is removed afterwards, so
             // three are saved but two can come back.
             writeSavedSession({a, b, c}, /*withFolder=*/true);
             QFile::remove(c);
         },
         {"Restore your previous library?"},
         "Your saved session contains 2 photos. Restoring it may take a little while."},
        {"no file left, the folder still there: nothing to offer",
         [&] { writeSavedSession({c}, /*withFolder=*/true); },
         {},
         {}},
        {"no file left and no folder known: choosing one may bring them back",
         [&] { writeSavedSession({c}, /*withFolder=*/false); },
         {"Restore your previous library?"},
         "A saved photo library is available to restore."},
        {"damaged",
         [&] {
             // JSON knows no escape \q, so this file can be read but not parsed. That brings an
             // error message, whereas the unreadable path in the test above still brought the
             // offer.
             ASSERT_TRUE(
                 writeFileAtomically(SessionManager::sessionFilePath(), "{\"a\": [\"\\q\"]}"));
         },
         {"Saved Library Could Not Be Restored"},
         "The saved library is damaged and could not be read."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.prepare();
        ShellFixture f(/*answer=*/1);
        ContentView& view = *f.window().contentView();
        view.checkForSavedSession();
        settle();
        QStringList titles;
        for (const QuestionRequest& q : f.dialogs.questions)
            titles.append(q.title);
        EXPECT_EQ(titles, k.titles);
        if (!f.dialogs.questions.isEmpty()) {
            EXPECT_TRUE(f.dialogs.questions[0].text.startsWith(k.text))
                << f.dialogs.questions[0].text.toStdString();
        }
    }
    // The next launch says nothing more about the damaged file: it was set aside.
    ShellFixture next(/*answer=*/1);
    // A new fixture with its own window is needed, because one window makes the check only once
    // and would stay silent anyway.
    next.window().contentView()->checkForSavedSession();
    settle();
    EXPECT_TRUE(next.dialogs.questions.isEmpty());
}

TEST(ContentView, ToolbarEnablesItsActionsByTheState)
{
    ShellFixture f;
    MainToolbar& toolbar = *f.window().toolbar();
    // Looks the button up and reads its enabling at each call. No event loop runs between a change
    // of state and a check below, so the toolbar has to follow the state at once.
    auto enabled = [&](const char* id) {
        return toolbar.button(QString::fromLatin1(id))->isEnabled();
    };
    EXPECT_TRUE(enabled("add"));
    EXPECT_FALSE(enabled("compare"));
    EXPECT_FALSE(enabled("automark"));
    EXPECT_FALSE(enabled("trash"));
    EXPECT_FALSE(enabled("clear"));
    EXPECT_EQ(toolbar.countText(), "0 Photos");
    EXPECT_EQ(toolbar.button("add")->tooltipText(), "Add Photos (Ctrl+O)");
    EXPECT_EQ(toolbar.button("automark")->tooltipText(), "Auto Mark (Ctrl+Shift+A)");

    // Photos alone are enough for Compare and Clear. Auto Mark also waits for groups, and Trash
    // for a marked photo, which the next steps add one at a time.
    f.state.addPhotos({test::photo("a"), test::photo("b")});
    EXPECT_TRUE(enabled("compare"));
    EXPECT_TRUE(enabled("clear"));
    EXPECT_FALSE(enabled("automark"));
    EXPECT_EQ(toolbar.countText(), "2 Photos");

    f.state.setGroups({test::group("g", {"a", "b"})});
    EXPECT_TRUE(enabled("automark"));
    f.state.toggleMark("a");
    EXPECT_TRUE(enabled("trash"));

    // Clear acts at once, without asking.
    test::click(toolbar.button("clear"));
    EXPECT_TRUE(f.state.photos().isEmpty());
    EXPECT_TRUE(f.dialogs.questions.isEmpty());
    EXPECT_FALSE(enabled("clear"));

    f.state.setCurrentScreen(Screen::videoCompression);
    EXPECT_EQ(toolbar.titleText(), "Video Compression");
    // The same screen has a second title, chosen by the flag and not by the state.
    EXPECT_EQ(MainToolbar::screenTitle(Screen::videoCompression, true), "Large Videos");
}

TEST(ContentView, AScreensToolbarWidgetGoesWithTheScreen)
{
    ShellFixture f;
    MainToolbar& toolbar = *f.window().toolbar();
    // A QPointer turns null when its widget is deleted, which is how the end of this test sees
    // that the label is gone and not merely taken out of the toolbar.
    QPointer<QWidget> field = new QLabel(QStringLiteral("Filter"));
    toolbar.setAccessory(field);
    EXPECT_EQ(toolbar.accessory(), field);
    EXPECT_TRUE(toolbar.isAncestorOf(field));

    f.state.setCurrentScreen(Screen::contacts);
    // A widget passed to deleteLater() lives until its DeferredDelete event is delivered. No event
    // loop runs here, so the event is sent by hand; without this the label could still exist
    // below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(toolbar.accessory(), nullptr);
    EXPECT_FALSE(field);
}

TEST(ContentView, ClicksUnderTheOverlayDoNothingWhileTheToolbarActs)
{
    ShellFixture f;
    MainWindow& window = f.window();
    // isVisible() is true only for a widget whose window is shown, so the overlay checks need
    // this.
    window.show();
    // Clear is enabled only with a photo in the list, and it has to work while the scan is on.
    f.state.addPhotos({test::photo("a")});
    f.state.setIsScanning(true);
    ContentView& view = *window.contentView();
    EXPECT_TRUE(view.overlay()->isVisible());

    SidebarRow* browserRow = view.sidebar()->row(Screen::browser);
    ASSERT_NE(browserRow, nullptr);
    test::click(browserRow);
    EXPECT_EQ(f.state.currentScreen(), Screen::dashboard);

    test::click(window.toolbar()->button("clear"));
    EXPECT_TRUE(f.state.photos().isEmpty());

    f.state.setIsScanning(false);
    EXPECT_FALSE(view.overlay()->isVisible());
    // The same click on the same row now opens the browser, so it was the overlay that stopped the
    // first one.
    test::click(browserRow);
    EXPECT_EQ(f.state.currentScreen(), Screen::browser);
}

TEST(ContentView, OverlayCountLineFollowsTheWork)
{
    ShellFixture f;
    BusyOverlay& overlay = *f.window().contentView()->overlay();
    f.state.setIsScanning(true);
    EXPECT_EQ(overlay.phaseText(), "Discovering files…");
    EXPECT_EQ(overlay.countText(), QString());
    EXPECT_FALSE(overlay.showsProgressBar());

    // 1,200 found and 480 loaded give "480 of 1,200"; once the two numbers are equal the line
    // shortens to the total.
    f.state.setScanDiscoveredCount(1200);
    f.state.setScanLoadedCount(480);
    EXPECT_TRUE(overlay.showsProgressBar());
    EXPECT_EQ(overlay.countText(), "480 of 1,200 photos scanned");
    f.state.setScanLoadedCount(1200);
    EXPECT_EQ(overlay.countText(), "1,200 photos");

    f.state.setIsScanning(false);
    f.state.setIsRestoringSession(true);
    // A restore uses the same two counters. The 1,200 found by the scan above is still set, so
    // loading 50 gives "50 of 1,200" with the wording for saved items.
    f.state.setScanLoadedCount(50);
    EXPECT_EQ(overlay.countText(), "50 of 1,200 saved items restored");
}

TEST(ContentView, CancelOnTheOverlayStopsTheImport)
{
    ShellFixture f;
    f.window().show();
    test::FileTree tree;
    const QString folder = tree.folder("camera");
    // Thirty files give the import something to be busy with when the click on Cancel comes. The
    // count is asserted because an empty folder would make the final check pass for nothing.
    ASSERT_EQ(test::writeCameraTree(folder, 30), 30);
    f.imports.importAndAdd({QUrl::fromLocalFile(folder)}, ImportFinish::drop(0));
    test::click(f.window().contentView()->overlay()->cancelButton());
    EXPECT_FALSE(f.state.isScanning());
    // The condition is never true, so this waits out the full 300 ms. A batch that was already
    // under way when Cancel was clicked has time to arrive and would show up as photos.
    test::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(f.state.photos().isEmpty());
}

TEST(ContentView, EveryEntryBuildsTheScreenAnew)
{
    ShellFixture f;
    ContentView& view = *f.window().contentView();
    f.state.setCurrentScreen(Screen::contacts);
    // Watched through a QPointer and not compared by address, since a new widget may be given the
    // memory of the deleted one.
    QPointer<QWidget> first = view.currentScreenWidget();
    ASSERT_TRUE(first);
    f.state.setCurrentScreen(Screen::dashboard);
    f.state.setCurrentScreen(Screen::contacts);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_TRUE(view.currentScreenWidget());

    // The vault shows the dashboard.
    f.state.setCurrentScreen(Screen::vault);
    // The property names the screen that was asked for, although the widget is a dashboard. Code
    // that must tell the two apart has to read the property, not the type.
    EXPECT_EQ(view.currentScreenWidget()->property("screen").toString(), "vault");
    EXPECT_TRUE(qobject_cast<DashboardView*>(view.currentScreenWidget()));
}

TEST(ContentView, InformationSheetWithoutASelectedListedPhotoSaysSo)
{
    ShellFixture f;
    ContentView& view = *f.window().contentView();
    f.state.addPhotos({test::photo("a")});
    struct Case {
        PhotoIDSet selected;
        bool noPhoto;
    };
    // An id that is no longer in the list counts as no selection: "gone" gets the same sheet as an
    // empty set.
    for (const Case& c : {Case{{}, true}, Case{{"gone"}, true}, Case{{"a"}, false}}) {
        f.state.setSelectedPhotoIDs(c.selected);
        f.state.setShowInfoPanel(true);
        ASSERT_TRUE(view.infoSheet());
        EXPECT_EQ(view.infoSheet()->findChild<QWidget*>("noPhotoSelected") != nullptr, c.noPhoto);
        // The panel is the window itself, never a dialog inside another.
        EXPECT_EQ(qobject_cast<ImageInfoPanel*>(view.infoSheet()) != nullptr, !c.noPhoto);
        // Closing the sheet clears the flag.
        view.infoSheet()->reject();
        // The flag has to be false again here, so that setting it in the next case is a change and
        // opens a new sheet.
        EXPECT_FALSE(f.state.showInfoPanel());
    }
}

TEST(ContentView, AlertsClearTheirMessageWhenAcknowledged)
{
    ShellFixture f(/*answer=*/0);
    // Called for its effect: the window has to be there before the messages are set, since the
    // dialogs checked below are its response to them.
    f.window();
    f.state.setSourceMismatchMessage(QStringLiteral("Photos from another source."));
    f.state.setSessionRestoreError(QStringLiteral("None of the saved items were found."));
    ASSERT_EQ(f.dialogs.questions.size(), 2);
    EXPECT_EQ(f.dialogs.questions[0].title, "Clear Current Scan First");
    EXPECT_EQ(f.dialogs.questions[0].text, "Photos from another source.");
    EXPECT_EQ(f.dialogs.questions[1].title, "Saved Library Could Not Be Restored");
    EXPECT_EQ(f.dialogs.questions[1].buttons, QStringList{"OK"});
    EXPECT_FALSE(f.state.sourceMismatchMessage());
    EXPECT_FALSE(f.state.sessionRestoreError());
}

TEST(ContentView, CompareSheetRefusesAnEmptySideAndSaysWhich)
{
    ShellFixture f;
    ContentView& view = *f.window().contentView();
    f.state.setOperatingMode(OperatingMode::sideToSide);
    f.state.addPhotos({test::photo("a")});
    // Only the left list is filled. The right one stays empty, so the sheet must keep Compare
    // disabled and name the right side.
    PhotoItem left = test::photo("a");
    left.sourceSide = PhotoItem::SourceSide::left;
    f.state.setLeftPhotos({left});
    view.showCompareSettings();
    ASSERT_TRUE(view.compareSheet());
    // The button is found by its caption, so a changed caption fails at the ASSERT_NE and not with
    // a null pointer.
    const auto buttons = view.compareSheet()->findChildren<QAbstractButton*>();
    QAbstractButton* compare = nullptr;
    for (auto* b : buttons)
        if (b->text() == "Compare")
            compare = b;
    ASSERT_NE(compare, nullptr);
    EXPECT_FALSE(compare->isEnabled());
    bool saysRight = false;
    for (auto* label : view.compareSheet()->findChildren<QLabel*>())
        saysRight |= label->text().startsWith("The right list is empty");
    EXPECT_TRUE(saysRight);
    view.compareSheet()->close();
}

TEST(ContentView, DropTakesOnlyLocalFilesAndOpensTheBrowserAfterThePause)
{
    ShellFixture f;
    ContentView& view = *f.window().contentView();
    EXPECT_FALSE(ContentView::acceptsDrop({QUrl("https://example.com/a.jpg")}));
    view.handleDrop({QUrl("https://example.com/a.jpg")});
    EXPECT_FALSE(f.state.isScanning());

    test::FileTree tree;
    const QString a = tree.file("a.jpg", test::cameraJpegBytes(QDateTime::currentDateTimeUtc()));
    const QString b = tree.file("b.jpg", test::cameraJpegBytes(QDateTime::currentDateTimeUtc(), 1));
    // A mixed drop is taken and its web address skipped. The files are given as b, then a, so that
    // drop order and name order differ.
    view.handleDrop(
        {QUrl::fromLocalFile(b), QUrl("https://example.com/x"), QUrl::fromLocalFile(a)});
    EXPECT_TRUE(f.state.isScanning());
    EXPECT_EQ(f.state.scanPhase(), "Discovering files…");
    // The files are loaded after handleDrop has returned, so the list is complete only when the
    // scanning flag falls.
    ASSERT_TRUE(test::waitUntil([&] { return !f.state.isScanning(); }));
    ASSERT_EQ(f.state.photos().size(), 2);
    // Single files are loaded in drop order.
    EXPECT_EQ(f.state.photos()[0].fileName, "b.jpg");
    EXPECT_EQ(f.state.photos()[1].fileName, "a.jpg");
    EXPECT_EQ(f.state.currentScreen(), Screen::browser);
}

TEST(ContentView, BannerFollowsTheUpdateWrapper)
{
    ShellFixture f;
    ContentView& view = *f.window().contentView();
    // isHidden() and not isVisible(): the window is never shown here, so isVisible() would be
    // false even for a banner meant to appear.
    EXPECT_TRUE(view.banner()->isHidden());
    EXPECT_EQ(UpdateBanner::text(std::nullopt), "Orvanta update is available");
    EXPECT_EQ(UpdateBanner::text(QStringLiteral("2.1")), "Orvanta 2.1 is available");
}

} // namespace
} // namespace orvanta

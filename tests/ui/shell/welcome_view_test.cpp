/*
 * Tests the welcome page through its buttons: choosing a mode and starting, restoring a saved
 * session, and showing the state of photo access. Results are read from the state, the stored user
 * defaults and the dismissed signal. What the page offers depends on files and defaults present
 * when it is built, so each test prepares these first.
 */
#include "common/user_defaults.h"
#include "platform/photos/photo_authorization.h"
#include "state/session_manager.h"
#include "support/widget_events.h"
#include "ui/home/welcome_view.h"
#include "ui/kit/action_button.h"
#include "ui/shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSignalSpy>

namespace orvanta {
namespace {

using test::ShellFixture;

TEST(WelcomeView, GetStartedWritesTheChosenModeAndBothDefaults)
{
    struct Case {
        bool chooseSides;
        OperatingMode expected;
    };
    for (const Case& c :
         {Case{false, OperatingMode::singleList}, Case{true, OperatingMode::sideToSide}}) {
        ShellFixture f;
        // The page starts at one list whatever the state says.
        f.state.setOperatingMode(OperatingMode::sideToSide);
        WelcomeView view(f.state, f.restores);
        EXPECT_EQ(view.selectedMode(), OperatingMode::singleList);
        EXPECT_EQ(view.restoreButton(), nullptr); // no saved session
        if (c.chooseSides) {
            view.modeButton(OperatingMode::sideToSide)->click();
            EXPECT_EQ(view.modeDescription(), WelcomeView::description(OperatingMode::sideToSide));
        }
        QSignalSpy dismissed(&view, &WelcomeView::dismissed);
        test::click(view.getStartedButton());
        EXPECT_EQ(f.state.operatingMode(), c.expected);
        // Each fallback is the opposite of the expected value, so a key that was never written
        // fails the check.
        EXPECT_TRUE(UserDefaults::boolValue("hasLaunchedBefore", false));
        EXPECT_FALSE(UserDefaults::boolValue("isFirstLaunch", true));
        EXPECT_EQ(dismissed.size(), 1);
    }
}

TEST(WelcomeView, RestoreIsOfferedWithASavedSessionAndClosesThePageWhenDone)
{
    // The file must exist before the view is built for the restore button to be there. An empty
    // JSON object is enough for that.
    QFile file(SessionManager::sessionFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    ShellFixture f;
    WelcomeView view(f.state, f.restores);
    ASSERT_NE(view.restoreButton(), nullptr);
    EXPECT_EQ(view.restoreButton()->text(), "Restore Last Session");

    // A session that brings nothing back still records the launch and closes the page; the
    // overlay's state is left behind it.
    QSignalSpy dismissed(&view, &WelcomeView::dismissed);
    test::click(view.restoreButton());
    // The restore may finish after the click returns, so the checks below wait for the page to
    // close.
    ASSERT_TRUE(test::waitUntil([&] { return dismissed.size() == 1; }));
    EXPECT_FALSE(f.restores.isRunning());
    EXPECT_FALSE(f.state.isRestoringSession());
    EXPECT_EQ(f.state.scanPhase(), QString());
    EXPECT_TRUE(UserDefaults::boolValue("hasLaunchedBefore", false));
    // Unlike Get Started, restoring does not write this key. The check needs defaults in which no
    // earlier run has left it.
    EXPECT_FALSE(UserDefaults::contains("isFirstLaunch"));
}

TEST(WelcomeView, SaysWhyAccessIsNotGranted)
{
    using enum PhotoAuthorizationStatus;
    const QString root = "/home/someone/Pictures";
    struct Case {
        PhotoAuthorizationStatus status;
        const char* says; // empty: nothing to explain
    };
    for (const Case& c :
         {Case{restricted, "There is no Pictures folder at /home/someone/Pictures"},
          Case{denied, ""}, Case{notDetermined, ""}, Case{authorized, ""}, Case{limited, ""}}) {
        const QString text = WelcomeView::accessProblemText(c.status, root);
        // Empty texts need their own branch, because contains() with an empty string is true for
        // any text.
        if (QString(c.says).isEmpty())
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        else
            EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
    }

    // The page reads the answer as it stands when it opens: one given before shows as granted.
    QDir().mkpath(QString::fromLocal8Bit(qgetenv("ORVANTA_PHOTOS_LIBRARY")));
    // Both the answer and its folder are stored before the view is built.
    UserDefaults::setValue(PhotoAuthorization::kAccessKey, "authorized");
    UserDefaults::setValue(PhotoAuthorization::kAccessFolderKey,
                           QString::fromLocal8Bit(qgetenv("ORVANTA_PHOTOS_LIBRARY")));
    ShellFixture f;
    WelcomeView view(f.state, f.restores);
    EXPECT_TRUE(view.photoAccess());
    // The view is never shown, so isVisible() would be false anyway; isHidden() tells whether the
    // button itself was hidden.
    EXPECT_TRUE(view.grantAccessButton()->isHidden());
}

} // namespace
} // namespace orvanta

/*
 * Drives a whole OrvantaApp without running its event loop. The session checks swap both savers
 * for counters and emit state changes by hand, so a save counts only if it happens before the
 * checks that follow. The window checks call the app or trigger menu actions, then read the result
 * at once.
 */
#include "app/orvanta_app.h"
#include "state/app_state.h"
#include "ui/kit/animations.h"
#include "ui/shell/app_menu_bar.h"
#include "ui/shell/main_window.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace orvanta {
namespace {

TEST(OrvantaApp, SavesOncePerChangeToInactiveOrHiddenAndOnceMoreOnQuit)
{
    Animations::setSpeedFactor(0);
    OrvantaApp app;
    int saves = 0;
    int finalSaves = 0;
    app.setSessionSaver([&](const AppState&) { ++saves; });
    app.setFinalSessionSaver([&](const AppState&) { ++finalSaves; });

    // Active → inactive → hidden → active: two saves; coming back saves nothing.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationHidden);
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(saves, 2);
    // Suspended follows Active directly and adds one save, from 2 to 3.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationSuspended);
    EXPECT_EQ(saves, 3);

    // Quitting writes the session once, waiting for it.
    app.prepareToQuit();
    // Repeated on purpose: the second call must leave finalSaves at 1.
    app.prepareToQuit();
    EXPECT_EQ(finalSaves, 1);
    // The window going away while quitting saves nothing more.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(saves, 3);
}

TEST(OrvantaApp, MainWindowOpensAt1280By900AndKeepsItsMinimum)
{
    OrvantaApp app;
    EXPECT_EQ(app.mainWindow().size(), QSize(1280, 900));
    EXPECT_EQ(app.mainWindow().minimumSize(), QSize(900, 600));
    app.showSettings();
    ASSERT_NE(app.settingsWindow(), nullptr);
    EXPECT_TRUE(app.settingsWindow()->isVisible());
}

TEST(OrvantaApp, TheMenuBarReachesTheStateAndTheSettingsWindow)
{
    OrvantaApp app;
    auto* bar = qobject_cast<AppMenuBar*>(app.mainWindow().menuBar());
    // The cast gives null for any other kind of menu bar, and the lines below dereference it.
    ASSERT_NE(bar, nullptr);
    bar->action(AppCommand::showMarkedPhotos)->trigger();
    EXPECT_EQ(app.appState().currentScreen(), Screen::markedPhotos);
    bar->settingsAction()->trigger();
    // Fatal, since the next line dereferences the window.
    ASSERT_NE(app.settingsWindow(), nullptr);
    EXPECT_TRUE(app.settingsWindow()->isVisible());
}

} // namespace
} // namespace orvanta

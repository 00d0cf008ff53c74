// The settings window opens on the screen, over the main window, at its content's size, and Esc
// closes it.

#include "support/journey.h"
#include "ui/shell/settings_window.h"

#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// Checks the settings window in two ways: its placement as plain arithmetic on rectangles, without
// opening a window, and its behaviour in a running application. The second test opens it from the
// menu, measures it against the screen and its own tabs, then closes it with Esc from every tab.
TEST(SettingsWindowPlacement, CentredOnTheMainWindowAndKeptWithinTheAvailableArea)
{
    const QSize size(500, 432);
    struct Case {
        const char* what;
        QRect available;
        QRect beside;
        QRect expected;
    };
    // The first case centres: x = 100 + (1280 - 500) / 2 = 490 and y = 50 + (900 - 432) / 2 = 284.
    // The second would get x = 1290 and is held at 1366 - 500 = 866. In the last, the window is
    // larger than the area and the top-left limit wins, giving 10, 20.
    const Case cases[] = {
        {"centred on the main window", QRect(0, 0, 1600, 1000), QRect(100, 50, 1280, 900),
         QRect(490, 284, 500, 432)},
        {"a main window off to the right", QRect(0, 0, 1366, 768), QRect(900, 0, 1280, 768),
         QRect(866, 168, 500, 432)},
        {"a main window above the top", QRect(0, 28, 1280, 832), QRect(0, -500, 1280, 700),
         QRect(390, 28, 500, 432)},
        {"no main window: the middle of the area", QRect(0, 0, 1280, 860), QRect(),
         QRect(390, 214, 500, 432)},
        {"an area smaller than the window keeps its top-left in view", QRect(10, 20, 400, 300),
         QRect(0, 0, 800, 600), QRect(10, 20, 500, 432)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsWindow::placement(c.available, c.beside, size), c.expected) << c.what;
}

TEST(SettingsWindowJourney, OpensOnScreenWithItsTabsFillingItAndEscClosesIt)
{
    Journey journey;
    ASSERT_TRUE(journey.menu("Edit", "Settings..."));
    ASSERT_TRUE(journey.waitForShown("Restore last session on launch"));
    auto* window = qobject_cast<SettingsWindow*>(journey.app().settingsWindow());
    ASSERT_NE(window, nullptr);
    const QRect available = window->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window->frameGeometry()))
        << "off-screen: " << window->frameGeometry().x() << "," << window->frameGeometry().y()
        << " " << window->frameGeometry().width() << "x" << window->frameGeometry().height()
        << " in " << available.width() << "x" << available.height();

    // The tab bar spans the window and the pages fill it: no empty band beside or below.
    auto* tabs = window->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabBar()->mapTo(window, QPoint(0, 0)).y(), 0);
    EXPECT_EQ(tabs->width(), window->width());
    EXPECT_EQ(tabs->geometry().bottom(), window->rect().bottom());
    // It cannot be stretched away from its content.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    // Read once, before the first Esc, because the tab widget may not outlive the window's
    // closing.
    const int count = tabs->count();
    for (int tab = 0; tab < count; ++tab) {
        // Fetched anew each round, since closing may hide the window or delete it; the QPointer
        // turns null in the latter case, and the wait below accepts both.
        QPointer<SettingsWindow> shown = journey.app().settingsWindow();
        ASSERT_TRUE(shown && journey.waitFor([&] { return shown->isVisible(); }));
        shown->findChild<QTabWidget*>()->setCurrentIndex(tab);
        journey.settle();
        journey.key(Qt::Key_Escape);
        ASSERT_TRUE(journey.waitFor([&] { return !shown || !shown->isVisible(); }))
            << "Esc left the settings window open on tab " << tab;
        // Reopened so that the next round has a window to work on.
        ASSERT_TRUE(journey.menu("Edit", "Settings..."));
    }
}

} // namespace
} // namespace orvanta

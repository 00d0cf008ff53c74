/*
 * Checks the settings window as a whole: its fixed size, its five labelled tabs, and that merely
 * looking at them has no side effects. The second test matters because tabs fill their controls
 * from stored values, and a control that reacted to being filled would store a key or signal a
 * change the user never made.
 */
#include "ui/settings/settings_view.h"

#include "state/app_state.h"
#include "ui/settings/advanced_settings_tab.h"
#include "ui/settings/comparison_settings_tab.h"

#include "settings_test_support.h"
#include "support/widget_events.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(SettingsView, FiveTabsInAFixedFrame)
{
    AppState state;
    SettingsView view(state);
    EXPECT_EQ(view.size(), QSize(500, 400));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(view.minimumSize(), view.maximumSize());
    const QStringList expected{"General", "Auto Mark", "Comparison", "Import", "Advanced"};
    // Stops the test on a wrong count, so the loop never asks for a tab that is not there.
    ASSERT_EQ(view.tabs()->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(view.tabs()->tabText(i), expected[i]);
        EXPECT_FALSE(view.tabs()->tabIcon(i).isNull()) << i;
    }
}

TEST(SettingsView, OpeningItAndShowingEveryTabWritesNoKeyAndChangesNoState)
{
    AppState state;
    const AutoMarkRuleList rules = state.autoMarkRules();
    // The spies are connected before the first view exists, so signals from building, showing,
    // closing and destroying it are all counted.
    QSignalSpy rulesSpy(&state, &AppState::autoMarkRulesChanged);
    QSignalSpy comparisonSpy(&state, &AppState::comparisonSettingsChanged);
    QSignalSpy filterSpy(&state, &AppState::filterSettingsChanged);
    {
        SettingsView view(state);
        view.present();
        QSignalSpy advancedSize(view.advancedTab(), &AdvancedSettingsTab::cacheSizeShown);
        for (int i = 0; i < view.tabs()->count(); ++i) {
            view.tabs()->setCurrentIndex(i);
            QApplication::processEvents();
        }
        // The advanced tab reports its size later than it is shown. Waiting lets that work finish,
        // so whatever it might write is in place before the checks.
        ASSERT_TRUE(test::waitUntil([&] { return advancedSize.count() > 0; }));
        view.close();
    }
    // Opened once more, as the window may be any number of times.
    SettingsView again(state);
    again.show();
    QApplication::processEvents();

    EXPECT_TRUE(test::storedPreferenceKeys().isEmpty())
        << test::storedPreferenceKeys().join(", ").toStdString();
    EXPECT_EQ(rulesSpy.count(), 0);
    EXPECT_EQ(comparisonSpy.count(), 0);
    EXPECT_EQ(filterSpy.count(), 0);
    EXPECT_EQ(state.autoMarkRules(), rules);
}

} // namespace
} // namespace orvanta

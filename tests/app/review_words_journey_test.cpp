// The words of the review and of the settings behind it: every view mode of the results, the
// comparison settings sheet and the settings window's tabs name their choices for a person,
// never by the identifiers the settings are stored under ("duplicateFiles", "bitmaps",
// "faceQuality").

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "support/raw_identifiers.h"
#include "ui/settings/settings_view.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// The raw identifiers every open window shows, with where they were seen.
QStringList rawIdentifiersShown(const QString& where)
{
    QStringList faults;
    for (QWidget* window : Journey::visibleWindows())
        for (const QString& fault : test::rawIdentifierFaults(window))
            faults.append(where + QStringLiteral(": ") + fault);
    return faults;
}

TEST(ReviewWordsJourney, NoReviewOrComparisonSettingShowsARawIdentifier)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.compare("Similar Photos"));
    ASSERT_TRUE(journey.waitForScreen(Screen::results));

    QStringList faults;
    for (const QString mode : {"All in One", "One by One", "Face to Face", "Swipe"}) {
        ASSERT_TRUE(journey.chooseSegment("View Mode", mode));
        faults += rawIdentifiersShown(mode);
    }

    ASSERT_TRUE(journey.clickToolbar("Start Comparison"));
    ASSERT_TRUE(journey.waitForShown("Comparison Settings"));
    faults += rawIdentifiersShown("Comparison Settings");
    ASSERT_TRUE(journey.click("Cancel"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.openWindows().isEmpty(); }));

    ASSERT_TRUE(journey.menu("Edit", "Settings..."));
    ASSERT_TRUE(journey.waitFor([&] { return journey.findVisible<SettingsView>(); }));
    QTabWidget* tabs = journey.findVisible<SettingsView>()->tabs();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        QTabBar* bar = tabs->tabBar();
        ASSERT_TRUE(journey.clickAt(bar, bar->tabRect(tab).center()));
        ASSERT_EQ(tabs->currentIndex(), tab);
        faults += rawIdentifiersShown("Settings › " + tabs->tabText(tab));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
} // namespace orvanta

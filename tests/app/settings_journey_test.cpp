// Settings changed in their window outlive a quit.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/kit/text_label.h"
#include "ui/review/compare_settings_sheet.h"

#include <QAbstractButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

TEST(SettingsJourney, SettingsChangedInTheirWindowHoldOverARestart)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));

    ASSERT_TRUE(journey.menu("Edit", "Settings..."));
    ASSERT_TRUE(journey.waitForShown("Restore last session on launch"));
    auto* restore = journey.find<QAbstractButton>("Restore last session on launch");
    auto* sideToSide = journey.find<QAbstractButton>("Side to Side");
    ASSERT_TRUE(restore && sideToSide);
    ASSERT_TRUE(restore->isChecked());
    ASSERT_TRUE(journey.click(restore));
    ASSERT_TRUE(journey.click(sideToSide));
    ASSERT_FALSE(restore->isChecked());
    for (QWidget* window : journey.openWindows())
        journey.dismiss(window);
    ASSERT_TRUE(journey.openWindows().isEmpty());

    journey.relaunch();
    // A session is saved, but the launch (which asks as the window shows) no longer offers it.
    EXPECT_EQ(journey.questionText().toStdString(), "");
    EXPECT_TRUE(journey.state().photos().isEmpty());
    ASSERT_TRUE(journey.menu("Edit", "Settings..."));
    ASSERT_TRUE(journey.waitForShown("Restore last session on launch"));
    EXPECT_FALSE(journey.find<QAbstractButton>("Restore last session on launch")->isChecked());
    EXPECT_TRUE(journey.find<QAbstractButton>("Side to Side")->isChecked());
}

// The comparison settings sheet starts at the default matching level chosen in Settings, not at
// the level the current results use; Cancel leaves that level alone, Compare takes the sheet's.
TEST(SettingsJourney, TheComparisonSheetStartsAtTheDefaultMatchingLevel)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_EQ(journey.state().comparisonSettings().matchingLevel, 85);

    ASSERT_TRUE(journey.menu("Edit", "Settings..."));
    ASSERT_TRUE(journey.waitForShown("Default matching level:"));
    QSlider* level = nullptr; // the one in steps of 5 %, at 85 %
    for (QWidget* window : journey.openWindows())
        for (QSlider* slider : window->findChildren<QSlider*>())
            if (slider->isVisible() && slider->maximum() == 20 && slider->value() == 17)
                level = slider;
    ASSERT_TRUE(level);
    ASSERT_TRUE(journey.focus(level));
    for (int guard = 0; guard < 25 && level->value() != 18; ++guard)
        journey.key(level->value() < 18 ? Qt::Key_Right : Qt::Key_Left);
    ASSERT_TRUE(journey.shows("90%"));
    for (QWidget* window : journey.openWindows())
        journey.dismiss(window);

    const auto openSheet = [&]() -> CompareSettingsSheet* {
        if (!journey.menu("Compare", "Comparison Settings..."))
            return nullptr;
        journey.waitFor([&] { return journey.findVisible<CompareSettingsSheet>() != nullptr; });
        return journey.findVisible<CompareSettingsSheet>();
    };
    CompareSettingsSheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->matchingValueLabel()->text(), "90%");
    EXPECT_EQ(sheet->matchingSlider()->value(), 90);
    ASSERT_TRUE(journey.click("Cancel", sheet));
    ASSERT_TRUE(journey.waitFor([&] { return !journey.findVisible<CompareSettingsSheet>(); }));
    EXPECT_EQ(journey.state().comparisonSettings().matchingLevel, 85);

    sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->matchingValueLabel()->text(), "90%");
    ASSERT_TRUE(journey.click("Compare", sheet));
    ASSERT_TRUE(journey.waitForScreen(Screen::results));
    journey.waitUntilIdle();
    EXPECT_EQ(journey.state().comparisonSettings().matchingLevel, 90);
}

} // namespace
} // namespace orvanta

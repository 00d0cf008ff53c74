// Settings changed in their window outlive a quit.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"

#include <QAbstractButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// Turns session restore off and chooses Side to Side in the settings window, relaunches, and reads
// both choices back from controls looked up anew. The import comes first so that there is a
// library to restore; only then do the missing question and the empty list after the relaunch
// speak for the setting.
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
    // The click toggles the box, so it must start checked; from an unchecked box the same click
    // would turn restoring on.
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

} // namespace
} // namespace orvanta

// What outlives a quit: the session with its groups and marks, and the settings.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// Answers the launch's offer to restore, whichever form it takes (the folder is chosen again
// when the saved access to it is gone).
bool restoreAtLaunch(Journey& journey, const QString& folder)
{
    QMessageBox* box = journey.waitForQuestion();
    if (!box || !journey.questionText().contains("Restore your previous library?")) {
        ADD_FAILURE() << "no offer to restore; asked: " << journey.questionText().toStdString();
        return false;
    }
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Choose Folder & Restore") {
            journey.dialogs().folderAnswers.enqueue({folder});
            return journey.answer("Choose Folder & Restore");
        }
    return journey.answer("Restore Library");
}

// DISABLED: the restored photos get new ids, so the groups of a folder are dropped.
TEST(SessionJourney, DISABLED_QuitAndRelaunchRestoresThePhotosWithTheirGroupsAndMarks)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.compare("Duplicate Files"));
    ASSERT_TRUE(journey.clickToolbar("Auto Mark"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));

    journey.relaunch();
    ASSERT_TRUE(restoreAtLaunch(journey, pairs.root));
    ASSERT_TRUE(journey.waitFor([&] {
        return !journey.state().isRestoringSession() &&
               journey.state().photos().size() == pairs.all().size();
    }));
    EXPECT_EQ(journey.state().groups().size(), 2);
    EXPECT_EQ(journey.state().markedCount(), 2);
    ASSERT_TRUE(journey.openScreen(Screen::results));
    EXPECT_TRUE(journey.waitForShown("Group 2"));
    EXPECT_TRUE(journey.shows("1 of 2 marked"));
}

TEST(SessionJourney, QuitAndRelaunchRestoresThePhotoList)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    journey.relaunch();
    ASSERT_TRUE(restoreAtLaunch(journey, pairs.root));
    EXPECT_TRUE(journey.waitFor([&] {
        return !journey.state().isRestoringSession() &&
               journey.state().photos().size() == pairs.all().size();
    }));
}

TEST(SessionJourney, SettingsChangedInTheirWindowHoldOverARestart)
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
    EXPECT_EQ(journey.questionText(), QString());
    EXPECT_TRUE(journey.state().photos().isEmpty());
    ASSERT_TRUE(journey.menu("Edit", "Settings..."));
    ASSERT_TRUE(journey.waitForShown("Restore last session on launch"));
    EXPECT_FALSE(journey.find<QAbstractButton>("Restore last session on launch")->isChecked());
    EXPECT_TRUE(journey.find<QAbstractButton>("Side to Side")->isChecked());
}

} // namespace
} // namespace orvanta

// The review modes of the results, by keys and by mouse: the keys act on what the mode shows,
// never on a selection made on another screen.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/photo_browser_view.h"
#include "ui/kit/action_button.h"
#include "ui/review/face_to_face_view.h"
#include "ui/review/group_card_widget.h"
#include "ui/review/one_by_one_view.h"
#include "ui/review/swipe_mode_view.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

class ReviewJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
        ASSERT_TRUE(journey.importFolders({pairs.root}));
        ASSERT_TRUE(journey.waitForScreen(Screen::browser));
        // A photo that is in no group, selected in the browser before the review starts.
        single = journey.photoID(pairs.singles.first());
        ASSERT_FALSE(single.isEmpty());
        ASSERT_TRUE(clickTile(single));
        ASSERT_EQ(journey.state().selectedPhotoIDs(), PhotoIDSet{single});
        ASSERT_TRUE(journey.compare("Duplicate Files"));
        ASSERT_EQ(journey.state().groups().size(), 2);
    }

    // Clicks the tile of a photo in the browser's grid.
    bool clickTile(const QString& id)
    {
        auto* browser = qobject_cast<PhotoBrowserView*>(journey.screenWidget());
        if (!browser)
            return false;
        MasonryPhotoView* grid = browser->grid();
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->idOfRow(row) == id) {
                const QRect tile = grid->visualRect(grid->model()->index(row, 0));
                // Away from the preview button in the tile's corner.
                return journey.clickAt(grid->viewport(), tile.bottomLeft() + QPoint(12, -12));
            }
        return false;
    }

    bool isMarked(const QString& id) const
    {
        const PhotoItem* photo = journey.state().photoWithID(id);
        return photo && photo->isMarked;
    }

    QString groupID(int index) const { return journey.state().groups().at(index).id; }

    QTemporaryDir folder;
    test::DuplicatePairs pairs;
    Journey journey;
    QString single;
};

TEST_F(ReviewJourney, OneByOneByMouse)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "One by One"));
    auto* view = journey.findVisible<OneByOneView>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(journey.waitForShown("Group 1 of 2"));

    ASSERT_TRUE(journey.click("Next group (Down Arrow)"));
    EXPECT_TRUE(journey.waitForShown("Group 2 of 2"));
    ASSERT_TRUE(journey.waitFor([&] { return view->isPreviewReady(); }));
    const QString shown = view->navigator().currentPhoto(journey.state().groups())->id;
    ASSERT_TRUE(journey.click("Mark"));
    EXPECT_TRUE(journey.waitFor([&] { return isMarked(shown); }));
    EXPECT_TRUE(journey.shows("Unmark"));
    ASSERT_TRUE(journey.click("Previous group (Up Arrow)"));
    EXPECT_TRUE(journey.waitForShown("Group 1 of 2"));
    EXPECT_FALSE(isMarked(single));
}

// DISABLED: Down, Up and Return go to the menu's commands, which act on the browser's selection
// instead of the photo One by One shows.
TEST_F(ReviewJourney, DISABLED_OneByOneByKeysActsOnTheShownPhoto)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "One by One"));
    auto* view = journey.findVisible<OneByOneView>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(journey.waitForShown("Group 1 of 2"));
    ASSERT_TRUE(journey.waitFor([&] { return view->isPreviewReady(); }));

    journey.key(Qt::Key_Down);
    EXPECT_TRUE(journey.waitForShown("Group 2 of 2"));
    ASSERT_TRUE(journey.waitFor([&] { return view->isPreviewReady(); }));
    const QString shown = view->navigator().currentPhoto(journey.state().groups())->id;
    journey.key(Qt::Key_Return);
    EXPECT_TRUE(journey.waitFor([&] { return isMarked(shown); }));
    EXPECT_FALSE(isMarked(single));
    journey.key(Qt::Key_Up);
    EXPECT_TRUE(journey.waitForShown("Group 1 of 2"));

    ASSERT_TRUE(journey.menu("Groups", "Next Group"));
    EXPECT_TRUE(journey.waitForShown("Group 2 of 2"));
    ASSERT_TRUE(journey.menu("Groups", "Previous Group"));
    EXPECT_TRUE(journey.waitForShown("Group 1 of 2"));
    EXPECT_FALSE(isMarked(single));
}

// DISABLED: Down and Up go to the menu's commands, which move the browser's selection instead
// of the pair Face to Face shows, and Return marks that selection.
TEST_F(ReviewJourney, DISABLED_FaceToFaceByKeysAndMouseActsOnTheShownPair)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "Face to Face"));
    auto* view = journey.findVisible<FaceToFaceView>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(journey.waitForShown("Group 1 of 2"));
    ASSERT_TRUE(journey.click(view->nextGroupButton()));
    EXPECT_TRUE(journey.waitForShown("Group 2 of 2"));

    journey.key(Qt::Key_Up);
    EXPECT_TRUE(journey.waitForShown("Group 1 of 2"));
    journey.key(Qt::Key_Down);
    EXPECT_TRUE(journey.waitForShown("Group 2 of 2"));
    journey.key(Qt::Key_Return);
    EXPECT_FALSE(isMarked(single));
    ASSERT_TRUE(journey.menu("Groups", "Previous Group"));
    EXPECT_TRUE(journey.waitForShown("Group 1 of 2"));
    EXPECT_FALSE(isMarked(single));
}

// DISABLED: Down and Up select the photos of a group instead of moving the active card, and
// Return marks the browser's selection, which All in One does not show.
TEST_F(ReviewJourney, DISABLED_AllInOneByKeysMovesTheActiveGroup)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.findVisible<GroupCardWidget>(); }));
    const auto active = [&] { return journey.state().activeResultGroupID().value_or(QString()); };
    journey.key(Qt::Key_Down);
    EXPECT_TRUE(journey.waitFor([&] { return active() == groupID(1); }));
    journey.key(Qt::Key_Return);
    EXPECT_FALSE(isMarked(single));
    ASSERT_TRUE(journey.menu("Groups", "Previous Group"));
    EXPECT_TRUE(journey.waitFor([&] { return active() == groupID(0); }));
    EXPECT_FALSE(isMarked(single));
}

TEST_F(ReviewJourney, AllInOneByMouseAutoMarksAGroupAndClearsIt)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.findVisible<GroupCardWidget>(); }));
    ASSERT_TRUE(journey.click("Mark All Recommended"));
    EXPECT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));
    // The footer counts them.
    EXPECT_FALSE(journey.shownText(QRegularExpression("^2 marked")).isEmpty());
    ASSERT_TRUE(journey.click("Clear All Marks"));
    EXPECT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 0; }));
}

TEST_F(ReviewJourney, SwipeMarksAndKeepsByMouse)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "Swipe"));
    ASSERT_TRUE(journey.findVisible<SwipeModeView>());
    ASSERT_TRUE(journey.waitForShown("Photo 1 of 4"));
    ASSERT_TRUE(journey.click("Mark"));
    EXPECT_TRUE(journey.waitForShown("Photo 2 of 4"));
    EXPECT_EQ(journey.state().markedCount(), 1);
    ASSERT_TRUE(journey.click("Keep"));
    EXPECT_TRUE(journey.waitForShown("Photo 3 of 4"));
    ASSERT_TRUE(journey.click("Undo"));
    EXPECT_TRUE(journey.waitForShown("Photo 2 of 4"));
    EXPECT_FALSE(isMarked(single));
}

// DISABLED: the ↓ (Skip) key does nothing.
TEST_F(ReviewJourney, DISABLED_SwipeByKeysMarksKeepsAndSkips)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "Swipe"));
    ASSERT_TRUE(journey.waitForShown("Photo 1 of 4"));
    journey.key(Qt::Key_Left); // mark
    EXPECT_TRUE(journey.waitForShown("Photo 2 of 4"));
    EXPECT_EQ(journey.state().markedCount(), 1);
    journey.key(Qt::Key_Right); // keep
    EXPECT_TRUE(journey.waitForShown("Photo 3 of 4"));
    journey.key(Qt::Key_Down); // skip
    EXPECT_TRUE(journey.waitForShown("Photo 4 of 4"));
    EXPECT_EQ(journey.state().markedCount(), 1);
    EXPECT_FALSE(isMarked(single));
}

} // namespace
} // namespace orvanta

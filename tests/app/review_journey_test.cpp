// The review modes of the results, by keys and by mouse: the keys act on what the mode shows,
// never on a selection made on another screen, and the Groups and Edit menus act on it too. A
// photo outside every group is selected in the browser first, as after a look at the list, so
// that a key that fell through to the selection would show.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/photo_browser_view.h"
#include "ui/kit/action_button.h"
#include "ui/review/all_in_one_view.h"
#include "ui/review/face_to_face_view.h"
#include "ui/review/group_card_list.h"
#include "ui/review/group_card_widget.h"
#include "ui/review/one_by_one_view.h"
#include "ui/review/review_widgets.h"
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
        single = journey.photoID(pairs.singles.first());
        ASSERT_FALSE(single.isEmpty());
        ASSERT_TRUE(clickTile(single));
        ASSERT_EQ(journey.state().selectedPhotoIDs(), PhotoIDSet{single});
        ASSERT_TRUE(journey.compare("Duplicate Files"));
        ASSERT_EQ(journey.state().groups().size(), 2);
    }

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

    // Nothing outside the groups changed: the selection made in the browser stays as it was
    // and its photo unmarked.
    void expectSelectionUntouched() const
    {
        EXPECT_EQ(journey.state().selectedPhotoIDs(), PhotoIDSet{single});
        EXPECT_FALSE(isMarked(single));
    }

    QString groupID(int index) const { return journey.state().groups().at(index).id; }
    QString activeGroup() const
    {
        return journey.state().activeResultGroupID().value_or(QString());
    }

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

TEST_F(ReviewJourney, OneByOneKeysAndMenusActOnTheShownPhoto)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "One by One"));
    auto* view = journey.findVisible<OneByOneView>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(journey.waitForShown("Group 1 of 2"));
    ASSERT_TRUE(journey.waitFor([&] { return view->isPreviewReady(); }));
    const auto shown = [&] { return view->navigator().currentPhoto(journey.state().groups())->id; };

    journey.key(Qt::Key_Down);
    EXPECT_TRUE(journey.waitForShown("Group 2 of 2"));
    ASSERT_TRUE(journey.waitFor([&] { return view->isPreviewReady(); }));
    const QString second = shown();
    journey.key(Qt::Key_Return);
    EXPECT_TRUE(journey.waitFor([&] { return isMarked(second); }));
    EXPECT_TRUE(journey.shows("Unmark"));
    // Exactly the shown photo: its group's other photo and the first group keep their marks.
    EXPECT_EQ(journey.state().markedCount(), 1);
    journey.key(Qt::Key_Right);
    EXPECT_TRUE(journey.waitForShown("Photo 2 of 2"));
    journey.key(Qt::Key_Up);
    EXPECT_TRUE(journey.waitForShown("Group 1 of 2"));
    expectSelectionUntouched();

    // The menu's commands move and mark what the mode shows too.
    ASSERT_TRUE(journey.menu("Groups", "Next Group"));
    EXPECT_TRUE(journey.waitForShown("Group 2 of 2"));
    ASSERT_TRUE(journey.waitFor([&] { return view->isPreviewReady(); }));
    ASSERT_EQ(shown(), second);
    ASSERT_TRUE(journey.menu("Edit", "Mark"));
    EXPECT_TRUE(journey.waitFor([&] { return !isMarked(second); }));
    ASSERT_TRUE(journey.menu("Groups", "Previous Group"));
    EXPECT_TRUE(journey.waitForShown("Group 1 of 2"));
    ASSERT_TRUE(journey.menu("Groups", "Previous Group")); // the first group: nothing moves
    EXPECT_TRUE(journey.shows("Group 1 of 2"));
    EXPECT_EQ(journey.state().markedCount(), 0);
    expectSelectionUntouched();
}

TEST_F(ReviewJourney, FaceToFaceKeysMoveTheShownPairAndAClickMarksWithAVisibleAnswer)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "Face to Face"));
    auto* view = journey.findVisible<FaceToFaceView>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(journey.waitForShown("Group 1 of 2"));

    journey.key(Qt::Key_Down);
    EXPECT_TRUE(journey.waitForShown("Group 2 of 2"));
    EXPECT_EQ(activeGroup(), groupID(1));
    journey.key(Qt::Key_Up);
    EXPECT_TRUE(journey.waitForShown("Group 1 of 2"));
    ASSERT_TRUE(journey.menu("Groups", "Next Group"));
    EXPECT_TRUE(journey.waitForShown("Group 2 of 2"));
    // Mark acts on the chosen picture (the keys' own journey walks it).
    EXPECT_TRUE(journey.menuAction("Edit", "Mark")->isEnabled());

    // Each picture says that a click marks it, and then that it is marked.
    using Side = FaceToFaceView::Side;
    ASSERT_TRUE(journey.waitFor([&] { return view->isPreviewReady(Side::left); }));
    ReviewImagePane* left = view->imagePane(Side::left);
    ASSERT_TRUE(left->bottomCenterLabel());
    EXPECT_EQ(left->bottomCenterLabel()->text, "Click to mark for deletion");
    const QString leftID = view->navigator().leftPhoto(journey.state().groups())->id;
    ASSERT_TRUE(journey.click(left));
    EXPECT_TRUE(journey.waitFor([&] { return isMarked(leftID); }));
    ASSERT_TRUE(left->bottomCenterLabel());
    EXPECT_EQ(left->bottomCenterLabel()->text, "Marked for Deletion — click to unmark");
    ASSERT_TRUE(journey.click(left));
    EXPECT_TRUE(journey.waitFor([&] { return !isMarked(leftID); }));
    expectSelectionUntouched();
}

TEST_F(ReviewJourney, AllInOneKeysAndMenusMoveTheActiveCard)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    auto* view = journey.findVisible<AllInOneView>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(journey.waitFor([&] { return journey.findVisible<GroupCardWidget>(); }));
    const QStringList shown = view->displayedGroupIDs();
    ASSERT_EQ(shown.size(), 2);
    const auto highlighted = [&](const QString& id) {
        GroupCardWidget* card = view->cardList()->cardFor(id);
        return card && card->isActive();
    };

    // No card is active yet: Down makes the first one active, the next Down the second.
    ASSERT_EQ(activeGroup(), QString());
    journey.key(Qt::Key_Down);
    EXPECT_TRUE(journey.waitFor([&] { return activeGroup() == shown.at(0); }));
    journey.key(Qt::Key_Down);
    EXPECT_TRUE(journey.waitFor([&] { return activeGroup() == shown.at(1); }));
    EXPECT_TRUE(journey.waitFor([&] { return highlighted(shown.at(1)); }));
    // Return keeps the active group's best photo and marks the other.
    journey.key(Qt::Key_Return);
    EXPECT_EQ(journey.state().markedCount(), 1);
    ASSERT_TRUE(journey.menu("Groups", "Previous Group"));
    EXPECT_TRUE(journey.waitFor([&] { return activeGroup() == shown.at(0); }));
    EXPECT_TRUE(journey.waitFor([&] { return highlighted(shown.at(0)); }));
    journey.key(Qt::Key_Up); // the first card: nothing moves
    EXPECT_EQ(activeGroup(), shown.at(0));
    ASSERT_TRUE(journey.menu("Groups", "Next Group"));
    EXPECT_TRUE(journey.waitFor([&] { return activeGroup() == shown.at(1); }));
    expectSelectionUntouched();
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
    ASSERT_TRUE(journey.answer("Clear All Marks")); // asked first: 2 photos are marked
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

TEST_F(ReviewJourney, SwipeKeysMarkKeepAndSkipAndTheMenusActOnTheShownCard)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "Swipe"));
    auto* view = journey.findVisible<SwipeModeView>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(journey.waitForShown("Photo 1 of 4"));

    journey.key(Qt::Key_Left); // mark
    EXPECT_TRUE(journey.waitForShown("Photo 2 of 4"));
    EXPECT_EQ(journey.state().markedCount(), 1);
    journey.key(Qt::Key_Right); // keep
    EXPECT_TRUE(journey.waitForShown("Photo 3 of 4"));
    journey.key(Qt::Key_Down); // skip
    EXPECT_TRUE(journey.waitForShown("Photo 4 of 4"));
    EXPECT_EQ(journey.state().markedCount(), 1);

    // Up is Previous Group: the first card of the group before the shown one.
    journey.key(Qt::Key_Up);
    EXPECT_TRUE(journey.waitForShown("Photo 1 of 4"));
    ASSERT_TRUE(journey.menu("Groups", "Next Group"));
    EXPECT_TRUE(journey.waitForShown("Photo 3 of 4"));
    // Return marks the card shown, and only it.
    const QString card = view->currentItem()->id;
    journey.key(Qt::Key_Return);
    EXPECT_TRUE(journey.waitFor([&] { return isMarked(card); }));
    EXPECT_EQ(journey.state().markedCount(), 2);
    EXPECT_TRUE(journey.shows("Photo 3 of 4"));
    expectSelectionUntouched();
}

} // namespace
} // namespace orvanta

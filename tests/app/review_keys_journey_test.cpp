// Every review mode is walked and marked by keys alone: Face to Face rings the picture the keys
// act on, Tab moves the ring, Return marks it and the menu's Mark and Lock/Unlock act on it; All
// in One marks the active group with Return.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/review/all_in_one_view.h"
#include "ui/review/face_to_face_view.h"
#include "ui/review/review_widgets.h"

#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;
using Side = FaceToFaceView::Side;

class ReviewKeysJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
        ASSERT_TRUE(journey.importFolders({pairs.root}));
        ASSERT_TRUE(journey.compare("Duplicate Files"));
        ASSERT_EQ(journey.state().groups().size(), 2);
    }

    const PhotoItem& listed(const QString& id) const { return *journey.state().photoWithID(id); }

    QTemporaryDir folder;
    test::DuplicatePairs pairs;
    Journey journey;
};

TEST_F(ReviewKeysJourney, FaceToFaceMarksAndLocksTheRingedPictureByKeysAndByTheMenu)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "Face to Face"));
    auto* view = journey.findVisible<FaceToFaceView>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(journey.waitFor(
        [&] { return view->isPreviewReady(Side::left) && view->isPreviewReady(Side::right); }));
    const GroupList& groups = journey.state().groups();
    const QString left = view->navigator().leftPhoto(groups)->id;
    const QString right = view->navigator().rightPhoto(groups)->id;

    // The view has the keys, and the ring shows on the left picture.
    EXPECT_TRUE(view->hasFocus());
    EXPECT_TRUE(view->imagePane(Side::left)->showsKeyRing());
    EXPECT_FALSE(view->imagePane(Side::right)->showsKeyRing());
    journey.key(Qt::Key_Return);
    EXPECT_TRUE(listed(left).isMarked);
    EXPECT_FALSE(listed(right).isMarked);
    EXPECT_EQ(journey.state().markedCount(), 1);

    // Tab moves the ring to the right picture; the menu's Mark acts on it.
    journey.key(Qt::Key_Tab);
    EXPECT_EQ(view->chosenSide(), Side::right);
    EXPECT_TRUE(view->imagePane(Side::right)->showsKeyRing());
    EXPECT_FALSE(view->imagePane(Side::left)->showsKeyRing());
    EXPECT_TRUE(journey.menuAction("Edit", "Mark")->isEnabled());
    ASSERT_TRUE(journey.menu("Edit", "Mark"));
    EXPECT_TRUE(listed(right).isMarked);
    journey.key(Qt::Key_Return);
    EXPECT_FALSE(listed(right).isMarked);

    // Lock/Unlock by its shortcut locks the ringed picture; Return then says it is locked.
    journey.keys(QKeySequence(QStringLiteral("Ctrl+L")));
    EXPECT_TRUE(listed(right).isLocked);
    journey.key(Qt::Key_Return);
    EXPECT_FALSE(listed(right).isMarked);
    EXPECT_TRUE(view->notice()->isVisible());

    // Shift+Tab goes back, Down walks to the next group, where Return marks again.
    journey.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->chosenSide(), Side::left);
    journey.key(Qt::Key_Down);
    ASSERT_TRUE(journey.waitFor([&] { return view->isPreviewReady(Side::left); }));
    const QString next = view->navigator().leftPhoto(groups)->id;
    ASSERT_NE(next, left);
    journey.key(Qt::Key_Return);
    EXPECT_TRUE(listed(next).isMarked);
    EXPECT_EQ(journey.state().markedCount(), 2);
}

TEST_F(ReviewKeysJourney, AllInOneMarksTheActiveGroupWithReturnAndWalksWithTheArrows)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    auto* view = journey.findVisible<AllInOneView>();
    ASSERT_TRUE(view);
    // Down makes the first card active.
    journey.key(Qt::Key_Down);
    ASSERT_TRUE(journey.waitFor([&] { return view->shownGroupID().has_value(); }));
    const QString first = *view->shownGroupID();
    journey.key(Qt::Key_Return);
    EXPECT_EQ(journey.state().markedCount(), 1);
    journey.key(Qt::Key_Down);
    ASSERT_TRUE(view->shownGroupID());
    EXPECT_NE(*view->shownGroupID(), first);
    journey.key(Qt::Key_Return);
    EXPECT_EQ(journey.state().markedCount(), 2);
    // Each group keeps its best photo.
    for (const PhotoGroup& group : journey.state().groups()) {
        ASSERT_TRUE(group.bestPhotoID);
        EXPECT_FALSE(listed(*group.bestPhotoID).isMarked);
    }
}

} // namespace
} // namespace orvanta

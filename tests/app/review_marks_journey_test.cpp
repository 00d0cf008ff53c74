// Marks in the review: a road that would throw them away asks first with their count (and
// Cancel keeps them), a locked photo says why it stays unmarked, and a left-against-right
// comparison shows which list each photo comes from.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/photo_row_source.h"
#include "ui/home/dashboard_tool_tile.h"
#include "ui/home/dashboard_view.h"
#include "ui/kit/action_button.h"
#include "ui/review/all_in_one_view.h"
#include "ui/review/face_to_face_view.h"
#include "ui/review/group_card_list.h"
#include "ui/review/group_card_widget.h"
#include "ui/review/group_tile_delegate.h"
#include "ui/review/one_by_one_view.h"
#include "ui/review/review_widgets.h"
#include "ui/review/swipe_mode_view.h"

#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// Drives a running application through the Journey harness and checks what becomes of marks when
// something could discard or refuse them. The fixture writes duplicate pairs to a temporary
// folder, imports them and compares them, so its tests begin on two groups. They act through
// menus, buttons, clicks and keys, then read the outcome from the application state and from the
// view on show. A question stays open until it is answered, so a step that raises one must be
// followed by an answer before the next step. The left-against-right test stands outside the
// fixture, as it needs a first launch and two separate imports.
class ReviewMarksJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files must exist before the import, and the import must finish before the
        // comparison. A fatal failure in SetUp makes GoogleTest skip the test body, so the tests
        // can rely on two groups being there.
        pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
        ASSERT_TRUE(journey.importFolders({pairs.root}));
        ASSERT_TRUE(journey.compare("Duplicate Files"));
        ASSERT_EQ(journey.state().groups().size(), 2);
    }

    bool isMarked(const QString& id) const
    {
        // An id that is not in the list reads as unmarked instead of dereferencing null.
        const PhotoItem* photo = journey.state().photoWithID(id);
        return photo && photo->isMarked;
    }

    // The ids, in the state's order, serve as the fingerprint of one comparison. A new run over
    // the same files again finds two groups but gives them other ids, so equal lists mean that
    // nothing was replaced.
    QStringList groupIDs() const
    {
        QStringList ids;
        for (const PhotoGroup& group : journey.state().groups())
            ids.append(group.id);
        return ids;
    }

    // The question that came, answered with Cancel: true when it named the count.
    bool cancelQuestionNaming(const QString& count)
    {
        // Without a question there is nothing to cancel, so the caller's expectation fails here
        // and the steps below are not tried.
        if (!journey.waitForQuestion())
            return false;
        const QString text = journey.questionText();
        EXPECT_TRUE(text.contains(count)) << text.toStdString();
        auto* box = journey.findVisible<QMessageBox>();
        // Cancel is what Return chooses.
        EXPECT_TRUE(box && box->defaultButton() && box->defaultButton()->text() == "Cancel");
        // The answer stands left of the && so that the question is cancelled even when its text
        // lacks the count; otherwise it would stay open in the way of the next step.
        return journey.answer("Cancel") && text.contains(count);
    }

    // Nothing was replaced: the same groups, the same marks, no comparison running.
    void expectKept(const QStringList& groups, qsizetype marked) const
    {
        journey.app(); // the journey is alive
        EXPECT_FALSE(journey.state().isComparing());
        EXPECT_EQ(groupIDs(), groups);
        EXPECT_EQ(journey.state().markedCount(), marked);
    }

    // Members are destroyed in reverse order, so the journey ends before the temporary folder
    // removes the files it works on. Keep the folder declared first.
    QTemporaryDir folder;
    test::DuplicatePairs pairs;
    Journey journey;
};

TEST_F(ReviewMarksJourney, EveryRoadToANewComparisonAsksOnceWithTheCountAndCancelKeepsTheMarks)
{
    ASSERT_TRUE(journey.clickToolbar("Auto Mark"));
    // Each of the two groups holds two photos and keeps its best one, so 2 × (2 - 1) = 2 are
    // marked. This is the number the questions below must name.
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));
    const QStringList groups = groupIDs();

    // The Compare menu.
    ASSERT_TRUE(journey.menu("Compare", "Similar Photos"));
    EXPECT_TRUE(cancelQuestionNaming("2 photos are marked"));
    expectKept(groups, 2);

    // The find-duplicates screen.
    ASSERT_TRUE(journey.openScreen(Screen::duplicates));
    ASSERT_TRUE(journey.click("Scan Exact Duplicates"));
    EXPECT_TRUE(cancelQuestionNaming("2 photos are marked"));
    expectKept(groups, 2);
    // Cancel also leaves the user on the screen the request came from.
    EXPECT_EQ(journey.screen(), Screen::duplicates);

    // The dashboard's tile.
    ASSERT_TRUE(journey.openScreen(Screen::dashboard));
    // The cast gives null when another screen's widget is in front, and the assertion tests that
    // before it asks for the tile.
    auto* dashboard = qobject_cast<DashboardView*>(journey.screenWidget());
    ASSERT_TRUE(dashboard && dashboard->tile("Duplicates"));
    ASSERT_TRUE(journey.click(dashboard->tile("Duplicates")));
    EXPECT_TRUE(cancelQuestionNaming("2 photos are marked"));
    expectKept(groups, 2);

    // The comparison settings sheet: it closes, then the question comes over the window.
    ASSERT_TRUE(journey.clickToolbar("Start Comparison"));
    ASSERT_TRUE(journey.waitForShown("Comparison Settings"));
    ASSERT_TRUE(journey.click("Compare"));
    EXPECT_TRUE(cancelQuestionNaming("2 photos are marked"));
    expectKept(groups, 2);
    // Cancelling the question does not bring the settings sheet back.
    EXPECT_TRUE(journey.openWindows().isEmpty());

    // Agreed, the comparison runs; asked once, not again by the run.
    const qsizetype asked = journey.dialogs().questions.size();
    ASSERT_TRUE(journey.menu("Compare", "Duplicate Files"));
    ASSERT_TRUE(journey.answer("Compare"));
    // Not comparing is also true before the run has begun. The dashboard was the last screen
    // opened, so arriving at the results is what shows that the run went through.
    ASSERT_TRUE(journey.waitFor(
        [&] { return !journey.state().isComparing() && journey.screen() == Screen::results; }));
    EXPECT_EQ(journey.dialogs().questions.size(), asked + 1);
    EXPECT_EQ(journey.state().groups().size(), 2);
    // The number of groups is the same as before, so only the new ids prove that the comparison
    // really ran.
    EXPECT_NE(groupIDs(), groups);

    // With nothing marked, nothing is asked.
    ASSERT_TRUE(journey.clickToolbar("Auto Mark"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    ASSERT_TRUE(journey.click("Clear All Marks"));
    ASSERT_TRUE(journey.answer("Clear All Marks"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 0; }));
    // Taken after the clearing, which asks a question of its own; from here on the number must not
    // grow.
    const qsizetype before = journey.dialogs().questions.size();
    ASSERT_TRUE(journey.compare("Duplicate Files"));
    EXPECT_EQ(journey.dialogs().questions.size(), before);
}

// Both commands are given twice: cancelled, they must keep the two marks, and agreed, they must
// bring the count to zero. Marking again in between gives Unmark All two photos to name.
TEST_F(ReviewMarksJourney, ClearAllMarksAndUnmarkAllAskFirstWithTheCount)
{
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    ASSERT_TRUE(journey.click("Mark All Recommended"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));

    ASSERT_TRUE(journey.click("Clear All Marks"));
    EXPECT_TRUE(cancelQuestionNaming("2 photos are marked"));
    EXPECT_EQ(journey.state().markedCount(), 2);
    ASSERT_TRUE(journey.click("Clear All Marks"));
    ASSERT_TRUE(journey.answer("Clear All Marks"));
    EXPECT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 0; }));

    ASSERT_TRUE(journey.click("Mark All Recommended"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));
    ASSERT_TRUE(journey.menu("Edit", "Unmark All"));
    EXPECT_TRUE(cancelQuestionNaming("2 photos are marked"));
    EXPECT_EQ(journey.state().markedCount(), 2);
    ASSERT_TRUE(journey.menu("Edit", "Unmark All"));
    ASSERT_TRUE(journey.answer("Unmark All"));
    EXPECT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 0; }));
}

// One photo is locked in One by One and the same photo is then tried in each of the other modes
// with that mode's own gesture. The later parts depend on the lock set at the start.
TEST_F(ReviewMarksJourney, MarkingALockedPhotoSaysWhyNothingHappensInEveryMode)
{
    const QString locked = QStringLiteral("This photo is locked and cannot be marked.");
    ASSERT_TRUE(journey.chooseSegment("View Mode", "One by One"));
    auto* oneByOne = journey.findVisible<OneByOneView>();
    ASSERT_TRUE(oneByOne);
    ASSERT_TRUE(journey.waitFor([&] { return oneByOne->isPreviewReady(); }));
    // The id is taken while the photo is in front, since Lock acts on that photo and the later
    // modes look for it by this id.
    const QString first = oneByOne->navigator().currentPhoto(journey.state().groups())->id;
    ASSERT_TRUE(journey.click("Lock"));
    // The button's changed label shows that the lock has taken hold; Mark clicked earlier could
    // still find the photo unlocked.
    ASSERT_TRUE(journey.waitForShown("Unlock"));
    // Locking alone raises no notice, so the one seen next comes from the attempt to mark.
    EXPECT_FALSE(oneByOne->notice()->isVisible());
    ASSERT_TRUE(journey.click("Mark"));
    EXPECT_TRUE(oneByOne->notice()->isVisible());
    EXPECT_EQ(oneByOne->notice()->text(), locked);
    journey.key(Qt::Key_Return);
    EXPECT_FALSE(isMarked(first));
    // The notice goes by itself.
    EXPECT_TRUE(journey.waitFor([&] { return !oneByOne->notice()->isVisible(); }));

    // Face to Face: a click on the locked picture, which says it is locked.
    ASSERT_TRUE(journey.chooseSegment("View Mode", "Face to Face"));
    auto* faceToFace = journey.findVisible<FaceToFaceView>();
    ASSERT_TRUE(faceToFace);
    using Side = FaceToFaceView::Side;
    ASSERT_TRUE(journey.waitFor([&] { return faceToFace->isPreviewReady(Side::left); }));
    // The click below goes to the left pane whatever it shows, so the locked photo must be the one
    // there.
    ASSERT_EQ(faceToFace->navigator().leftPhoto(journey.state().groups())->id, first);
    ASSERT_TRUE(faceToFace->imagePane(Side::left)->bottomCenterLabel());
    EXPECT_EQ(faceToFace->imagePane(Side::left)->bottomCenterLabel()->text,
              "Locked — cannot be marked");
    ASSERT_TRUE(journey.click(faceToFace->imagePane(Side::left)));
    EXPECT_TRUE(faceToFace->notice()->isVisible());
    EXPECT_EQ(faceToFace->notice()->text(), locked);
    EXPECT_FALSE(isMarked(first));

    // Swipe: Left on the locked card leaves it there, marked as locked.
    ASSERT_TRUE(journey.chooseSegment("View Mode", "Swipe"));
    auto* swipe = journey.findVisible<SwipeModeView>();
    ASSERT_TRUE(swipe);
    // The deck runs through both groups, 2 × 2 = 4 photos. Waiting for the counter ensures the
    // deck is on show before its current item is read.
    ASSERT_TRUE(journey.waitForShown("Photo 1 of 4"));
    ASSERT_EQ(swipe->currentItem()->id, first);
    journey.key(Qt::Key_Left);
    EXPECT_TRUE(swipe->notice()->isVisible());
    EXPECT_EQ(swipe->notice()->text(), locked);
    EXPECT_TRUE(journey.shows("Photo 1 of 4"));
    EXPECT_FALSE(isMarked(first));

    // All in One: a click on the locked thumbnail.
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    auto* allInOne = journey.findVisible<AllInOneView>();
    ASSERT_TRUE(allInOne);
    ASSERT_TRUE(journey.waitFor([&] { return allInOne->cardList()->visibleCards().size() == 2; }));
    // The card is found by the photo it contains and the thumbnail by the id its row carries, so
    // the order of groups and photos does not matter. visualRect() is in viewport coordinates,
    // which is why the click is sent to the viewport and not to the strip.
    for (GroupCardWidget* card : allInOne->cardList()->visibleCards()) {
        if (!card->containsPhoto(first))
            continue;
        QListView* strip = card->strip();
        for (int row = 0; row < strip->model()->rowCount(); ++row) {
            const QModelIndex index = strip->model()->index(row, 0);
            if (index.data(PhotoIDRole).toString() == first) {
                ASSERT_TRUE(journey.clickAt(strip->viewport(), strip->visualRect(index).center()));
            }
        }
    }
    // This also covers the search above: had no thumbnail matched, there would have been no click
    // to raise the notice.
    EXPECT_TRUE(allInOne->notice()->isVisible());
    EXPECT_FALSE(isMarked(first));
    // Over all four modes no other photo was marked in place of the locked one.
    EXPECT_EQ(journey.state().markedCount(), 0);
}

// Two folders compared left against right: every review shows the list each photo came from.
TEST(ReviewSidesJourney, ALeftAgainstRightComparisonShowsTheListOfEachPhoto)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey::Options options;
    // The first launch brings up the welcome, where the mode is chosen. It has to be set before
    // photos are added, because the answers below name a left and a right list.
    options.firstLaunch = true;
    Journey journey(options);
    ASSERT_TRUE(journey.waitForShown("Get Started"));
    ASSERT_TRUE(journey.click("Side to Side"));
    ASSERT_TRUE(journey.click("Get Started"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.openWindows().isEmpty(); }));
    ASSERT_EQ(journey.state().operatingMode(), OperatingMode::sideToSide);

    // The camera folder to the left, the backup to the right.
    const auto add = [&](const QString& sub, const QString& list, qsizetype listed) {
        journey.dialogs().folderAnswers.enqueue({pairs.root + u'/' + sub});
        if (!journey.clickToolbar("Add Photos") || !journey.answer(list))
            return false;
        // The expected number is the total of both lists: 4 after Camera, then 4 + 2 = 6 after
        // Backup. Waiting for the scan to end as well keeps the second import from starting during
        // the first.
        return journey.waitFor([&] {
            return journey.state().photos().size() == listed && !journey.state().isScanning();
        });
    };
    ASSERT_TRUE(add("Camera", "Add to the Left List", 4));
    ASSERT_TRUE(add("Backup", "Add to the Right List", 6));
    ASSERT_EQ(journey.state().leftPhotos().size(), 4);
    ASSERT_EQ(journey.state().rightPhotos().size(), 2);

    ASSERT_TRUE(journey.clickToolbar("Start Comparison"));
    ASSERT_TRUE(journey.waitForShown("Comparison Settings"));
    ASSERT_TRUE(journey.click("Duplicate Files"));
    ASSERT_TRUE(journey.click("Compare"));
    // There were no groups before this run, so their number reaching two shows that its result has
    // arrived.
    ASSERT_TRUE(journey.waitFor(
        [&] { return !journey.state().isComparing() && journey.state().groups().size() == 2; }));
    ASSERT_TRUE(journey.waitForScreen(Screen::results));

    // All in One: each thumbnail carries its list.
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    auto* allInOne = journey.findVisible<AllInOneView>();
    ASSERT_TRUE(allInOne);
    ASSERT_TRUE(journey.waitFor([&] { return allInOne->cardList()->visibleCards().size() == 2; }));
    GroupTileDelegate* tiles = allInOne->cardList()->tileDelegate();
    for (GroupCardWidget* card : allInOne->cardList()->visibleCards()) {
        QStringList sides;
        for (int row = 0; row < card->strip()->model()->rowCount(); ++row)
            sides.append(tiles->sideLabel(card->strip()->model()->index(row, 0)));
        // Sorting makes the check independent of the order in the strip: Right, Left becomes Left,
        // Right, while two photos from one list would still fail.
        sides.sort();
        EXPECT_EQ(sides, QStringList({"Left", "Right"}));
    }

    // One by One and Face to Face: a label on the picture.
    ASSERT_TRUE(journey.chooseSegment("View Mode", "One by One"));
    auto* oneByOne = journey.findVisible<OneByOneView>();
    ASSERT_TRUE(oneByOne);
    QStringList shown;
    // The first group is a pair, so two photos cover both lists. Each label is read before Right
    // steps on, and a missing one is recorded as an empty string, which fails the comparison
    // below.
    for (int photo = 0; photo < 2; ++photo) {
        const auto& label = oneByOne->imagePane()->topRightLabel();
        shown.append(label ? label->text : QString());
        journey.key(Qt::Key_Right);
    }
    shown.sort();
    EXPECT_EQ(shown, QStringList({"Left List", "Right List"}));
    ASSERT_TRUE(journey.chooseSegment("View Mode", "Face to Face"));
    auto* faceToFace = journey.findVisible<FaceToFaceView>();
    ASSERT_TRUE(faceToFace);
    // The list still holds the two labels from One by One; uncleared, it would end with four
    // entries.
    shown.clear();
    for (auto side : {FaceToFaceView::Side::left, FaceToFaceView::Side::right}) {
        const auto& label = faceToFace->imagePane(side)->topRightLabel();
        shown.append(label ? label->text : QString());
    }
    shown.sort();
    EXPECT_EQ(shown, QStringList({"Left List", "Right List"}));
}

} // namespace
} // namespace orvanta

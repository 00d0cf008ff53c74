// The one-by-one, face-to-face and swipe reviews driven as a user drives them.
#include "state/app_state.h"
#include "state/shown_review.h"
#include "state/state_fakes.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"
#include "ui/review/face_to_face_view.h"
#include "ui/review/metadata_column.h"
#include "ui/review/one_by_one_view.h"
#include "ui/review/review_widgets.h"
#include "ui/review/swipe_card_area.h"
#include "ui/review/swipe_mode_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

namespace orvanta {
namespace {

// Previews come at once; ids starting with "broken" have none. A photo's metadata names its id
// as the camera model.
PreviewResult instantPreview(const PreviewJob& job, std::stop_token)
{
    PreviewResult result{job.photoID, {}, std::nullopt};
    if (job.photoID.startsWith(u"broken"))
        return result;
    result.image = QImage(40, 30, QImage::Format_RGB32);
    result.image.fill(Qt::darkCyan);
    if (job.withMetadata) {
        ImageMetadata metadata;
        metadata.cameraModel = QStringLiteral("Model ") + job.photoID.left(1);
        result.metadata = metadata;
    }
    return result;
}

// Sends a key as the window system does and says whether the view took it.
bool keyTaken(QWidget* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    press.setAccepted(false);
    QApplication::sendEvent(view, &press);
    return press.isAccepted();
}

// Whether the view claims a key before the menu's shortcuts, as the window system first asks.
bool claimedBeforeShortcuts(QWidget* view, int key)
{
    QKeyEvent override(QEvent::ShortcutOverride, key, Qt::NoModifier);
    override.setAccepted(false);
    QApplication::sendEvent(view, &override);
    return override.isAccepted();
}

struct ModesFixture : ::testing::Test {
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};

    // Photos listed once each, in the order the groups name them.
    void load(const GroupList& groups)
    {
        PhotoList photos;
        QSet<QString> seen;
        for (const PhotoGroup& group : groups)
            for (const PhotoItem& item : group.photos)
                if (!seen.contains(item.id)) {
                    seen.insert(item.id);
                    photos.append(item);
                }
        state.addPhotos(photos);
        state.setGroups(groups);
    }
    const PhotoItem& groupCopy(qsizetype g, const QString& id)
    {
        for (const PhotoItem& item : state.groups().at(g).photos)
            if (item.id == id)
                return item;
        throw std::runtime_error("no such copy");
    }
};

using OneByOne = ModesFixture;

TEST_F(OneByOne, KeysAtTheEndsAreTakenAndChangeNothingWhileMovesPublishTheGroup)
{
    load({test::group("g0", {"a", "b", "c"}), test::group("g1", {"x"}),
          test::group("g2", {"a", "d"})});
    OneByOneView view(state, nullptr, instantPreview);
    view.resize(1000, 700);
    view.show();
    EXPECT_EQ(state.activeResultGroupID(), QStringLiteral("g0"));
    ASSERT_TRUE(test::waitUntil([&] { return view.isPreviewReady(); }));
    EXPECT_EQ(view.groupLabel()->text(), "Group 1 of 3");
    EXPECT_FALSE(view.previousGroupButton()->isEnabled());

    EXPECT_TRUE(keyTaken(&view, Qt::Key_Up));
    EXPECT_TRUE(keyTaken(&view, Qt::Key_Left));
    EXPECT_EQ(view.navigator().groupIndex(), 0);
    EXPECT_EQ(view.navigator().photoIndex(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(keyTaken(&view, Qt::Key_Right));
    EXPECT_EQ(view.photoLabel()->text(), "Photo 3 of 3");
    EXPECT_FALSE(view.nextPhotoButton()->isEnabled());
    EXPECT_FALSE(keyTaken(&view, Qt::Key_Right, Qt::ControlModifier));

    // Its keys come before the menu's shortcuts of the same keys.
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return})
        EXPECT_TRUE(claimedBeforeShortcuts(&view, key)) << key;
    EXPECT_EQ(ShownReview::of(state), &view);

    // Down reaches the group of one photo: the empty state shows and keys pass on, to the
    // menu's Next Group, which moves on from there.
    EXPECT_TRUE(keyTaken(&view, Qt::Key_Down));
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_EQ(state.activeResultGroupID(), QStringLiteral("g0"));
    EXPECT_FALSE(keyTaken(&view, Qt::Key_Down));
    EXPECT_FALSE(claimedBeforeShortcuts(&view, Qt::Key_Down));
    view.stepGroup(true);
    EXPECT_EQ(view.shownGroupID(), QStringLiteral("g2"));

    // Another mode makes g0, then g2 active: the view follows, at its first photo.
    state.setActiveResultGroupID(QStringLiteral("g0"));
    EXPECT_EQ(view.navigator().groupIndex(), 0);
    state.setActiveResultGroupID(QStringLiteral("g2"));
    EXPECT_EQ(view.navigator().groupIndex(), 2);
    EXPECT_EQ(view.navigator().photoIndex(), 0);
    EXPECT_TRUE(keyTaken(&view, Qt::Key_Down));
    EXPECT_EQ(view.navigator().groupIndex(), 2);
}

TEST_F(OneByOne, MarksTouchTheCurrentGroupAndTheListOnlyAndNeverALockedPhoto)
{
    load({test::group("g0", {"a", "b"}), test::group("g1", {"a", "c"})});
    OneByOneView view(state, nullptr, instantPreview);
    view.resize(1000, 700);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.isPreviewReady(); }));

    EXPECT_TRUE(keyTaken(&view, Qt::Key_Return));
    EXPECT_TRUE(groupCopy(0, "a").isMarked);
    EXPECT_TRUE(state.photoWithID("a")->isMarked);
    EXPECT_TRUE(groupCopy(1, "a").isMarked) << "the other group's copy follows the list";
    EXPECT_EQ(view.markButton()->text(), "Unmark");

    // Locking a marked photo clears its mark; the mark button then changes nothing.
    view.lockButton()->click();
    EXPECT_TRUE(groupCopy(0, "a").isLocked);
    EXPECT_FALSE(groupCopy(0, "a").isMarked);
    EXPECT_TRUE(state.photoWithID("a")->isLocked);
    EXPECT_FALSE(state.photoWithID("a")->isMarked);
    EXPECT_EQ(view.lockButton()->text(), "Unlock");
    EXPECT_FALSE(view.notice()->isVisible());
    view.markButton()->click();
    EXPECT_FALSE(state.photoWithID("a")->isMarked);
    EXPECT_TRUE(view.notice()->isVisible()) << "a locked photo says why it stays unmarked";
    EXPECT_EQ(view.notice()->text(), "This photo is locked and cannot be marked.");

    // A photo locked in the list whose group copy does not know it yet is never marked.
    state.modifyPhotoAt(*state.photoPosition("b"), [](PhotoItem& p) { p.isLocked = true; });
    keyTaken(&view, Qt::Key_Right);
    ASSERT_TRUE(test::waitUntil([&] { return view.isPreviewReady(); }));
    keyTaken(&view, Qt::Key_Return);
    EXPECT_FALSE(groupCopy(0, "b").isMarked);
    EXPECT_FALSE(state.photoWithID("b")->isMarked);
}

TEST_F(OneByOne, WithoutAPreviewNothingCanBeMarkedAndShrinkingGroupsClamp)
{
    load({test::group("g0", {"broken1", "b", "c"}), test::group("g1", {"d", "e"})});
    OneByOneView view(state, nullptr, instantPreview);
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    ASSERT_TRUE(test::waitUntil([&] { return !view.previewLoader()->isRunning(); }));
    EXPECT_FALSE(view.isPreviewReady());
    EXPECT_FALSE(view.markButton()->isEnabled());
    EXPECT_TRUE(keyTaken(&view, Qt::Key_Return));
    EXPECT_FALSE(state.photoWithID("broken1")->isMarked);

    keyTaken(&view, Qt::Key_Right);
    keyTaken(&view, Qt::Key_Right);
    state.removePhotos({"c"});
    EXPECT_EQ(view.navigator().photoIndex(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return view.isPreviewReady(); }));
    EXPECT_EQ(view.photoLabel()->text(), "Photo 2 of 2");

    state.setGroups({});
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_EQ(view.navigator().groupIndex(), 0);
}

using FaceToFace = ModesFixture;

TEST_F(FaceToFace, APairOfTwoClicksToMarkAndShowsDifferencesInRed)
{
    load({test::group("g0", {"p1", "q1"}), test::group("g1", {"r", "s", "t"})});
    FaceToFaceView view(state, nullptr, instantPreview);
    view.resize(1200, 800);
    view.show();
    using Side = FaceToFaceView::Side;
    ASSERT_TRUE(test::waitUntil(
        [&] { return view.isPreviewReady(Side::left) && view.isPreviewReady(Side::right); }));
    EXPECT_EQ(view.pairLabel()->text(), "Pair 1 of 1");
    EXPECT_FALSE(view.previousPairButton()->isEnabled());
    EXPECT_FALSE(view.nextPairButton()->isEnabled());
    EXPECT_TRUE(keyTaken(&view, Qt::Key_Right));
    EXPECT_EQ(view.navigator().photoIndex(), 0);

    view.toggleExpandedInfo();
    const MetadataColumnContent& left = view.metadataColumn(Side::left)->content();
    ASSERT_EQ(left.cameraRows.size(), 1);
    EXPECT_EQ(left.cameraRows.first(), (MetadataRow{"Camera", "Model p", true}));

    test::click(view.imagePane(Side::left));
    EXPECT_TRUE(groupCopy(0, "p1").isMarked);
    EXPECT_TRUE(state.photoWithID("p1")->isMarked);
    EXPECT_TRUE(view.metadataColumn(Side::left)->content().marked);
    test::click(view.imagePane(Side::left));
    EXPECT_FALSE(state.photoWithID("p1")->isMarked);

    state.toggleLock("q1");
    EXPECT_FALSE(view.notice()->isVisible());
    test::click(view.imagePane(Side::right));
    EXPECT_FALSE(state.photoWithID("q1")->isMarked);
    EXPECT_TRUE(view.notice()->isVisible()) << "a locked photo says why it stays unmarked";
    ASSERT_TRUE(view.imagePane(Side::right)->bottomCenterLabel());
    EXPECT_EQ(view.imagePane(Side::right)->bottomCenterLabel()->text, "Locked — cannot be marked");

    // Its arrows and Return come before the menu's Up, Down and Mark; the menu's Mark and
    // Lock/Unlock act on the chosen picture.
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return})
        EXPECT_TRUE(claimedBeforeShortcuts(&view, key)) << key;
    EXPECT_EQ(ShownReview::of(state), &view);
    EXPECT_TRUE(view.showsOnePhoto());

    EXPECT_TRUE(keyTaken(&view, Qt::Key_Down));
    EXPECT_EQ(state.activeResultGroupID(), QStringLiteral("g1"));
    EXPECT_EQ(view.pairLabel()->text(), "Pair 1 of 2");
    EXPECT_TRUE(keyTaken(&view, Qt::Key_Down));
    EXPECT_EQ(view.navigator().groupIndex(), 1);
}

struct Swipe : ModesFixture {
    std::unique_ptr<SwipeModeView> view;

    void open()
    {
        view = std::make_unique<SwipeModeView>(state, nullptr, instantPreview);
        view->resize(1000, 800);
        view->show();
    }
    void waitForCard(qsizetype index)
    {
        ASSERT_TRUE(test::waitUntil([&] { return view->flatIndex() == index; }));
    }
};

TEST_F(Swipe, DealsEveryPhotoOfTheGroupsOfTwoOrMore)
{
    load({test::group("g0", {"s1", "s2", "s3"}), test::group("g1", {"s4"}),
          test::group("g2", {"s5", "s6"})});
    open();
    EXPECT_EQ(view->cards().size(), 5);
    EXPECT_EQ(view->photoLabel()->text(), "Photo 1 of 5");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(keyTaken(view.get(), Qt::Key_Down));
    EXPECT_FALSE(keyTaken(view.get(), Qt::Key_Up));
    // Each skip applies to the card shown when it was asked for; the three advance in turn.
    waitForCard(3);
    EXPECT_EQ(view->groupLabel()->text(), "Group 3 — 1 of 2");
    EXPECT_EQ(view->cardArea()->state().cardsBehind, 1);

    const QList<SwipeButton*> buttons = view->buttons();
    EXPECT_EQ(buttons.at(0)->accessibleName(), "Mark");
    EXPECT_EQ(buttons.at(0)->accessibleDescription(), "Keyboard shortcut: ←");
    EXPECT_EQ(buttons.at(3)->accessibleDescription(), "Keyboard shortcut: Space");
}

TEST_F(Swipe, ClaimsItsKeysAndMovesByGroupForTheMenu)
{
    load({test::group("g0", {"s1", "s2", "s3"}), test::group("g1", {"s4"}),
          test::group("g2", {"s5", "s6"}), test::group("g3", {"s7", "s8"})});
    open();
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space})
        EXPECT_TRUE(claimedBeforeShortcuts(view.get(), key)) << key;
    for (int key : {Qt::Key_Up, Qt::Key_Return})
        EXPECT_FALSE(claimedBeforeShortcuts(view.get(), key)) << key << " is the menu's";
    EXPECT_EQ(ShownReview::of(state), view.get());

    // Next Group: the first card of the next group, from anywhere in a group.
    view->stepGroup(true);
    EXPECT_EQ(view->flatIndex(), 3);
    EXPECT_EQ(view->shownGroupID(), QStringLiteral("g2"));
    view->stepGroup(true);
    EXPECT_EQ(view->flatIndex(), 5);
    view->stepGroup(true); // the last group: nothing
    EXPECT_EQ(view->flatIndex(), 5);
    view->stepGroup(false);
    EXPECT_EQ(view->flatIndex(), 3);
    view->stepGroup(false);
    EXPECT_EQ(view->flatIndex(), 0);
    // Mark and Lock/Unlock of the menu act on the card shown, in place.
    view->toggleLockOfShownPhoto();
    EXPECT_TRUE(state.photoWithID("s1")->isLocked);
    view->toggleMarkOfShownPhoto();
    EXPECT_FALSE(state.photoWithID("s1")->isMarked);
    EXPECT_TRUE(view->notice()->isVisible());
    EXPECT_TRUE(view->cardArea()->state().locked);
    EXPECT_TRUE(keyTaken(view.get(), Qt::Key_Left)); // mark: a locked card stays
    EXPECT_EQ(view->flatIndex(), 0);
    view->toggleLockOfShownPhoto();
    view->toggleMarkOfShownPhoto();
    EXPECT_TRUE(state.photoWithID("s1")->isMarked);
    EXPECT_EQ(view->flatIndex(), 0);
}

TEST_F(Swipe, KeepAndMarkSetTheirValueAndUndoRestoresThePhotoByID)
{
    load({test::group("g0", {"k1", "k2", "k3"})});
    state.toggleMark("k1");
    open();

    QElapsedTimer sinceKeep;
    sinceKeep.start();
    EXPECT_TRUE(keyTaken(view.get(), Qt::Key_Right)); // keep unmarks
    EXPECT_FALSE(state.photoWithID("k1")->isMarked);
    EXPECT_FALSE(groupCopy(0, "k1").isMarked);
    EXPECT_EQ(view->flatIndex(), 0); // the card flies off first
    QTest::qWait(100);
    if (sinceKeep.elapsed() < 240) { // a loaded machine may have let the quarter second pass
        EXPECT_EQ(view->flatIndex(), 0);
    }
    waitForCard(1);

    EXPECT_TRUE(keyTaken(view.get(), Qt::Key_Left)); // mark marks
    EXPECT_TRUE(state.photoWithID("k2")->isMarked);
    waitForCard(2);
    ASSERT_TRUE(view->undoButton()->isVisible());

    view->undo();
    EXPECT_EQ(view->flatIndex(), 1);
    EXPECT_FALSE(state.photoWithID("k2")->isMarked);
    view->undo();
    EXPECT_EQ(view->flatIndex(), 0);
    EXPECT_TRUE(state.photoWithID("k1")->isMarked);
    EXPECT_FALSE(view->undoButton()->isVisible());

    // A locked photo is not marked: no undo entry, no flight, and a drag to the left springs
    // back.
    state.toggleLock("k1");
    EXPECT_FALSE(view->markButton()->isEnabled());
    EXPECT_TRUE(keyTaken(view.get(), Qt::Key_Left));
    view->release(QPointF(-150, 0));
    QTest::qWait(300);
    EXPECT_EQ(view->flatIndex(), 0);
    EXPECT_TRUE(view->undoStack().isEmpty());
    EXPECT_EQ(view->offset(), QPointF());
    EXPECT_FALSE(state.photoWithID("k1")->isMarked);
}

TEST_F(Swipe, ARegroupClearsTheUndoStackAndCtrlZWorksOnlyWhileUndoShows)
{
    load({test::group("g0", {"z1", "z2"}), test::group("g1", {"z3", "z4"})});
    open();
    QApplication::setActiveWindow(view.get());
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));

    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier); // nothing to undo
    EXPECT_EQ(view->flatIndex(), 0);
    view->keep();
    waitForCard(1);
    ASSERT_TRUE(view->undoAction()->isEnabled());
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->flatIndex(), 0);
    EXPECT_TRUE(view->undoStack().isEmpty());
    EXPECT_FALSE(view->undoAction()->isEnabled());

    view->keep();
    waitForCard(1);
    ASSERT_FALSE(view->undoStack().isEmpty());
    GroupList regrouped = state.groups();
    regrouped.removeFirst();
    state.setGroups(regrouped);
    EXPECT_TRUE(view->undoStack().isEmpty());
    EXPECT_FALSE(view->undoButton()->isVisible());

    // After the last card the done state shows and Undo is gone, entries or not.
    view->keep();
    waitForCard(2);
    EXPECT_TRUE(view->showsDoneState());
    EXPECT_FALSE(view->undoStack().isEmpty());
    EXPECT_FALSE(view->undoAction()->isEnabled());
}

TEST_F(Swipe, CardFacesComeAtTheCardSizeAndAResizeLoadsThemAgain)
{
    load({test::group("g0", {"r1", "r2"})});
    open();
    SwipeCardArea* area = view->cardArea();
    const auto faceFits = [&] {
        return view->hasCardImage() && area->state().face.size() == area->facePixels();
    };
    ASSERT_TRUE(test::waitUntil(faceFits));
    const QSize before = area->facePixels();

    // A smaller window makes a smaller card: the cached face of the old size is not taken.
    view->resize(400, 420);
    QApplication::processEvents();
    ASSERT_NE(area->facePixels(), before);
    ASSERT_TRUE(test::waitUntil(faceFits));
    ASSERT_TRUE(test::waitUntil([&] { return !view->preloader()->isRunning(); }));
    view->keep();
    waitForCard(1);
    EXPECT_TRUE(faceFits()) << "the next card was preloaded at the new size";
}

TEST_F(Swipe, TheNextCardIsPreloadedAndTheDoneStateCountsEveryGroup)
{
    load({test::group("g0", {"c1", "c2"})});
    open();
    ASSERT_TRUE(test::waitUntil([&] { return view->hasCardImage(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !view->preloader()->isRunning(); }));
    view->keep();
    waitForCard(1);
    EXPECT_TRUE(view->hasCardImage()); // from the card cache, without waiting for a load

    AppState alone{std::make_shared<test::FakeMountTable>(), nullptr};
    alone.addPhotos(test::photos({"o1", "o2"}));
    alone.setGroups({test::group("a", {"o1"}), test::group("b", {"o2"})});
    SwipeModeView done(alone, nullptr, instantPreview);
    EXPECT_TRUE(done.showsDoneState());
    EXPECT_FALSE(done.undoButton()->isVisible());
    const auto labels = done.doneState()->findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* label : labels)
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("You've reviewed all 0 photos across 2 groups."))
        << texts.join('|').toStdString();
}

} // namespace
} // namespace orvanta

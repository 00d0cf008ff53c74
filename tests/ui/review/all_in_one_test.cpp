/*
 * Drives the all-in-one review view over an AppState filled with small made-up groups. The order
 * functions are checked directly, and the other tests act on the view or its cards and then read
 * the result back from the state. Marks are looked for both in the groups' photos and in the
 * state's photo list. State changes can be checked at once, while new cards, scrolling and card
 * heights follow in the event loop and are awaited with waitUntil.
 */
#include "state/app_state.h"
#include "state/shown_review.h"
#include "state/state_fakes.h"
#include "support/photo_builder.h"
#include "support/scripted_dialogs.h"
#include "support/widget_events.h"
#include "ui/kit/animations.h"
#include "ui/review/all_in_one_view.h"
#include "ui/review/group_card_geometry.h"
#include "ui/review/group_card_list.h"
#include "ui/review/group_card_widget.h"
#include "ui/review/group_photos_model.h"
#include "ui/review/group_tile_delegate.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QScrollBar>

namespace orvanta {
namespace {

// The score is set by hand so that a test can fix both the order by similarity and the percentage
// on the card.
PhotoGroup scored(const QString& id, const QStringList& members, double score)
{
    PhotoGroup group = test::group(id, members);
    group.similarityScore = score;
    return group;
}

struct AllInOneFixture : ::testing::Test {
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};

    // A photo may sit in several groups but is added to the state once, under the id it has in the
    // groups. Photos go in before the groups that refer to them.
    void load(const GroupList& groups)
    {
        PhotoList photos;
        QSet<QString> seen;
        for (const PhotoGroup& group : groups)
            for (const PhotoItem& item : group.photos)
                if (!seen.contains(item.id)) {
                    seen.insert(item.id);
                    photos.append(test::photo({.id = item.id, .size = 100}));
                }
        state.addPhotos(photos);
        state.setGroups(groups);
    }
};

// By size the larger groups come first and ties keep their input order: b and d have three photos,
// a and c two. By similarity a and d tie at 0.9, so a stays ahead of d.
TEST(AllInOneOrder, SortsStablyAndLeavesOutSingletons)
{
    const GroupList groups = {scored("a", {"1", "2"}, 0.9), scored("b", {"3", "4", "5"}, 0.8),
                              scored("single", {"6"}, 1.0), scored("c", {"7", "8"}, 0.95),
                              scored("d", {"9", "10", "11"}, 0.9)};
    // sortedPositions gives indexes into the unsorted list, which are turned into ids here to make
    // a failure readable.
    const auto ids = [&](const std::vector<qsizetype>& positions) {
        QStringList out;
        for (qsizetype p : positions)
            out.append(groups.at(p).id);
        return out;
    };
    EXPECT_EQ(ids(AllInOneView::sortedPositions(groups, AllInOneView::SortOrder::groupSize)),
              QStringList({"b", "d", "a", "c"}));
    EXPECT_EQ(ids(AllInOneView::sortedPositions(groups, AllInOneView::SortOrder::similarity)),
              QStringList({"c", "a", "d", "b"}));

    // Unlike sortedPositions, sortBySimilarity reorders the list itself and keeps the one-photo
    // group, whose 1.0 puts it first.
    GroupList copy = groups;
    PhotoGroup::sortBySimilarity(copy);
    QStringList sorted;
    for (const PhotoGroup& group : copy)
        sorted.append(group.id);
    EXPECT_EQ(sorted, QStringList({"single", "c", "a", "d", "b"}));
}

TEST_F(AllInOneFixture, TheAllActionsReachSingletonsAndLockedPhotos)
{
    // Photo b is locked, and g2 names a best photo that it does not contain. Both are set up
    // before the view is built.
    load({scored("g1", {"a", "b", "c"}, 0.9), scored("g2", {"d"}, 1.0)});
    state.toggleLock(QStringLiteral("b"));
    state.modifyGroupAt(1, [](PhotoGroup& g) { g.bestPhotoID = QStringLiteral("x"); });
    AllInOneView view(state, nullptr);

    view.markAllRecommended();
    const PhotoGroup& g1 = state.groups().at(0);
    // Which photo is best is read back rather than assumed. The dereference needs the group to
    // have a best photo by now.
    const QString best = *g1.bestPhotoID;
    for (const PhotoItem& item : g1.photos)
        EXPECT_EQ(item.isMarked, item.id != best && item.id != "b") << item.id.toStdString();
    // The one-photo group is treated too: its only photo is not its (stale) best.
    EXPECT_TRUE(state.groups().at(1).photos.first().isMarked);
    // The mark must reach the photo in the state's own list too, not just the copy inside the
    // group.
    EXPECT_TRUE(state.photoWithID(QStringLiteral("d"))->isMarked);

    // Clear reaches locked copies as well.
    state.modifyGroupAt(0, [](PhotoGroup& g) { g.photos[1].isMarked = true; });
    // The mark on b was written straight into the group's copy, since marking all had passed over
    // the locked photo. Clearing has no such exception.
    view.clearAllMarks();
    for (const PhotoGroup& group : state.groups())
        for (const PhotoItem& item : group.photos)
            EXPECT_FALSE(item.isMarked) << item.id.toStdString();
    EXPECT_EQ(state.markedCount(), 0);
}

TEST_F(AllInOneFixture, CardsMarkUnlockedPhotosAndSayWhyLockedOnesAreNot)
{
    // The score 0.874 appears as 87%. Scores outside 0 to 1 are held to that range in the text, so
    // 1.4 gives 100% and -0.2 gives 0%.
    load({scored("g1", {"a", "b", "c", "d", "e"}, 0.874)});
    AllInOneView view(state, nullptr);
    view.resize(900, 600);
    view.show();
    // Cards are built only once the view is shown and the event loop has run, so first() needs
    // this wait.
    ASSERT_TRUE(test::waitUntil([&] { return !view.cardList()->visibleCards().isEmpty(); }));
    GroupCardWidget* card = view.cardList()->visibleCards().first();
    EXPECT_EQ(card->titleText(), QStringLiteral("Group 1"));
    EXPECT_EQ(card->similarityText(), QStringLiteral("87% similar"));
    EXPECT_EQ(GroupCardWidget::similarityText(1.4), QStringLiteral("100% similar"));
    EXPECT_EQ(GroupCardWidget::similarityText(-0.2), QStringLiteral("0% similar"));
    EXPECT_EQ(card->markedStatusText(), QStringLiteral("None marked"));

    card->toggleMark(QStringLiteral("a"));
    card->toggleMark(QStringLiteral("b"));
    EXPECT_TRUE(state.photoWithID(QStringLiteral("a"))->isMarked);
    // The state has the marks at once, but the card's text follows later. The card is fetched anew
    // on each try instead of trusting the earlier pointer.
    ASSERT_TRUE(test::waitUntil([&] {
        return view.cardList()->visibleCards().first()->markedStatusText() ==
               QStringLiteral("2 of 5 marked");
    }));

    // A lock set later in the list is never undone by a click on the card.
    state.toggleLock(QStringLiteral("c"));
    card = view.cardList()->visibleCards().first();
    // Rows of the strip follow the group's order: row 2 is the locked c, row 3 the unlocked d.
    const QModelIndex locked = card->stripModel()->index(2);
    EXPECT_EQ(locked.data(Qt::ToolTipRole).toString(), QStringLiteral("This photo is locked"));
    EXPECT_EQ(card->stripModel()->index(3).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Click to toggle mark"));
    // Both ways of marking from the card, the single toggle and the automatic one, have to pass
    // over the locked photo.
    card->toggleMark(QStringLiteral("c"));
    card->autoMark();
    EXPECT_TRUE(state.photoWithID(QStringLiteral("c"))->isLocked);
    EXPECT_FALSE(state.photoWithID(QStringLiteral("c"))->isMarked);

    // A card whose group is gone changes nothing.
    state.setGroups({});
    // At least one earlier mark must survive. Since autoMark ran in between, the check does not
    // depend on which of a and b still has one.
    card->clearMarks();
    EXPECT_TRUE(state.photoWithID(QStringLiteral("a"))->isMarked ||
                state.photoWithID(QStringLiteral("b"))->isMarked);
}

// By similarity the order is g3 (0.97), g4 (0.9), g1 (0.86). The one-photo g2 has no card, so
// stepping never lands on it despite its 1.0.
TEST_F(AllInOneFixture, NextAndPreviousGroupMoveTheActiveCardInTheOrderShown)
{
    load({scored("g1", {"a", "b"}, 0.86), scored("g2", {"c"}, 1.0), scored("g3", {"d", "e"}, 0.97),
          scored("g4", {"f", "g", "h"}, 0.9)});
    AllInOneView view(state, nullptr);
    view.resize(900, 600);
    view.show();
    // Once shown, the view is what ShownReview finds for this state. With no active card it
    // reports no group.
    EXPECT_EQ(ShownReview::of(state), &view);
    EXPECT_FALSE(view.showsOnePhoto());
    EXPECT_EQ(view.shownGroupID(), std::nullopt);
    view.setSortOrder(AllInOneView::SortOrder::similarity);
    ASSERT_EQ(view.displayedGroupIDs(), (QStringList{"g3", "g4", "g1"}));

    // Without an active card either way starts at the first card shown.
    view.stepGroup(false);
    EXPECT_EQ(state.activeResultGroupID(), QStringLiteral("g3"));
    view.stepGroup(true);
    EXPECT_EQ(state.activeResultGroupID(), QStringLiteral("g4"));
    view.stepGroup(true);
    view.stepGroup(true); // the last card: it stays
    EXPECT_EQ(view.shownGroupID(), QStringLiteral("g1"));
    // The active id changes in the state at once, the card later. cardFor may give null while
    // there is no card for the group, hence the check before isActive.
    ASSERT_TRUE(test::waitUntil([&] {
        GroupCardWidget* card = view.cardList()->cardFor(QStringLiteral("g1"));
        return card && card->isActive();
    }));
    view.stepGroup(false);
    EXPECT_EQ(state.activeResultGroupID(), QStringLiteral("g4"));
}

// Three photos with one kept as best leave two marks, which is the count the question has to name.
TEST_F(AllInOneFixture, ClearAllMarksAsksFirstWithTheCount)
{
    load({scored("g1", {"a", "b", "c"}, 0.9)});
    AllInOneView view(state, nullptr);
    view.markAllRecommended();
    ASSERT_EQ(state.markedCount(), 2);
    // Answer 1 keeps the marks and answer 0 clears them. The order matters: clearing first would
    // leave nothing to ask about in the second round.
    for (int answer : {1, 0}) {
        test::ScriptedDialogs dialogs(answer);
        view.confirmClearAllMarks();
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_TRUE(dialogs.questions[0].text.startsWith("2 photos are marked"));
        EXPECT_EQ(dialogs.questions[0].buttons.at(dialogs.questions[0].defaultButton), "Cancel");
        EXPECT_EQ(state.markedCount(), answer == 0 ? 0 : 2);
    }
    test::ScriptedDialogs dialogs(1);
    view.confirmClearAllMarks();
    EXPECT_TRUE(dialogs.questions.isEmpty()) << "nothing marked: nothing to ask";
}

// The badge needs both conditions: a is the best photo and shows it, b is not. Marking a in the
// state takes the badge away without setGroup being called again.
TEST_F(AllInOneFixture, TheBestBadgeShowsOnlyOnAnUnmarkedBestPhoto)
{
    load({scored("g1", {"a", "b"}, 0.9)});
    state.modifyGroupAt(0, [](PhotoGroup& g) { g.bestPhotoID = QStringLiteral("a"); });
    GroupPhotosModel model(state);
    model.setGroup(state.groups().first());
    GroupTileDelegate delegate(state, nullptr);
    EXPECT_TRUE(delegate.showsBestBadge(model.index(0)));
    EXPECT_FALSE(delegate.showsBestBadge(model.index(1)));
    state.toggleMark(QStringLiteral("a"));
    EXPECT_FALSE(delegate.showsBestBadge(model.index(0)));
}

// All forty groups have the same size and score, so the stable order keeps them as loaded and g20
// is the card at position 20.
TEST_F(AllInOneFixture, ScrollsToTheActiveCardAfterOneTurnAndOnClicks)
{
    GroupList groups;
    for (int g = 0; g < 40; ++g)
        groups.append(scored(QStringLiteral("g%1").arg(g),
                             {QStringLiteral("p%1a").arg(g), QStringLiteral("p%1b").arg(g)}, 0.9));
    load(groups);
    // The active group is set before the view exists, because the test is about the position the
    // view takes up when it first appears.
    state.setActiveResultGroupID(QStringLiteral("g20"));
    AllInOneView view(state, nullptr);
    view.resize(900, 600);
    view.show();
    GroupCardList* list = view.cardList();
    // Not at once: the list has its size only after the event loop has turned.
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return view.hasRestoredInitialScrollPosition(); }));
    EXPECT_EQ(list->verticalScrollBar()->value(), list->cardTop(20));
    EXPECT_TRUE(list->cardFor(QStringLiteral("g20"))->isActive());

    // A click on a card makes it active and brings it to the top.
    GroupCardWidget* next = list->cardFor(QStringLiteral("g21"));
    // g21 lies just below the card scrolled to the top, so it is in view and has a widget to
    // click.
    ASSERT_NE(next, nullptr);
    test::click(next, QPoint(next->width() / 2, 20));
    EXPECT_EQ(state.activeResultGroupID(), QStringLiteral("g21"));
    ASSERT_TRUE(
        test::waitUntil([&] { return list->verticalScrollBar()->value() == list->cardTop(21); }));
    // Only the cards in view exist.
    EXPECT_LT(list->visibleCards().size(), 10);
}

TEST_F(AllInOneFixture, ACardOpensAndClosesOverAFifthOfASecondAndTheCardsBelowFollow)
{
    using G = GroupCardGeometry;
    load({scored("g0", {"a", "b"}, 0.9), scored("g1", {"c", "d"}, 0.8)});
    AllInOneView view(state, nullptr);
    view.resize(900, 600);
    view.show();
    GroupCardList* list = view.cardList();
    GroupCardWidget* card = list->cardFor(QStringLiteral("g0"));
    ASSERT_NE(card, nullptr);
    // The space between the bottom of the first card and the top of the second. If it stays
    // constant while the first changes height, the cards below move along with it.
    const auto gapBelow = [&] { return list->cardTop(1) - list->cardTop(0) - card->height(); };
    const int gap = gapBelow();

    // The factor is set through a static call and would carry over into later tests, so the last
    // line puts it to 0.
    Animations::setSpeedFactor(1);
    test::click(card, card->expandButtonRect().center());
    EXPECT_FALSE(card->isExpanded()) << "the chevron turns at once";
    // Right after the click the card already counts as closed but still has its full open height.
    // Only the wait below sees it reach the closed height.
    EXPECT_EQ(card->height(), G::cardHeight(true)) << "the height eases from where it was";
    EXPECT_EQ(gapBelow(), gap);
    ASSERT_TRUE(test::waitUntil([&] { return card->height() == G::cardHeight(false); }));
    EXPECT_EQ(gapBelow(), gap);

    // The same button opens the card again, and the gap must come out as it was at the start.
    test::click(card, card->expandButtonRect().center());
    ASSERT_TRUE(test::waitUntil([&] { return card->height() == G::cardHeight(true); }));
    EXPECT_TRUE(card->isExpanded());
    EXPECT_EQ(gapBelow(), gap);
    Animations::setSpeedFactor(0);
}

} // namespace
} // namespace orvanta

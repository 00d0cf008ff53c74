/*
 * Checks how AppState keeps mark and lock flags in step between its photo list and the copies of
 * the same photos inside result groups. The list decides for a photo it holds: an edit made in a
 * group goes into the list and from there to the other copies, while a photo missing from the list
 * is kept by its group copy. Locked photos stay out of the marked figures. Two more tests cover
 * selecting by folder and the active group after pruning, and a random run compares cached figures
 * with a freshly built state after each step.
 */
#include "state/app_state.h"

#include "state_fixtures.h"

#include <gtest/gtest.h>

#include <QSet>

#include <random>

namespace orvanta {
namespace {

using test::group;
using test::groupOf;
using test::idsOf;
using test::photo;
using test::PhotoSpec;

// Both flags are compared together, so an expected value such as {true, false} reads as marked and
// not locked. The defaulted comparison also lets whole QLists of flags be compared.
struct Flags {
    bool marked;
    bool locked;
    friend bool operator==(const Flags&, const Flags&) = default;
};

Flags listFlags(const AppState& state, const QString& id)
{
    for (const PhotoItem& item : state.photos())
        if (item.id == id)
            return {item.isMarked, item.isLocked};
    // The failure is not fatal: the test goes on with both flags false, so a missing photo is
    // reported by this message even where {false, false} was expected.
    ADD_FAILURE() << "no photo " << id.toStdString();
    return {};
}

// Gives one entry per copy, in group order and then in photo order within the group. An id that no
// group holds gives an empty list, so comparing with a list of known length also checks how many
// copies exist.
QList<Flags> groupFlags(const AppState& state, const QString& id)
{
    QList<Flags> flags;
    for (const PhotoGroup& g : state.groups())
        for (const PhotoItem& copy : g.photos)
            if (copy.id == id)
                flags.append({copy.isMarked, copy.isLocked});
    return flags;
}

// List a b c d; groups g1 = [a b], g2 = [c a].
void fill(AppState& state, const QList<PhotoItem>& list = {})
{
    // The photos must go in before the groups, because a successful add drops the groups already
    // there. An empty argument stands for the default four photos, so this helper can't set up an
    // empty list.
    state.addPhotos(list.isEmpty() ? test::photos({"a", "b", "c", "d"}) : list);
    state.setGroups({group("g1", {"a", "b"}), group("g2", {"c", "a"})});
}

TEST(Marks, ToggleMarkWritesTheListAndEveryGroupCopy)
{
    AppState state;
    fill(state);
    // The counters are made after the setup, so the signals sent while filling the state are not
    // counted.
    test::EmitCounter list(&state, &AppState::photosChanged);
    test::EmitCounter groups(&state, &AppState::groupsChanged);
    state.toggleMark("a");
    EXPECT_EQ(listFlags(state, "a"), (Flags{true, false}));
    EXPECT_EQ(groupFlags(state, "a"), QList<Flags>({{true, false}, {true, false}}));
    EXPECT_EQ(list.count(), 1);
    // Two copies of a change here, in g1 and in g2, yet the groups are announced once per toggle
    // and not once per copy.
    EXPECT_EQ(groups.count(), 1);
    state.toggleMark("d");
    EXPECT_EQ(groups.count(), 1) << "no group holds d";
    state.toggleMark("a");
    EXPECT_EQ(groupFlags(state, "a"), QList<Flags>({{false, false}, {false, false}}));

    // Locked in the list, or only in a group: nothing happens anywhere.
    AppState locked;
    // The lock is given in the list, and the checks below expect both group copies of a to show it
    // as well.
    fill(locked, {photo({.id = "a", .locked = true}), photo("b"), photo("c")});
    locked.toggleMark("a");
    EXPECT_EQ(listFlags(locked, "a"), (Flags{false, true}));
    EXPECT_EQ(groupFlags(locked, "a"), QList<Flags>({{false, true}, {false, true}}));
    // Replacing the list keeps the groups, so c now exists in g2 alone. Toggling by id through the
    // state must then leave that copy unmarked, unlike an edit made inside the group.
    locked.setPhotos(test::photos({"b"}));
    locked.toggleMark("c");
    EXPECT_EQ(groupFlags(locked, "c"), QList<Flags>({{false, false}}));
}

TEST(Marks, LockingClearsTheMarkEverywhereAndUnlockingLeavesItCleared)
{
    AppState state;
    fill(state);
    // The mark is set first so that the lock has something to clear. Unlocking later gives {false,
    // false}: the earlier mark is not remembered.
    state.toggleMark("a");
    state.toggleLock("a");
    EXPECT_EQ(listFlags(state, "a"), (Flags{false, true}));
    EXPECT_EQ(groupFlags(state, "a"), QList<Flags>({{false, true}, {false, true}}));
    state.toggleLock("a");
    EXPECT_EQ(listFlags(state, "a"), (Flags{false, false}));
    EXPECT_EQ(groupFlags(state, "a"), QList<Flags>({{false, false}, {false, false}}));
}

TEST(Marks, MarkAllExceptSelectedSkipsLockedPhotosAndSyncsTheGroups)
{
    AppState state;
    fill(state, {photo("a"), photo({.id = "b", .locked = true}), photo("c"), photo("d")});
    // With c selected and b locked, a and d are left to be marked. The lock wins over not being
    // selected, so b stays at {false, true} in the list and in g1.
    state.setSelectedPhotoIDs({"c"});
    state.markAllExceptSelected();
    EXPECT_EQ(listFlags(state, "a"), (Flags{true, false}));
    EXPECT_EQ(listFlags(state, "b"), (Flags{false, true}));
    EXPECT_EQ(listFlags(state, "c"), (Flags{false, false}));
    EXPECT_EQ(listFlags(state, "d"), (Flags{true, false}));
    EXPECT_EQ(groupFlags(state, "a"), QList<Flags>({{true, false}, {true, false}}));
    EXPECT_EQ(groupFlags(state, "b"), QList<Flags>({{false, true}}));

    // Everything selected, nothing locked: the list is unmarked, and so are the groups, which
    // hold no marks of their own.
    AppState all;
    fill(all);
    // The mark on a is set beforehand to show that a selected photo is actively unmarked. If the
    // operation merely skipped selected photos, a would still be marked at the end.
    all.toggleMark("a");
    all.setSelectedPhotoIDs({"a", "b", "c", "d"});
    all.markAllExceptSelected();
    EXPECT_EQ(listFlags(all, "a"), (Flags{false, false}));
    EXPECT_EQ(groupFlags(all, "a"), QList<Flags>({{false, false}, {false, false}}));
    EXPECT_EQ(all.markedCount(), 0);
}

TEST(Marks, UnmarkAllClearsLockedPhotosToo)
{
    AppState state;
    fill(state, {photo({.id = "a", .marked = true, .locked = true}),
                 photo({.id = "b", .marked = true}), photo("c")});
    // Index 1 of the first group is b, which is marked in the list as well, so the mark has to be
    // cleared in both places.
    state.modifyGroups([](GroupList& groups) { groups[0].photos[1].isMarked = true; });
    state.unmarkAll();
    EXPECT_EQ(state.markedCount(), 0);
    // The flags are read directly because the marked count leaves out locked photos: a mark left
    // on a, which is locked, would not show in a count of 0.
    for (const QString id : {"a", "b"}) {
        EXPECT_FALSE(listFlags(state, id).marked);
        for (const Flags& flags : groupFlags(state, id))
            EXPECT_FALSE(flags.marked);
    }
}

TEST(Marks, TheListHoldsTheMarksAndEveryCountShowsThemOnce)
{
    AppState state;
    // The sizes double from photo to photo, so a total tells which photos were counted. The five
    // marked ones give 10 + 20 + 40 + 80 + 160 = 310, and f adds 320 once it is marked.
    state.addPhotos({photo({.id = "a", .marked = true, .size = 10}),
                     photo({.id = "b", .marked = true, .size = 20}),
                     photo({.id = "c", .marked = true, .size = 40}),
                     photo({.id = "d", .marked = true, .size = 80}),
                     photo({.id = "e", .marked = true, .size = 160}),
                     photo({.id = "f", .size = 320})});
    EXPECT_EQ(state.markedCount(), 5);
    EXPECT_EQ(state.markedPhotosTotalSize(), 310);

    // Groups bring no marks of their own: their copies show the list's, so a photo held by two
    // groups is one photo to move, and a photo marked outside any group still counts.
    state.setGroups({groupOf("g1", {photo({.id = "f", .marked = true, .size = 320}),
                                    photo({.id = "a", .size = 10})}),
                     groupOf("g2", {photo({.id = "b", .marked = true, .size = 20}),
                                    photo({.id = "f", .marked = true, .size = 320})}),
                     groupOf("g3", {photo({.id = "c", .marked = true, .size = 40}), photo("d")})});
    // Both copies of f arrived marked and lost the mark to the list, while those of a and d
    // arrived unmarked and gained it.
    EXPECT_EQ(groupFlags(state, "f"), QList<Flags>({{false, false}, {false, false}}));
    EXPECT_EQ(groupFlags(state, "a"), QList<Flags>({{true, false}}));
    EXPECT_EQ(groupFlags(state, "d"), QList<Flags>({{true, false}}));
    EXPECT_EQ(state.markedCount(), 5);
    // The order is that of the list. Walking the groups would have met f and a first, and would
    // have missed e, which no group holds.
    EXPECT_EQ(idsOf(state.markedPhotos()), QStringList({"a", "b", "c", "d", "e"}));
    EXPECT_EQ(state.markedPhotosTotalSize(), 310);

    state.toggleMark("f");
    EXPECT_EQ(state.markedCount(), 6);
    // 310 + 320 = 630: f has two copies but its size is added once.
    EXPECT_EQ(state.markedPhotosTotalSize(), 630);
    state.unmarkAll();
    // Marking e after everything was cleared shows that a photo outside the groups is still
    // counted when no grouped photo is marked.
    state.toggleMark("e");
    EXPECT_EQ(state.markedCount(), 1);
    EXPECT_EQ(idsOf(state.markedPhotos()), QStringList({"e"}));
}

TEST(Marks, AGroupEditGoesIntoTheListAndEveryOtherCopyFollows)
{
    AppState state;
    fill(state, {photo("a"), photo("b"), photo({.id = "c", .locked = true}), photo("d")});
    // As Auto Mark and the review modes edit: inside the groups.
    state.modifyGroups([](GroupList& groups) {
        groups[0].photos[0].isMarked = true; // g1: a, also held by g2
        groups[0].photos[1].isMarked = true; // g1: b
        groups[1].photos[0].isMarked = true; // g2: c, locked in the list
    });
    // The mark was written to the copy in g1 alone. It reaches the list and then the copy in g2,
    // which the callback never touched.
    EXPECT_EQ(listFlags(state, "a"), (Flags{true, false}));
    EXPECT_EQ(groupFlags(state, "a"), QList<Flags>({{true, false}, {true, false}}));
    EXPECT_EQ(listFlags(state, "b"), (Flags{true, false}));
    EXPECT_EQ(listFlags(state, "c"), (Flags{false, true}));
    // The mark written to this copy is taken back, because c is locked in the list and the lock
    // wins over a group edit.
    EXPECT_EQ(groupFlags(state, "c"), QList<Flags>({{false, true}}));
    EXPECT_EQ(idsOf(state.markedPhotos()), QStringList({"a", "b"}));

    // One group at a time, as a card's click does; a lock set in a group locks the list.
    state.modifyGroupAt(1, [](PhotoGroup& g) { g.toggleMark("a"); });
    // Index 1 is g2. When its copy of a is unmarked, the one in g1 still says marked, so the copy
    // that changed has to win; treating a as marked while some copy is marked would bring the mark
    // straight back.
    EXPECT_EQ(listFlags(state, "a"), (Flags{false, false}));
    EXPECT_EQ(groupFlags(state, "a"), QList<Flags>({{false, false}, {false, false}}));
    state.modifyGroupAt(0, [](PhotoGroup& g) { g.toggleLock("b"); });
    EXPECT_EQ(listFlags(state, "b"), (Flags{false, true}));
    // Both earlier marks are gone by different ways: a was toggled off through g2, and b lost its
    // mark when the lock was set in g1.
    EXPECT_EQ(state.markedCount(), 0);

    // The syncs find nothing to repair.
    const GroupList before = state.groups();
    state.syncMarksFromGroups();
    state.syncMarksToGroups();
    // Whole groups are compared, not just flags. Once list and copies agree, a sync in either
    // direction must change nothing.
    EXPECT_EQ(state.groups(), before);
}

TEST(Marks, AListChangeOfAnyKindReachesTheGroupCopies)
{
    AppState state;
    fill(state);
    // Each of these edits writes the flag straight into the list item and no sync is called by the
    // test, so the state itself has to carry the change to the copies.
    state.modifyPhotoAt(0, [](PhotoItem& p) { p.isMarked = true; });
    EXPECT_EQ(groupFlags(state, "a"), QList<Flags>({{true, false}, {true, false}}));
    state.modifyPhotos([](PhotoList& list) { list[1].isLocked = true; });
    EXPECT_EQ(groupFlags(state, "b"), QList<Flags>({{false, true}}));
    state.modifyPhotosWithIDs({"c"}, [](PhotoItem& p) { p.isMarked = true; });
    EXPECT_EQ(groupFlags(state, "c"), QList<Flags>({{true, false}}));
    // Replaced by one where b is unlocked and a unmarked (as a restore would).
    state.setPhotos({photo("a"), photo("b"), photo({.id = "c", .marked = true}), photo("d")});
    EXPECT_EQ(groupFlags(state, "a"), QList<Flags>({{false, false}, {false, false}}));
    // The lock on b was set by an earlier edit of the list. The replacement list has b unlocked,
    // so the copy must give up its lock as well as take over new marks.
    EXPECT_EQ(groupFlags(state, "b"), QList<Flags>({{false, false}}));
    EXPECT_EQ(state.markedCount(), 1);
}

TEST(Marks, ACopyOfAPhotoThatIsNotListedIsItsOwnStore)
{
    // A left-against-right run over lists restored apart groups photos the list lacks.
    AppState state;
    // The list holds a alone, so L and R below have no list entry that could overrule their own
    // flags.
    state.addPhotos(test::photos({"a"}));
    state.setGroups(
        {groupOf("g1", {photo({.id = "L", .size = 5}), photo({.id = "R", .size = 7})})});
    state.modifyGroupAt(0, [](PhotoGroup& g) { g.toggleMark("R"); });
    EXPECT_EQ(groupFlags(state, "R"), QList<Flags>({{true, false}}));
    EXPECT_EQ(state.markedCount(), 1);
    EXPECT_EQ(idsOf(state.markedPhotos()), QStringList({"R"}));
    // The 7 is the size of R's own copy, since there is no list item to take it from. L, with size
    // 5, is unmarked and adds nothing.
    EXPECT_EQ(state.markedPhotosTotalSize(), 7);
    // Clearing has to reach group copies without a list entry too, or R would stay in the marked
    // count.
    state.unmarkAll();
    EXPECT_EQ(state.markedCount(), 0);
}

TEST(Marks, ALockSetInTheListAfterwardsStillKeepsThePhotoOutOfTheMarkedOnes)
{
    AppState state;
    fill(state);
    state.toggleMark("b");
    // The list is replaced by one where b became locked and still marked.
    state.setPhotos(
        {photo("a"), photo({.id = "b", .marked = true, .locked = true}), photo("c"), photo("d")});
    // The new list item carries both flags, and the lock decides: b is neither counted nor
    // returned. Its copy shows the lock without the mark, which is the rule the random test below
    // checks for all listed photos.
    EXPECT_EQ(state.markedCount(), 0);
    EXPECT_TRUE(state.markedPhotos().isEmpty());
    EXPECT_EQ(groupFlags(state, "b"), QList<Flags>({{false, true}}));
}

TEST(Selection, SameFolderGrowsTheSelectionByFolder)
{
    AppState files;
    // Only the folder directly holding the selected photo counts: b joins a, while c in the
    // subfolder and d in the neighbouring folder stay out.
    files.addPhotos({photo(PhotoSpec{.id = "a", .path = "/p/one/a.jpg"}),
                     photo(PhotoSpec{.id = "b", .path = "/p/one/b.jpg"}),
                     photo(PhotoSpec{.id = "c", .path = "/p/one/sub/c.jpg"}),
                     photo(PhotoSpec{.id = "d", .path = "/p/two/d.jpg"})});
    files.setSelectedPhotoIDs({"a"});
    files.selectInSameFolder();
    EXPECT_EQ(files.selectedPhotoIDs(), PhotoIDSet({"a", "b"}));

    AppState library;
    library.addPhotos({test::libraryPhoto("L1"), test::libraryPhoto("L2")});
    library.setSelectedPhotoIDs({"L1"});
    library.selectInSameFolder();
    // Library photos are not pulled in by one another, and the photo already selected stays
    // selected.
    EXPECT_EQ(library.selectedPhotoIDs(), PhotoIDSet({"L1"}));
}

TEST(Groups, PruningKeepsTheActiveGroupValid)
{
    struct Case {
        QStringList groupSizes; // "name:count"
        // An empty value means that no group is active, which differs from an id that matches none
        // of the groups.
        std::optional<QString> active;
        std::optional<QString> expectedActive;
        QStringList expectedGroups;
    } cases[] = {
        {{"g1:2", "g2:1", "g3:2"}, "g2", "g3", {"g1", "g3"}}, // the next group takes its place
        {{"g1:2", "g2:1"}, "g2", "g1", {"g1"}},               // the last one went: new last
        {{"g1:1"}, "g1", std::nullopt, {}},                   // none left
        {{"g1:2", "g2:2"}, std::nullopt, "g1", {"g1", "g2"}}, // no active group: the first
        {{"g1:2", "g2:2"}, "gone", "g1", {"g1", "g2"}},       // unknown id: the first
        {{"g1:2", "g2:1", "g3:2"}, "g3", "g3", {"g1", "g3"}}, // survivor stays
    };
    for (const Case& c : cases) {
        AppState state;
        GroupList groups;
        // Splits "g1:2" into the name g1 and the count 2, giving the photos g10 and g11. Using the
        // group name as prefix keeps ids from repeating across groups.
        for (const QString& spec : c.groupSizes) {
            const QString name = spec.section(':', 0, 0);
            QStringList ids;
            for (int i = 0; i < spec.section(':', 1).toInt(); ++i)
                ids.append(name + QString::number(i));
            groups.append(group(name, ids));
        }
        state.setGroups(groups);
        state.setActiveResultGroupID(c.active);
        // Groups of one photo go and groups of two stay. In the first case g2 stood at index 1;
        // after it is dropped, index 1 holds g3, which becomes active.
        state.removeSmallGroups();
        QStringList remaining;
        for (const PhotoGroup& g : state.groups())
            remaining.append(g.id);
        EXPECT_EQ(remaining, c.expectedGroups) << c.groupSizes.join(' ').toStdString();
        EXPECT_EQ(state.activeResultGroupID(), c.expectedActive)
            << c.groupSizes.join(' ').toStdString();
    }
}

// Whatever sequence of operations runs, the cached figures equal a count made from scratch.
TEST(Marks, CachedFiguresAgreeWithAFreshCountAfterAnyOperation)
{
    // A fixed seed repeats the same sequence on each run with the same standard library, so the
    // step number in a failure message is enough to get back to it.
    std::mt19937 random(7);
    AppState state;
    PhotoList list;
    // The size follows from the id, for example 1 + 5 * 7 = 36 for photo 5. Regrouping uses the
    // same formula, so a copy and its list item agree on size.
    for (int i = 0; i < 40; ++i)
        list.append(photo(PhotoSpec{.id = QString::number(i), .size = 1 + i * 7}));
    state.addPhotos(list);
    // A plain model of the list order, changed only where photos are removed, against which the
    // state's own list and positions are checked.
    QStringList listed = idsOf(list);
    // The ids 40 to 44 were never added, so toggles and removals also run with ids that are
    // unknown to the state.
    auto pick = [&] { return QString::number(std::uniform_int_distribution<int>(0, 44)(random)); };
    auto regroup = [&] {
        GroupList groups;
        for (int g = 0; g < 6; ++g) {
            PhotoList members;
            QSet<int> taken; // a group never holds a photo twice
            while (taken.size() < 4) {
                // Draws from all 40 starting photos, including ones removed since. Groups can
                // therefore hold photos that the list lacks, and their random flags often disagree
                // with the list.
                const int i = std::uniform_int_distribution<int>(0, 39)(random);
                if (taken.contains(i))
                    continue;
                taken.insert(i);
                members.append(photo(PhotoSpec{.id = QString::number(i),
                                               .marked = random() % 3 == 0,
                                               .locked = random() % 7 == 0,
                                               .size = 1 + i * 7}));
            }
            groups.append(groupOf("g" + QString::number(g), members));
        }
        state.setGroups(groups);
    };
    regroup();

    for (int step = 0; step < 600; ++step) {
        // The values 8 to 11 fall to the default, so about a third of the steps toggle a mark and
        // the rest are spread over the other operations.
        switch (random() % 12) {
        case 0:
            regroup();
            break;
        case 1:
            state.syncMarksFromGroups();
            break;
        case 2:
            state.syncMarksToGroups();
            break;
        case 3:
            state.unmarkAll();
            break;
        case 4: {
            // The three picks may repeat or name photos no longer listed; the model below removes
            // by the same set, so both sides meet the same input.
            const PhotoIDSet gone{pick(), pick(), pick()};
            state.removePhotos(gone);
            listed.removeIf([&](const QString& id) { return gone.contains(id); });
            break;
        }
        case 5:
            state.modifyGroupAt(0, [&](PhotoGroup& g) {
                if (!g.photos.isEmpty())
                    g.toggleMark(g.photos[0].id);
            });
            break;
        case 6:
            // The position is drawn from the starting length and may lie past the end after
            // removals. The flip itself does not touch isMarked, so a listed photo can be offered
            // as marked and locked at once.
            state.modifyPhotoAt(random() % 40, [](PhotoItem& p) { p.isLocked = !p.isLocked; });
            break;
        case 7:
            state.toggleLock(pick());
            break;
        default:
            state.toggleMark(pick());
            break;
        }
        // A fresh object fed the same list and groups counts from scratch.
        AppState reference;
        // The reference is built anew at each step, so it carries no cached figure over from
        // earlier operations.
        reference.setPhotos(state.photos());
        reference.modifyGroups([&](GroupList& groups) { groups = state.groups(); });
        ASSERT_EQ(state.markedCount(), reference.markedCount()) << "step " << step;
        ASSERT_EQ(state.markedPhotosTotalSize(), reference.markedPhotosTotalSize())
            << "step " << step;
        ASSERT_EQ(idsOf(state.markedPhotos()), idsOf(reference.markedPhotos())) << "step " << step;
        // Every copy of a listed photo shows the list's flags.
        for (const PhotoGroup& g : state.groups())
            for (const PhotoItem& copy : g.photos)
                if (const PhotoItem* item = state.photoWithID(copy.id)) {
                    ASSERT_EQ(copy.isLocked, item->isLocked) << "step " << step;
                    // A list item may hold both flags at once, but its copies show the mark only
                    // while the photo is unlocked.
                    ASSERT_EQ(copy.isMarked, item->isMarked && !item->isLocked) << "step " << step;
                }
        // The list closes up over removed photos in order, and each photo is found where it
        // now stands.
        ASSERT_EQ(idsOf(state.photos()), listed) << "step " << step;
        // Removing a photo shifts those after it, so positions remembered by id go stale unless
        // they are renewed. Checking all of them catches a shift that the order check above can't
        // see.
        for (qsizetype i = 0; i < listed.size(); ++i)
            ASSERT_EQ(state.photoPosition(listed[i]), i) << "step " << step;
    }
}

} // namespace
} // namespace orvanta

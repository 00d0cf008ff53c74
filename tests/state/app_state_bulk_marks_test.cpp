#include "state/app_state.h"

#include "state_fixtures.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::group;
using test::photo;

TEST(BulkMarks, AddsMarksOnlyToListedUnlockedPhotosAndAnnouncesThemOnce)
{
    AppState state;
    state.addPhotos(
        {photo("a"), photo({.id = "b", .locked = true}), photo("c", true), photo("d"), photo("e")});
    state.setGroups({group("g1", {"a", "b"}), group("g2", {"c", "a", "e"})});

    test::EmitCounter flags(&state, &AppState::photoFlagsChanged);
    test::EmitCounter list(&state, &AppState::photosChanged);
    test::EmitCounter groups(&state, &AppState::groupsChanged);
    bool flagsOnly = false;
    QObject::connect(&state, &AppState::photosChanged,
                     [&] { flagsOnly = state.isFlagsOnlyChange(); });

    // b locked, c marked already, x not listed, a named twice.
    const QList<QString> marked = state.markPhotos({"a", "b", "c", "x", "d", "a"});
    EXPECT_EQ(marked, QList<QString>({"a", "d"}));
    ASSERT_EQ(flags.count(), 1);
    EXPECT_EQ(flags.at(0).at(0).value<QList<QString>>(), marked);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(groups.count(), 1);
    EXPECT_TRUE(flagsOnly);

    for (const PhotoItem& item : state.photos())
        EXPECT_EQ(item.isMarked, item.id != "b" && item.id != "e") << item.id.toStdString();
    for (const PhotoGroup& g : state.groups())
        for (const PhotoItem& copy : g.photos)
            EXPECT_EQ(copy.isMarked, copy.id == "a") << copy.id.toStdString();
    EXPECT_EQ(state.markedCount(), 1) << "the groups' marks count, and only a is marked there";

    // Nothing left to add: no notice at all.
    EXPECT_TRUE(state.markPhotos({"a", "b", "c", "d"}).isEmpty());
    EXPECT_EQ(flags.count(), 1);
    EXPECT_EQ(list.count(), 1);

    // A photo in no group marks the list alone and leaves the groups unannounced.
    state.markPhotos({"e"});
    EXPECT_EQ(groups.count(), 2) << "e is in g2";
    state.setGroups({});
    const qsizetype before = groups.count();
    state.addPhotos({photo("f")});
    state.markPhotos({"f"});
    EXPECT_EQ(groups.count(), before);
    EXPECT_EQ(state.markedCount(), 5);
}

} // namespace
} // namespace orvanta

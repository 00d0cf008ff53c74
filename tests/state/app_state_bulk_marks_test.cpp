#include "state/app_state.h"

#include "state_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
    // The groups' copies show the list's marks: c was marked before, a now.
    for (const PhotoGroup& g : state.groups())
        for (const PhotoItem& copy : g.photos)
            EXPECT_EQ(copy.isMarked, copy.id == "a" || copy.id == "c") << copy.id.toStdString();
    EXPECT_EQ(state.markedCount(), 3) << "a, c and d: the list's marks, in groups or not";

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

PhotoItem sized(const QString& id, std::int64_t size, bool marked = false, bool locked = false)
{
    PhotoItem item = photo({.id = id, .marked = marked, .locked = locked});
    item.fileSize = size;
    return item;
}

// A bulk change keeps the marked counts up as it goes instead of recounting; they must be
// those a recount of the same list and groups gives.
TEST(BulkMarks, KeepsTheMarkedCountsARecountGives)
{
    const QList<PhotoItem> listed = {
        sized("a", 10), sized("b", 20),        sized("c", 40, false, true),
        sized("d", 80), sized("e", 160, true), sized("f", 320)};
    const auto sizedGroup = [&](const QString& id, const QStringList& members) {
        PhotoGroup made = group(id, members);
        for (PhotoItem& copy : made.photos)
            for (const PhotoItem& item : listed)
                if (item.id == copy.id)
                    copy.fileSize = item.fileSize;
        return made;
    };
    // a twice in g1 and once in g2; c locked in the list; d locked in g2 only; e marked in the
    // list but not in g2.
    PhotoGroup g2 = sizedGroup("g2", {"a", "c", "d", "e"});
    g2.photos[2].isLocked = true;
    const QList<PhotoGroup> groups = {sizedGroup("g1", {"a", "b", "a"}), g2};

    struct Case {
        const char* name;
        bool withGroups;
        std::function<void(AppState&)> change;
    };
    const Case cases[] = {
        {"mark, list only", false,
         [](AppState& s) {
             s.markPhotos({"a", "c", "d", "f", "x"});
         }},
        {"mark, with groups", true,
         [](AppState& s) {
             s.markPhotos({"a", "c", "d", "f", "x"});
         }},
        {"write-back of another field", true,
         [](AppState& s) {
             s.modifyPhotosWithIDs({"e", "f"}, [](PhotoItem& item) {
                 item.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
             });
         }},
        {"write-back that marks", false,
         [](AppState& s) {
             s.modifyPhotosWithIDs({"b", "f"}, [](PhotoItem& item) { item.isMarked = true; });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.addPhotos(listed);
        if (c.withGroups)
            state.setGroups(groups);
        // Counted before the change, so the change has counts to keep up.
        ASSERT_GE(state.markedCount(), 1);
        ASSERT_FALSE(state.markedPhotos().isEmpty());
        c.change(state);

        AppState recount;
        recount.addPhotos(state.photos());
        if (c.withGroups)
            recount.setGroups(state.groups());
        EXPECT_EQ(state.markedCount(), recount.markedCount());
        EXPECT_EQ(state.markedPhotosTotalSize(), recount.markedPhotosTotalSize());
        const QList<PhotoItem>& marked = state.markedPhotos();
        const QList<PhotoItem>& expected = recount.markedPhotos();
        EXPECT_TRUE(PhotoItem::listsEqual(marked, expected));
        // Read again after the change, with the fields written back.
        for (qsizetype i = 0; i < std::min(marked.size(), expected.size()); ++i)
            EXPECT_EQ(marked[i].mediaSubtype, expected[i].mediaSubtype);
    }
}

} // namespace
} // namespace orvanta

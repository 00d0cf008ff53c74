/*
 * Checks which groups a move of given photos would leave without a single photo. One state holds
 * stored groups together with a cleanup summary whose groups overlap them, and the question is put
 * with every id, with one id of each stored pair, and with none. Results are flattened to strings,
 * so ids, positions, file names and order are compared in one step.
 */
#include "state/emptied_groups.h"

#include "state/app_state.h"
#include "state_fakes.h"
#include "support/photo_builder.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

PhotoItem namedPhoto(const QString& id, bool locked = false)
{
    return test::photo({.id = id, .locked = locked, .name = id + ".jpg"});
}

PhotoGroup groupOfMode(const QString& id, const QStringList& members, ComparisonMode mode)
{
    QList<PhotoItem> photos;
    for (const QString& member : members)
        photos.append(namedPhoto(member));
    PhotoGroup group = test::groupOf(id, photos);
    group.comparisonMode = mode;
    return group;
}

TEST(GroupsEmptiedBy, NamesTheGroupsAMoveWouldLeaveWithoutAPhoto)
{
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    state.addPhotos({namedPhoto("a"), namedPhoto("b"), namedPhoto("c"), namedPhoto("d"),
                     namedPhoto("e", /*locked=*/true), namedPhoto("f"), namedPhoto("g")});
    state.setGroups({groupOfMode("copies", {"a", "b"}, ComparisonMode::duplicateFiles),
                     groupOfMode("partly", {"c", "d"}, ComparisonMode::similarPhotos),
                     groupOfMode("locked", {"d", "e"}, ComparisonMode::similarPhotos),
                     groupOfMode("series", {"f", "g"}, ComparisonMode::seriesOfShots)});
    CleanupSummary summary;
    summary.duplicateGroups = {groupOfMode("copies", {"a", "b"}, ComparisonMode::duplicateFiles)};
    // "unshown" pairs c with f, which no stored group does, so it is expected at position -1;
    // "again" holds a and b in reverse, so equal membership has to be seen whatever the order.
    summary.similarGroups = {groupOfMode("unshown", {"c", "f"}, ComparisonMode::similarPhotos),
                             groupOfMode("again", {"b", "a"}, ComparisonMode::similarPhotos)};
    state.setCleanupSummary(summary);

    // Every id is passed, the locked e included, so only its lock can keep the group "locked" out
    // of the result.
    const QList<EmptiedGroup> emptied = groupsEmptiedBy(state, {"a", "b", "c", "d", "e", "f", "g"});
    QStringList said;
    for (const EmptiedGroup& group : emptied)
        said.append(QStringLiteral("%1 at %2: %3")
                        .arg(group.groupID)
                        .arg(group.position)
                        .arg(group.fileNames.join(", ")));
    // "locked" keeps its locked photo; neither the summary's copy of "copies" nor "again", of the
    // same photos, is named twice.
    EXPECT_EQ(said, (QStringList{"copies at 0: a.jpg, b.jpg", "partly at 1: c.jpg, d.jpg",
                                 "series at 3: f.jpg, g.jpg", "unshown at -1: c.jpg, f.jpg"}));
    EXPECT_EQ(emptied[0].mode, ComparisonMode::duplicateFiles);

    // This leaves b, c, e and f, and each group above holds at least one of them.
    EXPECT_TRUE(groupsEmptiedBy(state, {"a", "d", "g"}).isEmpty()) << "one of each pair stays";
    EXPECT_TRUE(groupsEmptiedBy(state, {}).isEmpty());
}

} // namespace
} // namespace orvanta

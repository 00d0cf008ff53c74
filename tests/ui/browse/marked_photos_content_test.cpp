/*
 * Checks the figures and texts of the marked photos screen as plain values: make takes the marked
 * photos, their size, the size of the list and the trashing flag, and returns what the screen
 * shows. The tests change one set of inputs step by step and call make again after a change.
 */
#include "ui/browse/marked_photos_content.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

PhotoItem marked(const QString& id, std::int64_t size, bool library = false)
{
    PhotoItem item;
    item.id = id;
    item.fileSize = size;
    item.isMarked = true;
    item.isFromLibrary = library;
    return item;
}

TEST(MarkedPhotosContent, CountsSizesAndTheStorageBar)
{
    MarkedPhotosContent::Inputs in;
    MarkedPhotosContent empty = MarkedPhotosContent::make(in);
    EXPECT_EQ(empty.countText, "0 Marked Photos");
    EXPECT_EQ(empty.sizeText, "(0 KB)");
    EXPECT_FALSE(empty.canUnmarkAll);
    EXPECT_FALSE(empty.canMoveToTrash);
    EXPECT_TRUE(empty.showsEmptyState);
    // The total is 1 and not 0 for an empty list, so a share of the bar never means dividing by
    // zero.
    EXPECT_EQ(empty.barTotal, 1);

    in.marked = {marked("a", 1'500'000), marked("b", 1'000'000, true), marked("c", 500'000)};
    in.markedSize = 3'000'000;
    in.listSize = 10'000'000;
    MarkedPhotosContent content = MarkedPhotosContent::make(in);
    EXPECT_EQ(content.countText, "3 Marked Photos");
    EXPECT_EQ(content.sizeText, "(3 MB)");
    EXPECT_EQ(content.libraryCount, 1);
    EXPECT_EQ(content.fileCount, 2);
    EXPECT_TRUE(content.canUnmarkAll);
    EXPECT_TRUE(content.canMoveToTrash);
    EXPECT_FALSE(content.showsEmptyState);
    ASSERT_EQ(content.segments.size(), 2);
    EXPECT_EQ(content.segments[0].label, "Marked");
    EXPECT_EQ(content.segments[0].size, 3'000'000);
    EXPECT_EQ(content.segments[1].label, "Remaining");
    // What remains is the list less the marked: 10,000,000 − 3,000,000.
    EXPECT_EQ(content.segments[1].size, 7'000'000);
    EXPECT_EQ(content.barTotal, 10'000'000);

    // Marked photos of groups that left the list: nothing remains, never less.
    in.listSize = 2'000'000;
    // 2,000,000 − 3,000,000 would be negative and is held at 0.
    EXPECT_EQ(MarkedPhotosContent::make(in).segments[1].size, 0);

    // While a move to the Trash runs, neither action can start.
    in.isTrashing = true;
    // The marked photos are still there, so the flag alone turns both actions off.
    content = MarkedPhotosContent::make(in);
    EXPECT_FALSE(content.canUnmarkAll);
    EXPECT_FALSE(content.canMoveToTrash);
}

} // namespace
} // namespace orvanta

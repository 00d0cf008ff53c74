#include "model/photo_item.h"
#include "ui/browse/masonry_layout.h"
#include "ui/browse/photo_tile_geometry.h"

#include <gtest/gtest.h>

#include <random>

namespace orvanta {
namespace {

TEST(MasonryLayout, ColumnCountAndWidthFollowTheAvailableWidth)
{
    struct Case {
        double width, gridSize;
        int count;
        double columnWidth;
    } cases[] = {
        {1000, 120, 7, (976.0 - 48) / 7}, // ≈ 132.6
        {1000, 60, 14, (976.0 - 104) / 14},
        {1000, 240, 3, 320},
        {150, 120, 1, 126}, // narrower than one tile and its spacing: one column
        {10, 120, 1, 1},    // the first layout pass, before the real width: clamped to 1
    };
    for (const Case& c : cases) {
        const auto columns = MasonryLayout::columns(c.width, c.gridSize);
        EXPECT_EQ(columns.count, c.count) << c.width << " at " << c.gridSize;
        EXPECT_NEAR(columns.width, c.columnWidth, 1e-9) << c.width << " at " << c.gridSize;
    }
    EXPECT_LT(MasonryLayout::rawColumnWidth(10, 120), 1) << "nothing loads before a real width";
}

TEST(MasonryLayout, SpreadsToTheShortestColumnWithClampedAspects)
{
    using Size = MasonryLayout::PixelSize;
    const MasonryLayout::Columns two{2, 100};
    // A 1:4 portrait counts as twice the width, so the next photos fill the other column.
    EXPECT_EQ(MasonryLayout::distributeIntoColumns({{1000, 4000}, {100, 100}, {100, 100}}, two),
              (std::vector<int>{0, 1, 1}));
    // A 4:1 panorama counts as half; unknown sizes as square; ties go to the leftmost column.
    EXPECT_EQ(MasonryLayout::distributeIntoColumns(
                  {{4000, 1000}, {0, 50}, {4000, 1000}, {100, 100}}, two),
              (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(MasonryLayout::distributeIntoColumns({Size{}, Size{}, Size{}}, {3, 50}),
              (std::vector<int>{0, 1, 2}));
}

TEST(MasonryLayout, VisibleItemsByBinarySearchMatchAScanOfEveryTile)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(0, 4000);
    std::vector<MasonryLayout::PixelSize> items(2000);
    for (auto& item : items)
        item = {side(random), side(random)};
    MasonryLayout layout;
    layout.build(items, 1000, 120);
    ASSERT_EQ(layout.columnInfo().count, 7);

    // Tiles never overlap within their column and stay inside the padding.
    const QRectF first = layout.itemRect(0);
    EXPECT_DOUBLE_EQ(first.left(), 12);
    EXPECT_DOUBLE_EQ(first.top(), 12);
    for (const double top : {0.0, 5000.0, 123456.0, layout.contentHeight() - 300}) {
        const double bottom = top + 900;
        std::vector<int> found;
        layout.itemsIn(top, bottom, found);
        std::vector<int> scanned;
        for (int i = 0; i < layout.itemCount(); ++i) {
            const QRectF rect = layout.itemRect(i);
            if (rect.bottom() > top && rect.top() < bottom)
                scanned.push_back(i);
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, scanned) << "band at " << top;
        for (int i : found) {
            const auto hit = layout.itemAt(layout.itemRect(i).center());
            ASSERT_TRUE(hit);
            EXPECT_EQ(*hit, i);
        }
    }
    EXPECT_FALSE(layout.itemAt({5, 50})) << "the padding holds no tile";
}

} // namespace
} // namespace orvanta

#include "ui/browse/row_grid_layout.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(RowGridLayout, AdaptiveColumnsCentredCellsAndRowsAsTallAsTheirTallestCell)
{
    RowGridLayout layout;
    const RowGridLayout::Spec spec; // 100…140, spacing 8, rows 6, padding 8, cells 100
    // 3 columns fit into 340 − 16 = 324: (324 + 8) / 108 = 3.07; each (324 − 16) / 3 wide.
    layout.build({100, 150, 50, 80}, 340, spec);
    EXPECT_EQ(layout.columnCount(), 3);
    EXPECT_NEAR(layout.columnWidth(), 308.0 / 3, 1e-9);
    const double inset = (308.0 / 3 - 100) / 2;
    EXPECT_EQ(layout.itemRect(0), QRectF(8 + inset, 8 + 25, 100, 100)) << "centred in its row";
    EXPECT_EQ(layout.itemRect(1).top(), 8);
    EXPECT_EQ(layout.itemRect(1).height(), 150);
    EXPECT_EQ(layout.itemRect(3).top(), 8 + 150 + 6) << "a new row below the tallest cell";
    EXPECT_EQ(layout.contentHeight(), 8 + 150 + 6 + 80 + 8);

    // Wide: columns stop at 140 and the grid is centred.
    layout.build({100, 100}, 1000, spec);
    EXPECT_EQ(layout.columnCount(), 9);
    EXPECT_LE(layout.columnWidth(), 140);
    const double gridWidth = 9 * layout.columnWidth() + 8 * 8;
    EXPECT_NEAR(layout.itemRect(0).left() - (layout.columnWidth() - 100) / 2,
                (1000 - gridWidth) / 2, 1e-9);

    // Narrow: one column, the cell no wider than it.
    layout.build({100}, 60, spec);
    EXPECT_EQ(layout.columnCount(), 1);
    EXPECT_EQ(layout.itemRect(0).width(), 44);

    // What is in view, and what is under a point.
    std::vector<double> heights(30, 100);
    layout.build(heights, 340, spec);
    std::vector<int> shown;
    layout.itemsIn(120, 215, shown); // the second row: 114 … 214
    EXPECT_EQ(shown, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(layout.itemAt(layout.itemRect(7).center()), 7);
    EXPECT_EQ(layout.itemAt(QPointF(2, 2)), std::nullopt);
}

} // namespace
} // namespace orvanta

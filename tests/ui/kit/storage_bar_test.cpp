/*
 * Checks the width calculation on its own first, then the legend and the painted strip of a real
 * bar. A segment's share of the total decides whether it gets a piece, while the legend needs only
 * a size above zero.
 */
#include "ui/kit/storage_bar.h"

#include <gtest/gtest.h>

#include <QImage>

namespace orvanta {
namespace {

TEST(StorageBar, PiecesAndLegend)
{
    const QColor c = Qt::red;
    const QList<StorageSegment> segments = {
        {"half", 50, c}, {"exact", 5, c}, {"small", 6, c}, {"none", 0, c}};
    // Of a total of 1000 on 100 units, 50 is 5 % and so 5 wide.
    const auto widths = StorageBar::pieceWidths(segments, 1000, 100);
    ASSERT_EQ(widths.size(), 4);
    EXPECT_EQ(widths[0], 5.0);
    EXPECT_EQ(widths[1], std::nullopt) << "exactly 0.5 % gets no piece";
    EXPECT_EQ(widths[2], 2.0) << "0.6 % of a 100-wide bar is held at 2";
    EXPECT_EQ(widths[3], std::nullopt);

    for (const auto& w : StorageBar::pieceWidths(segments, 0, 100))
        EXPECT_EQ(w, std::nullopt) << "no total, no pieces";

    StorageBar bar(segments, 0, 12);
    // The total is 0, so no piece is drawn, yet each segment with a size keeps its entry.
    EXPECT_EQ(bar.legendLabels(), (QStringList{"half", "exact", "small"}));
    EXPECT_NE(bar.findChild<QWidget*>("legendEntry:exact"), nullptr);
    EXPECT_EQ(bar.findChild<QWidget*>("legendEntry:none"), nullptr);
    EXPECT_EQ(bar.findChild<QWidget*>("storageBarStrip")->height(), 12);
}

TEST(StorageBar, OverlongPiecesAreCutAtTheRoundedEnd)
{
    // Each piece asks for 80 % of the strip, 160 % together, so the second has to be cut.
    const QList<StorageSegment> segments = {{"a", 80, Qt::red}, {"b", 80, Qt::blue}};
    StorageBar bar(segments, 100, 20);
    bar.resize(200, 60);
    bar.show();
    const QImage image = bar.findChild<QWidget*>("storageBarStrip")->grab().toImage();
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, 0)), 0) << "clipped by the rounded corner";
    EXPECT_GT(qAlpha(image.pixel(image.width() - 1, 10)), 0) << "the second piece reaches the end";
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::red));
}

} // namespace
} // namespace orvanta

/*
 * Checks which segments the chart draws from a StorageInfo, and how legend rows and ring sectors
 * share one selection. Category sizes take precedence; without them the chart falls back to used
 * and free space. A click on a row or a sector sets the selected category, which in turn decides
 * the opacity of each sector. The selection is kept by label, so it survives new storage figures.
 */
#include "ui/kit/storage_chart_view.h"

#include "support/widget_events.h"
#include "ui/kit/storage_ring.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace orvanta {
namespace {

QStringList labels(const QList<StorageSegment>& segments)
{
    QStringList list;
    for (const StorageSegment& s : segments)
        list.append(s.label);
    return list;
}

// Used space is held at 0 when free exceeds total, so a volume never starts with a negative size.
StorageInfo volume(std::int64_t total, std::int64_t free)
{
    StorageInfo info;
    info.totalSpace = total;
    info.freeSpace = free;
    info.usedSpace = std::max<std::int64_t>(0, total - free);
    return info;
}

TEST(StorageChartView, DrawsCategoriesOrFallsBackToTheVolume)
{
    StorageInfo info = volume(500'000'000'000, 200'000'000'000);
    EXPECT_EQ(labels(StorageChartView::drawnSegments(info)), (QStringList{"Used", "Free"}));

    // A full volume: the empty Free segment is left out rather than drawn with no width.
    info.freeSpace = 0;
    info.usedSpace = info.totalSpace;
    EXPECT_EQ(labels(StorageChartView::drawnSegments(info)), QStringList{"Used"});

    // Sizes are assigned out of order on purpose; the drawn order is fixed, and categories of size
    // 0 are skipped.
    info.videoSize = 5;
    info.otherSize = 7;
    info.photoSize = 3;
    EXPECT_EQ(labels(StorageChartView::drawnSegments(info)),
              (QStringList{"Photos", "Videos", "Other"}));
    info.screenshotSize = 1;
    info.livePhotoSize = 2;
    EXPECT_EQ(labels(StorageChartView::drawnSegments(info)),
              (QStringList{"Photos", "Videos", "Screenshots", "Live Photos", "Other"}));

    EXPECT_TRUE(StorageChartView::drawnSegments(StorageInfo{}).isEmpty());
}

TEST(StorageChartView, LegendRowsToggleTheHighlight)
{
    StorageInfo info = volume(1'000'000'000, 400'000'000);
    info.photoSize = 2'500'000;
    info.videoSize = 12'345'678;
    info.volumeName = QStringLiteral("Archive");
    StorageChartView chart(info);
    chart.show();

    ASSERT_NE(chart.legendRow("Photos"), nullptr);
    ASSERT_NE(chart.legendRow("Videos"), nullptr);
    // Any category size replaces the fallback, so there is no row for used space here.
    EXPECT_EQ(chart.legendRow("Used"), nullptr);
    auto* size = chart.legendRow("Videos")->findChild<QLabel*>(QStringLiteral("legendSize"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), "12.3 MB");
    auto* name = chart.findChild<QLabel*>(QStringLiteral("volumeName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "(Archive)");

    test::click(chart.legendRow("Videos"));
    EXPECT_EQ(chart.selectedCategory(), "Videos");
    EXPECT_EQ(chart.sectorOpacity("Videos"), 1.0);
    EXPECT_EQ(chart.sectorOpacity("Photos"), 0.3);
    // A second click on the same row clears the selection and restores full opacity, whereas a
    // click on another row, as below, moves the selection there directly.
    test::click(chart.legendRow("Videos"));
    EXPECT_EQ(chart.selectedCategory(), std::nullopt);
    EXPECT_EQ(chart.sectorOpacity("Photos"), 1.0);
    chart.toggleSelection("Videos");
    test::click(chart.legendRow("Photos"));
    EXPECT_EQ(chart.selectedCategory(), "Photos");

    // A selection that is no longer drawn dims every sector.
    StorageInfo onlyVideos = info;
    onlyVideos.photoSize = 0;
    chart.setStorageInfo(onlyVideos);
    EXPECT_EQ(chart.selectedCategory(), "Photos");
    EXPECT_EQ(chart.sectorOpacity("Videos"), 0.3);
    EXPECT_EQ(chart.legendRow("Photos"), nullptr);
}

TEST(StorageChartView, SectorsAreHitFromTwelveOClockClockwise)
{
    StorageInfo info = volume(100, 0);
    info.photoSize = 1;
    info.videoSize = 3; // Photos take the first quarter, Videos the rest
    StorageChartView chart(info);
    const StorageRing* ring = chart.ring();
    // The offsets of 0.7 on both axes lie at about 0.99 r from the centre, so the diagonal points
    // stay in the band as well.
    const qreal c = StorageRing::kSide / 2, r = StorageRing::kSide * 0.41; // within the ring's band
    // Photos hold 1 of 4 parts, which is 0 to 90 degrees clockwise from the top. This point is at
    // 45 degrees, the next ones at 180 and 315.
    EXPECT_EQ(ring->labelAt(QPointF(c + r * 0.7, c - r * 0.7)), "Photos"); // half past one
    EXPECT_EQ(ring->labelAt(QPointF(c, c + r)), "Videos");                 // six o'clock
    EXPECT_EQ(ring->labelAt(QPointF(c - r * 0.7, c - r * 0.7)), "Videos"); // half past ten
    EXPECT_EQ(ring->labelAt(QPointF(c, c)), std::nullopt) << "the hole";
    chart.show();
    // ring() hands out a const pointer, while sending a click needs a mutable widget.
    test::click(const_cast<StorageRing*>(ring), QPoint(int(c), int(c + r)));
    EXPECT_EQ(chart.selectedCategory(), "Videos");
}

TEST(StorageChartView, RecoverableRowAndEmptyFigures)
{
    StorageInfo info;
    StorageChartView empty(info);
    EXPECT_EQ(empty.findChild<QWidget*>("recoverableRow"), nullptr);
    QStringList texts;
    for (const QLabel* l : empty.findChildren<QLabel*>())
        texts.append(l->text());
    // With all figures at zero there are neither rows nor a volume name, so the header is the only
    // label.
    EXPECT_EQ(texts, QStringList{"Storage"}) << "no rows, only the header";

    info.recoverableSpace = 1;
    StorageChartView recoverable(info);
    EXPECT_NE(recoverable.findChild<QWidget*>("recoverableRow"), nullptr);
}

} // namespace
} // namespace orvanta

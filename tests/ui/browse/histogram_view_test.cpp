/*
 * Runs HistogramView on small PNG files with known colours and compares the share of pixels in
 * each expected bin. Files are written to the home folder, wrapped in a PhotoItem and loaded in
 * the background, so the tests show the view and wait for hasFinishedLoading before they read any
 * data. Pictures that can't be loaded must leave the spinner and no data. The last test calls the
 * static helpers for bin order and curve directly, without a widget.
 */
#include "sources/thumbnail_load_limiter.h"
#include "support/fixtures.h"
#include "support/widget_events.h"
#include "ui/browse/histogram_view.h"
#include "ui/kit/activity_spinner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

namespace orvanta {
namespace {

PhotoItem fileItem(const QString& path)
{
    PhotoItem item;
    item.id = path;
    item.fileURL = QUrl::fromLocalFile(path);
    item.fileName = QFileInfo(path).fileName();
    return item;
}

QString writeImage(const QString& name, const QImage& image)
{
    // PNG is lossless, so the colours read back are exactly those painted. A lossy format could
    // move pixels into a neighbouring bin.
    const QString path = QDir::homePath() + u'/' + name;
    EXPECT_TRUE(test::writePng(path, image));
    return path;
}

QImage filled(QColor color, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(64, 64, format);
    image.fill(color);
    return image;
}

// The fraction of one channel's bin once loaded.
float value(const HistogramView& view, int bin, const QString& channel)
{
    for (const auto& b : view.histogramData())
        if (b.bin == bin && b.channel == channel)
            return b.value;
    // A fraction is never negative, so a missing bin fails the comparison instead of passing for
    // an empty one, which matters where 0 is expected.
    return -1;
}

TEST(HistogramView, MeasuresTheChannelsOfTheFile)
{
    QImage stripes(64, 64, QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the image is copied into the cases.
        QPainter p(&stripes);
        // A bin spans 256 / 32 = 8 levels, so 7 falls in bin 0, 8 in bin 1 and 255 in bin 31. The
        // stripes take 32, 16 and 16 of 64 columns, which gives 0.5, 0.25 and 0.25.
        p.fillRect(0, 0, 32, 64, QColor(7, 7, 7));
        p.fillRect(32, 0, 16, 64, QColor(8, 8, 8));
        p.fillRect(48, 0, 16, 64, QColor(255, 255, 255));
    }
    struct Case {
        const char* name;
        QImage image;
        QList<std::tuple<int, const char*, float>> expected;
    };
    const QList<Case> cases{
        {"red.png", filled(QColor(255, 0, 0)), {{31, "Red", 1}, {0, "Green", 1}, {0, "Blue", 1}}},
        {"grey.png",
         filled(QColor(128, 128, 128)),
         {{16, "Red", 1}, {16, "Green", 1}, {16, "Blue", 1}, {15, "Red", 0}}},
        {"stripes.png", stripes, {{0, "Green", 0.5f}, {1, "Green", 0.25f}, {31, "Green", 0.25f}}},
        // Transparent areas count as black.
        {"clear.png",
         filled(Qt::transparent, QImage::Format_ARGB32),
         {{0, "Red", 1}, {0, "Green", 1}, {0, "Blue", 1}}},
    };
    for (const Case& c : cases) {
        HistogramView view(fileItem(writeImage(c.name, c.image)));
        EXPECT_TRUE(view.histogramData().isEmpty());
        view.show();
        ASSERT_TRUE(test::waitUntil([&] { return view.hasFinishedLoading(); })) << c.name;
        // 32 bins for each of three channels.
        ASSERT_EQ(view.histogramData().size(), 96) << c.name;
        for (const auto& [bin, channel, fraction] : c.expected)
            EXPECT_FLOAT_EQ(value(view, bin, channel), fraction) << c.name << " " << channel << bin;
        EXPECT_FALSE(view.findChild<ActivitySpinner*>()->isVisible()) << "the chart replaced it";
    }
    // The limiter is shared by the process, and a permit may come back a little after the view
    // reports its end, hence a wait and not a single comparison.
    EXPECT_TRUE(test::waitUntil([] {
        return ThumbnailLoadLimiter::shared().availablePermits() == ThumbnailLoadLimiter::limit;
    })) << "every permit came back";
}

TEST(HistogramView, KeepsTheSpinnerWithoutAPicture)
{
    const QString broken = QDir::homePath() + "/broken.jpg";
    ASSERT_TRUE(test::writeBytes(broken, test::corruptJpegBytes()));
    PhotoItem gone;
    gone.id = "gone";
    gone.assetIdentifier = "00000000-0000-0000-0000-000000000000/L0/001";
    // A file that can't be decoded, an asset identifier without a file, and an item with no source
    // at all must still finish loading.
    for (const PhotoItem& item : {fileItem(broken), gone, PhotoItem{}}) {
        HistogramView view(item);
        view.show();
        ASSERT_TRUE(test::waitUntil([&] { return view.hasFinishedLoading(); }));
        EXPECT_TRUE(view.histogramData().isEmpty());
        EXPECT_TRUE(view.findChild<ActivitySpinner*>()->isVisible());
    }
}

TEST(HistogramView, OrdersBinsByIndexThenRedGreenBlue)
{
    QList<float> fractions(96);
    // The input holds the channels one after another: red at 0 to 31, green at 32 to 63, blue at
    // 64 to 95. makeBins interleaves them, so bin b of channel c moves from 32c + b to 3b + c.
    for (int i = 0; i < 96; ++i)
        fractions[i] = float(i);
    const auto bins = HistogramView::makeBins(fractions);
    ASSERT_EQ(bins.size(), 96);
    EXPECT_EQ(bins[0].channel, "Red");
    EXPECT_EQ(bins[1].channel, "Green");
    EXPECT_EQ(bins[2].channel, "Blue");
    EXPECT_EQ(bins[3].bin, 1);
    EXPECT_EQ(bins[3 * 5 + 1].value, 32 + 5) << "green bin 5";
    EXPECT_EQ(bins[3 * 31 + 2].value, 64 + 31) << "blue bin 31";
    EXPECT_NE(bins[0].id, bins[1].id);

    // The curve passes through every point.
    const QList<QPointF> points{{0, 10}, {10, 0}, {20, 30}, {30, 30}, {40, 5}};
    const QPainterPath curve = HistogramView::smoothCurve(points);
    // A path stores one element for its start and three for each cubic curve, two control points
    // and the end. Five points give 13 elements, and point i sits at element 3i.
    ASSERT_EQ(curve.elementCount(), 1 + 3 * (points.size() - 1));
    for (qsizetype i = 0; i < points.size(); ++i)
        EXPECT_EQ(QPointF(curve.elementAt(int(3 * i))), points[i]) << i;
}

} // namespace
} // namespace orvanta

#include "platform/jpeg_grey_decode.h"
#include "support/fixtures.h"

#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace orvanta;
using namespace orvanta::test;

namespace {

float meanOf(const GreyPlane& plane)
{
    double sum = 0;
    for (float v : plane.values)
        sum += v;
    return float(sum / double(plane.values.size()));
}

} // namespace

TEST(JpegGreyDecode, DecodesAtTheSmallestScaleThatReachesTheSideAsked)
{
    QTemporaryDir dir;
    QImage colour(640, 480, QImage::Format_RGB32);
    colour.fill(QColor(200, 100, 30));
    ASSERT_TRUE(writeJpeg(dir.filePath("colour.jpg"), colour, {}, 95));
    // A portrait one, stored turned (orientation 6): measured as stored, so its sides stay.
    ExifFields turned;
    turned.orientation = 6;
    ASSERT_TRUE(writeJpeg(dir.filePath("turned.jpg"), colour.copy(0, 0, 400, 300), turned, 95));
    {
        QImageWriter progressive(dir.filePath("progressive.jpg"), "jpeg");
        progressive.setProgressiveScanWrite(true);
        progressive.setQuality(95);
        ASSERT_TRUE(progressive.write(colour));
    }
    QImage grey(300, 200, QImage::Format_Grayscale8);
    grey.fill(64);
    ASSERT_TRUE(grey.save(dir.filePath("grey.jpg"), "JPEG", 95));

    const struct {
        const char* file;
        int asked;
        QSize size;
        float level; // the mean of red, green and blue, or the grey
    } cases[] = {
        {"colour.jpg", 100, {160, 120}, 110 / 255.0f}, // a quarter: an eighth is 80 wide
        {"colour.jpg", 80, {80, 60}, 110 / 255.0f},
        {"colour.jpg", 161, {320, 240}, 110 / 255.0f},  // a half, never 3/8
        {"colour.jpg", 5000, {640, 480}, 110 / 255.0f}, // never enlarged
        {"turned.jpg", 100, {100, 75}, 110 / 255.0f},
        {"progressive.jpg", 100, {160, 120}, 110 / 255.0f},
        {"grey.jpg", 50, {75, 50}, 64 / 255.0f},
    };
    for (const auto& c : cases) {
        const auto plane = decodeJpegGreyReduced(dir.filePath(c.file), c.asked);
        ASSERT_TRUE(plane) << c.file << ' ' << c.asked;
        EXPECT_EQ(QSize(plane->width, plane->height), c.size) << c.file << ' ' << c.asked;
        EXPECT_EQ(plane->values.size(), std::size_t(c.size.width() * c.size.height()));
        EXPECT_NEAR(meanOf(*plane), c.level, 2 / 255.0f) << c.file;
        const auto [low, high] = std::minmax_element(plane->values.begin(), plane->values.end());
        EXPECT_GT(*low, c.level - 4 / 255.0f) << c.file;
        EXPECT_LT(*high, c.level + 4 / 255.0f) << c.file;
    }
    const auto plane = decodeJpegGreyReduced(dir.filePath("colour.jpg"), 100);
    EXPECT_EQ(QSize(plane->storedWidth, plane->storedHeight), QSize(640, 480));
}

TEST(JpegGreyDecode, WhatIsNoReadableJpegGivesNothing)
{
    QTemporaryDir dir;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(writePng(dir.filePath("picture.png"), image));
    ASSERT_TRUE(writeBytes(dir.filePath("broken.jpg"), corruptJpegBytes()));
    ASSERT_TRUE(writeBytes(dir.filePath("empty.jpg"), {}));
    for (const char* file : {"picture.png", "broken.jpg", "empty.jpg", "missing.jpg"})
        EXPECT_FALSE(decodeJpegGreyReduced(dir.filePath(file), 32)) << file;
    // A valid JPEG, but nothing asked of it.
    ASSERT_TRUE(writeJpeg(dir.filePath("fine.jpg"), image));
    EXPECT_FALSE(decodeJpegGreyReduced(dir.filePath("fine.jpg"), 0));
    EXPECT_TRUE(decodeJpegGreyReduced(dir.filePath("fine.jpg"), 1));
}

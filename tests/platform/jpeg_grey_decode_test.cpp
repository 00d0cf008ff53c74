/*
 * Checks the reduced grey decode of JPEG files against pictures written to a temporary folder.
 * Flat pictures pin the grey level and the choice of scale, files that are no usable JPEG must
 * give an empty result, and patterned pictures in several codings and awkward sizes pin the
 * rounding. The expected sizes follow one rule: the smallest of 1/8, 1/4, 1/2 and full size whose
 * longer side reaches the side asked, or full size if none does.
 */
#include "platform/jpeg_grey_decode.h"
#include "support/fixtures.h"

#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace orvanta;
using namespace orvanta::test;

namespace {

// The plane must hold values, or this divides zero by zero and gives NaN. The sum is a double
// because adding up to 307200 floats in single precision would lose digits.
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
    // The channels differ so that their plain mean, (200 + 100 + 30) / 3 = 110, stands apart from
    // a weighted luma, which would be about 122.
    colour.fill(QColor(200, 100, 30));
    ASSERT_TRUE(writeJpeg(dir.filePath("colour.jpg"), colour, {}, 95));
    // A portrait one, stored turned (orientation 6): measured as stored, so its sides stay.
    ExifFields turned;
    turned.orientation = 6;
    ASSERT_TRUE(writeJpeg(dir.filePath("turned.jpg"), colour.copy(0, 0, 400, 300), turned, 95));
    {
        // The block ends the writer's life, so its file is closed before the decodes below open
        // it.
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
    // With 161 asked of 640 by 480, a quarter gives 160, one short, so a half is taken. With 50
    // asked of the 300 wide grey, an eighth gives 38, so a quarter gives 75 by 50.
    for (const auto& c : cases) {
        const auto plane = decodeJpegGreyReduced(dir.filePath(c.file), c.asked);
        ASSERT_TRUE(plane) << c.file << ' ' << c.asked;
        EXPECT_EQ(QSize(plane->width, plane->height), c.size) << c.file << ' ' << c.asked;
        EXPECT_EQ(plane->values.size(), std::size_t(c.size.width() * c.size.height()));
        EXPECT_NEAR(meanOf(*plane), c.level, 2 / 255.0f) << c.file;
        // The pictures are flat, so the extremes must lie near the level too; a few stray values,
        // at a row's end for instance, would hardly move the mean.
        const auto [low, high] = std::minmax_element(plane->values.begin(), plane->values.end());
        EXPECT_GT(*low, c.level - 4 / 255.0f) << c.file;
        EXPECT_LT(*high, c.level + 4 / 255.0f) << c.file;
    }
    // The stored size stays that of the file, though this plane is only 160 by 120.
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
    // The last name is never written, so a file that cannot be opened is covered too.
    for (const char* file : {"picture.png", "broken.jpg", "empty.jpg", "missing.jpg"})
        EXPECT_FALSE(decodeJpegGreyReduced(dir.filePath(file), 32)) << file;
    // A valid JPEG, but nothing asked of it.
    ASSERT_TRUE(writeJpeg(dir.filePath("fine.jpg"), image));
    EXPECT_FALSE(decodeJpegGreyReduced(dir.filePath("fine.jpg"), 0));
    EXPECT_TRUE(decodeJpegGreyReduced(dir.filePath("fine.jpg"), 1));
}

TEST(JpegGreyDecode, EveryCodingAndOddSizeGivesAPlaneOfTheScaledSize)
{
    // The plane's sides are the decoder's scaled sides, rounded up, whatever the coding; the
    // values fill it exactly and stay grey levels. CMYK goes to the general decoder.
    QTemporaryDir dir;
    using Colour = JpegCoding::Colour;
    // Sides of one pixel and sides that are no multiple of 8, so that scaling has to round up: 31
    // by 1 at an eighth is 4 by 1, not 3 by 0.
    const QList<QSize> sizes = {{1, 31}, {31, 1}, {17, 9}, {1031, 773}, {773, 1031}};
    const struct {
        const char* name;
        JpegCoding coding;
    } codings[] = {
        {"baseline-grey", {.colour = Colour::grey}},
        {"baseline-ycc", {.colour = Colour::ycbcr}},
        {"progressive-grey", {.colour = Colour::grey, .progressive = true}},
        {"progressive-ycc", {.colour = Colour::ycbcr, .progressive = true}},
        {"restart-grey", {.colour = Colour::grey, .restartRows = 1}},
        {"restart-ycc", {.colour = Colour::ycbcr, .restartRows = 1}},
        {"progressive-restart-ycc",
         {.colour = Colour::ycbcr, .progressive = true, .restartRows = 2}},
        {"cmyk", {.colour = Colour::cmyk}},
    };
    ExifFields turned;
    turned.orientation = 6;
    for (const QSize size : sizes)
        for (const auto& c : codings) {
            const QString file = dir.filePath(
                QStringLiteral("%1x%2-%3.jpg").arg(size.width()).arg(size.height()).arg(c.name));
            ASSERT_TRUE(writeCodedJpeg(file, patternImage(size.width(), size.height(), 2), c.coding,
                                       turned));
            for (const int asked : {1, 8, 512}) {
                const auto plane = decodeJpegGreyReduced(file, asked);
                // The refusal must hold at each side asked; there is no plane to look into, so the
                // rest is skipped.
                if (c.coding.colour == Colour::cmyk) {
                    EXPECT_FALSE(plane) << qPrintable(file);
                    continue;
                }
                ASSERT_TRUE(plane) << qPrintable(file) << ' ' << asked;
                const int longer = std::max(size.width(), size.height());
                // The scale is n eighths, doubled until the longer side, rounded up, reaches the
                // side asked or n is 8. For 1031 by 773 and 512 asked the longer side goes 129,
                // 258, 516, so n stops at 4 and the plane is 516 by 387.
                int n = 1;
                while (n < 8 && (longer * n + 7) / 8 < asked)
                    n *= 2;
                EXPECT_EQ(QSize(plane->width, plane->height),
                          QSize((size.width() * n + 7) / 8, (size.height() * n + 7) / 8))
                    << qPrintable(file) << ' ' << asked;
                EXPECT_EQ(QSize(plane->storedWidth, plane->storedHeight), size) << qPrintable(file);
                ASSERT_EQ(plane->values.size(),
                          std::size_t(plane->width) * std::size_t(plane->height));
                const auto [low, high] =
                    std::minmax_element(plane->values.begin(), plane->values.end());
                EXPECT_GE(*low, 0.0f) << qPrintable(file);
                EXPECT_LE(*high, 1.0f) << qPrintable(file);
            }
        }
}

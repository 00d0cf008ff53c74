/*
 * Checks a cache that scales a picture to cover a tile, crops it, rounds its corners and holds the
 * result under a byte limit. The first test goes through tile size, pixel ratio and eviction, the
 * second through a time budget that postpones new fits, and the last compares the result with the
 * same shape painted by QPainter. A held image is told from a fresh one by QImage::cacheKey, which
 * copies of one image share and a newly made image does not.
 */
#include "ui/browse/fitted_image_cache.h"

#include "ui/kit/shapes.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

namespace orvanta {
namespace {

QImage source(QColor colour, QSize size = {300, 200})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(FittedImageCache, FitsOncePerSizeCropsToTheTileAndDropsTheLeastRecentPastItsLimit)
{
    // Room for two 100 × 100 images, not three.
    FittedImageCache cache(2 * 100 * 100 * 4 + 100);
    const QImage red = source(Qt::red);
    const QImage fitted = cache.fitted(red, {100, 100}, 8, 1);
    ASSERT_EQ(fitted.size(), QSize(100, 100));
    EXPECT_EQ(fitted.pixelColor(50, 50), QColor(Qt::red)) << "the centre of the cover";
    EXPECT_EQ(fitted.pixelColor(0, 0).alpha(), 0) << "the corner is rounded off";
    EXPECT_EQ(cache.fitted(red, {100, 100}, 8, 1).cacheKey(), fitted.cacheKey()) << "held";
    EXPECT_EQ(cache.fitted(red, {100, 100}, 8, 2).size(), QSize(200, 200)) << "per pixel ratio";

    // The 200 × 200 image alone needs 160,000 bytes against a limit of 80,100, so the eviction
    // steps start from an empty cache.
    cache.clear();
    const QImage green = source(Qt::green);
    const QImage blue = source(Qt::blue);
    // Just the key is kept. Had red been dropped and fitted again, the new image would carry
    // another key and the last comparison would fail.
    const qint64 first = cache.fitted(red, {100, 100}, 8, 1).cacheKey();
    cache.fitted(green, {100, 100}, 8, 1);
    cache.fitted(red, {100, 100}, 8, 1); // red is now the most recent
    // Three images of 40,000 bytes would make 120,000, so one has to go. Green was used longest
    // ago; without the call before this one it would be red.
    cache.fitted(blue, {100, 100}, 8, 1);
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.fitted(red, {100, 100}, 8, 1).cacheKey(), first) << "kept";
    EXPECT_LE(cache.totalBytes(), 2 * 100 * 100 * 4 + 100);
}

TEST(FittedImageCache, ABudgetSpentDefersNewFitsButNotHeldOnes)
{
    FittedImageCache cache;
    const QImage red = source(Qt::red);
    const QImage held = cache.fitted(red, {80, 120}, 8, 1);
    cache.setBudget(std::chrono::microseconds(0));
    EXPECT_EQ(cache.fitted(red, {80, 120}, 8, 1).cacheKey(), held.cacheKey());
    EXPECT_FALSE(cache.deferred());
    const QImage other = source(Qt::blue);
    // A null image is the sign of a postponed fit, and deferred() remembers that one was refused.
    EXPECT_TRUE(cache.fitted(other, {80, 120}, 8, 1).isNull());
    EXPECT_TRUE(cache.deferred());
    // Lifting the budget also resets deferred(), before anything is fitted again.
    cache.setBudget(std::nullopt);
    EXPECT_FALSE(cache.deferred());
    EXPECT_FALSE(cache.fitted(other, {80, 120}, 8, 1).isNull());
}

// The tile as a painter draws it: the shape filled with a brush of the centred cover.
QImage brushFilled(const QImage& image, QSize size, qreal radius, qreal dpr)
{
    const QSize pixels(qRound(size.width() * dpr), qRound(size.height() * dpr));
    QImage tile(pixels, QImage::Format_ARGB32_Premultiplied);
    tile.setDevicePixelRatio(dpr);
    tile.fill(Qt::transparent);
    const QImage cover =
        image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QBrush brush(cover);
    QTransform place;
    // The brush counts in cover pixels and the painter in logical units. Scaling first lets the
    // shift below be given in pixels: a 256 × 192 source covers 133 × 180 as 240 × 180 and moves
    // by (133 − 240) / 2 = −53.5.
    place.scale(1 / dpr, 1 / dpr);
    place.translate((pixels.width() - cover.width()) / 2.0,
                    (pixels.height() - cover.height()) / 2.0);
    brush.setTransform(place);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::continuousRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius),
                     brush);
    return tile;
}

TEST(FittedImageCache, MatchesTheShapeFilledWithTheCoverPixelForPixel)
{
    // Odd crops, both pixel ratios, and a source with alpha (its edges are weighted twice).
    struct Case {
        QSize source;
        QImage::Format format;
        QSize tile;
        qreal dpr;
    };
    const Case cases[] = {
        {{256, 192}, QImage::Format_RGB32, {133, 180}, 1},
        {{255, 191}, QImage::Format_RGB32, {132, 99}, 2},
        {{192, 256}, QImage::Format_ARGB32_Premultiplied, {121, 200}, 1},
        {{256, 96}, QImage::Format_ARGB32_Premultiplied, {133, 50}, 2},
    };
    for (const Case& c : cases) {
        QImage image(c.source, c.format);
        // Alpha is (x + y) & 255, so it runs through all its values along the rows. Premultiplying
        // keeps the colours at or below their alpha, as the premultiplied format requires.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qPremultiply(qRgba(x, y, (x ^ y) & 255, (x + y) & 255)));
        FittedImageCache cache;
        EXPECT_EQ(cache.fitted(image, c.tile, 8.5, c.dpr), brushFilled(image, c.tile, 8.5, c.dpr))
            << c.source.width() << "x" << c.source.height() << " into " << c.tile.width() << "x"
            << c.tile.height() << " at " << c.dpr;
    }
}

} // namespace
} // namespace orvanta

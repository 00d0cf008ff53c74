#include "ui/browse/fitted_image_cache.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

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

    cache.clear();
    const QImage green = source(Qt::green);
    const QImage blue = source(Qt::blue);
    const qint64 first = cache.fitted(red, {100, 100}, 8, 1).cacheKey();
    cache.fitted(green, {100, 100}, 8, 1);
    cache.fitted(red, {100, 100}, 8, 1); // red is now the most recent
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
    EXPECT_TRUE(cache.fitted(other, {80, 120}, 8, 1).isNull());
    EXPECT_TRUE(cache.deferred());
    cache.setBudget(std::nullopt);
    EXPECT_FALSE(cache.deferred());
    EXPECT_FALSE(cache.fitted(other, {80, 120}, 8, 1).isNull());
}

} // namespace
} // namespace orvanta

/*
 * Pins down how thumbnails are keyed, kept in memory and cleared from disk. The memory tier is
 * bounded by entry count and by cost in bytes, and keeps a marker for images of high quality. The
 * disk tier is a folder under the data root named by XDG_DATA_HOME, which must be set before these
 * tests run. Since the disk tests put files into that folder themselves, they cover measuring and
 * deleting, not the writing of thumbnails.
 */
#include "sources/thumbnail_cache.h"

#include "common/user_defaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace orvanta {
namespace {

// ARGB32 takes four bytes per pixel, which the cost figures below depend on. The colour serves to
// recognise an image when it is read back.
QImage image(int width, int height, QRgb color = 0xff336699)
{
    QImage result(width, height, QImage::Format_ARGB32);
    result.fill(color);
    return result;
}

void writeFile(const QString& path, qint64 size)
{
    // Creates missing parent folders, so callers can name files in subfolders directly.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

QString dataHome()
{
    // Read from the environment on each call, so it follows a change made by a test. An unset
    // variable gives an empty string.
    return QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME"));
}

TEST(ThumbnailCache, KeysTruncateSizesAndReplaceSeparators)
{
    struct Case {
        QString id;
        double width, height;
        QString key;
    };
    const double big = 1e30;
    // Fractions are cut towards zero, so -3.9 becomes -3 and not -4. NaN and infinity become 0,
    // while finite values too large for 64 bits stop at the nearest limit, as 1e30 does.
    const Case cases[] = {
        {"AB/CD:1", 240, 240, "AB_CD_1_240x240"},
        {"a/b:c", 100.7, 50.2, "a_b_c_100x50"},
        {"x", -3.9, 0.99, "x_-3x0"},
        {"x", std::nan(""), std::numeric_limits<double>::infinity(), "x_0x0"},
        {"x", big, -big, "x_9223372036854775807x-9223372036854775808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThumbnailCache::cacheKey(c.id, c.width, c.height), c.key);
}

TEST(ThumbnailCache, CostIsFourBytesPerPixelAndAtLeastOne)
{
    // 10 x 20 pixels at four bytes each make 800. A null image has no pixels but still costs 1.
    EXPECT_EQ(ThumbnailCache::memoryCost(image(10, 20)), 800);
    EXPECT_EQ(ThumbnailCache::memoryCost(QImage()), 1);
}

TEST(ThumbnailCache, QuickImagesNeverReplaceAHighQualityOne)
{
    ThumbnailCache cache;
    EXPECT_FALSE(cache.cachedImage("p", 96, 96));
    cache.store(image(4, 4, 0xff000001), "p", 96, 96, false);
    EXPECT_FALSE(cache.hasHighQuality("p", 96, 96));
    // One quick image may replace another; only a high-quality one holds its place.
    cache.store(image(4, 4, 0xff000002), "p", 96, 96, false);
    EXPECT_EQ(cache.cachedImage("p", 96, 96)->pixel(0, 0), 0xff000002);

    cache.store(image(4, 4, 0xff000003), "p", 96, 96, true);
    EXPECT_EQ(cache.store(image(4, 4, 0xff000004), "p", 96, 96, false).pixel(0, 0), 0xff000003)
        << "the store answers with the high-quality image that kept its place";
    EXPECT_TRUE(cache.hasHighQuality("p", 96, 96));
    // Both sizes truncate to 96, so this reaches the same entry.
    EXPECT_EQ(cache.cachedImage("p", 96.5, 96.9)->pixel(0, 0), 0xff000003);
    EXPECT_FALSE(cache.cachedImage("p", 240, 240)) << "another size is another entry";
}

TEST(ThumbnailCache, EvictsByCountAndByCostLeastRecentlyUsedFirst)
{
    ThumbnailCache cache(3, 1000); // 3 entries, 1000 bytes: a 10x10 image costs 400
    cache.store(image(5, 5), "a", 1, 1, false);
    cache.store(image(5, 5), "b", 1, 1, false);
    cache.store(image(5, 5), "c", 1, 1, false);
    // A lookup counts as use, so b becomes the oldest entry and is the one to go when d arrives.
    ASSERT_TRUE(cache.cachedImage("a", 1, 1)); // a is now the most recent
    cache.store(image(5, 5), "d", 1, 1, false);
    EXPECT_FALSE(cache.cachedImage("b", 1, 1)) << "count limit";
    // This lookup moves a to the front again. The order from oldest is now c, d, a, which decides
    // what the next two stores evict.
    EXPECT_TRUE(cache.cachedImage("a", 1, 1));

    cache.store(image(10, 10), "e", 1, 1, false); // count: c goes; d, a, e cost 600
    cache.store(image(10, 10), "f", 1, 1, false); // count: d goes; a, e, f cost 900
    EXPECT_FALSE(cache.cachedImage("d", 1, 1));
    // These two lookups set the order to a, f, e.
    ASSERT_TRUE(cache.cachedImage("f", 1, 1));
    ASSERT_TRUE(cache.cachedImage("e", 1, 1));    // f is now the least recent of the 400s
    // The count limit removes a first, leaving f, e and g at 400 each. Dropping f brings the cost
    // to 800, so e and g stay.
    cache.store(image(10, 10), "g", 1, 1, false); // count: a goes; 1200 > 1000: f goes
    EXPECT_FALSE(cache.cachedImage("a", 1, 1));
    EXPECT_FALSE(cache.cachedImage("f", 1, 1)) << "cost limit";
    EXPECT_TRUE(cache.cachedImage("e", 1, 1));
    EXPECT_TRUE(cache.cachedImage("g", 1, 1));

    // 20 x 20 x 4 is 1600, more than the limit of 1000, so the image cannot stay even by itself.
    cache.store(image(20, 20), "huge", 1, 1, false); // 1600 alone passes the limit
    EXPECT_FALSE(cache.cachedImage("huge", 1, 1));
}

TEST(ThumbnailCache, AMarkerWhoseImageWasEvictedIsDropped)
{
    ThumbnailCache cache(2, 0);
    cache.store(image(2, 2), "hq", 1, 1, true);
    cache.store(image(2, 2), "x", 1, 1, false);
    cache.store(image(2, 2), "y", 1, 1, false); // the image of hq is evicted, its marker is not
    EXPECT_FALSE(cache.cachedImage("hq", 1, 1));
    // The marker alone is not enough: without an image behind it the answer is false.
    EXPECT_FALSE(cache.hasHighQuality("hq", 1, 1));

    // With the marker gone, a quick image for the key does not count as high quality.
    cache.store(image(2, 2), "hq", 1, 1, false);
    EXPECT_FALSE(cache.hasHighQuality("hq", 1, 1));
}

TEST(ThumbnailCache, OwnsAFolderInTheDataRootThatItMeasuresAndClears)
{
    ThumbnailCache cache;
    const QString folder = dataHome() + "/Orvanta/ThumbnailCache";
    EXPECT_EQ(cache.diskCacheURL(), folder);
    // Nothing has been stored yet, so constructing the cache is enough to have the folder exist.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(cache.diskCacheSize(), 0);

    writeFile(folder + "/a_1x1", 100);
    // Files in subfolders count too: 100 + 23 gives the 123 expected below.
    writeFile(folder + "/sub/b_1x1", 23);
    QTemporaryDir outside;
    // Large enough that following either link would visibly change the measured total.
    writeFile(outside.path() + "/keep.jpg", 5000);
    ASSERT_TRUE(QFile::link(outside.path() + "/keep.jpg", folder + "/linked-file"));
    ASSERT_TRUE(QFile::link(outside.path(), folder + "/linked-folder"));
    EXPECT_EQ(cache.diskCacheSize(), 123) << "links are not followed";

    cache.store(image(2, 2), "p", 1, 1, true);
    // Empties both tiers. The links inside the folder go, but the files they point to stay.
    cache.clearAll();
    EXPECT_FALSE(cache.cachedImage("p", 1, 1));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                     QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFile::exists(outside.path() + "/keep.jpg"));

    // Without its folder the cache measures zero, and clearing creates the folder again.
    QDir(folder).removeRecursively();
    EXPECT_EQ(cache.diskCacheSize(), 0);
    cache.clearDiskCache();
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(ThumbnailCache, ClearingNeverReachesThroughALinkOrOutsideTheDataRoot)
{
    ThumbnailCache cache;
    const QString folder = cache.diskCacheURL();
    QTemporaryDir user;
    writeFile(user.path() + "/photo.jpg", 10);

    // The cache folder itself replaced by a link to the user's files.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // Deleting the contents through this path would delete the user's photo. The link has to be
    // removed and a real folder put in its place.
    ASSERT_TRUE(QFile::link(user.path(), folder));
    cache.clearDiskCache();
    EXPECT_TRUE(QFile::exists(user.path() + "/photo.jpg"));
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // The data root moved since the cache was made: the old folder is no longer ours to clear.
    writeFile(folder + "/a_1x1", 10);
    QTemporaryDir otherData;
    ::setenv("XDG_DATA_HOME", QFile::encodeName(otherData.path()).constData(), 1);
    // The cache still holds the path it was built with, while the data root is now elsewhere.
    // Clearing leaves the old folder alone because it lies outside the current root.
    cache.clearDiskCache();
    EXPECT_TRUE(QFile::exists(folder + "/a_1x1"));
}

TEST(ThumbnailCache, TheFolderOfAnOlderVersionIsClearedOnce)
{
    // Uses the shared cache's folder, which the static clearing function works on.
    const QString folder = ThumbnailCache::shared().diskCacheURL();
    writeFile(folder + "/old_1x1", 10);
    ThumbnailCache::clearDiskCacheOfOlderVersion(); // no version stored yet
    EXPECT_FALSE(QFile::exists(folder + "/old_1x1"));
    // Clearing also records the current version, 3, which is what makes the next call leave the
    // folder alone.
    EXPECT_EQ(UserDefaults::intValue("ThumbnailCacheVersion", 0), 3);

    writeFile(folder + "/new_1x1", 10);
    ThumbnailCache::clearDiskCacheOfOlderVersion();
    EXPECT_TRUE(QFile::exists(folder + "/new_1x1"));

    // A stored 2 is below 3, so the folder counts as old again and is cleared once more.
    UserDefaults::setValue("ThumbnailCacheVersion", 2);
    ThumbnailCache::clearDiskCacheOfOlderVersion();
    EXPECT_FALSE(QFile::exists(folder + "/new_1x1"));
}

TEST(ThumbnailCache, RemovingThumbnailsPrunesFilesByPrefixAndEmptiesMemory)
{
    ThumbnailCache cache;
    const QString folder = cache.diskCacheURL();
    // Neither identifier removed below matches this entry, so its loss shows that memory is not
    // pruned by identifier.
    cache.store(image(2, 2), "other", 1, 1, true);

    cache.removeThumbnails({});
    EXPECT_TRUE(cache.cachedImage("other", 1, 1)) << "an empty set does nothing";

    // A file matches when its name starts with the cleaned identifier and an underscore. X
    // therefore takes X_240x240, also in the subfolder, but neither XY_240x240 nor X240.
    for (const char* name :
         {"X_240x240", "XY_240x240", "X240", "sub/X_96x96", "A_B_C_1x1", "A_B_C1x1"})
        writeFile(folder + '/' + name, 1);
    QTemporaryDir outside;
    writeFile(outside.path() + "/X_1x1", 1);
    // The linked folder holds a file whose name matches X, so a search that followed links would
    // delete it.
    ASSERT_TRUE(QFile::link(outside.path(), folder + "/linked"));

    // A/B:C is turned into A_B_C, as in the cache keys, before names are compared.
    cache.removeThumbnails({"X", "A/B:C"});
    EXPECT_FALSE(cache.cachedImage("other", 1, 1)) << "the whole memory tier is emptied";
    EXPECT_FALSE(cache.hasHighQuality("other", 1, 1));
    EXPECT_FALSE(QFile::exists(folder + "/X_240x240"));
    EXPECT_FALSE(QFile::exists(folder + "/sub/X_96x96"));
    EXPECT_FALSE(QFile::exists(folder + "/A_B_C_1x1"));
    EXPECT_TRUE(QFile::exists(folder + "/XY_240x240"));
    EXPECT_TRUE(QFile::exists(folder + "/X240"));
    EXPECT_TRUE(QFile::exists(folder + "/A_B_C1x1"));
    EXPECT_TRUE(QFile::exists(outside.path() + "/X_1x1"));
}

} // namespace
} // namespace orvanta

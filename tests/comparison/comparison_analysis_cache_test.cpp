/*
 * Checks a cache that keeps image features, file hashes and blur variances in memory and in one
 * binary property list. The tests store and look up entries through the cache, and go round it
 * with readStorage, writeStorage and writeRaw to inspect the file or plant one. A planted file has
 * to be in place before the cache's first use, because the cache loads once. Helpers and
 * default-made caches meet at one path under XDG_DATA_HOME, so the checks for a missing file need
 * a data folder that no earlier test has written to.
 */
#include "comparison/comparison_analysis_cache.h"

#include "platform/property_list.h"
#include "support/console_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <thread>
#include <vector>

namespace orvanta {
namespace {

using Cache = ComparisonAnalysisCache;

// Both hashes have the shape the cache accepts on load: 64 lowercase hex digits. The second
// reaches it as 16 digits repeated 4 times.
const QString kHashA = QString(64, 'a');
const QString kHashB = QString("0123456789abcdef").repeated(4);

QString cachePath()
{
    return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("Orvanta/" + Cache::kFileName);
}

// The folder is made first, since a test may plant a file before a cache has created it, and
// opening for writing replaces older content. A failed assertion leaves just this helper, not the
// calling test.
void writeRaw(const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(cachePath()).path());
    QFile file(cachePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void writeStorage(const Cache::Storage& storage)
{
    const auto bytes = Cache::encode(storage);
    ASSERT_TRUE(bytes);
    writeRaw(*bytes);
}

std::optional<Cache::Storage> readStorage()
{
    QFile file(cachePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Cache::decode(file.readAll());
}

Cache::Storage sampleStorage()
{
    Cache::Storage storage;
    // The length is given because the bytes begin with a zero, at which a C string would end. The
    // empty value beside it is an entry too and must come back as found.
    storage.imageFeatures = {{"image-feature-v2|a", QByteArray("\x00\x01\x02", 3)},
                             {"image-feature-v2|b", QByteArray()}};
    storage.fileHashes = {{"file-hash-v1|/p/ä.jpg|1.5|10", kHashA}};
    storage.blurVariances = QHash<QString, double>{{"blur-v2|x", 12.25}, {"blur-v2|y", 0.0}};
    return storage;
}

TEST(ComparisonAnalysisCache, SharedInstanceUsesTheDataFolderAndTheDefaultLimit)
{
    EXPECT_EQ(Cache::cacheFileURL(), cachePath());
    // 220 MiB: 220 × 1024 × 1024 = 230,686,720 bytes.
    EXPECT_EQ(Cache::shared().maxStoredBytes(), 230'686'720);
    EXPECT_EQ(&Cache::shared(), &Cache::shared());
}

TEST(ComparisonAnalysisCache, StoresSurviveIntoANewProcessAsABinaryPropertyList)
{
    {
        // The inner scope ends this cache before anything is read, so the second cache below can
        // get the entries from the file alone.
        Cache cache;
        cache.storeImageFeatures(sampleStorage().imageFeatures);
        cache.storeFileHashes(sampleStorage().fileHashes);
        cache.storeBlurVariances(*sampleStorage().blurVariances);
    }
    QFile file(cachePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8) == "bplist00");
    EXPECT_EQ(readStorage(), sampleStorage());

    Cache reloaded;
    EXPECT_EQ(reloaded.imageFeatures({"image-feature-v2|a", "image-feature-v2|b", "missing"}),
              sampleStorage().imageFeatures);
    EXPECT_EQ(reloaded.fileHashes({"file-hash-v1|/p/ä.jpg|1.5|10"}), sampleStorage().fileHashes);
    // A key asked for twice gives one entry, as the result is a hash, and the stored 0.0 counts as
    // a real value, not as missing.
    EXPECT_EQ(reloaded.blurVariances({"blur-v2|x", "blur-v2|y", "blur-v2|x"}),
              *sampleStorage().blurVariances);
}

TEST(ComparisonAnalysisCache, LookupsReturnOnlyWhatExistsAndStoresReplace)
{
    Cache cache;
    EXPECT_TRUE(cache.fileHashes({"k1"}).isEmpty());
    EXPECT_TRUE(cache.blurVariances({"b"}).isEmpty()) << "no blur map yet";
    EXPECT_FALSE(QFile::exists(cachePath())) << "a lookup writes nothing";

    cache.storeFileHashes({{"k1", kHashA}, {"k2", kHashA}});
    cache.storeFileHashes({{"k2", kHashB}});
    const QHash<QString, QString> expected{{"k1", kHashA}, {"k2", kHashB}};
    EXPECT_EQ(cache.fileHashes({"k2", "nope", "k1", "k1"}), expected);
    // The file already matches while the cache is still alive, so a store writes at once and does
    // not wait for destruction.
    EXPECT_EQ(readStorage()->fileHashes, expected);
}

TEST(ComparisonAnalysisCache, LoadsLazilyOnceAndNeverReloads)
{
    Cache cache;
    // An empty store neither reads nor writes the file.
    cache.storeImageFeatures({});
    cache.storeFileHashes({});
    cache.storeBlurVariances({});
    EXPECT_FALSE(cache.isLoaded());
    EXPECT_FALSE(QFile::exists(cachePath()));

    writeStorage(sampleStorage()); // appears after the cache was made, before its first use
    EXPECT_EQ(cache.fileHashes({"file-hash-v1|/p/ä.jpg|1.5|10"}).size(), 1);
    EXPECT_TRUE(cache.isLoaded());

    // Later changes to the file are not seen: memory is the truth from now on.
    QFile::remove(cachePath());
    // The first lookup asked for a hash, yet the image feature is there: one load brings in the
    // other maps as well.
    EXPECT_EQ(cache.imageFeatures({"image-feature-v2|a"}).size(), 1);
    EXPECT_FALSE(QFile::exists(cachePath()));

    // The next store writes everything in memory back.
    cache.storeBlurVariances({{"blur-v2|z", 3.0}});
    auto expected = sampleStorage();
    expected.blurVariances->insert("blur-v2|z", 3.0);
    EXPECT_EQ(readStorage(), expected);
}

TEST(ComparisonAnalysisCache, AFileOfAnotherVersionIsIgnoredAndReplaced)
{
    auto later = sampleStorage();
    later.version = 2;
    writeStorage(later);

    Cache cache;
    EXPECT_TRUE(cache.imageFeatures({"image-feature-v2|a"}).isEmpty());
    cache.storeFileHashes({{"new", kHashB}});

    Cache::Storage expected;
    expected.fileHashes = {{"new", kHashB}};
    EXPECT_EQ(readStorage(), expected);
}

TEST(ComparisonAnalysisCache, CorruptOrForeignFilesStartEmptyAndAreOverwritten)
{
    const auto plist = [](PropertyListValue root) { return *writeBinaryPropertyList(root); };
    const auto dict = [](std::initializer_list<std::pair<const char*, PropertyListValue>> entries) {
        PropertyListValue value = PropertyListValue::dictionary();
        for (const auto& [key, item] : entries)
            value.insert(key, item);
        return value;
    };
    const PropertyListValue emptyDict = PropertyListValue::dictionary();
    const QByteArray good = *Cache::encode(sampleStorage());

    // Each case breaks one thing: the bytes are no property list, the end is cut off, the root is
    // an array, version or imageFeatures is missing, or a value has the wrong type. Cutting 12
    // bytes is enough because a binary property list ends in a 32-byte trailer that a reader needs
    // to find the objects.
    const QList<QByteArray> files = {
        QByteArray("garbage that is no property list"),
        good.left(good.size() - 12),
        plist(PropertyListValue::array()),
        plist(dict({{"imageFeatures", emptyDict}, {"fileHashes", emptyDict}})), // no version
        plist(dict({{"version", PropertyListValue(1)}, {"fileHashes", emptyDict}})),
        plist(dict({{"version", PropertyListValue("1")},
                    {"imageFeatures", emptyDict},
                    {"fileHashes", emptyDict}})),
        plist(dict({{"version", PropertyListValue(1)},
                    {"imageFeatures", PropertyListValue::array()},
                    {"fileHashes", emptyDict}})),
        plist(dict({{"version", PropertyListValue(1)},
                    {"imageFeatures", dict({{"k", PropertyListValue("text, not bytes")}})},
                    {"fileHashes", emptyDict}})),
        plist(dict({{"version", PropertyListValue(1)},
                    {"imageFeatures", emptyDict},
                    {"fileHashes", emptyDict},
                    {"blurVariances", PropertyListValue(3.0)}})),
    };
    for (const QByteArray& bytes : files) {
        writeRaw(bytes);
        // A new cache for each file is needed, since a cache that has loaded does not look at the
        // file again.
        Cache cache;
        EXPECT_TRUE(cache.fileHashes({"file-hash-v1|/p/ä.jpg|1.5|10"}).isEmpty());
        cache.storeFileHashes({{"fresh", kHashA}});
        Cache::Storage expected;
        expected.fileHashes = {{"fresh", kHashA}};
        EXPECT_EQ(readStorage(), expected) << bytes.left(24).toHex().constData();
    }
}

TEST(ComparisonAnalysisCache, DamagedEntriesAreDroppedOnLoadAndMissingBlurMapIsFine)
{
    auto storage = sampleStorage();
    // Just the finite, non-negative 2.5 may survive loading. NaN, infinity and a negative number
    // are dropped one by one, without costing the rest of the file.
    storage.blurVariances = QHash<QString, double>{
        {"ok", 2.5},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"inf", std::numeric_limits<double>::infinity()},
        {"negative", -1.0},
    };
    storage.fileHashes.insert("short", "abc");
    storage.fileHashes.insert("upper", kHashA.toUpper());
    storage.fileHashes.insert("empty", QString());
    writeStorage(storage);

    Cache cache;
    EXPECT_EQ(cache.blurVariances({"ok", "nan", "inf", "negative"}),
              (QHash<QString, double>{{"ok", 2.5}}));
    EXPECT_EQ(cache.fileHashes({"short", "upper", "empty", "file-hash-v1|/p/ä.jpg|1.5|10"}),
              sampleStorage().fileHashes);

    // The blur map is optional in the file: leaving it out must not count as damage, so the hashes
    // beside it still load.
    auto noBlur = sampleStorage();
    noBlur.blurVariances.reset();
    writeStorage(noBlur);
    Cache second;
    EXPECT_EQ(second.fileHashes({"file-hash-v1|/p/ä.jpg|1.5|10"}).size(), 1);
    second.storeImageFeatures({{"image-feature-v2|c", QByteArray("z")}});
    EXPECT_FALSE(readStorage()->blurVariances) << "written only once a blur entry exists";
    second.storeBlurVariances({{"blur-v2|first", 1.0}});
    EXPECT_EQ(readStorage()->blurVariances, (QHash<QString, double>{{"blur-v2|first", 1.0}}));
}

TEST(ComparisonAnalysisCache, EstimateCountsPayloadBytesInUtf8)
{
    Cache::Storage storage;
    storage.imageFeatures = {{"a very long feature key that is not counted", QByteArray(100, 'x')}};
    storage.fileHashes = {{QString::fromUtf8("é𝄞"), kHashA}}; // 2 + 4 bytes of key
    storage.blurVariances = QHash<QString, double>{{QString::fromUtf8("ü"), 1.0}};
    // Image features count by their bytes alone, while the other two kinds count key plus value:
    // 100 + 70 + 10 = 180. A hash adds its 64 characters, a blur variance the 8 bytes of a double.
    EXPECT_EQ(Cache::estimatedBytes(storage), 100 + (6 + 64) + (2 + 8));
}

TEST(ComparisonAnalysisCache, PassingTheLimitDropsEverythingIncludingTheNewEntries)
{
    Cache cache(/*maxStoredBytes=*/100);
    cache.storeImageFeatures({{"f1", QByteArray(30, 'a')}});
    cache.storeFileHashes({{"h", kHashA}}); // 30 + (1 + 64) = 95
    EXPECT_EQ(cache.imageFeatures({"f1"}).size(), 1);
    // The three maps share one limit, so the total of 103 passes 100 even though no single map
    // does.
    cache.storeBlurVariances({{"", 0.5}}); // 95 + (0 + 8) = 103
    EXPECT_TRUE(cache.imageFeatures({"f1"}).isEmpty());
    EXPECT_TRUE(cache.blurVariances({""}).isEmpty()) << "the new entry goes too";
    EXPECT_EQ(readStorage(), Cache::Storage{}) << "the file holds an empty version-1 storage";

    // Exactly at the limit is kept.
    Cache exact(/*maxStoredBytes=*/100);
    // This cache begins at 0 bytes, since the file it loads holds the empty storage left by the
    // one above.
    exact.storeImageFeatures({{"f1", QByteArray(27, 'a')}});
    exact.storeFileHashes({{"h", kHashA}});
    exact.storeBlurVariances({{"", 0.5}}); // 27 + 65 + 8 = 100
    EXPECT_EQ(exact.imageFeatures({"f1"}).size(), 1);
    EXPECT_EQ(exact.blurVariances({""}).size(), 1);
    EXPECT_EQ(Cache::estimatedBytes(*readStorage()), 100);

    // One more byte makes 101. The limit is thus passed at more than 100, and all three maps are
    // emptied, not just the one that grew.
    exact.storeImageFeatures({{"f2", QByteArray(1, 'b')}});
    EXPECT_TRUE(exact.imageFeatures({"f1", "f2"}).isEmpty());
    EXPECT_TRUE(exact.fileHashes({"h"}).isEmpty());
    EXPECT_TRUE(exact.blurVariances({""}).isEmpty());
    EXPECT_EQ(readStorage(), Cache::Storage{});
}

TEST(ComparisonAnalysisCache, ParallelCallersNeverLoseAStore)
{
    // The threads share this cache but use keys of their own, so a missing entry at the end is a
    // lost store, not an overwritten one. 6 threads × 10 batches = 60 entries in each map.
    Cache cache;
    std::vector<std::jthread> callers;
    for (int t = 0; t < 6; ++t) {
        callers.emplace_back([&cache, t] {
            for (int batch = 0; batch < 10; ++batch) {
                const QString key = QString("t%1-b%2").arg(t).arg(batch);
                cache.storeFileHashes({{key, kHashA}});
                cache.storeBlurVariances({{key, double(batch)}});
                cache.storeImageFeatures({{key, key.toUtf8()}});
                EXPECT_EQ(cache.fileHashes({key}).size(), 1);
            }
        });
    }
    // Destroying a jthread joins it, so all stores are done before the file is read.
    callers.clear();

    const auto stored = readStorage();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fileHashes.size(), 60);
    EXPECT_EQ(stored->blurVariances->size(), 60);
    EXPECT_EQ(stored->imageFeatures.size(), 60);
    EXPECT_EQ(stored->imageFeatures.value("t5-b9"), "t5-b9");
}

TEST(ComparisonAnalysisCache, AnUnwritableFileLeavesAWorkingCacheInMemory)
{
    QDir().mkpath(cachePath()); // a folder where the file should be
    test::ConsoleCapture console;
    Cache cache;
    cache.storeFileHashes({{"k", kHashA}});
    EXPECT_EQ(cache.fileHashes({"k"}).value("k"), kHashA);
    EXPECT_TRUE(QFileInfo(cachePath()).isDir());

    // The failure is not passed to the caller, but it is logged with the file and the reason.
    const QStringList lines = console.lines();
    // One line in all: the store logs its failed write, and the lookup after it adds nothing.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("The comparison analysis cache was not written. “" +
                                    cachePath() + "”: "))
        << lines[0].toStdString();
    EXPECT_GT(lines[0].size(), lines[0].indexOf("”: ") + 3) << "a reason follows";
}

} // namespace
} // namespace orvanta

/*
 * Tests the search for identical photos on files written to a test tree and on made-up library
 * photos. find() passes a list to findDuplicateFiles with a recording progress, a hashing service
 * that notes the files it opens, and an analysis cache. The tests then compare the groups, the
 * published hashes and the opened files, which show whether a hash was computed or reused. The
 * helpers last for a whole test, so the opened files add up over successive find() calls.
 */
#include "comparison/exact_duplicates.h"

#include "common/reference_date.h"
#include "support/file_tree.h"
#include "support/photo_builder.h"
#include "support/recording_progress.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include <sys/stat.h>

namespace orvanta {
namespace {

using PathGroups = std::set<std::vector<QString>>;

// Records every file it opens; files named in `failing` give no hash.
class CountingHashing : public HashingService {
public:
    // Wraps the caller's callbacks and leaves the reading to the base class. A file in `failing`
    // is still opened and recorded; its result is swapped for no hash afterwards.
    bool sha256OfFiles(const QList<QUrl>& urls, const QList<qint64>& sizes,
                       const FileHashCalls& calls, std::stop_token stop) const override
    {
        const auto name = [&](std::size_t i) {
            return QFileInfo(urls[qsizetype(i)].toLocalFile()).fileName();
        };
        FileHashCalls counted;
        counted.opening = [&](std::size_t i) {
            {
                // The inner scope releases the lock before the caller's callback runs, so a
                // callback that asks for hashed() does not block on a mutex its own thread holds.
                std::lock_guard lock(m_mutex);
                m_hashed << name(i);
            }
            calls.opening(i);
        };
        counted.hashed = [&](std::size_t i, std::optional<QString> hash) {
            calls.hashed(i, failing.contains(name(i)) ? std::nullopt : std::move(hash));
        };
        return HashingService::sha256OfFiles(urls, sizes, counted, std::move(stop));
    }

    QStringList hashed() const
    {
        std::lock_guard lock(m_mutex);
        return m_hashed;
    }

    // Read without the lock while hashing runs, so set it before a run starts.
    QSet<QString> failing;

private:
    mutable std::mutex m_mutex;
    mutable QStringList m_hashed;
};

// A file photo as the import makes it, known by its file name unless given an id.
PhotoItem fileAt(const QString& path, const QString& id = {})
{
    return test::filePhoto(id.isEmpty() ? QFileInfo(path).fileName() : id, path);
}

// A Photos library photo with what its duplicate key is made of.
PhotoItem libraryAsset(const QString& id, const QString& name, qint64 size,
                       std::optional<qint64> createdMsecs)
{
    test::PhotoSpec spec{.id = id,
                         .name = name,
                         .asset = id + "/L0/001",
                         .size = size,
                         .width = 4032,
                         .height = 3024};
    if (createdMsecs)
        spec.created = QDateTime::fromMSecsSinceEpoch(*createdMsecs, Qt::UTC);
    return test::photo(spec);
}

// Ids are sorted within a group but the groups keep their order, so a comparison checks the order
// of groups and not that of the copies.
QList<QStringList> idGroups(const QList<PhotoGroup>& groups)
{
    QList<QStringList> result;
    for (const PhotoGroup& group : groups) {
        QStringList members;
        for (const PhotoItem& photo : group.photos)
            members << photo.id;
        members.sort();
        result << members;
    }
    return result;
}

// The cache is initialised from tree.path(), so `tree` has to be declared before it. googletest
// builds a new fixture for each test, so the recorded opens start empty each time.
class ExactDuplicates : public testing::Test {
protected:
    QList<PhotoGroup> find(const QList<PhotoItem>& photos, std::stop_token stop = {})
    {
        ComparisonRunContext run{
            .progress = progress, .stop = stop, .hashingService = hashing, .analysisCache = &cache};
        return findDuplicateFiles(photos, run);
    }

    test::FileTree tree;
    test::RecordingProgress progress;
    std::shared_ptr<CountingHashing> hashing = std::make_shared<CountingHashing>();
    ComparisonAnalysisCache cache{ComparisonAnalysisCache::kDefaultMaxStoredBytes,
                                  tree.path("cache.plist")};
};

TEST_F(ExactDuplicates, GroupsAGeneratedTreeAsSha256sumDoes)
{
    QStringList paths;
    const QByteArray big(1'048'577, 'q');
    for (int i = 0; i < 36; ++i) {
        QByteArray content;
        // The 36 files make seven groups: three pairs (files 1 and 7 both give "pair-0"), six
        // copies of "triple", two groups of three big files, and the six empty ones. Content from
        // the first and last case occurs once; the 4096-byte files share a size, so size alone
        // must not group them.
        switch (i % 6) {
        case 0:
            content = "unique-" + QByteArray::number(i);
            break;
        case 1:
            content = "pair-" + QByteArray::number(i / 12);
            break;
        case 2:
            content = "triple";
            break;
        case 3:
            // Files 3, 15 and 27 end in 1 and files 9, 21 and 33 in 0. They agree in size and in
            // their first 1,048,577 bytes, so a hash of just the beginning would merge the two
            // groups.
            content = big + QByteArray::number(i % 12 == 3);
            break;
        case 4:
            content = {};
            break; // empty files are identical to each other
        default:
            content = QByteArray(4096, char(i));
            break;
        }
        paths << tree.file(QStringLiteral("d%1/sub%2/IMG_%3.JPG").arg(i % 4).arg(i % 3).arg(i),
                           content);
    }
    QList<PhotoItem> photos;
    for (const QString& path : paths)
        photos << fileAt(path, path);

    const QList<PhotoGroup> groups = find(photos);

    QProcess sha256sum;
    sha256sum.start("sha256sum", paths);
    ASSERT_TRUE(sha256sum.waitForFinished(60'000));
    QHash<QString, std::vector<QString>> byHash;
    // A line holds 64 hex digits, two separator characters and the path from position 66. The size
    // check drops the empty piece after the last newline.
    for (const QByteArray& line : sha256sum.readAllStandardOutput().split('\n'))
        if (line.size() > 66)
            byHash[QString::fromLatin1(line.left(64))].push_back(QString::fromUtf8(line.mid(66)));
    PathGroups expected, actual;
    for (auto members : byHash)
        if (members.size() >= 2) {
            std::sort(members.begin(), members.end());
            expected.insert(members);
        }
    for (const PhotoGroup& group : groups) {
        std::vector<QString> members;
        for (const PhotoItem& photo : group.photos)
            members.push_back(photo.id);
        std::sort(members.begin(), members.end());
        actual.insert(members);
        EXPECT_EQ(group.similarityScore, 1.0);
        EXPECT_EQ(group.comparisonMode, ComparisonMode::duplicateFiles);
    }
    // Without this, two empty sets would agree if sha256sum printed nothing.
    EXPECT_GE(expected.size(), 5u);
    EXPECT_EQ(actual, expected);
    for (int k = 1; k < groups.size(); ++k)
        EXPECT_GE(groups[k - 1].photos.size(), groups[k].photos.size());
    // Files without a twin get a published hash as well.
    EXPECT_EQ(progress.computedHashes.size(), photos.size());
    EXPECT_EQ(progress.computedHashes.value(paths[0]).size(), 64);
    EXPECT_EQ(progress.phases, QStringList{"Hashing 36 files…"});
    EXPECT_EQ(progress.processedValues.back(), 36);
    EXPECT_EQ(progress.progressValues.back(), 1.0);
}

// The groups, and the copies in each, as the screen lists them: relative paths.
QList<QStringList> listedPaths(const QList<PhotoGroup>& groups, const QString& root)
{
    QList<QStringList> listed;
    for (const PhotoGroup& group : groups) {
        QStringList paths;
        for (const PhotoItem& photo : group.photos)
            paths << QDir(root).relativeFilePath(photo.fileURL->toLocalFile());
        listed << paths;
    }
    return listed;
}

// One folder compared twice, its files written in the opposite order the second time and
// handed over in the opposite order: the same groups in the same order, each copy to keep
// first (earliest modified, then shorter name, then natural path order), groups of one size
// by their first paths.
TEST_F(ExactDuplicates, TwoRunsOverOneFolderListTheSameGroupsInTheSameOrder)
{
    struct File {
        const char* path;
        const char* content;
        int minutes; // modified this long after the first
    };
    const File files[] = {
        {"b/IMG_10.JPG", "ten", 0},       {"IMG_10 (1).JPG", "ten", 0}, {"a/IMG_10.JPG", "ten", 0},
        {"copy_of_IMG_9.JPG", "nine", 0}, {"b/IMG_9.JPG", "nine", 0},   {"x/sunset.jpg", "sun", 5},
        {"y/sunset_edit.jpg", "sun", 0},  {"e/three.jpg", "three", 0},  {"c/three.jpg", "three", 0},
        {"d/three.jpg", "three", 0},      {"single.jpg", "one", 0},
    };
    const qint64 first = 1'700'000'000;
    const auto runOver = [&](bool reversed) {
        QDir(tree.root()).removeRecursively();
        QList<PhotoItem> photos;
        for (qsizetype k = 0; k < qsizetype(std::size(files)); ++k) {
            const File& f = files[reversed ? std::size(files) - 1 - k : k];
            const QString path = tree.file(QString::fromLatin1(f.path), f.content);
            QFile file(path);
            // The time is set explicitly, since otherwise the order of writing could decide which
            // copy is the earliest.
            EXPECT_TRUE(file.open(QIODevice::ReadWrite) &&
                        file.setFileTime(QDateTime::fromSecsSinceEpoch(first + 60 * f.minutes),
                                         QFileDevice::FileModificationTime));
            file.close();
            photos << fileAt(path, QString::fromLatin1(f.path));
        }
        return listedPaths(find(photos), tree.root());
    };

    const QList<QStringList> once = runOver(false);
    const QList<QStringList> twice = runOver(true);
    // "a/IMG_10.JPG" leads "b/IMG_10.JPG" by path, as time and name length are equal, and the
    // "(1)" copy follows for its longer name. "y/sunset_edit.jpg" leads despite its longer name
    // because "x/sunset.jpg" is five minutes newer. Groups of three come first; then "a/" precedes
    // "c/", and "b/" precedes "y/".
    const QList<QStringList> expected{
        {"a/IMG_10.JPG", "b/IMG_10.JPG", "IMG_10 (1).JPG"},
        {"c/three.jpg", "d/three.jpg", "e/three.jpg"},
        {"b/IMG_9.JPG", "copy_of_IMG_9.JPG"},
        {"y/sunset_edit.jpg", "x/sunset.jpg"},
    };
    EXPECT_EQ(once, expected);
    EXPECT_EQ(twice, expected);
}

TEST_F(ExactDuplicates, MatchesLibraryPhotosByMetadataAndNeverWithFiles)
{
    // The creation time is cut to whole seconds, so the 900 ms drop out. A size of 0 reads "na"
    // and a missing date "none".
    EXPECT_EQ(libraryMetadataKey(libraryAsset("x", "IMG_0001.HEIC", 2'345'678, 1'700'000'000'900)),
              "IMG_0001.HEIC_4032x3024_1700000000_2345678");
    EXPECT_EQ(libraryMetadataKey(libraryAsset("x", "A.JPG", 0, std::nullopt)),
              "A.JPG_4032x3024_none_na");
    // The cut goes toward zero: -1,500 ms gives -1, where rounding down would give -2.
    EXPECT_EQ(libraryMetadataKey(libraryAsset("x", "A.JPG", 5, -1'500)), "A.JPG_4032x3024_-1_5");

    const QString file = tree.file("IMG_0001.HEIC", "same bytes");
    // Entry "f" shares its name with "a" and "b" but is a file, so it must not join them. The
    // repeated "a" must not add a second copy to its group.
    const QList<PhotoItem> photos = {
        libraryAsset("a", "IMG_0001.HEIC", 10, 1'700'000'000'100),
        libraryAsset("b", "IMG_0001.HEIC", 10, 1'700'000'000'900), // same second
        libraryAsset("c", "IMG_0001.HEIC", 10, 1'700'000'001'000), // a second later
        libraryAsset("d", "IMG_0002.HEIC", 0, std::nullopt),
        libraryAsset("e", "IMG_0002.HEIC", -1, std::nullopt),      // "na" and "none" both
        libraryAsset("a", "IMG_0001.HEIC", 10, 1'700'000'000'100), // the same asset again
        fileAt(file, "f"),
    };
    // With neither a library asset nor a file URL there is nothing to compare, yet the item counts
    // in the total of 8.
    PhotoItem neither;
    neither.id = "nothing";
    const QList<PhotoGroup> groups = find(photos + QList<PhotoItem>{neither});

    EXPECT_EQ(idGroups(groups), (QList<QStringList>{{"a", "b"}, {"d", "e"}}));
    EXPECT_EQ(progress.phases,
              (QStringList{"Matching library photos by metadata…", "Hashing 1 files…"}));
    // The metadata step reports 5, not 6: the list has six library entries, but "a" occurs twice.
    EXPECT_EQ(progress.processedValues.front(), 5);
    EXPECT_EQ(progress.progressValues.front(), 5.0 / 8);
    EXPECT_EQ(progress.processedValues.back(), 8);
    EXPECT_EQ(hashing->hashed(), QStringList{"IMG_0001.HEIC"});
}

// Rewrites a file in place with other bytes of the same length and puts its modification time
// back, as `cp -p`, `rsync -t` or unpacking an archive over it would.
void rewriteKeepingSizeAndTime(const QString& path, const QByteArray& bytes)
{
    const QFileInfo before(path);
    ASSERT_EQ(before.size(), bytes.size());
    const QDateTime modified = before.lastModified();
    // The rewrite must fall in a later millisecond than the original write.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QFile file(path);
    // ReadWrite does not truncate or replace the file, so the bytes change in place and the inode
    // stays the same.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(bytes), bytes.size());
    // Buffered bytes have to reach the file before its time is set; written at close, they would
    // move the modification time again.
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    // If the time were not restored exactly, the callers could pass for the wrong reason: the
    // moved time, not the rewrite, would cause the new hash.
    ASSERT_EQ(QFileInfo(path).lastModified(), modified);
}

TEST_F(ExactDuplicates, ReusesAStoredHashOnlyWhileTheFileIsUnchanged)
{
    // One made-up hash goes to two files of different content: they pair as long as the stored
    // values are used, and part once a real hash is computed.
    const QString fake = QString(64, 'a');
    const QString a = tree.file("a.jpg", "first content");
    const QString b = tree.file("b.jpg", "other content");
    PhotoItem first = fileAt(a), second = fileAt(b);
    first.sha256 = second.sha256 = fake;

    // Unchanged files: the stored hashes are trusted and nothing is read.
    EXPECT_EQ(idGroups(find({first, second})), (QList<QStringList>{{"a.jpg", "b.jpg"}}));
    EXPECT_TRUE(hashing->hashed().isEmpty());
    EXPECT_EQ(progress.computedHashes.value("a.jpg"), fake);

    // A modification time moved by two seconds: hashed again.
    {
        QFile file(b);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(second.modificationDate->addSecs(2),
                                     QFileDevice::FileModificationTime));
    }
    // The real hash of "b.jpg" differs from the made-up one that "a.jpg" keeps, so the pair is
    // gone.
    EXPECT_TRUE(find({first, second}).isEmpty());
    EXPECT_EQ(hashing->hashed(), QStringList{"b.jpg"});

    // Rewritten in place with its size and time put back: hashed again too.
    rewriteKeepingSizeAndTime(a, "FIRST CONTENT");
    // Size and modification time still match the recorded ones here, so a check of those two alone
    // would reuse the stored hash.
    find({first});
    EXPECT_EQ(hashing->hashed(), (QStringList{"b.jpg", "a.jpg"}));
    EXPECT_NE(progress.computedHashes.value("a.jpg"), fake);
}

TEST_F(ExactDuplicates, ReusesACachedHashOnlyForTheSameFileInTheSameState)
{
    // Whole-second times, so that putting a time back restores it exactly.
    const QDateTime modified(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    auto setModified = [&](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    const QString a = tree.file("a.jpg", "twin-1");
    const QString b = tree.file("b.jpg", "twin-1");
    setModified(a);
    setModified(b);
    const QList<PhotoItem> photos = {fileAt(a), fileAt(b)};
    EXPECT_EQ(find(photos).size(), 1);
    EXPECT_EQ(hashing->hashed().size(), 2);
    const QString key = fileHashCacheKey(photos[0]);
    EXPECT_EQ(cache.fileHashes({key}).value(key), progress.computedHashes.value("a.jpg"));

    // The second run is served from the cache.
    EXPECT_EQ(find(photos).size(), 1);
    EXPECT_EQ(hashing->hashed().size(), 2);

    // "a.jpg" rewritten in place with other bytes of its size, its time put back: the key
    // changes with the file, so it is read again and no longer pairs with "b.jpg".
    rewriteKeepingSizeAndTime(a, "twin-2");
    // The key is built from the present state of the file, so the same PhotoItem gives another key
    // after the rewrite.
    EXPECT_NE(fileHashCacheKey(photos[0]), key);
    EXPECT_TRUE(find(photos).isEmpty());
    EXPECT_EQ(hashing->hashed().last(), "a.jpg");

    // Replaced by another file of the same bytes, size and time (a new inode): read again.
    const QString twin = tree.file("twin.tmp", "twin-1");
    setModified(twin);
    // rename() puts the twin in place of "a.jpg" with its own inode; writing into the existing
    // file would have kept the old one.
    ASSERT_EQ(::rename(QFile::encodeName(twin).constData(), QFile::encodeName(a).constData()), 0);
    EXPECT_EQ(find(photos).size(), 1);
    // Opened so far: both files in the first run, then "a.jpg" after the rewrite and again after
    // the replacement. "b.jpg" was read once and came from the cache afterwards.
    EXPECT_EQ(hashing->hashed().size(), 4);
}

TEST_F(ExactDuplicates, AFileThatNoLongerHasItsImportedSizeTakesNoPart)
{
    const QString a = tree.file("a.jpg", "short");
    // Made while the file holds 5 bytes, so the recorded size no longer fits once the file is
    // rewritten with 10. By present content alone it would pair with "b.jpg".
    PhotoItem grown = fileAt(a);
    grown.sha256 = QString(64, 'c'); // also when a hash is stored for it
    tree.file("a.jpg", "now longer");
    const PhotoItem twin = fileAt(tree.file("b.jpg", "now longer"));
    EXPECT_TRUE(find({grown, twin}).isEmpty());
    EXPECT_FALSE(progress.computedHashes.contains("a.jpg"));
    EXPECT_TRUE(progress.computedHashes.contains("b.jpg"));
    EXPECT_TRUE(cache.fileHashes({fileHashCacheKey(grown)}).isEmpty());
}

TEST_F(ExactDuplicates, NeverGroupsAFileWithItself)
{
    const QString original = tree.file("photos/IMG_1.JPG", "content");
    const QString copy = tree.file("backup/IMG_1 copy.JPG", "content");
    const QString hardLink = tree.hardLink("linked/IMG_1.JPG", "photos/IMG_1.JPG");
    const QString symlink = tree.symlink("alias.JPG", original);
    const QString dotted = tree.path("photos/./IMG_1.JPG");
    // Four paths lead to one inode: the original, a hard link, a symbolic link and a path with a
    // "." step. Comparing path strings would not show this, and the file is to be read once for
    // all four.
    const QList<PhotoItem> photos = {fileAt(original, "original"), fileAt(hardLink, "hard"),
                                     fileAt(symlink, "symlink"), fileAt(dotted, "dotted")};
    EXPECT_TRUE(find(photos).isEmpty());
    EXPECT_EQ(hashing->hashed().size(), 1);

    const QList<PhotoGroup> withCopy = find(photos + QList<PhotoItem>{fileAt(copy, "copy")});
    // The first of the four in the list stands for the file, so the real copy pairs with
    // "original" alone.
    EXPECT_EQ(idGroups(withCopy), (QList<QStringList>{{"copy", "original"}}));
}

TEST_F(ExactDuplicates, SkipsFilesWithoutAHashAndPublishesEveryTenFiles)
{
    QList<PhotoItem> photos;
    for (int i = 0; i < 25; ++i)
        photos << fileAt(
            tree.file(QStringLiteral("f%1.jpg").arg(i), i < 3 ? "same" : QByteArray::number(i)));
    hashing->failing = {"f1.jpg"};
    const QList<PhotoGroup> groups = find(photos);
    EXPECT_EQ(idGroups(groups), (QList<QStringList>{{"f0.jpg", "f2.jpg"}}));
    EXPECT_FALSE(progress.computedHashes.contains("f1.jpg"));
    EXPECT_EQ(progress.computedHashes.size(), 24);
    // Reports come after 10 and 20 files, after the last five, and once more at the end. The
    // failed file counts as processed, hence 25 here but 24 hashes above. The first progress value
    // is 10 / 25 = 0.4.
    EXPECT_EQ(progress.processedValues, (std::vector<std::int64_t>{10, 20, 25, 25}));
    EXPECT_EQ(progress.phases, QStringList{"Hashing 25 files…"});
    ASSERT_EQ(progress.progressValues.size(), 4u);
    EXPECT_EQ(progress.progressValues[0], 0.4);
}

TEST_F(ExactDuplicates, AStoppedRunHashesNothingMoreAndReturnsWhatItHas)
{
    const QString a = tree.file("a.jpg", "x");
    const QString b = tree.file("b.jpg", "x");
    PhotoItem known = fileAt(a);
    known.sha256 = QString(64, 'b');
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(find({known, fileAt(b)}, stop.get_token()).isEmpty());
    EXPECT_TRUE(hashing->hashed().isEmpty());
    // The stored hash of "a.jpg" is still published after the stop. "b.jpg" has none and is not
    // read, so the two equal files cannot be paired.
    EXPECT_EQ(progress.computedHashes.keys(), QStringList{"a.jpg"});
    EXPECT_EQ(progress.progressValues.back(), 1.0);
}

TEST_F(ExactDuplicates, CacheKeyNamesThePathAndTheStateOfTheFile)
{
    const QString path = tree.file("dir/IMG.JPG", "12345");
    // The path takes a detour through ".." and "."; the key must still carry the plain path that
    // tree.file() returned.
    PhotoItem photo = fileAt(tree.path("dir/../dir/./IMG.JPG"), "id-1");
    photo.fileSize = 99; // the recorded size, whatever the file holds now
    const std::optional<FileStatus> status = readFileStatus(*photo.fileURL);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size, 5);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The size comes from the file, 5, and not from the recorded 99; both times are in
    // nanoseconds. The change time is what tells apart a rewrite whose size and modification time
    // were put back.
    EXPECT_EQ(fileHashCacheKey(photo),
              QStringLiteral("file-hash-v2|source:%1|device:%2|inode:%3|bytes:5|modified:%4|"
                             "changed:%5")
                  .arg(path)
                  .arg(info.st_dev)
                  .arg(info.st_ino)
                  .arg(std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec)
                  .arg(std::int64_t(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec));

    // With no file to ask, the key falls back on the recorded date and size and leaves out device,
    // inode and change time. The date counts in seconds from the start of 2001 UTC, so twelve
    // seconds past that midnight gives 12.0.
    photo.fileURL = QUrl::fromLocalFile(tree.path("missing.JPG"));
    photo.modificationDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0, 12), Qt::UTC);
    EXPECT_EQ(fileHashCacheKey(photo),
              "file-hash-v2|source:" + tree.path("missing.JPG") + "|modified:12.0|bytes:99");
    // Without a URL the photo's id takes the place of the path, and a missing date reads 0.0.
    photo.fileURL.reset();
    photo.modificationDate.reset();
    EXPECT_EQ(fileHashCacheKey(photo), "file-hash-v2|source:id-1|modified:0.0|bytes:99");
}

TEST_F(ExactDuplicates, ContentKeysForTheTwoSides)
{
    const QString a = tree.file("left/a.jpg", "shared");
    const QString b = tree.file("right/b.jpg", "shared");
    const QString link = tree.hardLink("right/a-again.jpg", "left/a.jpg");
    PhotoItem undated = libraryAsset("lib", "IMG_9.HEIC", 0, std::nullopt);
    const QList<PhotoItem> photos = {fileAt(a, "a"), undated, fileAt(b, "b"),
                                     fileAt(link, "a-again")};
    ComparisonRunContext run{
        .progress = progress, .hashingService = hashing, .analysisCache = &cache};
    const QHash<QString, QString> keys = computeContentKeys(photos, run);
    // A missing date and a size of 0 both read 0 here, whereas libraryMetadataKey writes "none"
    // and "na", so the two kinds of key cannot be mixed.
    EXPECT_EQ(keys.value("lib"), "library:IMG_9.HEIC|4032x3024|0|0");
    EXPECT_TRUE(keys.value("a").startsWith("file:"));
    EXPECT_EQ(keys.value("a"), keys.value("b"));
    // The hard link repeats a file already in the list and gets no key, so a lookup has to allow
    // for a missing entry. It still counts as processed: four photos, three keys.
    EXPECT_FALSE(keys.contains("a-again"));
    EXPECT_EQ(progress.phases, QStringList{"Computing file hashes…"});
    EXPECT_EQ(progress.totals, std::vector<std::int64_t>{4});
    EXPECT_EQ(progress.processedValues, (std::vector<std::int64_t>{0, 2, 4}));
}

} // namespace
} // namespace orvanta

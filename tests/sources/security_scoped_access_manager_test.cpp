/*
 * Exercises bookmark data for folders and the manager that stores it and starts access, using the
 * real bookmark layer on folders in a temporary directory. A subclass of that layer logs each
 * attempt to start access and can refuse chosen paths, which lets the tests tell a held access
 * from a repeated one. Each test gets its own directory, bookmark layer and manager. Bookmark data
 * has to be taken while its folder still exists, so the tests create it first and only then remove
 * or replace folders.
 */
#include "platform/bookmarks.h"
#include "sources/security_scoped_access_manager.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace orvanta {
namespace {

// The real bookmark layer, with access starts counted and failures injected (tests run as root).
class CountingBookmarks : public Bookmarks {
public:
    bool startAccessing(const QString& path) override
    {
        // Logged before the refusal is looked up, so refused attempts count too. The real start
        // still has to succeed for a path that is not refused.
        starts.append(path);
        return !refused.contains(path) && Bookmarks::startAccessing(path);
    }
    // In call order, with repeats kept.
    QStringList starts;
    // Compared as plain strings, so an entry must be spelled exactly as the manager passes the
    // path.
    QStringList refused;
};

class AccessTest : public ::testing::Test {
protected:
    // Creates the folder if needed and returns its path. Asking again for an existing name is
    // harmless, because mkpath succeeds on a folder that is already there.
    QString folder(const QString& name)
    {
        const QString path = root.path() + '/' + name;
        QDir().mkpath(path);
        return path;
    }
    // Puts a different folder at `path`, keeping the old one aside so its inode is not reused.
    void replaceFolder(const QString& path)
    {
        // A failed ASSERT returns from this helper only, and the calling test carries on.
        ASSERT_TRUE(QDir().rename(path, path + "-old"));
        ASSERT_TRUE(QDir().mkpath(path));
    }
    static QUrl url(const QString& path) { return QUrl::fromLocalFile(path); }

    QTemporaryDir root;
    // Must stay above the manager, which is built from this object, and is then also destroyed
    // after it.
    CountingBookmarks bookmarks;
    SecurityScopedAccessManager manager{bookmarks};
};

TEST_F(AccessTest, BookmarkDataNamesTheCanonicalPathAndNoticesAnotherFolderAtIt)
{
    const QString real = folder("real");
    ASSERT_TRUE(QFile::link(real, root.path() + "/link"));

    // Reaches the folder through a link and a redundant dot segment. The bookmark must name the
    // folder itself, not this spelling.
    const auto data = bookmarks.bookmarkData(root.path() + "/link/./");
    ASSERT_TRUE(data);
    auto resolved = bookmarks.resolve(*data);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, QDir(real).canonicalPath());
    EXPECT_FALSE(resolved->isStale);

    // The path stays the same but now holds a different folder, which is what makes the old data
    // stale.
    replaceFolder(real);
    resolved = bookmarks.resolve(*data);
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(resolved->isStale);

    QDir(real).removeRecursively();
    resolved = bookmarks.resolve(*data);
    ASSERT_TRUE(resolved) << "a vanished path still resolves; callers test existence";
    EXPECT_FALSE(QFileInfo::exists(resolved->path));

    // A missing folder and an empty path give no data at all, so callers must test the result
    // before using it.
    EXPECT_FALSE(bookmarks.bookmarkData(root.path() + "/missing"));
    EXPECT_FALSE(bookmarks.bookmarkData(QString()));
}

TEST_F(AccessTest, ForeignOrDamagedBookmarkDataDoesNotResolve)
{
    const auto good = bookmarks.bookmarkData(folder("a"));
    ASSERT_TRUE(good);

    QByteArray otherVersion = *good;
    // Byte 5 is the low byte of the big-endian 16-bit version, so adding one changes the version
    // and nothing else.
    otherVersion[5] = char(otherVersion[5] + 1); // the version follows the 4-byte magic
    QByteArray relative;
    {
        // The inner scope ends the stream before the bytes are used.
        QDataStream out(&relative, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        // Written raw because the stream operator would put a length in front of the four bytes.
        out.writeRawData("ORVB", 4);
        // Has the full set of fields, so the relative path is what is left to reject it.
        out << quint16(1) << QString("relative/path") << quint64(1) << quint64(2);
    }
    // Covers empty input, foreign text, a record cut short by three bytes and a whole record with
    // extra bytes after it. Data must therefore match from beginning to end, not just start
    // correctly.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("not a bookmark"),
        good->left(good->size() - 3),
        *good + "trailing",
        otherVersion,
        relative,
    };
    for (const QByteArray& data : cases)
        EXPECT_FALSE(bookmarks.resolve(data)) << data.toHex().toStdString();
}

TEST_F(AccessTest, AccessStartsOncePerKeyAndAFailedStartIsRetried)
{
    const QString path = folder("photos");
    EXPECT_TRUE(manager.startAccessing(url(path)));
    // No folder named sub exists, so the path is tidied as text. It reduces to the folder already
    // held, and no second start is logged.
    EXPECT_TRUE(manager.startAccessing(url(path + "/./sub/..")));
    EXPECT_EQ(bookmarks.starts, QStringList{path});

    const QString refused = folder("refused");
    bookmarks.refused = {refused};
    // Both refused calls reach the bookmark layer. Had the first failure been remembered as held
    // access, the second would return true without trying.
    EXPECT_FALSE(manager.startAccessing(url(refused)));
    EXPECT_FALSE(manager.startAccessing(url(refused)));
    EXPECT_EQ(bookmarks.starts.count(refused), 2) << "nothing recorded, so it is tried again";
    bookmarks.refused.clear();
    EXPECT_TRUE(manager.startAccessing(url(refused)));

    EXPECT_FALSE(manager.startAccessing(url(root.path() + "/missing")));
}

TEST_F(AccessTest, RegisteringStoresOneEntryPerFolderWithTheLatestData)
{
    const QString path = folder("photos");
    manager.registerBookmark(url(path));
    const QList<QByteArray> first = manager.allBookmarks();
    ASSERT_EQ(first.size(), 1);

    // Changes the folder behind the path, so registering it again yields different data under the
    // same key.
    replaceFolder(path);
    manager.registerBookmark(url(path + "/."));
    const QList<QByteArray> second = manager.allBookmarks();
    ASSERT_EQ(second.size(), 1);
    EXPECT_NE(second, first);
    // Bookmarking an unchanged folder twice gives equal bytes, so fresh data can serve as the
    // expected value.
    EXPECT_EQ(second.first(), *bookmarks.bookmarkData(path));
    EXPECT_EQ(bookmarks.starts, QStringList{path}) << "access was already held";

    manager.registerBookmark(url(root.path() + "/missing"));
    EXPECT_EQ(manager.allBookmarks().size(), 1);
    EXPECT_EQ(bookmarks.starts.size(), 1) << "no bookmark, no access";
}

TEST_F(AccessTest, RestoreSkipsVanishedFoldersAndRefreshesStaleData)
{
    EXPECT_FALSE(manager.restoreBookmarks({}));
    EXPECT_TRUE(manager.allBookmarks().isEmpty());

    const QString kept = folder("kept");
    const QString gone = folder("gone");
    const QString moved = folder("moved");
    // All three are taken while the folders exist. After the removal below there would be no data
    // for the gone folder to dereference.
    const QByteArray keptData = *bookmarks.bookmarkData(kept);
    const QByteArray goneData = *bookmarks.bookmarkData(gone);
    const QByteArray staleData = *bookmarks.bookmarkData(moved);
    QDir(gone).removeRecursively();
    replaceFolder(moved);

    // One reachable entry is enough for true, while a vanished folder and unreadable data count
    // for nothing.
    EXPECT_FALSE(manager.hasReachableBookmark({goneData, "junk"}));
    EXPECT_TRUE(manager.hasReachableBookmark({goneData, keptData}));
    EXPECT_TRUE(manager.allBookmarks().isEmpty()) << "looking changes nothing";
    EXPECT_TRUE(bookmarks.starts.isEmpty());

    // Four entries go in and two come out: the vanished folder and the junk are dropped, and the
    // stale entry is replaced.
    EXPECT_TRUE(manager.restoreBookmarks({goneData, "junk", keptData, staleData}));
    QList<QByteArray> stored = manager.allBookmarks();
    // Both lists are sorted because the order of the stored bookmarks is not part of what is
    // tested.
    std::sort(stored.begin(), stored.end());
    // Taken again after the replacement, so it describes the new folder at that path.
    QList<QByteArray> expected{keptData, *bookmarks.bookmarkData(moved)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);
    EXPECT_FALSE(stored.contains(staleData));
    EXPECT_FALSE(bookmarks.starts.contains(gone));
}

TEST_F(AccessTest, RestoreIsFalseWhenNoAccessCanBeStarted)
{
    const QString path = folder("locked");
    const QByteArray data = *bookmarks.bookmarkData(path);
    bookmarks.refused = {path};
    // The folder exists and its data is good, so the refused start alone makes this false.
    EXPECT_FALSE(manager.restoreBookmarks({data}));
    EXPECT_EQ(manager.allBookmarks(), QList<QByteArray>{data}) << "the bookmark is kept";
    bookmarks.refused.clear();
    // The failed start was not recorded as held access, so the same data works once the refusal is
    // lifted.
    EXPECT_TRUE(manager.restoreBookmarks({data}));
}

} // namespace
} // namespace orvanta

/*
 * Checks when two paths or URLs count as one file. FileIdentity::of is tested first, against real
 * files, links and a missing path. Its answers then serve as the expected values for
 * FileIdentityReader, which has to give the same path and inode for each input while one reader is
 * reused throughout.
 */
#include "common/file_identity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace orvanta {
namespace {

QString makeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
}

TEST(FileIdentity, EverySpellingOfAFileIsOneFileAndAnotherFileIsNot)
{
    const QString home = QDir::homePath();
    const QString file = makeFile(home + "/Photos/a b.jpg");
    const QString other = makeFile(home + "/Photos/c.jpg");
    ASSERT_TRUE(QFile::link(home + "/Photos", home + "/Linked"));
    // A hard link has a path of its own, so only the shared inode can show that it is the same
    // file.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(home + "/hard.jpg").constData()),
              0);

    const FileIdentity original = FileIdentity::of(file);
    ASSERT_TRUE(original.inode.has_value());
    // Photos/x does not exist, so the second spelling matches only if "x/.." is removed from the
    // text before the file is looked up.
    const FileIdentity spellings[] = {
        FileIdentity::of(home + "/Photos/./a b.jpg"),
        FileIdentity::of(home + "/Photos/x/../a b.jpg"),
        FileIdentity::of(home + "/Linked/a b.jpg"),
        FileIdentity::of(QUrl(QStringLiteral("file://") + home + "/Photos/a%20b.jpg")),
        FileIdentity::of(home + "/hard.jpg"),
    };
    for (const FileIdentity& spelling : spellings)
        EXPECT_TRUE(original.sameFile(spelling)) << spelling.path.toStdString();
    EXPECT_EQ(spellings[2].path, original.path) << "symlinks resolve to the canonical path";
    EXPECT_FALSE(original.sameFile(FileIdentity::of(other)));
}

TEST(FileIdentity, AMissingFileIsKnownByItsCleanedPath)
{
    // Without a file there is no inode to compare, so equality rests on the path after "." and
    // "x/.." are removed.
    const FileIdentity gone = FileIdentity::of(QStringLiteral("/nowhere/./x/../photo.jpg"));
    EXPECT_EQ(gone.path, QStringLiteral("/nowhere/photo.jpg"));
    EXPECT_FALSE(gone.inode.has_value());
    EXPECT_TRUE(gone.sameFile(FileIdentity::of(QUrl::fromLocalFile("/nowhere/photo.jpg"))));
    EXPECT_TRUE(FileIdentity::of(QString()).path.isEmpty());
}

TEST(FileIdentityReader, GivesWhatFileIdentityGivesForEverySpelling)
{
    const QString home = QDir::homePath();
    const QString file = makeFile(home + "/Reader/Photos/a b.jpg");
    makeFile(home + "/Reader/Photos/c.jpg");
    ASSERT_TRUE(QFile::link(home + "/Reader/Photos", home + "/Reader/Linked"));
    ASSERT_TRUE(QFile::link(file, home + "/Reader/Photos/link.jpg"));
    // The target of this link is never created, so the link exists but leads nowhere.
    ASSERT_TRUE(QFile::link(home + "/Reader/nowhere.jpg", home + "/Reader/Photos/dangling.jpg"));

    // Linked points to its sibling Photos, so "Linked/.." is the Reader folder whether the link is
    // followed first or the text is shortened first.
    const QString paths[] = {
        file,
        home + "/Reader/Photos/c.jpg",
        home + "/Reader/Linked/a b.jpg",
        home + "/Reader/Linked/c.jpg",
        home + "/Reader/Photos/link.jpg",
        home + "/Reader/Photos/dangling.jpg",
        home + "/Reader/Photos/./a b.jpg",
        home + "/Reader/Linked/../Photos/c.jpg",
        home + "/Reader/Photos//c.jpg",
        home + "/Reader/Photos/",
        home + "/Reader/Photos/missing.jpg",
        home + "/Reader/Gone/missing.jpg",
        QStringLiteral("relative/c.jpg"),
        QStringLiteral("/"),
        QString(),
    };
    // One reader for all, as the import uses it, so folders resolved earlier are reused.
    FileIdentityReader reader;
    // In the second round the reader has met each path before, so an answer that changes through
    // reuse shows up here.
    for (int round = 0; round < 2; ++round) {
        for (const QString& path : paths) {
            const FileIdentity expected = FileIdentity::of(path);
            const FileIdentity read = reader.of(path);
            EXPECT_EQ(read.path, expected.path) << path.toStdString();
            EXPECT_EQ(read.inode, expected.inode) << path.toStdString();
        }
    }
    // The first URL has to be percent-decoded to reach the file; the second names no local file at
    // all.
    const QUrl urls[] = {QUrl(QStringLiteral("file://") + home + "/Reader/Linked/a%20b.jpg"),
                         QUrl(QStringLiteral("https://example.com/a.jpg"))};
    for (const QUrl& url : urls) {
        EXPECT_EQ(reader.of(url).path, FileIdentity::of(url).path) << url.toString().toStdString();
        EXPECT_EQ(reader.of(url).inode, FileIdentity::of(url).inode);
    }
}

} // namespace
} // namespace orvanta

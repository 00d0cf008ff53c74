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
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(home + "/hard.jpg").constData()),
              0);

    const FileIdentity original = FileIdentity::of(file);
    ASSERT_TRUE(original.inode.has_value());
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
    const FileIdentity gone = FileIdentity::of(QStringLiteral("/nowhere/./x/../photo.jpg"));
    EXPECT_EQ(gone.path, QStringLiteral("/nowhere/photo.jpg"));
    EXPECT_FALSE(gone.inode.has_value());
    EXPECT_TRUE(gone.sameFile(FileIdentity::of(QUrl::fromLocalFile("/nowhere/photo.jpg"))));
    EXPECT_TRUE(FileIdentity::of(QString()).path.isEmpty());
}

} // namespace
} // namespace orvanta

#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {
namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AtomicFile, WritesIntoANewFolderAndReplacesWholly)
{
    const QString path = QDir::homePath() + "/a/b/data.json";
    ASSERT_TRUE(writeFileAtomically(path, "first").has_value());
    ASSERT_TRUE(writeFileAtomically(path, "second").has_value());
    EXPECT_EQ(contents(path), "second");
    EXPECT_EQ(QDir(QDir::homePath() + "/a/b").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(AtomicFile, AFailureIsReportedWithItsReason)
{
    // A file stands where the folder should be.
    const QString blocker = QDir::homePath() + "/blocker";
    ASSERT_TRUE(writeFileAtomically(blocker, "x").has_value());
    const auto written = writeFileAtomically(blocker + "/data.json", "y");
    ASSERT_FALSE(written.has_value());
    EXPECT_FALSE(written.error().isEmpty());
    EXPECT_FALSE(writeFileAtomically(QString(), "y").has_value());
}

TEST(AtomicFile, ReadsOnlyRegularFilesWithinTheCap)
{
    using Kind = FileReadError::Kind;
    const QString home = QDir::homePath();
    ASSERT_TRUE(writeFileAtomically(home + "/small", "12345").has_value());
    EXPECT_EQ(readRegularFile(home + "/small", 5).value(), "12345");
    EXPECT_EQ(readRegularFile(home + "/small", 4).error().kind, Kind::tooLarge);
    EXPECT_EQ(readRegularFile(home + "/missing", 5).error().kind, Kind::notFound);
    EXPECT_EQ(readRegularFile(home, 5).error().kind, Kind::notRegular);

    // Neither a FIFO nor a device is read: the first would block, the second never ends.
    const QString fifo = home + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(readRegularFile(fifo, 5).error().kind, Kind::notRegular);
    ASSERT_TRUE(QFile::link("/dev/zero", home + "/zero"));
    EXPECT_EQ(readRegularFile(home + "/zero", 5).error().kind, Kind::notRegular);
}

} // namespace
} // namespace orvanta

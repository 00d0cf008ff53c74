#include "common/atomic_file.h"

#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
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

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The names in a folder, hidden ones included.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Removes the probe however the test ends.
struct ProbeInstalled {
    explicit ProbeInstalled(AtomicWriteProbe probe) { setAtomicWriteProbe(std::move(probe)); }
    ~ProbeInstalled() { setAtomicWriteProbe({}); }
};

TEST(AtomicFile, AFullDiskFailsTheWriteAndKeepsTheOldFile)
{
    test::SmallDisk disk(QDir::homePath() + "/disk", 64);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.why().toStdString()
                     << " (EveryFailingStepIsReported… injects the failure instead)";
    // A small file, as a saved session is: smaller than any write buffer.
    const QString path = disk.path("session.json");
    const QByteArray before(2703, 'a');
    ASSERT_TRUE(writeFileAtomically(path, before).has_value());
    disk.fill();

    const auto written = writeFileAtomically(path, QByteArray(2708, 'b'));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), systemText(ENOSPC));
    EXPECT_EQ(contents(path), before);
    EXPECT_EQ(namesIn(disk.path({})), (QStringList{".filler", "session.json"}));
    // Nor is a new file left behind, empty or cut short.
    EXPECT_FALSE(writeFileAtomically(disk.path("history.json"), "[]").has_value());
    EXPECT_FALSE(QFileInfo::exists(disk.path("history.json")));

    disk.release();
    ASSERT_TRUE(writeFileAtomically(path, QByteArray(2708, 'b')).has_value());
    EXPECT_EQ(contents(path), QByteArray(2708, 'b'));
}

TEST(AtomicFile, EveryFailingStepIsReportedAndLeavesTheOldFile)
{
    using Step = AtomicWriteStep;
    const struct {
        Step step;
        int error;
        bool replaced; // the new bytes were in place when the step failed
    } cases[] = {
        {Step::create, ENOSPC, false}, {Step::write, ENOSPC, false},  {Step::write, EIO, false},
        {Step::sync, ENOSPC, false},   {Step::sync, EIO, false},      {Step::close, EIO, false},
        {Step::rename, EXDEV, false},  {Step::syncFolder, EIO, true},
    };
    const QString folder = QDir::homePath() + "/app";
    const QString path = folder + "/cleanup_history.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.step) << " " << c.error);
        ASSERT_TRUE(writeFileAtomically(path, "old").has_value());
        QString seen;
        ProbeInstalled probe([&](Step step, const QString& target) {
            seen = target;
            return step == c.step ? c.error : 0;
        });
        const auto written = writeFileAtomically(path, "new bytes");
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(), systemText(c.error));
        EXPECT_EQ(seen, path);
        EXPECT_EQ(contents(path), c.replaced ? "new bytes" : "old");
        EXPECT_EQ(namesIn(folder), QStringList{"cleanup_history.json"});
    }
}

TEST(AtomicFile, ACrashAtAnyStepLeavesTheOldFileOrTheNewOneWhole)
{
    using Step = AtomicWriteStep;
    const QString path = QDir::homePath() + "/app/session.json";
    ASSERT_TRUE(writeFileAtomically(path, QByteArray(5000, 'o')).has_value());
    const QByteArray after(7000, 'n');
    // What a crash right before each step would leave on disk.
    QList<Step> steps;
    ProbeInstalled probe([&](Step step, const QString&) {
        steps.append(step);
        const QByteArray now = contents(path);
        EXPECT_EQ(now, step == Step::syncFolder ? after : QByteArray(5000, 'o'));
        return 0;
    });
    ASSERT_TRUE(writeFileAtomically(path, after).has_value());
    // The data is on disk before it takes the name, and the name is made lasting after.
    EXPECT_EQ(steps, (QList<Step>{Step::create, Step::write, Step::sync, Step::close, Step::rename,
                                  Step::syncFolder}));
    EXPECT_EQ(contents(path), after);
}

TEST(AtomicFile, KeepsPermissionsAndWritesThroughALinkToAFileOnly)
{
    const QString home = QDir::homePath();
    const QString path = home + "/private.json";
    ASSERT_TRUE(writeFileAtomically(path, "1").has_value());
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    ASSERT_TRUE(writeFileAtomically(path, "2").has_value());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    ASSERT_TRUE(QFile::link(path, home + "/link.json"));
    ASSERT_TRUE(writeFileAtomically(home + "/link.json", "3").has_value());
    EXPECT_TRUE(QFileInfo(home + "/link.json").isSymLink());
    EXPECT_EQ(contents(path), "3");

    // A link to anything but a regular file (here a FIFO of the test's own, never a device of
    // the system's, which a faulty writer running as root could replace) is replaced itself;
    // what it leads to stays what it was.
    const QString fifo = home + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, home + "/fifo.json"));
    ASSERT_TRUE(writeFileAtomically(home + "/fifo.json", "4").has_value());
    ASSERT_FALSE(QFileInfo(home + "/fifo.json").isSymLink()); // reading a FIFO would block
    EXPECT_EQ(contents(home + "/fifo.json"), "4");
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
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

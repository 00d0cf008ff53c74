/*
 * Moves real files with moveToTrash and reads back both halves of what it leaves: the entry under
 * files and the .trashinfo record under info. recordedPlace decodes the record so that the tests
 * can compare it with the path the file came from. The cases cover names that need encoding, names
 * already taken, very long names, a missing file, and a file on another volume, whose recorded
 * place is relative.
 */
#include "platform/trash.h"

#include "common/atomic_file.h"
#include "support/file_tree.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {
namespace {

// The original place recorded in the Trash entry of a trashed file, decoded.
QByteArray recordedPlace(const QString& trashedPath)
{
    const QFileInfo trashed(trashedPath);
    // The files and info folders lie side by side, so the record is reached by going up one level
    // from the entry.
    const QString info = trashed.dir().absolutePath() + "/../info/" + trashed.fileName() +
                         QStringLiteral(".trashinfo");
    const auto bytes = readRegularFile(info, 1 << 16);
    if (!bytes)
        return {};
    const QList<QByteArray> lines = bytes->split('\n');
    // value() gives an empty array for a line that is not there, so a short record ends in the
    // empty result instead of an access out of range. The three lines are accepted in this order
    // only.
    if (lines.value(0) != "[Trash Info]" || !lines.value(2).startsWith("DeletionDate="))
        return {};
    if (!lines.value(1).startsWith("Path="))
        return {};
    // Decoding yields raw file name bytes: two%0Alines.jpg becomes a name with a line feed in it,
    // which could not stand unencoded in a record made of lines.
    return QByteArray::fromPercentEncoding(lines.value(1).mid(5));
}

TEST(Trash, EntriesRecordTheOriginalPlaceSoThatItCanBeRestored)
{
    test::FileTree tree;
    for (const QString& name :
         {QStringLiteral("plain.jpg"), QStringLiteral("two\nlines.jpg"),
          QStringLiteral("50% off #1.jpg"), QStringLiteral("caf\u00e9 \u2713.jpg")}) {
        const QString original = tree.file("photos/" + name, "content");
        const auto trashed = moveToTrash(original);
        ASSERT_TRUE(trashed) << trashed.error().message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(original));
        EXPECT_TRUE(trashed->startsWith(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            "/Trash/files/"));
        // Compared as the bytes of the name on disk, because that is what the record encodes.
        EXPECT_EQ(recordedPlace(*trashed), QFile::encodeName(original)) << name.toStdString();
    }

    const auto missing = moveToTrash(tree.path("photos/missing.jpg"));
    EXPECT_FALSE(missing);
}

TEST(Trash, EqualNamesTakeFreeNamesAndNeverReplaceAnEntry)
{
    test::FileTree tree;
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    const QString first = tree.file("one/a.jpg", "first");
    ASSERT_TRUE(moveToTrash(first));
    // An entry left without its record, and a record left without its entry: both names stay
    // taken.
    ASSERT_TRUE(QFile(trash + "/files/a.jpg-0001").open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(trash + "/info/a.jpg-0002.trashinfo").open(QIODevice::WriteOnly));

    const QString second = tree.file("two/a.jpg", "second");
    const auto trashed = moveToTrash(second);
    ASSERT_TRUE(trashed) << trashed.error().message.toStdString();
    // a.jpg is taken by the first file, -0001 by a lone entry and -0002 by a lone record, so -0003
    // is the first name that is free in both folders.
    EXPECT_EQ(*trashed, trash + "/files/a.jpg-0003");
    EXPECT_EQ(recordedPlace(*trashed), QFile::encodeName(second));
    // The first file's record and content must be as they were, though a second file of the same
    // name came after it.
    EXPECT_EQ(recordedPlace(trash + "/files/a.jpg"), QFile::encodeName(first));
    EXPECT_EQ(readRegularFile(trash + "/files/a.jpg", 64).value_or(""), "first");
    EXPECT_EQ(readRegularFile(*trashed, 64).value_or(""), "second");
    EXPECT_FALSE(QFile::exists(trash + "/info/a.jpg-0001.trashinfo"))
        << "a failed attempt takes its record away again";
    const QByteArray info = readRegularFile(trash + "/info/a.jpg-0003.trashinfo", 1024).value();
    EXPECT_TRUE(QRegularExpression("^\\[Trash Info\\]\nPath=[^\n]+\nDeletionDate="
                                   "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$")
                    .match(QString::fromUtf8(info))
                    .hasMatch())
        << info.toStdString();
}

// Names up to the file system's 255 bytes go, though a record adds ".trashinfo" and a second
// entry of one name "-0001": the entry's name is shortened at a character's start, keeping its
// extension, and the record keeps the whole original place.
TEST(Trash, AFileWithTheLongestNameGoesWithAShortenedEntryName)
{
    test::FileTree tree;
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    // 83 three-byte characters and ".jpg": 253 bytes, with a cut that falls inside a character.
    const QString name = QString(83, QChar(0x3042)) + QStringLiteral(".jpg");
    ASSERT_EQ(QFile::encodeName(name).size(), 253);
    // Both rounds use the same long name, so the second also needs a number and has to be cut
    // further. The folder's name serves as the content and tells the two files apart.
    for (const char* folder : {"one", "two"}) {
        SCOPED_TRACE(folder);
        const QString original = tree.file(QLatin1String(folder) + '/' + name, folder);
        const auto trashed = moveToTrash(original);
        ASSERT_TRUE(trashed) << trashed.error().message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(original));
        EXPECT_EQ(readRegularFile(*trashed, 64).value_or(""), folder);
        EXPECT_EQ(recordedPlace(*trashed), QFile::encodeName(original));
        const QByteArray entry = QFile::encodeName(QFileInfo(*trashed).fileName());
        // sizeof counts the closing zero, hence the - 1. The suffix takes 10 bytes, which leaves
        // at most 245 for the entry's own name.
        EXPECT_LE(entry.size() + qsizetype(sizeof(".trashinfo") - 1), 255);
        // A character cut in two decodes to a replacement character, which encodes to other bytes,
        // so the round trip would no longer match.
        EXPECT_TRUE(QString::fromUtf8(entry).toUtf8() == entry) << "cut inside a character";
        EXPECT_TRUE(
            QFileInfo::exists(trash + "/info/" + QFileInfo(*trashed).fileName() + ".trashinfo"));
    }
    // 80 characters of three bytes and .jpg make 244 bytes; 81 would make 247, over the 245
    // allowed. With -0001 added, 78 characters make 243 and 79 would make 246.
    const QString shortened = QString(80, QChar(0x3042)) + QStringLiteral(".jpg");
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/" + shortened));
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/" + QString(78, QChar(0x3042)) +
                                  QStringLiteral(".jpg-0001")));
}

TEST(Trash, AFileThatIsGoneIsReportedAndLeavesNoRecord)
{
    test::FileTree tree;
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    const auto missing = moveToTrash(tree.path("photos/missing.jpg"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message.contains("No such file"))
        << missing.error().message.toStdString();
    EXPECT_EQ(missing.error().reason, TrashFailure::Reason::noLongerExists);
    // A record left behind would keep its name taken for later files, as the test of equal names
    // shows.
    EXPECT_FALSE(QFile::exists(trash + "/info/missing.jpg.trashinfo"));
}

TEST(Trash, AFileOnAnotherVolumeGoesToThatVolumesTrashWithARelativePlace)
{
    // Any writable file system other than the data folder's serves; /dev/shm is one on most
    // machines.
    struct stat shm {
    }, data{};
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // st_dev tells file systems apart. If both folders are on the same one, the file would not be
    // on another volume and the test would show nothing.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(dataHome), &data) != 0 ||
        shm.st_dev == data.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system";
    QTemporaryDir folder(QStringLiteral("/dev/shm/orvanta-trash-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    // The trash folder on /dev/shm outlives the test and may hold other entries. A random name
    // stays free there, so the entry gets exactly this name with no number added.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + ".jpg";
    const QString original = folder.filePath(name);
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const auto trashed = moveToTrash(original);
    ASSERT_TRUE(trashed) << trashed.error().message.toStdString();
    const QString trash = QStringLiteral("/dev/shm/.Trash-%1").arg(::getuid());
    EXPECT_EQ(*trashed, trash + "/files/" + name);
    EXPECT_FALSE(QFileInfo::exists(original));
    // The place is recorded from the top of the volume, /dev/shm: the temporary folder's name, a
    // slash and the file's name, without a leading slash.
    EXPECT_EQ(recordedPlace(*trashed),
              QFile::encodeName(QFileInfo(folder.path()).fileName() + u'/' + name));
    // The temporary folder removes only itself. The entry and its record lie outside it, so they
    // are deleted here.
    QFile::remove(*trashed);
    QFile::remove(trash + "/info/" + name + ".trashinfo");
}

} // namespace
} // namespace orvanta

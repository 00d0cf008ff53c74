#include "platform/trash.h"

#include "common/atomic_file.h"
#include "support/file_tree.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The original place recorded in the Trash entry of a trashed file, decoded.
QByteArray recordedPlace(const QString& trashedPath)
{
    const QFileInfo trashed(trashedPath);
    const QString info = trashed.dir().absolutePath() + "/../info/" + trashed.fileName() +
                         QStringLiteral(".trashinfo");
    const auto bytes = readRegularFile(info, 1 << 16);
    if (!bytes)
        return {};
    const QList<QByteArray> lines = bytes->split('\n');
    if (lines.value(0) != "[Trash Info]" || !lines.value(2).startsWith("DeletionDate="))
        return {};
    if (!lines.value(1).startsWith("Path="))
        return {};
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
        ASSERT_TRUE(trashed) << trashed.error().toStdString();
        EXPECT_FALSE(QFileInfo::exists(original));
        EXPECT_TRUE(trashed->startsWith(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            "/Trash/files/"));
        EXPECT_EQ(recordedPlace(*trashed), QFile::encodeName(original)) << name.toStdString();
    }

    const auto missing = moveToTrash(tree.path("photos/missing.jpg"));
    EXPECT_FALSE(missing);
}

} // namespace
} // namespace orvanta

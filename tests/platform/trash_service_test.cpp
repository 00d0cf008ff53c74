/*
 * Runs the trash service on real files and looks at what arrives in the trash's files and info
 * folders, for single files and for a batch with a repeated path and a refused one. The trash is
 * looked for under the generic data location, so XDG_DATA_HOME decides where it lies. The last
 * test checks isInTrashFolder on path strings alone.
 */
#include "platform/trash.h"
#include "platform/trash/trash_service.h"

#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>
#include <unistd.h>

namespace orvanta {
namespace {

// Worked out afresh on each call, because a test here changes XDG_DATA_HOME while the program
// runs.
QString trashFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash");
}

QStringList entries(const QString& folder)
{
    // Hidden and System also bring in dot files, FIFOs and dangling links, so that leftovers of
    // those kinds show up too. Folders are not listed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(SystemTrash, MovesAFileIntoTheHomeTrashWithItsInfo)
{
    test::FileTree tree;
    const QString path = tree.file("pics/IMG_1.JPG", "photo");
    SystemTrashService trash;

    const auto moved = trash.moveToTrash(path);
    ASSERT_TRUE(moved) << moved.error().message.toStdString();
    EXPECT_EQ(*moved, trashFolder() + "/files/IMG_1.JPG");
    EXPECT_FALSE(QFile::exists(path));
    QFile content(*moved);
    ASSERT_TRUE(content.open(QIODevice::ReadOnly));
    EXPECT_EQ(content.readAll(), "photo");
    QFile info(trashFolder() + "/info/IMG_1.JPG.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray text = info.readAll();
    EXPECT_TRUE(text.startsWith("[Trash Info]"));
    EXPECT_TRUE(text.contains("Path=" + QFile::encodeName(path)));

    const auto missing = trash.moveToTrash(tree.path("pics/none.jpg"));
    EXPECT_FALSE(missing);
    // The failed move must add no record. The exact list also needs a trash that was empty when
    // the test began.
    EXPECT_EQ(entries(trashFolder() + "/info"), QStringList{"IMG_1.JPG.trashinfo"});
}

TEST(SystemTrash, MakesTheMissingDataFolderRatherThanMovingIntoTheWorkingDirectory)
{
    test::FileTree tree;
    const QString path = tree.file("a.jpg");
    const QString dataHome = tree.path("fresh/share");
    ::setenv("XDG_DATA_HOME", QFile::encodeName(dataHome).constData(), 1);
    const QString workingDirectory = QDir::currentPath();
    // An empty working directory makes anything wrongly written to a relative path visible in the
    // checks below.
    ASSERT_TRUE(QDir::setCurrent(tree.folder("cwd")));

    const auto moved = SystemTrashService().moveToTrash(path);
    // Put back before the ASSERT, which leaves the test on failure and would otherwise keep the
    // later tests in this folder.
    QDir::setCurrent(workingDirectory);
    ASSERT_TRUE(moved) << moved.error().message.toStdString();
    EXPECT_EQ(*moved, dataHome + "/Trash/files/a.jpg");
    EXPECT_TRUE(entries(tree.path("cwd")).isEmpty());
    EXPECT_TRUE(QDir(tree.path("cwd")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST(SystemTrash, RecyclesManyAtOnceWithoutOneReplacingAnother)
{
    test::FileTree tree;
    QStringList paths;
    // Eight folders with the same five names give 40 files, so each name needs eight different
    // entries in the trash. The contents, folder * 10 + file, run from 0 to 74 without a repeat
    // and tell the files apart afterwards.
    for (int folder = 0; folder < 8; ++folder)
        for (int file = 0; file < 5; ++file)
            paths.append(tree.file(QStringLiteral("d%1/IMG_%2.JPG").arg(folder).arg(file),
                                   QByteArray::number(folder * 10 + file)));
    const QString skipped = paths[3];
    const auto trash = TrashService::system();

    // The first path is given twice but must be moved and counted once: 40 different files less
    // the skipped one leave 39.
    const RecycleOutcome outcome =
        TrashService::recycle(trash, paths + QStringList{paths[0]},
                              [&](qsizetype i) -> std::optional<TrashFailure> {
                                  // value() gives an empty string for an index past the end, such
                                  // as 40 for the repeated path, where paths[i] would be out of
                                  // range.
                                  if (paths.value(i) != skipped)
                                      return std::nullopt;
                                  return TrashFailure("held", TrashFailure::Reason::changed);
                              })
            .result();
    const TrashedPaths& moved = outcome.moved;
    EXPECT_EQ(moved.size(), paths.size() - 1);
    EXPECT_FALSE(moved.contains(skipped));
    EXPECT_TRUE(QFile::exists(skipped));
    ASSERT_EQ(outcome.refused.size(), 1);
    EXPECT_EQ(outcome.refused.value(skipped, TrashFailure("")).reason,
              TrashFailure::Reason::changed);
    QSet<QString> contents;
    for (const QString& target : moved) {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents.insert(QString::fromLatin1(file.readAll()));
    }
    EXPECT_EQ(contents.size(), paths.size() - 1) << "every file kept its own content";
    EXPECT_EQ(entries(trashFolder() + "/info").size(), paths.size() - 1);
}

TEST(SystemTrash, KnowsATrashFolderWhenItSeesOne)
{
    const QString uid = QString::number(::getuid());
    // A .Trash-99999 folder counts only for the user with that number, so its expected result
    // depends on who runs the test. The name a.jpg-0001 looks like a renamed trash entry, but its
    // folder is an ordinary one called files.
    const struct {
        QString path;
        bool trash;
    } cases[] = {
        {"/home/u/.local/share/Trash/files/a.jpg", true},
        {"/media/u/USB/.Trash-" + uid + "/files/a.jpg", true},
        {"/media/u/USB/.Trash/" + uid + "/files/a.jpg", true},
        {"/media/u/USB/.Trash-99999/files/a.jpg", uid == "99999"},
        {"/home/u/work/files/a.jpg-0001", false},
        {"/home/u/Trash/info/a.jpg", false},
        {"a.jpg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInTrashFolder(c.path), c.trash) << c.path.toStdString();
}

} // namespace
} // namespace orvanta

// The organiser: a folder planned into a dated tree, carried out, and undone from the history.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/organizer/history_row_delegate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QListView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// Relative path → SHA-256 of every file under `root` (the organiser's own log files aside).
QMap<QString, QByteArray> tree(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(path),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

TEST(OrganizeJourney, OrganizeAFolderByMovingThenUndoItFromTheHistory)
{
    QTemporaryDir folder;
    const test::PhotoCollection collection =
        test::writePhotoCollection(folder.path() + "/Unsorted");
    const QString destination = folder.path() + "/Sorted";
    QDir().mkpath(destination);
    const auto before = tree(collection.root);
    Journey journey;

    ASSERT_TRUE(journey.menu("Organize", "Organize Folder..."));
    ASSERT_TRUE(journey.waitForScreen(Screen::organize));
    journey.dialogs().folderAnswers.enqueue({collection.root});
    ASSERT_TRUE(journey.click("Choose Folder..."));
    journey.dialogs().folderAnswers.enqueue({destination});
    ASSERT_TRUE(journey.click("Browse..."));
    ASSERT_TRUE(journey.click("Next"));

    ASSERT_TRUE(journey.waitForShown("Scan Complete"));
    ASSERT_TRUE(journey.click("Choose Organization System"));
    ASSERT_TRUE(journey.waitForShown("Choose Organization System"));
    ASSERT_TRUE(journey.click("Next"));
    ASSERT_TRUE(journey.choose("Copy (Safe)", "Move (Fast)"));
    ASSERT_TRUE(journey.click("Generate Preview"));
    ASSERT_TRUE(journey.waitForShown("Execute"));
    ASSERT_TRUE(journey.click("Execute"));
    ASSERT_TRUE(journey.answer("Execute"));
    ASSERT_TRUE(journey.waitForShown("Organize Another Folder"));
    // The tree is verified at the end, and the outcome told.
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().startsWith("Verification Complete"))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("OK"));

    // Every photo moved out of the folder into the dated tree.
    const auto sorted = tree(destination);
    EXPECT_GE(sorted.size(), collection.all().size() - 2); // copies may go to a duplicates folder
    EXPECT_TRUE(tree(collection.root).isEmpty());

    ASSERT_TRUE(journey.openScreen(Screen::organizeHistory));
    QListView* list = nullptr;
    ASSERT_TRUE(journey.waitFor([&] {
        list = journey.findVisible<QListView>();
        return list && list->model()->rowCount() == 1;
    }));
    const QRect row = list->visualRect(list->model()->index(0, 0));
    ASSERT_TRUE(journey.clickAt(list->viewport(), HistoryRowDelegate::undoRect(row).center()));
    ASSERT_TRUE(journey.answer("Undo"));
    // The folder is as it was, file for file, but for the duplicate copies the organisation
    // moved to the Trash (an undo leaves them there): each is in the Trash, recorded with its
    // old path, and its twin is back. The destination holds none of the photos.
    const auto isUndone = [&] {
        const auto now = tree(collection.root);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (now.value(it.key()) != it.value() &&
                !test::trashedNames().contains(QFileInfo(it.key()).fileName()))
                return false;
        return now.size() + test::trashedNames().size() == before.size();
    };
    EXPECT_TRUE(journey.waitFor(isUndone));
    for (const QString& name : test::trashedNames()) {
        const QString original = test::trashedOriginalPath(name);
        EXPECT_TRUE(original.startsWith(collection.root)) << original.toStdString();
        const QByteArray digest = before.value(QDir(collection.root).relativeFilePath(original));
        EXPECT_TRUE(tree(collection.root).values().contains(digest)) << name.toStdString();
    }
    EXPECT_TRUE(tree(destination).isEmpty());
}

} // namespace
} // namespace orvanta

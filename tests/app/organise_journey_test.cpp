// Organising a folder in place by move, removing the folders it emptied on request, and undoing
// it all from the history: the folder ends exactly as it was, modes included.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/organizer/history_row_delegate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orvanta {
namespace {

using test::Journey;

// What the tree below `root` holds: every folder and file (hidden ones too) with its mode, and
// each file's bytes.
struct Entry {
    unsigned mode = 0;
    QByteArray bytes;
    friend bool operator==(const Entry&, const Entry&) = default;
};

QMap<QString, Entry> treeOf(const QString& root)
{
    QMap<QString, Entry> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        Entry entry{unsigned(st.st_mode & 07777), {}};
        if (S_ISREG(st.st_mode)) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            entry.bytes = file.readAll();
        }
        tree.insert(path.mid(root.size() + 1) + (S_ISDIR(st.st_mode) ? "/" : ""), entry);
    }
    return tree;
}

std::string listed(const QMap<QString, Entry>& tree)
{
    QStringList lines;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        lines.append(it.key() + " " + QString::number(it->mode, 8));
    return lines.join(", ").toStdString();
}

// "Shoot" holds a photo and a picture of one name that share one sidecar; "Old/Sub" holds a
// photo in private folders, emptied by the organisation.
QString writeSource(const QString& root)
{
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(root + "/made");
    const QString source = root + "/Photos";
    QDir().mkpath(source + "/Shoot");
    QDir().mkpath(source + "/Old/Sub");
    EXPECT_TRUE(QFile::copy(pairs.first.at(0), source + "/Shoot/IMG_2001.JPG"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    EXPECT_TRUE(picture.save(source + "/Shoot/IMG_2001.PNG", "PNG"));
    QFile sidecar(source + "/Shoot/IMG_2001.xmp");
    EXPECT_TRUE(sidecar.open(QIODevice::WriteOnly));
    sidecar.write("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>\n");
    sidecar.close();
    EXPECT_TRUE(QFile::copy(pairs.second.at(0), source + "/Old/Sub/IMG_2002.JPG"));
    QDir(root + "/made").removeRecursively();
    EXPECT_EQ(::chmod(QFile::encodeName(source + "/Old").constData(), 0700), 0);
    EXPECT_EQ(::chmod(QFile::encodeName(source + "/Old/Sub").constData(), 0750), 0);
    return source;
}

TEST(OrganiseJourney, ByMoveWithASharedSidecarThenTidyThenUndoLeavesTheFolderAsItWas)
{
    QTemporaryDir folder;
    const QString source = writeSource(folder.path());
    const QMap<QString, Entry> before = treeOf(source);
    Journey journey;

    // The folder, organised in place (so by move).
    ASSERT_TRUE(journey.openScreen(Screen::organize));
    journey.dialogs().folderAnswers.enqueue({source});
    ASSERT_TRUE(journey.click("Choose Folder..."));
    ASSERT_TRUE(journey.click("Organize in place"));
    ASSERT_TRUE(journey.click("Next"));
    ASSERT_TRUE(journey.waitForShown("Choose Organization System"));
    ASSERT_TRUE(journey.click("Choose Organization System"));
    ASSERT_TRUE(journey.click("Next"));
    ASSERT_TRUE(journey.click("Generate Preview"));
    ASSERT_TRUE(journey.waitForShown("Execute"));
    ASSERT_TRUE(journey.click("Execute"));
    ASSERT_TRUE(journey.answer("Execute")); // "Confirm Organization"

    // The run ends without errors: the verification; the question about the emptied folders
    // comes only from the completion's button, and its "Cancel" keeps them.
    ASSERT_TRUE(journey.waitForShown("Organization Complete"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("Verification Complete"))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("OK"));
    ASSERT_TRUE(journey.click("Delete Empty Source Folders"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("Delete Empty Folders?"))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("Cancel"));
    journey.settle();
    EXPECT_TRUE(QDir(source + "/Old/Sub").exists());
    EXPECT_TRUE(QDir(source + "/Shoot").isEmpty());
    // The sidecar went once, with the first of its two files.
    QStringList sidecars;
    QDirIterator it(source, {"*.xmp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        sidecars.append(it.next());
    EXPECT_EQ(sidecars.size(), 1) << sidecars.join(", ").toStdString();

    // Asked again from the completion, "Delete" removes them.
    ASSERT_TRUE(journey.click("Delete Empty Source Folders"));
    ASSERT_TRUE(journey.answer("Delete"));
    ASSERT_TRUE(journey.waitFor([&] { return !QDir(source + "/Old").exists(); }));
    EXPECT_FALSE(QDir(source + "/Shoot").exists());

    // The history undoes it.
    ASSERT_TRUE(journey.openScreen(Screen::organizeHistory));
    QListView* list = nullptr;
    ASSERT_TRUE(journey.waitFor([&] {
        for (auto* view : journey.screenWidget()->findChildren<QListView*>())
            if (view->isVisible() && qobject_cast<HistoryListModel*>(view->model()) &&
                view->model()->rowCount() == 1)
                list = view;
        return list != nullptr;
    }));
    const QRect row = list->visualRect(list->model()->index(0, 0));
    ASSERT_TRUE(journey.clickAt(list->viewport(), HistoryRowDelegate::undoRect(row).center()));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("Undo Organization?"))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("Undo"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("Rollback Complete"))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("OK"));

    // Names, bytes and modes as they were.
    const QMap<QString, Entry> after = treeOf(source);
    EXPECT_EQ(after, before) << "before: " << listed(before) << "\nafter: " << listed(after);
}

// Every file below `root` by its relative path, with its bytes.
QMap<QString, QByteArray> filesOf(const QString& root)
{
    QMap<QString, QByteArray> files;
    const QMap<QString, Entry> tree = treeOf(root);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        if (!it.key().endsWith(u'/'))
            files.insert(it.key(), it->bytes);
    return files;
}

// A collection organised from the menu into a dated tree in another folder, by move, and undone
// from the history: every photo is back as it was, but the duplicate copies the organisation put
// in the Trash (an undo leaves them there, with their old path, and their twin is back).
TEST(OrganiseJourney, FromTheMenuIntoAnotherFolderByMoveThenUndo)
{
    QTemporaryDir folder;
    const test::PhotoCollection collection =
        test::writePhotoCollection(folder.path() + "/Unsorted");
    const QString destination = folder.path() + "/Sorted";
    QDir().mkpath(destination);
    const auto before = filesOf(collection.root);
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
    // "Confirm Organization" moves the whole folder: Cancel is what Return chooses.
    auto* confirm = journey.waitForQuestion();
    ASSERT_TRUE(confirm && confirm->defaultButton());
    EXPECT_EQ(confirm->defaultButton()->text(), "Cancel");
    ASSERT_TRUE(journey.answer("Execute"));
    ASSERT_TRUE(journey.waitForShown("Organize Another Folder"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().startsWith("Verification Complete"))
        << journey.questionText().toStdString();
    // Return closes the alert and nothing else: no question about the emptied folders opens
    // unasked, and the keys rest on no destructive button; a second Return asks nothing.
    journey.key(Qt::Key_Return);
    ASSERT_TRUE(journey.waitFor([&] { return !journey.findVisible<QMessageBox>(); }));
    journey.settle();
    QWidget* focused = QApplication::focusWidget();
    EXPECT_FALSE(focused && qobject_cast<QAbstractButton*>(focused) &&
                 qobject_cast<QAbstractButton*>(focused)->text() == "Delete Empty Source Folders");
    journey.key(Qt::Key_Return);
    journey.settle();
    EXPECT_FALSE(journey.findVisible<QMessageBox>()) << journey.questionText().toStdString();
    // The question, asked from its button, closes with Escape as Cancel: the folders are kept.
    ASSERT_TRUE(journey.click("Delete Empty Source Folders"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("Delete Empty Folders?"))
        << journey.questionText().toStdString();
    journey.key(Qt::Key_Escape);
    ASSERT_TRUE(journey.waitFor([&] { return !journey.findVisible<QMessageBox>(); }));
    EXPECT_TRUE(QDir(collection.root + "/Camera").exists());

    // Every photo moved out of the folder into the dated tree.
    EXPECT_GE(filesOf(destination).size(), collection.all().size() - 2);
    EXPECT_TRUE(filesOf(collection.root).isEmpty());

    ASSERT_TRUE(journey.openScreen(Screen::organizeHistory));
    QListView* list = nullptr;
    ASSERT_TRUE(journey.waitFor([&] {
        list = journey.findVisible<QListView>();
        return list && list->model()->rowCount() == 1;
    }));
    const QRect row = list->visualRect(list->model()->index(0, 0));
    ASSERT_TRUE(journey.clickAt(list->viewport(), HistoryRowDelegate::undoRect(row).center()));
    ASSERT_TRUE(journey.answer("Undo"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("Rollback Complete"))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("OK"));
    const auto isUndone = [&] {
        const auto now = filesOf(collection.root);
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
        const QByteArray bytes = before.value(QDir(collection.root).relativeFilePath(original));
        EXPECT_TRUE(filesOf(collection.root).values().contains(bytes)) << name.toStdString();
    }
    EXPECT_TRUE(filesOf(destination).isEmpty());
}

} // namespace
} // namespace orvanta

// The road into the Trash tells the truth: a move that would take every photo of a group says so
// and names it, with Cancel the default, on every screen that moves; a refused file is named
// with why, a file whose status alone changed still goes, and a check again moves what can go
// now; a photo whose file vanished after the import says so where it is opened, and the list
// offers to take such photos off it.

#include "app/browse_support.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "support/scripted_trash.h"
#include "ui/browse/image_info_panel.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/photo_row_source.h"
#include "ui/kit/action_button.h"
#include "ui/review/all_in_one_view.h"
#include "ui/review/group_card_list.h"
#include "ui/review/group_card_widget.h"
#include "ui/review/results_footer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {
namespace {

using test::Journey;

// Clicks the thumbnail of `id` in the All in One cards, as marking it there is done.
bool clickInGroupCards(Journey& journey, const QString& id)
{
    auto* allInOne = journey.findVisible<AllInOneView>();
    if (!allInOne)
        return false;
    for (GroupCardWidget* card : allInOne->cardList()->visibleCards()) {
        if (!card->containsPhoto(id))
            continue;
        QListView* strip = card->strip();
        for (int row = 0; row < strip->model()->rowCount(); ++row) {
            const QModelIndex index = strip->model()->index(row, 0);
            if (index.data(PhotoIDRole).toString() == id)
                return journey.clickAt(strip->viewport(), strip->visualRect(index).center());
        }
    }
    return false;
}

// The photo of `group` that is not marked; empty when every one is.
QString unmarkedPhotoOf(const Journey& journey, const PhotoGroup& group)
{
    for (const PhotoItem& copy : group.photos)
        if (const PhotoItem* listed = journey.state().photoWithID(copy.id); !listed->isMarked)
            return copy.id;
    return {};
}

// The question that warns of the emptied group: it names the group and its two copies, and
// Cancel, the default, is what Return chooses; nothing moves.
void expectWarnedAndReturnCancels(Journey& journey, const QString& groupLine,
                                  const QStringList& files)
{
    ASSERT_TRUE(journey.waitForQuestion());
    const QString text = journey.questionText();
    EXPECT_TRUE(text.contains("Warning: this moves every photo of 1 group, keeping none of it:"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(groupLine)) << text.toStdString();
    auto* box = journey.findVisible<QMessageBox>();
    ASSERT_TRUE(box && box->defaultButton());
    EXPECT_EQ(box->defaultButton()->text(), "Cancel");
    journey.key(Qt::Key_Return);
    ASSERT_TRUE(journey.waitFor([&] { return !journey.findVisible<QMessageBox>(); }));
    journey.settle();
    EXPECT_FALSE(journey.state().isTrashing());
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(test::trashedNames().isEmpty());
}

TEST(TrashJourney, EveryScreenWarnsBeforeAMoveTakesEveryCopyOfAGroup)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.compare("Duplicate Files"));
    ASSERT_EQ(journey.state().groups().size(), 2);
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    ASSERT_TRUE(journey.click("Mark All Recommended"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));

    // The user marks the copy that was kept too: every copy of that group is marked.
    const PhotoGroup group = journey.state().groups().first();
    const QString kept = unmarkedPhotoOf(journey, group);
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_TRUE(clickInGroupCards(journey, kept));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 3; }));
    const QString name = group.photos.first().fileName;
    const QString line = QStringLiteral("\u2022 Group 1 (exact copies): %1, %1").arg(name);

    // The results screen's own button.
    auto* footer = journey.findVisible<ResultsFooter>();
    ASSERT_TRUE(footer);
    ASSERT_TRUE(journey.click(footer->trashButton()));
    expectWarnedAndReturnCancels(journey, line, pairs.all());

    // The toolbar's, on the results screen.
    ASSERT_TRUE(journey.clickToolbar("Trash Marked"));
    expectWarnedAndReturnCancels(journey, line, pairs.all());

    // The Marked Photos screen.
    ASSERT_TRUE(journey.openScreen(Screen::markedPhotos));
    ASSERT_TRUE(journey.click("moveToTrashButton"));
    expectWarnedAndReturnCancels(journey, line, pairs.all());
    EXPECT_EQ(journey.state().markedCount(), 3);
}

TEST(TrashJourney, SmartCleanupWarnsBeforeAMoveTakesEveryCopyOfAGroup)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.openScreen(Screen::smartCleanup));
    ASSERT_TRUE(journey.click("Start Analysis"));
    ASSERT_TRUE(journey.waitForShown("Clean All Recommended"));
    ASSERT_TRUE(journey.click("Clean All Recommended"));
    ASSERT_TRUE(journey.answer("Mark for Cleanup"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));

    // The duplicates under review: the user marks the other copy of one pair too.
    ASSERT_TRUE(journey.click("Duplicates"));
    ASSERT_TRUE(journey.waitForScreen(Screen::results));
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    const PhotoGroup group = journey.state().groups().first();
    const QString kept = unmarkedPhotoOf(journey, group);
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_TRUE(clickInGroupCards(journey, kept));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 3; }));

    ASSERT_TRUE(journey.clickToolbar("Trash Marked"));
    expectWarnedAndReturnCancels(
        journey, QStringLiteral("(exact copies): %1, %1").arg(group.photos.first().fileName),
        pairs.all());
}

// Four exact pairs: the two of the duplicate fixture, and a backup copy of each single photo.
QString writeFourPairs(const QString& root)
{
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(root);
    for (const QString& single : pairs.singles)
        EXPECT_TRUE(QFile::copy(single, root + "/Backup/" + QFileInfo(single).fileName()));
    return pairs.root;
}

TEST(TrashJourney, ARefusedMoveNamesEachFileWithWhyAndAStatusChangeIsNoRefusal)
{
    QTemporaryDir folder;
    const QString root = writeFourPairs(folder.path() + "/Photos");
    Journey journey;
    // Tests run as root, where no folder refuses a move: the refusal comes through the Trash.
    auto trash = std::make_shared<test::ScriptedTrash>(false);
    journey.state().setTrashService(trash);
    ASSERT_TRUE(journey.importFolders({root}));
    ASSERT_TRUE(journey.compare("Duplicate Files"));
    ASSERT_EQ(journey.state().groups().size(), 4);
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    ASSERT_TRUE(journey.click("Mark All Recommended"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 4; }));
    QStringList marked; // their paths
    QStringList names;
    for (const PhotoItem& photo : journey.state().photos())
        if (photo.isMarked) {
            marked.append(photo.fileURL->toLocalFile());
            names.append(photo.fileName);
        }
    ASSERT_EQ(marked.size(), 4);

    // A backup tool passes: one file's mode changes, another gets a hard link in the backup;
    // neither changes a byte. A third file is edited, and the Trash refuses the fourth.
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the change time ticks
    const QByteArray chmodded = QFile::encodeName(marked[0]);
    ASSERT_EQ(::chmod(chmodded.constData(), 0600), 0);
    QDir().mkpath(folder.path() + "/Snapshot");
    const QString link = folder.path() + "/Snapshot/" + names[1];
    ASSERT_EQ(::link(QFile::encodeName(marked[1]).constData(), QFile::encodeName(link).constData()),
              0);
    {
        QFile edited(marked[2]);
        ASSERT_TRUE(edited.open(QIODevice::Append));
        edited.write("edited");
    }
    trash->deniedPaths = {marked[3]};

    ASSERT_TRUE(journey.clickToolbar("Trash Marked"));
    ASSERT_TRUE(journey.answer("Move to Trash"));
    ASSERT_TRUE(journey.waitForQuestion());
    QString report = journey.questionText();
    EXPECT_TRUE(report.contains("Some Items Could Not Be Deleted")) << report.toStdString();
    EXPECT_TRUE(report.contains("2 files could not be moved to Trash.")) << report.toStdString();
    EXPECT_TRUE(report.contains(names[2] + " \u2014 changed since it was compared"))
        << report.toStdString();
    EXPECT_TRUE(report.contains(names[3] + " \u2014 no permission")) << report.toStdString();
    auto* box = journey.findVisible<QMessageBox>();
    ASSERT_TRUE(box && box->defaultButton());
    EXPECT_EQ(box->defaultButton()->text(), "OK");

    // The files whose status alone changed went to the Trash; the link in the backup stays.
    for (int i : {0, 1}) {
        EXPECT_FALSE(QFileInfo::exists(marked[i])) << marked[i].toStdString();
        EXPECT_TRUE(test::trashedNames().contains(names[i]));
    }
    EXPECT_TRUE(QFileInfo::exists(link));
    EXPECT_TRUE(QFileInfo::exists(marked[2]));
    EXPECT_TRUE(QFileInfo::exists(marked[3]));

    // The permission is back: Check Again moves that file; the edited one stays, said again.
    trash->deniedPaths.clear();
    ASSERT_TRUE(journey.answer("Check Again"));
    ASSERT_TRUE(journey.waitFor(
        [&] { return !QFileInfo::exists(marked[3]) && journey.findVisible<QMessageBox>(); }));
    report = journey.questionText();
    EXPECT_TRUE(report.contains("1 file could not be moved to Trash.")) << report.toStdString();
    EXPECT_TRUE(report.contains(names[2] + " \u2014 changed since it was compared"));
    EXPECT_FALSE(report.contains("no permission"));
    ASSERT_TRUE(journey.answer("OK"));
    EXPECT_TRUE(QFileInfo::exists(marked[2]));
    EXPECT_EQ(journey.state().markedCount(), 1);
    EXPECT_EQ(journey.state().photos().size(), 5);
}

TEST(TrashJourney, APhotoWhoseFileVanishedSaysSoWhereItIsOpenedAndLeavesTheList)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.waitForScreen(Screen::browser));
    auto* grid = journey.findVisible<MasonryPhotoView>();
    ASSERT_TRUE(grid);
    const auto rowOf = [&](const QString& path) {
        const QString id = journey.photoID(path);
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 0).data(PhotoIDRole).toString() == id)
                return row;
        return -1;
    };
    const QString gone = pairs.singles[0];
    const QString alsoGone = pairs.singles[1];
    // Marked before it vanished (a double click marks).
    const QRect tile = grid->visualRect(grid->model()->index(rowOf(gone), 0));
    ASSERT_TRUE(journey.doubleClickAt(grid->viewport(), tile.center()));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 1; }));
    ASSERT_TRUE(QFile::remove(gone));
    const QString said = "This file is no longer at " + gone + ".";

    // The viewer says where the file was, instead of loading forever.
    PhotoDetailView* viewer = test::previewFromTile(journey, grid, rowOf(gone));
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(journey.waitFor([&] { return viewer->showsFileMissing(); }, 20000))
        << "the viewer still shows " << (viewer->isLoading() ? "Loading…" : "no photo");
    EXPECT_TRUE(journey.shows(said));
    ASSERT_TRUE(journey.click("Close"));
    ASSERT_TRUE(journey.waitFor([] { return test::openViewer() == nullptr; }));

    // So does the information panel, without a histogram that never loads.
    ASSERT_TRUE(test::chooseFromTileMenu(journey, grid, rowOf(gone), "Show Info"));
    ASSERT_TRUE(journey.waitForShown("Photo Information"));
    ASSERT_TRUE(journey.waitForShown(said));
    EXPECT_TRUE(journey.shows("File Not Found"));
    EXPECT_FALSE(journey.shows("Histogram"));
    ASSERT_TRUE(journey.click("Close"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.openWindows().isEmpty(); }));

    // The list offers to take it off.
    ASSERT_TRUE(journey.waitForShown("1 photo is missing from its folder"));

    // A marked photo whose file went too: the Trash says so and offers the same.
    const QRect other = grid->visualRect(grid->model()->index(rowOf(alsoGone), 0));
    ASSERT_TRUE(journey.doubleClickAt(grid->viewport(), other.center()));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));
    ASSERT_TRUE(QFile::remove(alsoGone));
    ASSERT_TRUE(journey.clickToolbar("Trash Marked"));
    ASSERT_TRUE(journey.answer("Move to Trash"));
    ASSERT_TRUE(journey.waitForQuestion());
    const QString report = journey.questionText();
    EXPECT_TRUE(report.contains(QFileInfo(alsoGone).fileName() + " \u2014 no longer exists"))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QFileInfo(gone).fileName() + " \u2014 no longer exists"));
    ASSERT_TRUE(journey.answer("Remove Missing from List"));

    // Both leave the list with their marks; every other photo and file stays.
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().photos().size() == 4; }));
    EXPECT_EQ(journey.state().markedCount(), 0);
    EXPECT_TRUE(journey.photoID(gone).isEmpty());
    EXPECT_TRUE(journey.photoID(alsoGone).isEmpty());
    EXPECT_TRUE(
        journey.waitFor([&] { return !journey.shows("1 photo is missing from its folder"); }));
    EXPECT_TRUE(test::trashedNames().isEmpty());
    for (const QString& path : pairs.first + pairs.second)
        EXPECT_TRUE(QFileInfo::exists(path));
}

} // namespace
} // namespace orvanta

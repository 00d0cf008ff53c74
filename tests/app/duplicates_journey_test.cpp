// The main road: folders in, duplicates found, the copies marked and moved to the Trash.

#include "model/photo_item.h"
#include "state/app_state.h"
#include "support/fixtures.h"
#include "support/journey.h"
#include "support/photo_collection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// Every file under `root`, relative, sorted.
QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDir dir(root);
    for (const QString& folder : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& file : filesUnder(root + u'/' + folder))
            files.append(folder + u'/' + file);
    files += dir.entryList(QDir::Files, QDir::Name);
    files.sort();
    return files;
}

TEST(DuplicatesJourney, ImportFindExactCopiesAutoMarkReviewMarkedAndMoveThemToTheTrash)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;

    ASSERT_TRUE(journey.importFolders({pairs.root}));
    EXPECT_EQ(journey.state().photos().size(), pairs.all().size());
    EXPECT_TRUE(journey.waitForScreen(Screen::browser));

    ASSERT_TRUE(journey.compare("Duplicate Files"));
    ASSERT_EQ(journey.state().groups().size(), 2);

    // Auto Mark keeps one photo of each pair and marks the other.
    ASSERT_TRUE(journey.clickToolbar("Auto Mark"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));

    ASSERT_TRUE(journey.menu("View", "Marked Photos"));
    ASSERT_TRUE(journey.waitForScreen(Screen::markedPhotos));

    const QStringList before = filesUnder(pairs.root);
    ASSERT_TRUE(journey.clickToolbar("Trash Marked"));
    const QString question = journey.waitForQuestion() ? journey.questionText() : QString();
    EXPECT_TRUE(question.contains("move 2 photos to the Trash")) << question.toStdString();
    ASSERT_TRUE(journey.answer("Move to Trash"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 0; }));
    journey.waitUntilIdle();

    // One copy of each pair went to the Trash with its .trashinfo; nothing else moved.
    EXPECT_EQ(journey.state().photos().size(), pairs.all().size() - 2);
    const QStringList trashed = test::trashedNames();
    ASSERT_EQ(trashed.size(), 2) << trashed.join(", ").toStdString();
    QStringList gone;
    for (const QString& name : trashed) {
        const QString original = test::trashedOriginalPath(name);
        EXPECT_FALSE(QFileInfo::exists(original)) << original.toStdString();
        gone.append(QDir(pairs.root).relativeFilePath(original));
    }
    QStringList expected = before;
    for (const QString& file : gone)
        expected.removeOne(file);
    EXPECT_EQ(filesUnder(pairs.root), expected);
    // Exactly one of each pair is left.
    for (const QStringList& pair : {pairs.first, pairs.second})
        EXPECT_EQ(QFileInfo::exists(pair.at(0)) + QFileInfo::exists(pair.at(1)), 1);
}

// Copies named as file managers and phones name them, each beside its original: every rule of
// the best-photo choice ties, and the import lists the copies first (by path).
struct TiedCopies {
    QString root;
    QStringList originals;
    QStringList copies;
};

TiedCopies writeTiedCopies(const QString& root)
{
    TiedCopies tied{root, {}, {}};
    const QDateTime shot = QDateTime::fromSecsSinceEpoch(1'690'000'000, Qt::UTC);
    const auto stamp = [&](const QString& path, int minutes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(shot.addSecs(60 * minutes), QFileDevice::FileModificationTime))
            << path.toStdString();
    };
    struct Pair {
        const char* original;
        const char* copy;
        int copyMinutes; // the copy's modification time after the original's
    };
    // The first two copies are tied on time too, so their names decide; the last copy is the
    // shorter name but was written later.
    const Pair pairs[] = {{"Camera/sunset.jpg", "Camera/copy_of_sunset.jpg", 0},
                          {"Camera/IMG_1021.JPG", "Camera/IMG_1021 (1).JPG", 0},
                          {"Phone/holiday_original.jpg", "Backup/a.jpg", 5}};
    int seed = 0;
    for (const Pair& pair : pairs) {
        const QString original = root + u'/' + QString::fromUtf8(pair.original);
        const QString copy = root + u'/' + QString::fromUtf8(pair.copy);
        QDir().mkpath(QFileInfo(original).path());
        QDir().mkpath(QFileInfo(copy).path());
        EXPECT_TRUE(
            test::writeJpeg(original, test::patternImage(160, 120, ++seed), test::cameraExif()));
        EXPECT_TRUE(QFile::copy(original, copy));
        stamp(original, 0);
        stamp(copy, pair.copyMinutes);
        tied.originals << original;
        tied.copies << copy;
    }
    return tied;
}

// The marked photos of the groups the results show.
QStringList markedPaths(const Journey& journey)
{
    QStringList paths;
    for (const PhotoGroup& group : journey.state().groups())
        for (const PhotoItem& photo : group.photos)
            if (photo.isMarked)
                paths << photo.fileURL->toLocalFile();
    paths.sort();
    return paths;
}

// Where every rule ties, the original is kept and its copy goes: the earliest modified, then
// the shorter name, then the natural path order; not whichever the list showed first. Both
// ways of marking (the results screen's "Mark All Recommended" and Auto Mark) agree.
TEST(DuplicatesJourney, TiedCopiesKeepTheOriginalAndTrashTheCopy)
{
    QTemporaryDir folder;
    const TiedCopies tied = writeTiedCopies(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({tied.root}));
    ASSERT_TRUE(journey.compare("Duplicate Files"));
    ASSERT_EQ(journey.state().groups().size(), 3);

    QStringList copies = tied.copies;
    copies.sort();
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    ASSERT_TRUE(journey.click("Mark All Recommended"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 3; }));
    EXPECT_EQ(markedPaths(journey), copies);

    ASSERT_TRUE(journey.click("Clear All Marks"));
    ASSERT_TRUE(journey.answer("Clear All Marks"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 0; }));
    ASSERT_TRUE(journey.clickToolbar("Auto Mark"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 3; }));
    EXPECT_EQ(markedPaths(journey), copies);

    ASSERT_TRUE(journey.clickToolbar("Trash Marked"));
    ASSERT_TRUE(journey.answer("Move to Trash"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 0; }));
    journey.waitUntilIdle();
    for (const QString& original : tied.originals)
        EXPECT_TRUE(QFileInfo::exists(original)) << original.toStdString();
    QStringList trashedFrom;
    for (const QString& name : test::trashedNames())
        trashedFrom << test::trashedOriginalPath(name);
    trashedFrom.sort();
    EXPECT_EQ(trashedFrom, copies);
}

} // namespace
} // namespace orvanta

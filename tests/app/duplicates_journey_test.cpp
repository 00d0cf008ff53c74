// The main road: folders in, duplicates found, the copies marked and moved to the Trash.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"

#include <QDir>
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

} // namespace
} // namespace orvanta

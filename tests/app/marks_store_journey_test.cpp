// Marks are one truth: what the question before a new comparison says is lost is gone, no group
// of the new run starts out with every photo marked, and the counts, the group cards, the Marked
// Photos screen and the Trash all agree on which photos are marked.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/marked_photos_view.h"
#include "ui/review/group_card_widget.h"
#include "ui/shell/main_window.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// The "n of m marked" lines of the visible group cards, sorted.
QStringList markedLines(MainWindow& window)
{
    QStringList lines;
    for (GroupCardWidget* card : window.findChildren<GroupCardWidget*>())
        if (card->isVisible())
            lines.append(card->markedStatusText());
    lines.sort();
    return lines;
}

// The names of the photos marked in the list, and of the group copies that show a mark.
QStringList markedNames(const QList<PhotoItem>& photos)
{
    QStringList names;
    for (const PhotoItem& photo : photos)
        if (photo.isMarked)
            names.append(QFileInfo(photo.fileURL->toLocalFile()).fileName() + " in " +
                         QFileInfo(photo.fileURL->toLocalFile()).dir().dirName());
    names.sort();
    return names;
}

QStringList markedInGroups(const AppState& state)
{
    QList<PhotoItem> copies;
    for (const PhotoGroup& group : state.groups())
        copies += group.photos;
    return markedNames(copies);
}

TEST(MarksStoreJourney, MarksTheQuestionSaysAreLostAreGoneAndCountsScreensAndTrashAgree)
{
    QTemporaryDir folder;
    const test::CopiesBesideLargerShot shots =
        test::writeCopiesBesideLargerShot(folder.path() + "/Photos");
    Journey journey;
    AppState& state = journey.state();
    ASSERT_TRUE(journey.importFolders({shots.root}));

    // The similar run puts both copies beside the larger shot, which is the best one: keeping
    // the best marks both copies.
    ASSERT_TRUE(journey.compare("Similar Photos"));
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    ASSERT_TRUE(journey.click("Mark All Recommended"));
    ASSERT_TRUE(journey.waitFor([&] { return state.markedCount() == 2; }));
    EXPECT_EQ(markedNames(state.photos()),
              QStringList({"IMG_5001.JPG in Backup", "IMG_5001.JPG in Camera"}));
    journey.keys(QKeySequence(QStringLiteral("Ctrl+Shift+A")));
    journey.settle();
    EXPECT_EQ(state.markedCount(), 2);
    EXPECT_EQ(markedInGroups(state), markedNames(state.photos()));

    // An exact scan asks, and once answered the marks it named are gone: the exact pair does
    // not start out with both copies marked.
    ASSERT_TRUE(journey.openScreen(Screen::duplicates));
    ASSERT_TRUE(journey.click("Scan Exact Duplicates"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("2 photos are marked"))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("Compare"));
    ASSERT_TRUE(journey.waitFor([&] {
        return !state.isComparing() && journey.screen() == Screen::results &&
               state.groups().size() == 1;
    }));
    ASSERT_TRUE(journey.waitFor([&] { return !markedLines(journey.window()).isEmpty(); }));
    EXPECT_EQ(state.markedCount(), 0);
    EXPECT_EQ(markedNames(state.photos()), QStringList());
    EXPECT_EQ(markedInGroups(state), QStringList());
    EXPECT_EQ(markedLines(journey.window()), QStringList({"None marked"}));

    ASSERT_TRUE(journey.menu("View", "Marked Photos"));
    auto* marked = journey.findVisible<MarkedPhotosView>();
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->content().showsEmptyState);
    EXPECT_TRUE(marked->content().photos.isEmpty());

    // Marking one copy in the group marks it everywhere, and the Trash gets that copy alone;
    // nothing comes back afterwards.
    ASSERT_TRUE(journey.menu("View", "Results"));
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    ASSERT_TRUE(journey.click("Mark All Recommended"));
    ASSERT_TRUE(journey.waitFor([&] { return state.markedCount() == 1; }));
    EXPECT_EQ(markedLines(journey.window()), QStringList({"1 of 2 marked"}));
    const QStringList markedNow = markedNames(state.photos());
    ASSERT_EQ(markedNow.size(), 1);
    ASSERT_TRUE(journey.menu("View", "Marked Photos"));
    marked = journey.findVisible<MarkedPhotosView>();
    ASSERT_TRUE(marked);
    ASSERT_EQ(marked->content().photos.size(), 1);
    EXPECT_EQ(markedNames(marked->content().photos), markedNow);

    ASSERT_TRUE(journey.clickToolbar("Trash Marked"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("move 1 photo to the Trash"))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("Move to Trash"));
    ASSERT_TRUE(journey.waitFor([&] { return test::trashedNames().size() == 1; }));
    ASSERT_TRUE(journey.waitUntilIdle());
    EXPECT_EQ(test::trashedNames(), QStringList({"IMG_5001.JPG"}));
    EXPECT_EQ(QFileInfo::exists(shots.copies.at(0)) + QFileInfo::exists(shots.copies.at(1)), 1);
    EXPECT_TRUE(QFileInfo::exists(shots.larger));
    EXPECT_TRUE(QFileInfo::exists(shots.single));
    EXPECT_EQ(state.markedCount(), 0);
    EXPECT_EQ(markedNames(state.photos()), QStringList());
    EXPECT_TRUE(marked->content().showsEmptyState);
}

} // namespace
} // namespace orvanta

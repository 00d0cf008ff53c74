// The tools beside the review: compression and the check for updates.

#include "common/user_defaults.h"
#include "compression/photo_compression_batch.h"
#include "platform/updater.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/compression/results_sheet.h"
#include "ui/compression/video_row_delegate.h"
#include "ui/compression/video_row_list.h"
#include "ui/shell/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// Path → SHA-256 of every file under `root`.
QMap<QString, QByteArray> treeDigest(const QString& root)
{
    // Keys are paths relative to `root` and QMap keeps them sorted, so two digests of the same
    // folder compare equal whatever order the iterator visits the files in.
    QMap<QString, QByteArray> digest;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened gets no entry, so in a comparison it looks the same as a
        // deleted one.
        if (file.open(QIODevice::ReadOnly))
            digest.insert(QDir(root).relativeFilePath(path),
                          QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return digest;
}

// Takes its paths from treeDigest(), so they are relative to the same `root` and can be used as
// keys into a digest. The match is on the name without its last suffix: "a/x_compressed.jpg" gives
// "x_compressed" and counts, "x.jpg" does not. Each call reads and hashes the whole folder again,
// also when polled inside waitFor().
QStringList compressedCopies(const QString& root)
{
    QStringList copies;
    for (const QString& path : treeDigest(root).keys())
        if (QFileInfo(path).completeBaseName().endsWith("_compressed"))
            copies.append(path);
    return copies;
}

// The button that starts a compression ("Compress 12 Photos").
QAbstractButton* compressButton(Journey& journey)
{
    // The label carries a count that changes with the selection, so only its start is matched.
    // Hidden buttons are among the children too and must be passed over; null means that no such
    // button is showing.
    for (QAbstractButton* button : journey.window().findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text().startsWith("Compress ") &&
            button->text() != "Compress Selection")
            return button;
    return nullptr;
}

// Gives each test its own folder, collection and running app. Members are destroyed in reverse
// order, so `journey` goes before `folder` removes the files it works on.
class ToolsJourney : public ::testing::Test {
protected:
    // Not done in a constructor, because ASSERT_TRUE returns from the function it stands in and
    // needs one that returns void.
    void importCollection()
    {
        collection = test::writePhotoCollection(folder.path() + "/Photos");
        ASSERT_TRUE(journey.importFolders({collection.root}));
    }

    QTemporaryDir folder;
    test::PhotoCollection collection;
    Journey journey;
};

TEST_F(ToolsJourney, PhotoCompressionWritesCopiesBesideTheOriginalsAndLeavesThemUntouched)
{
    importCollection();
    // Taken after the import and before any compression, so a difference found later comes from
    // the steps in between.
    const auto before = treeDigest(collection.root);
    ASSERT_TRUE(journey.openScreen(Screen::photoCompression));
    ASSERT_TRUE(journey.click("Quality Reduction"));
    ASSERT_TRUE(journey.click("Select All"));
    ASSERT_TRUE(journey.click(compressButton(journey)));
    ASSERT_TRUE(journey.waitForShown("Compression Complete"));
    // Without this check, a run that wrote nothing would pass the comparison at the end.
    EXPECT_FALSE(compressedCopies(collection.root).isEmpty());
    ASSERT_TRUE(journey.click("Done"));
    EXPECT_TRUE(journey.waitFor([&] { return journey.openWindows().isEmpty(); }));
    // Every original is as it was; only copies were added.
    auto after = treeDigest(collection.root);
    for (const QString& copy : compressedCopies(collection.root))
        after.remove(copy);
    // Comparing whole maps catches an original that was changed or removed, and also a stray file
    // whose name lacks the "_compressed" ending.
    EXPECT_EQ(after, before);
}

TEST_F(ToolsJourney, ThePlayButtonOfAVideoRowOpensTheVideo)
{
    importCollection();
    ASSERT_FALSE(collection.video.isEmpty()) << "ffmpeg is needed for the video";
    ASSERT_TRUE(journey.openScreen(Screen::videoCompression));
    VideoRowList* list = nullptr;
    // Waits for a row as well as the list: with an empty model, index (0, 0) is invalid and its
    // rectangle is empty, leaving nothing to click.
    ASSERT_TRUE(journey.waitFor([&] {
        list = journey.findVisible<VideoRowList>();
        return list && list->model()->rowCount() > 0;
    }));
    // visualRect() answers in viewport coordinates, which is why the click below goes to the
    // viewport and not to the list.
    const QRect row = list->visualRect(list->model()->index(0, 0));
    ASSERT_TRUE(
        journey.clickAt(list->viewport(), VideoRowGeometry::of(row, {}).thumbnail.center()));
    EXPECT_TRUE(journey.waitFor([&] { return !journey.openedUrls().isEmpty(); }, 5000));
    // value(0) gives an empty URL when nothing was opened, so a timeout above ends in a failed
    // expectation and not in an access out of range.
    const QString opened = journey.openedUrls().value(0).toLocalFile();
    // The test does not fix which video comes first in the list, so either file is accepted.
    EXPECT_TRUE(opened == collection.video || opened == collection.liveMovie)
        << opened.toStdString();
}

TEST_F(ToolsJourney, AVideoThatCannotBeOpenedIsToldToTheUser)
{
    importCollection();
    ASSERT_TRUE(journey.openScreen(Screen::videoCompression));
    VideoRowList* list = nullptr;
    ASSERT_TRUE(journey.waitFor([&] {
        list = journey.findVisible<VideoRowList>();
        return list && list->model()->rowCount() > 0;
    }));
    // Must come before the click, so that the attempt to open the video is the one that fails.
    journey.failOpeningUrls();
    const QRect row = list->visualRect(list->model()->index(0, 0));
    ASSERT_TRUE(
        journey.clickAt(list->viewport(), VideoRowGeometry::of(row, {}).thumbnail.center()));
    EXPECT_TRUE(journey.waitForQuestion(5000));
    for (QWidget* window : journey.openWindows())
        journey.dismiss(window);
}

TEST_F(ToolsJourney, LeavingPhotoCompressionWhileItRunsKeepsTheJobGoing)
{
    importCollection();
    ASSERT_TRUE(journey.openScreen(Screen::photoCompression));
    // HEIF copies take a while each: the screen is left with most of them to come.
    ASSERT_TRUE(journey.click("Select All"));
    ASSERT_TRUE(journey.click(compressButton(journey)));
    ASSERT_TRUE(journey.openScreen(Screen::dashboard));
    // The baseline for the wait below: with 3 copies on disk here, it ends once there are 5. A
    // single new copy could be one already under way when the screen was left.
    const qsizetype atLeaving = compressedCopies(collection.root).size();
    // The copies keep coming after the screen is gone.
    EXPECT_TRUE(
        journey.waitFor([&] { return compressedCopies(collection.root).size() >= atLeaving + 2; }));
    // The count of copies is final only once the batch has stopped; counted earlier, it could
    // differ from the number on the sheet.
    ASSERT_TRUE(journey.waitFor([&] { return !journey.app().photoCompression().isCompressing(); }));

    // Back on the screen, the batch that ended while it was away shows its results: every copy
    // written is counted there.
    ASSERT_TRUE(journey.openScreen(Screen::photoCompression));
    ASSERT_TRUE(journey.waitForShown("Compression Complete"));
    auto* sheet = journey.findVisible<ResultsSheet>();
    ASSERT_NE(sheet, nullptr);
    const qsizetype copies = compressedCopies(collection.root).size();
    EXPECT_GT(copies, atLeaving);
    // Ties the sheet to the disk: with 12 copies in the folder, successCount must be 12 and the
    // summary must begin with "12 compressed".
    EXPECT_EQ(sheet->content().successCount, copies);
    EXPECT_TRUE(sheet->summaryText().startsWith(QString::number(copies) + " compressed"))
        << sheet->summaryText().toStdString();
    ASSERT_TRUE(journey.click("Done"));
    EXPECT_TRUE(journey.waitFor([&] { return journey.openWindows().isEmpty(); }));
    // Seen once, the results do not come back on the next visit.
    ASSERT_TRUE(journey.openScreen(Screen::dashboard));
    ASSERT_TRUE(journey.openScreen(Screen::photoCompression));
    // A window that should not appear cannot be waited for, so pending work is given time to run
    // before the check.
    journey.settle();
    EXPECT_TRUE(journey.openWindows().isEmpty());
}

TEST(UpdatesJourney, CheckForUpdatesTellsWhatTheFeedAnnounces)
{
    QTemporaryDir folder;
    QFile feed(folder.path() + "/feed.json");
    ASSERT_TRUE(feed.open(QIODevice::WriteOnly));
    feed.write(R"({"version": "99.0", "url": "https://example.org/orvanta"})");
    // Closing flushes the buffered text, so the whole feed is on disk before it is read.
    feed.close();
    // Stored before the Journey is made, so the address is in place from the app's start. It is
    // written as a file URL, which keeps the check off the network.
    UserDefaults::setValue(QString::fromLatin1(Updater::feedURLKey),
                           QUrl::fromLocalFile(feed.fileName()).toString());
    Journey journey;
    ASSERT_TRUE(journey.menu("Help", "Check for Updates..."));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("Orvanta 99.0 is available"))
        << journey.questionText().toStdString();
    // Later: nothing is opened.
    ASSERT_TRUE(journey.answer("Later"));
    EXPECT_TRUE(journey.openWindows().isEmpty());
}

// Without a feed the command is there and tells why it cannot check.
TEST(UpdatesJourney, CheckForUpdatesWithoutAFeedSaysWhyItCannotCheck)
{
    // Sets no feed address itself and relies on none being stored when the command runs.
    Journey journey;
    ASSERT_TRUE(journey.menu("Help", "Check for Updates..."));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("no update address"))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("OK"));
    EXPECT_TRUE(journey.openWindows().isEmpty());
}

} // namespace
} // namespace orvanta

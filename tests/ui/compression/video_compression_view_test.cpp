/*
 * Drives the video compression screen through its rows, header buttons and results sheet, and
 * checks what reaches the backend, the disk and the shared app state. Most tests use a fixture
 * that lists videos in the state and gives the view a scripted backend, whose exports can be held,
 * released or made to fail. The usual order is to fill the state, script the backend, show the
 * view, act, and then wait for the outcome, since exports and row loads finish later than the call
 * that starts them. One test leaves the backend out and runs a real export of a generated clip.
 */
#include "compression/results_summary.h"
#include "compression/video_codec_loader.h"
#include "compression/video_file_presence.h"
#include "platform/trash/trash_service.h"
#include "sources/thumbnail_load_limiter.h"
#include "state/app_state.h"
#include "support/fake_video_backend.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"
#include "support/scripted_dialogs.h"
#include "support/widget_events.h"
#include "ui/compression/compression_action_area.h"
#include "ui/compression/results_sheet.h"
#include "ui/compression/video_compression_header.h"
#include "ui/compression/video_compression_view.h"
#include "ui/compression/video_library_header.h"
#include "ui/compression/video_row_list.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace orvanta {
namespace {

using test::FakeVideoBackend;

class VideoCompressionViewTest : public ::testing::Test {
protected:
    // A video file of `size` bytes in the test's folder, listed at that size.
    PhotoItem fileVideo(const QString& id, std::int64_t size)
    {
        // The file holds 64 bytes whatever `size` says. A size or saving a test expects therefore
        // has to follow from the listed value, not from the disk.
        const QString path = m_dir.filePath(id + ".mov");
        QFile file(path);
        // EXPECT, because the fatal ASSERT form cannot be used in a function that returns a value.
        // The same holds in shownView().
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, 'x'));
        file.close();
        return test::photo({.id = id,
                            .path = path,
                            .mediaType = PhotoItem::MediaType::video,
                            .size = size,
                            .width = 3840,
                            .height = 2160});
    }

    VideoCompressionView& view()
    {
        // Built on first use, so a test can fill the state and script the backend before the
        // constructor sees them. Later calls return the same view.
        if (!m_view) {
            VideoCompressionView::Environment environment;
            environment.backend = m_backend;
            environment.trash = m_trash;
            m_view = std::make_unique<VideoCompressionView>(m_state, environment);
            m_view->resize(1280, 800);
        }
        return *m_view;
    }

    // Shown, with every file checked.
    VideoCompressionView& shownView()
    {
        VideoCompressionView& v = view();
        v.show();
        // The file check runs on after show() returns. A test that acted earlier would race with
        // it, because the rows could still change under its checks. On a timeout the test fails
        // but goes on with the view as it is.
        EXPECT_TRUE(test::waitUntil([&] { return !v.filePresence()->isRefreshing(); }));
        return v;
    }

    QTemporaryDir m_dir;
    AppState m_state;
    std::shared_ptr<FakeVideoBackend> m_backend = std::make_shared<FakeVideoBackend>();
    std::shared_ptr<TrashService> m_trash = TrashService::system();
    // Declared last so that it is destroyed first: the state and backend it was built on, and the
    // folder its exports write to, are still there while it shuts down.
    std::unique_ptr<VideoCompressionView> m_view;
};

TEST_F(VideoCompressionViewTest, BatchReportsProgressAndClearsEveryProcessedIDFromTheSelection)
{
    // Four sizes in falling order, so the selection, the batch and its results can be compared by
    // position: a, b, c, and d taken out again below.
    m_state.setPhotos(
        {fileVideo("a", 3'000), fileVideo("b", 2'000), fileVideo("c", 1'000), fileVideo("d", 500)});
    m_backend->failing.insert("b");
    VideoCompressionView& v = shownView();
    v.selectAllCompressible();
    v.toggleChecked("d");
    EXPECT_EQ(v.filesHeader()->actionArea()->compressButton()->text(), "Compress 3 Videos");
    // Held before the batch starts, so the first export cannot end and the progress stays at 0 of
    // 3 while it is checked.
    m_backend->hold("a");
    v.compressSelection();
    EXPECT_TRUE(v.isCompressing());
    EXPECT_EQ(v.compressProgress(), std::make_pair(0, 3));
    EXPECT_EQ(v.filesHeader()->actionArea()->progressText(), "Compressing 0/3");
    // d is not in the batch, yet its checkbox is locked too: the selection cannot change while a
    // batch runs.
    EXPECT_FALSE(v.rowValues("d")->checkboxEnabled);
    m_backend->release("a");

    ASSERT_TRUE(test::waitUntil([&] { return v.showResults(); }));
    EXPECT_FALSE(v.isCompressing());
    // One batch with the three ids, not three batches of one.
    EXPECT_EQ(m_backend->batches, QList<QStringList>({{"a", "b", "c"}}));
    ASSERT_EQ(v.batchResults().size(), 3);
    // Results keep the order of the batch, so index 1 is b. Its failure neither stopped c nor kept
    // b selected: a processed video leaves the selection whether it succeeded or not.
    EXPECT_FALSE(v.batchResults()[1].isSuccess());
    EXPECT_TRUE(v.selectedVideoIDs().isEmpty());
    // Only a and c count. They were listed at 3'000 + 1'000 = 4'000 bytes, of which 2 KB are
    // saved; the failed b adds nothing to either number.
    EXPECT_EQ(v.sheet()->summaryText(), "2 videos compressed · 2 KB saved");
    EXPECT_FALSE(v.sheet()->trashButton()->isEnabled()); // a failure blocks the move
}

TEST_F(VideoCompressionViewTest, CancelStopsTheExportUnderWayAndKeepsItAndTheRestSelected)
{
    m_state.setPhotos({fileVideo("a", 3'000), fileVideo("b", 2'000), fileVideo("c", 1'000)});
    VideoCompressionView& v = shownView();
    v.selectAllCompressible();
    m_backend->hold("b");
    v.compressSelection();
    // A first value of 1 means a is finished and b is next.
    ASSERT_TRUE(test::waitUntil([&] { return v.compressProgress().first == 1; }));
    // The progress can reach 1 before b's export has begun. Waiting for a running export makes
    // sure the click interrupts one under way, not the gap between two.
    ASSERT_TRUE(m_backend->waitForRunning(1));
    v.filesHeader()->actionArea()->cancelButton()->click();

    ASSERT_TRUE(test::waitUntil([&] { return !v.isCompressing(); }));
    // Only a has a result. The cancelled b is not recorded as a failure and c was never reached,
    // so both stay selected and can be tried again.
    ASSERT_EQ(v.batchResults().size(), 1);
    EXPECT_EQ(v.batchResults()[0].item.id, "a");
    EXPECT_EQ(v.selectedVideoIDs(), QSet<QString>({"b", "c"}));
    // A cancelled export must not leave a partial copy beside the original.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("b_compressed.mp4")));
    EXPECT_TRUE(v.showResults());
}

TEST_F(VideoCompressionViewTest, AVideoExportingAloneIsLeftOutOfABatchAndCannotStartTwice)
{
    m_state.setPhotos({fileVideo("a", 3'000), fileVideo("b", 2'000)});
    VideoCompressionView& v = shownView();
    // Both are selected, so a is in the selection when its own export starts. That is what makes
    // the batch below have to leave it out.
    v.selectAllCompressible();
    m_backend->hold("a");
    v.compressSingle("a");
    ASSERT_TRUE(m_backend->waitForRunning(1));
    const VideoRowValues running = *v.rowValues("a");
    EXPECT_EQ(running.action, VideoRowAction::running);
    EXPECT_FALSE(running.checkboxEnabled);
    v.compressSingle("a"); // refused while the first runs
    v.toggleChecked("a");  // so is a change of its selection
    EXPECT_TRUE(v.selectedVideoIDs().contains("a"));

    v.compressSelection();
    ASSERT_TRUE(test::waitUntil([&] { return v.showResults(); }));
    // The selection was a and b, but a is already exporting, so the batch is b alone. Two exports
    // of a would write to the same output.
    EXPECT_EQ(m_backend->batches, QList<QStringList>({{"b"}}));
    // The batch clears only the ids it processed, so a is still selected.
    EXPECT_EQ(v.selectedVideoIDs(), QSet<QString>({"a"}));
    EXPECT_TRUE(v.isExporting("a"));

    // Released only now, so a's own export spans the whole batch and the two are known to run side
    // by side.
    m_backend->release("a");
    ASSERT_TRUE(test::waitUntil([&] { return !v.isExporting("a"); }));
    // One export in total: the second compressSingle() was refused, not queued for later.
    EXPECT_EQ(m_backend->exported.count("a"), 1);
    ASSERT_TRUE(v.singleResults().contains("a"));
    EXPECT_TRUE(v.singleResults()["a"].isSuccess());
    EXPECT_EQ(v.rowValues("a")->action, VideoRowAction::resultActions);
}

TEST_F(VideoCompressionViewTest, LeavingTheScreenStopsEveryExport)
{
    m_state.setPhotos({fileVideo("a", 3'000), fileVideo("b", 2'000)});
    VideoCompressionView& v = shownView();
    m_backend->hold("a");
    m_backend->hold("b");
    v.compressSingle("a");
    // Only b is selected, so one export runs from its row and the other from a batch. Both kinds
    // have to stop with the view.
    v.toggleChecked("b");
    v.compressSelection();
    ASSERT_TRUE(m_backend->waitForRunning(2));
    m_view.reset();
    // Read with no wait in between: destroying the view has to end both exports before the
    // destructor returns. An export that outlived the view would still be counted here.
    EXPECT_EQ(m_backend->running, 0);
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("a_compressed.mp4")));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("b_compressed.mp4")));
}

TEST_F(VideoCompressionViewTest, AFailedRowExportIsShownAndACancelledOneLeavesNoTrace)
{
    m_state.setPhotos({fileVideo("a", 3'000), fileVideo("b", 2'000)});
    m_backend->failing.insert("a");
    VideoCompressionView& v = shownView();
    v.compressSingle("a");
    // A failure is stored as a result like a success, which is how the row can go on showing it
    // after the export has ended.
    ASSERT_TRUE(test::waitUntil([&] { return v.singleResults().contains("a"); }));
    EXPECT_EQ(v.rowValues("a")->action, VideoRowAction::failed);
    EXPECT_EQ(v.rowValues("a")->actionToolTip, "Video export failed.");

    m_backend->hold("b");
    v.compressSingle("b");
    ASSERT_TRUE(m_backend->waitForRunning(1));
    v.cancelSingle("b");
    ASSERT_TRUE(test::waitUntil([&] { return !v.isExporting("b"); }));
    // A cancelled export stores no result at all, so the row falls back to its first state and
    // offers to compress again.
    EXPECT_FALSE(v.singleResults().contains("b"));
    EXPECT_EQ(v.rowValues("b")->action, VideoRowAction::compress);
}

TEST_F(VideoCompressionViewTest, MoveOriginalToTrashAsksAndMovesOnlyWhenConfirmed)
{
    // Kept by the test because the path is needed after the state has dropped the item.
    const PhotoItem a = fileVideo("a", 3'000);
    m_state.setPhotos({a});
    VideoCompressionView& v = shownView();
    v.compressSingle("a");
    ASSERT_TRUE(test::waitUntil([&] { return v.singleResults().contains("a"); }));
    const QString original = a.fileURL->toLocalFile();
    const QString copy = m_dir.filePath("a_compressed.mp4");

    {
        // The number is the index of the button the script presses: 1 is "Cancel", and 0 further
        // down is "Move to Trash". The block ends this script before the next one is made.
        test::ScriptedDialogs dialogs(1);
        v.moveOriginalToTrash("a");
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.questions[0].title, "Move original to Trash?");
        EXPECT_EQ(dialogs.questions[0].buttons, QStringList({"Move to Trash", "Cancel"}));
        // Index 1 is "Cancel", so confirming the question without choosing leaves the file in
        // place.
        EXPECT_EQ(dialogs.questions[0].defaultButton, 1);
    }
    // Gives a move that was wrongly queued the chance to run, so the checks that nothing changed
    // mean something.
    QApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(original));
    EXPECT_EQ(m_state.photos().size(), 1);

    test::ScriptedDialogs dialogs(0);
    bool finished = false;
    // Connected before the move starts, so the signal cannot be missed.
    QObject::connect(&v, &VideoCompressionView::trashFinished, [&] { finished = true; });
    v.moveOriginalToTrash("a");
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_FALSE(QFileInfo::exists(original));
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(m_state.photos().isEmpty());
    // The result outlives the photo: the item has left the state, but the record of its
    // compression stays.
    EXPECT_TRUE(v.singleResults().contains("a"));
}

TEST_F(VideoCompressionViewTest, VisibleRowsLoadOffTheGuiThreadAndReloadForANewFileAccessGeneration)
{
    QList<PhotoItem> videos;
    // Each size is one byte smaller than the one before, 10'000 down to 9'961. The order by size
    // is then fixed and a row number can stand for an id.
    for (int i = 0; i < 40; ++i)
        videos.append(fileVideo(QStringLiteral("v%1").arg(i), 10'000 - i));
    m_backend->codecs.insert(videos[0].fileURL->toLocalFile(), "hvc1");
    m_state.setPhotos(videos);
    // The counters are shared by the whole process, so they are cleared before the view is built
    // and count only its work.
    VideoScreenWork::reset();
    VideoCompressionView& v = shownView();
    const auto [first, last] = v.list()->visibleRange();
    // Both ends are included: rows 0 to 8 would be 9 rows.
    const int shown = last - first + 1;
    ASSERT_GT(shown, 3);
    // Some rows must lie outside the window. Otherwise loading the whole list would give the same
    // counts as loading the visible part.
    ASSERT_LT(shown, 40);
    // Rows are largest first: row i shows v<i>. Every shown still must have reached the screen
    // (not only been made) before the reload, or the reload rightly makes it again.
    auto allStillsShown = [&] {
        for (int row = first; row <= last; ++row)
            if (v.thumbnail(QStringLiteral("v%1").arg(row)).isNull())
                return false;
        return true;
    };
    // Equal, not at least: a load for a row out of sight would push a counter past `shown` and the
    // wait would fail.
    ASSERT_TRUE(test::waitUntil([&] {
        return m_backend->stills == shown && m_backend->codecReads == shown && allStillsShown();
    }));
    EXPECT_EQ(v.thumbnail("v0").size(), QSize(160, 100));
    EXPECT_EQ(v.rowValues("v0")->badge, VideoRowBadge::alreadyHEVC);
    // Its codec read says it is HEVC already, so it drops out of the videos offered for
    // compression.
    EXPECT_FALSE(v.lists().isCompressible("v0"));

    m_state.setFileAccessGeneration(m_state.fileAccessGeneration() + 1);
    // A new generation makes each visible row read its codec once more, hence twice the first
    // count.
    ASSERT_TRUE(test::waitUntil([&] { return m_backend->codecReads == 2 * shown; }));
    // Stills kept in the memory cache are found there again.
    EXPECT_EQ(m_backend->stills, shown);
    // The work was done, as the counters above show, and none of it on the GUI thread, where it
    // would block the window.
    for (auto kind : {VideoScreenWork::Kind::frameDecode, VideoScreenWork::Kind::codecProbe,
                      VideoScreenWork::Kind::fileCheck})
        EXPECT_EQ(VideoScreenWork::onGuiThread(kind), 0);
}

TEST_F(VideoCompressionViewTest, APermitGrantedToARowThatLeavesIsReleasedOnce)
{
    QList<PhotoItem> videos;
    for (int i = 0; i < 8; ++i)
        videos.append(fileVideo(QStringLiteral("p%1").arg(i), 8'000 - i));
    m_state.setPhotos(videos);
    // Set before the view is shown, so the first loads stop midway and keep their permits.
    m_backend->holdStills = true;
    ThumbnailLoadLimiter& limiter = ThumbnailLoadLimiter::shared();
    // Loads of earlier tests end first, so every permit taken below is this screen's.
    ASSERT_TRUE(
        test::waitUntil([&] { return limiter.availablePermits() == ThumbnailLoadLimiter::limit; }));
    VideoCompressionView& v = shownView();
    // Loads run on other threads, so their counter is read under the backend's mutex.
    ASSERT_TRUE(test::waitUntil([&] {
        const std::lock_guard lock(m_backend->mutex);
        return m_backend->stillsRunning == ThumbnailLoadLimiter::limit;
    }));
    EXPECT_EQ(limiter.availablePermits(), 0);
    v.hide(); // every row leaves the screen, three of them holding a permit
    m_backend->releaseStills();
    // The count has to come back to the full limit. A permit lost with a row that left would keep
    // it short for as long as the process runs, and later screens would load more slowly.
    ASSERT_TRUE(
        test::waitUntil([&] { return limiter.availablePermits() == ThumbnailLoadLimiter::limit; }));
    EXPECT_EQ(limiter.waiterCount(), 0);
    // Of eight videos only the three holding a permit made a still. The rows still waiting gave up
    // their place in the queue instead of loading for a hidden screen.
    EXPECT_EQ(m_backend->stills, 3);
}

TEST(VideoCompressionViewService, ARowExportWithTheVideoServiceMakesAVerifiedCopy)
{
    if (!test::ffmpegAvailable())
        GTEST_SKIP() << "ffmpeg is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mov");
    test::VideoFields fields;
    fields.width = 320;
    fields.height = 240;
    ASSERT_TRUE(test::writeVideo(path, fields));
    AppState state;
    PhotoItem item = test::photo({.id = "clip",
                                  .path = path,
                                  .mediaType = PhotoItem::MediaType::video,
                                  .size = QFileInfo(path).size(),
                                  .width = 320,
                                  .height = 240});
    state.setPhotos({item});
    // No environment is passed, so the view uses its own default services instead of the fake
    // backend.
    VideoCompressionView v(state);
    v.resize(1280, 800);
    v.show();
    ASSERT_TRUE(test::waitUntil([&] { return v.fileExists("clip"); }));
    v.compressSingle("clip");
    // The export counts as running as soon as the call returns. Without this check the wait below
    // could pass before anything had started.
    ASSERT_TRUE(v.isExporting("clip"));
    ASSERT_TRUE(test::waitUntil([&] { return !v.isExporting("clip"); }, 60'000));
    ASSERT_TRUE(v.singleResults().contains("clip"));
    const CompressionResult& result = v.singleResults()["clip"];
    // The message is evaluated only when the assertion fails, so `error` is not dereferenced after
    // a success.
    ASSERT_TRUE(result.isSuccess()) << result.error->description().toStdString();
    EXPECT_EQ(result.outputURL->toLocalFile(), dir.filePath("clip_compressed.mp4"));
    // The size in the result has to be that of the copy on disk, not an estimate.
    EXPECT_EQ(result.compressedSize, QFileInfo(dir.filePath("clip_compressed.mp4")).size());
    EXPECT_TRUE(result.originalStamp && result.copyStamp);
}

TEST_F(VideoCompressionViewTest, LibraryModeMarksAndReviewsInsteadOfCompressing)
{
    // These items have no path: a library video is known to the screen by its entry alone.
    auto libraryVideo = [](const QString& id, std::int64_t size, bool locked) {
        return test::photo({.id = id,
                            .locked = locked,
                            .library = true,
                            .mediaType = PhotoItem::MediaType::video,
                            .size = size});
    };
    m_state.setPhotos({libraryVideo("a", 300, false), libraryVideo("b", 200, true),
                       libraryVideo("c", 100, false)});
    VideoCompressionView& v = shownView();
    ASSERT_TRUE(v.isLibraryMode());
    EXPECT_TRUE(v.filesHeader()->isHidden());
    EXPECT_FALSE(v.libraryHeader()->reviewButton()->isEnabled());
    EXPECT_EQ(v.libraryHeader()->markedText(), "No videos marked");

    v.markAllVideos();
    QStringList marked;
    for (const PhotoItem& item : m_state.photos())
        if (item.isMarked)
            marked.append(item.id);
    // b is locked, so marking everything passes over it.
    EXPECT_EQ(marked, QStringList({"a", "c"}));
    // b is still unmarked, but nothing that may be marked is left, so the button has no work to
    // offer.
    EXPECT_FALSE(v.libraryHeader()->selectAllButton()->isEnabled());
    EXPECT_EQ(v.rowValues("a")->action, VideoRowAction::marked);
    v.toggleChecked("b"); // locked
    // The state keeps the order it was given, so index 1 is b.
    EXPECT_FALSE(m_state.photos()[1].isMarked);
    v.libraryHeader()->reviewButton()->click();
    EXPECT_EQ(m_state.currentScreen(), Screen::markedPhotos);
}

TEST_F(VideoCompressionViewTest, WithoutVideosTheEmptyStateNamesTheSource)
{
    VideoCompressionView& v = shownView();
    ASSERT_TRUE(v.emptyState());
    EXPECT_TRUE(v.emptyState()->isVisible());
    EXPECT_EQ(v.emptyState()->property("subtitle").toString(),
              "Add videos to your library to compress them.");
    // Set while the view is on screen, and read without a wait: the text follows the state at
    // once. The source is now a library that holds one item but no video.
    m_state.setPhotos({test::libraryPhoto("still")});
    EXPECT_EQ(v.emptyState()->property("subtitle").toString(),
              "No videos were found in this Photos Library.");
}

} // namespace
} // namespace orvanta

/*
 * Drives the Live Photo screen from its empty state through prompt and scan to results and
 * previews, and checks when the player widget starts a movie. The screen tests fill an asset table
 * and an AppState, build the view through LiveScreen, then read back its content, labels and
 * preview state. Scans, size lookups and still decodes finish after the call that starts them, so
 * the tests wait for a condition. Two tests fix the order of background work themselves, one by
 * holding asset fetches and one by blocking a decode.
 */
#include "ui/cleanup/live_photo_list.h"
#include "ui/cleanup/live_photo_player_view.h"
#include "ui/cleanup/live_photo_view.h"

#include "common/byte_count_formatter.h"
#include "sources/photo_library_service.h"
#include "support/asset_table_library.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/cleanup/cleanup_fixtures.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace orvanta {
namespace {

// The id doubles as the asset key, so an item made with "A" belongs to the row that
// library->add("A") creates. The media type is left as the builder gives it; tests that need a
// Live Photo before a scan set it themselves.
PhotoItem libraryItem(const QString& id)
{
    PhotoItem item = test::photo({.id = id, .name = id + ".HEIC", .asset = id, .size = 3'000'000});
    item.isFromLibrary = true;
    return item;
}

PhotoAssetResource pairedVideo(std::int64_t size)
{
    return {.type = PhotoAssetResourceType::pairedVideo, .fileSize = size};
}

struct LiveScreen {
    std::unique_ptr<AppState> state = test::freshState();
    test::TestThumbnailEnvironment thumbnails;
    std::shared_ptr<test::AssetTableLibrary> library = std::make_shared<test::AssetTableLibrary>();
    // The default yields a null image. The view gets a wrapper that looks this member up at each
    // call, so a test can replace it, but must do so before it selects a photo, because decodes
    // run on pool threads.
    std::function<QImage(const QString&, int)> decodeStill = [](const QString&, int) {
        return QImage();
    };
    // Declared last so that it is destroyed first, while the state, thumbnails and library it was
    // built from still exist.
    std::unique_ptr<LivePhotoView> view;

    void open()
    {
        view = std::make_unique<LivePhotoView>(
            *state, LivePhotoServices{thumbnails.source,
                                      thumbnails.environment(),
                                      library,
                                      {},
                                      [this](const QString& path, int pixels) {
                                          // Captures this, so a LiveScreen must stay where it was
                                          // created for as long as its view can ask for a still.
                                          return decodeStill(path, pixels);
                                      }});
        view->resize(1100, 700);
        view->show();
    }
    // Matches by prefix and returns the whole text of the first hit, so a caller can find a line
    // by its fixed start and check the rest. Labels on a hidden page are skipped. Without a match
    // the result is a null string, which compares equal to "".
    QString visibleText(const QString& text) const
    {
        for (TextLabel* label : view->findChildren<TextLabel*>())
            if (label->isVisibleTo(view.get()) && label->text().startsWith(text))
                return label->text();
        return {};
    }
};

TEST(LivePhotoView, PromptScanAndNoneFound)
{
    // The expected texts group digits with a comma, 1234 as "1,234", so the default locale must
    // not depend on the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    LiveScreen screen;
    screen.open();
    EXPECT_EQ(screen.view->content(), LivePhotoView::Content::noPhotos);
    screen.view->findChild<EmptyStateView*>()->actionButton()->click();
    EXPECT_EQ(screen.state->currentScreen(), Screen::browser);

    QList<PhotoItem> photos;
    for (int i = 0; i < 1234; ++i)
        photos.append(test::photo({.id = QStringLiteral("p%1").arg(i)}));
    // The view is already open here: it has to follow the state from noPhotos to prompt by itself.
    screen.state->setPhotos(photos);
    EXPECT_EQ(screen.view->content(), LivePhotoView::Content::prompt);
    EXPECT_EQ(screen.visibleText("Scan "),
              "Scan 1,234 photos to find Live Photos and their video portions.");
    screen.view->scanForLivePhotos();
    EXPECT_EQ(screen.view->content(), LivePhotoView::Content::scanning);
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen.view->content() == LivePhotoView::Content::noneFound; }));
    EXPECT_EQ(screen.visibleText("None of"), "None of your 1,234 photos are Live Photos.");
}

TEST(LivePhotoView, ResultsWithVideoPortionSizes)
{
    LiveScreen screen;
    screen.library->add("A", PhotoAssetMediaSubtype::photoLive, {pairedVideo(2'000'000)});
    screen.library->add("B", PhotoAssetMediaSubtype::photoLive, {pairedVideo(500'000)});
    // Has a row in the library but no Live Photo subtype, so the scan must leave it out.
    screen.library->add("C");
    // A photo outside the library that is typed as a Live Photo in advance. It counts as the third
    // result although no video size can be looked up for it.
    PhotoItem file = test::photo({.id = "file", .path = "/nowhere/IMG_1.HEIC"});
    file.mediaType = PhotoItem::MediaType::livePhoto;
    screen.state->setPhotos({libraryItem("A"), libraryItem("B"), libraryItem("C"), file});
    screen.open();
    // A Live Photo already typed opens the results at once, without sizes.
    EXPECT_EQ(screen.view->content(), LivePhotoView::Content::results);
    EXPECT_EQ(screen.visibleText("Video portions"), "");

    screen.view->scanForLivePhotos();
    // Sizes are fetched after the scan, so reaching the results page is not enough: the total is
    // only complete once loading has ended.
    ASSERT_TRUE(test::waitUntil([&] {
        return screen.view->content() == LivePhotoView::Content::results &&
               !screen.view->isLoadingSizes();
    }));
    EXPECT_EQ(test::idsOf(screen.view->livePhotoItems()), (QStringList{"A", "B", "file"}));
    EXPECT_EQ(screen.visibleText("3 Live"), "3 Live Photos");
    EXPECT_EQ(screen.visibleText("Video portions: "),
              "Video portions: " + ByteCountFormatter::string(2'500'000));
    // The fallback of -1 tells a recorded size of 0 from a missing entry.
    EXPECT_EQ(screen.view->videoSizes().value("file", -1), 0);
}

TEST(LivePhotoView, NoVideoPortionsLineWhenEverySizeIsZero)
{
    LiveScreen screen;
    // Added without resources, so there is no paired video to measure and the size is recorded as
    // 0.
    screen.library->add("A", PhotoAssetMediaSubtype::photoLive);
    screen.state->setPhotos({libraryItem("A"), test::photo({.id = "x"})});
    screen.open();
    screen.view->scanForLivePhotos();
    ASSERT_TRUE(test::waitUntil([&] {
        return screen.view->content() == LivePhotoView::Content::results &&
               !screen.view->isLoadingSizes();
    }));
    EXPECT_EQ(screen.view->videoSizes().value("A", -1), 0);
    EXPECT_EQ(screen.visibleText("Video portions"), "");
}

// Five Live Photos would take six fetches, one for the scan and five for the sizes. The view is
// destroyed during the third, so the count must stay at 3 and the last three sizes are never
// requested.
TEST(LivePhotoView, LeavingStopsTheSizesBeforeTheNextRecord)
{
    LiveScreen screen;
    QList<PhotoItem> photos;
    for (int i = 0; i < 5; ++i) {
        const QString id = QStringLiteral("L%1").arg(i);
        screen.library->add(id, PhotoAssetMediaSubtype::photoLive, {pairedVideo(1000)});
        photos.append(libraryItem(id));
    }
    screen.state->setPhotos(photos);
    // Fetch 1 is the scan's batch, fetch 2 the first size; the second size waits.
    screen.library->holdFetchesFrom(3);
    screen.open();
    screen.view->scanForLivePhotos();
    // The third entry shows that the second size lookup has begun and is held at the gate;
    // destroying the view earlier would test a different moment.
    ASSERT_TRUE(
        test::waitUntil([&] { return screen.library->identifierFetchSizes().size() == 3; }));
    EXPECT_TRUE(screen.view->isLoadingSizes());
    screen.view.reset();
    // The gate opens only after the view is gone. Waiting for the pool then lets the held work run
    // to its end, so the count read below is final.
    screen.library->openGate();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(screen.library->identifierFetchSizes().size(), 3);
}

TEST(LivePhotoView, ThePreviewOfTheLatestTapWins)
{
    // The first decode is held back on a thread of the pool while the second must go on: the
    // pool of a one-core machine has a single thread.
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(std::max(threads, 2));
    // Declared before the screen, so the old thread count returns only after the screen has been
    // destroyed.
    const auto restore = qScopeGuard([&] { pool.setMaxThreadCount(threads); });
    LiveScreen screen;
    std::mutex mutex;
    std::condition_variable released;
    bool releaseA = false;
    screen.decodeStill = [&](const QString& path, int pixels) {
        EXPECT_EQ(pixels, 900);
        QImage image(8, 8, QImage::Format_RGB32);
        if (path.endsWith("a.jpg")) {
            std::unique_lock lock(mutex);
            // The predicate covers a release that comes before the wait as well as spurious
            // wakeups, and the time limit keeps a pool thread from blocking forever.
            released.wait_for(lock, std::chrono::seconds(30), [&] { return releaseA; });
            image.fill(Qt::red);
        } else {
            image.fill(Qt::green);
        }
        return image;
    };
    PhotoItem a = test::photo({.id = "a", .path = "/x/a.jpg"});
    PhotoItem b = test::photo({.id = "b", .path = "/x/b.jpg"});
    a.mediaType = b.mediaType = PhotoItem::MediaType::livePhoto;
    screen.state->setPhotos({a, b});
    screen.open();
    screen.view->selectPhoto(a);
    EXPECT_EQ(screen.view->preview(), LivePhotoView::Preview::loading);
    // Selected while the decode of "a" is still blocked, so two decodes are under way and the
    // older one is bound to finish last.
    screen.view->selectPhoto(b);
    ASSERT_TRUE(
        test::waitUntil([&] { return screen.view->preview() == LivePhotoView::Preview::still; }));
    EXPECT_EQ(screen.view->previewStillImage().pixelColor(0, 0), QColor(Qt::green));
    {
        // The flag changes under the mutex the decoder waits with, so the wakeup that follows
        // cannot be missed.
        std::lock_guard lock(mutex);
        releaseA = true;
    }
    released.notify_all();
    // The late red image must have had its chance to arrive before the checks: first the decode
    // ends, then the event loop delivers what it posted. The wait also ends the use of the local
    // mutex and condition by the decoder.
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    EXPECT_EQ(*screen.view->selectedID(), "b");
    EXPECT_EQ(screen.view->previewStillImage().pixelColor(0, 0), QColor(Qt::green));
}

TEST(LivePhotoView, LibraryPreviewPlaysOrSaysUnavailable)
{
    LiveScreen screen;
    screen.library->add("A", PhotoAssetMediaSubtype::photoLive);
    // Two ways lead to an unavailable preview: "gone" has no row in the library table at all,
    // while "A" has a row but no movie.
    PhotoItem missing = libraryItem("gone");
    missing.mediaType = PhotoItem::MediaType::livePhoto;
    PhotoItem a = libraryItem("A");
    a.mediaType = PhotoItem::MediaType::livePhoto;
    screen.state->setPhotos({a, missing});
    screen.open();
    screen.view->selectPhoto(missing);
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen.view->preview() == LivePhotoView::Preview::unavailable; }));
    // The asset has no movie on disk: no Live Photo can be delivered.
    screen.view->selectPhoto(a);
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen.view->preview() == LivePhotoView::Preview::unavailable; }));
}

TEST(LivePhotoPlayerView, PlaysOnlyForANewLivePhoto)
{
    auto first = std::make_shared<const LivePhoto>(LivePhoto{QImage(), "/x/a.mov", {}});
    LivePhotoPlayerView player(first);
    // Playback starts after a delay, so the count is still 0 right after construction.
    EXPECT_EQ(player.playbackStarts(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return player.playbackStarts() == 1; }));

    player.setLivePhoto(first); // the same object: nothing restarts
    // Three times the start delay, long enough for an unwanted restart to show up in the count.
    QTest::qWait(LivePhotoPlayerView::kStartDelayMs * 3);
    EXPECT_EQ(player.playbackStarts(), 1);

    // An equal copy is another Live Photo and plays, 0.1 s later.
    player.setLivePhoto(std::make_shared<const LivePhoto>(*first));
    EXPECT_EQ(player.playbackStarts(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return player.playbackStarts() == 2; }));
    // A click plays at once: the count is read without waiting for the start delay.
    test::click(&player);
    EXPECT_EQ(player.playbackStarts(), 3);
}

} // namespace
} // namespace orvanta

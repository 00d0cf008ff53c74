// A Live Photo kept as files is one item: the movie beside its still is no video of its own in
// the browser, its table or Video Compression, and it goes to the Trash with its still.

#include "state/app_state.h"
#include "support/fixtures.h"
#include "support/journey.h"
#include "support/live_movie.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/photo_browser_view.h"
#include "ui/browse/photo_table_view.h"
#include "ui/compression/video_compression_view.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

TEST(LivePhotoJourney, AStillAndItsMovieAreOneItemAndGoToTheTrashTogether)
{
    // A missing ffmpeg fails the test here rather than skipping it, before any file is written.
    ASSERT_TRUE(test::ffmpegAvailable()) << "ffmpeg is needed for the movies";
    QTemporaryDir folder;
    const QString root = folder.filePath("Photos");
    ASSERT_TRUE(QDir().mkpath(root));
    // The still's EXIF and the movie carry this same identifier and share the base name IMG_4242;
    // clip.mp4 has neither.
    const QString id = QStringLiteral("6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B2C");
    test::ExifFields exif;
    exif.appleContentIdentifier = id;
    const QString still = root + "/IMG_4242.JPG";
    const QString movie = root + "/IMG_4242.MOV";
    const QString clip = root + "/clip.mp4";
    ASSERT_TRUE(test::writeJpeg(still, test::patternImage(320, 240), exif));
    test::VideoFields video;
    video.width = 160;
    video.height = 120;
    ASSERT_TRUE(test::writeLiveMovie(movie, video, id));
    // The clip takes the same VideoFields as the movie, so size cannot be what tells the two
    // apart.
    ASSERT_TRUE(test::writeVideo(clip, video));

    Journey journey;
    ASSERT_TRUE(journey.importFolders({root}));
    ASSERT_TRUE(journey.waitForScreen(Screen::browser));
    EXPECT_TRUE(journey.shows("2 photos")) << journey.visibleTexts().join(" | ").toStdString();
    // Three files were written but two items are expected: the still with its movie, and the clip.
    ASSERT_EQ(journey.state().photos().size(), 2);
    const QString stillID = journey.photoID(still);
    ASSERT_FALSE(stillID.isEmpty());
    // The lookup result is dereferenced unchecked, so the empty-ID assertion has to come first.
    EXPECT_EQ(journey.state().photoWithID(stillID)->mediaType, PhotoItem::MediaType::livePhoto);
    EXPECT_TRUE(journey.photoID(movie).isEmpty());
    auto* browser = qobject_cast<PhotoBrowserView*>(journey.screenWidget());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(journey.click("List View"));
    EXPECT_EQ(browser->table()->model()->rowCount(), 2);
    ASSERT_TRUE(journey.click("Grid View"));

    // Video Compression offers the plain video alone.
    ASSERT_TRUE(journey.openScreen(Screen::videoCompression));
    auto* videos = journey.findVisible<VideoCompressionView>();
    ASSERT_TRUE(videos);
    // Asserted, not expected, because first() on an empty list is invalid.
    ASSERT_EQ(videos->lists().videos().size(), 1);
    EXPECT_EQ(videos->lists().videos().first().fileName, "clip.mp4");

    // Trashing the still takes its movie with it.
    ASSERT_TRUE(journey.openScreen(Screen::browser));
    // Fetched again after the screen change, so nothing here relies on the earlier pointer still
    // being valid.
    browser = qobject_cast<PhotoBrowserView*>(journey.screenWidget());
    ASSERT_TRUE(browser);
    MasonryPhotoView* grid = browser->grid();
    // The still's row is searched for, so the test does not depend on sort order. With two rows, a
    // match leaves row at 0 or 1; reaching 2 means it was not found and the next assertion stops
    // the test.
    int row = 0;
    while (row < grid->model()->rowCount() && grid->idOfRow(row) != stillID)
        ++row;
    ASSERT_LT(row, grid->model()->rowCount());
    // visualRect gives viewport coordinates, hence the click on the viewport rather than the view.
    ASSERT_TRUE(journey.doubleClickAt(grid->viewport(),
                                      grid->visualRect(grid->model()->index(row, 0)).center()));
    // One mark stands for both files of the pair.
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 1; }));
    ASSERT_TRUE(journey.clickToolbar("Trash Marked"));
    ASSERT_TRUE(journey.answer("Move to Trash"));
    // The list drops from 2 items to 1; the disk checks wait for that.
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().photos().size() == 1; }));
    EXPECT_FALSE(QFileInfo::exists(still));
    EXPECT_FALSE(QFileInfo::exists(movie));
    EXPECT_TRUE(QFileInfo::exists(clip));
    const QStringList trashed = test::trashedNames();
    EXPECT_TRUE(trashed.contains("IMG_4242.JPG") && trashed.contains("IMG_4242.MOV"))
        << trashed.join(", ").toStdString();
    // The streamed message is evaluated only on failure, so the error is dereferenced only when
    // there is one.
    EXPECT_FALSE(journey.state().lastTrashError())
        << journey.state().lastTrashError()->toStdString();
}

} // namespace
} // namespace orvanta

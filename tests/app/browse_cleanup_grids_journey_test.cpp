// The preview button of the tiles of the blurry-photo, screenshot and category-review screens,
// the places and the memories opens the full-size viewer with the photo, and never marks it.

#include "app/browse_support.h"
#include "state/app_state.h"
#include "support/fixtures.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "support/real_photos.h"
#include "ui/browse/photo_row_grid_view.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/sectioned_photo_grid_view.h"
#include "ui/cleanup/blurry_photos_view.h"
#include "ui/cleanup/captioned_tile_grid_view.h"
#include "ui/cleanup/category_review_view.h"
#include "ui/cleanup/screenshot_cleanup_view.h"
#include "ui/places/location_cleanup_view.h"
#include "ui/places/memories_view.h"
#include "ui/places/photo_strip_view.h"
#include "ui/places/place_chip_list.h"
#include "ui/places/place_detail_panel.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// Opens the viewer from the first tile of `view` whose photo is a still, checks that it shows
// that photo and that nothing was marked, and closes it.
void previewFirstStill(Journey& journey, QAbstractItemView* view, const char* where)
{
    // The helper serves several screens, so each failure inside it also names the one being
    // checked.
    SCOPED_TRACE(where);
    ASSERT_TRUE(view);
    // Rows may arrive after the view is shown. A failed ASSERT here returns from this helper only;
    // the calling test goes on to its next screen.
    ASSERT_TRUE(journey.waitFor([&] { return view->model() && view->model()->rowCount() > 0; }))
        << "the grid shows no photo";
    int row = 0;
    const PhotoItem* photo = nullptr;
    // Stops with row at the first still photo. An id the state does not know gives null and is
    // passed over.
    for (; row < view->model()->rowCount(); ++row) {
        photo =
            journey.state().photoWithID(view->model()->index(row, 0).data(PhotoIDRole).toString());
        if (photo && photo->mediaType == PhotoItem::MediaType::image)
            break;
    }
    // Both halves are needed: with three videos and no still, photo is left pointing at the last
    // video while row has run on to 3.
    ASSERT_TRUE(photo && row < view->model()->rowCount());
    // Compared with the count afterwards instead of with zero, so the check holds whatever was
    // marked earlier in the journey.
    const qsizetype markedBefore = journey.state().markedCount();
    PhotoDetailView* viewer = test::previewFromTile(journey, view, row);
    // A null viewer is reported by the first assertion in here, so it needs no check of its own.
    test::expectViewerShowsThePhoto(journey, viewer, photo->fileName);
    journey.key(Qt::Key_Escape);
    journey.settle();
    EXPECT_TRUE(journey.openWindows().isEmpty());
    // Counts hidden viewers as well, so one that was merely hidden by Escape still fails the test.
    EXPECT_EQ(test::viewersAlive(), 0);
    EXPECT_EQ(journey.state().markedCount(), markedBefore) << "the preview button marked";
}

TEST(BrowseCleanupGridsJourney, BlurryScreenshotsAndCategoryReviewOpenTheViewer)
{
    // Declared before the journey and therefore destroyed after it, so the photos stay on disk for
    // as long as the application state refers to them.
    QTemporaryDir folder;
    const test::PhotoCollection photos = test::writePhotoCollection(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({photos.root}));

    ASSERT_TRUE(journey.openScreen(Screen::blurry));
    ASSERT_TRUE(journey.click("Start Scan"));
    auto* blurry = journey.findVisible<BlurryPhotosView>();
    ASSERT_TRUE(blurry);
    // The click only starts the scan; the tiles can be pressed once the grid is on screen.
    ASSERT_TRUE(journey.waitFor([&] { return blurry->grid()->isVisible(); }));
    previewFirstStill(journey, blurry->grid(), "blurry photos");

    ASSERT_TRUE(journey.openScreen(Screen::screenshots));
    // The screen shows what an earlier scan found at once; otherwise it asks for a scan.
    if (journey.shows("Scan for Screenshots")) {
        ASSERT_TRUE(journey.click("Scan for Screenshots"));
    }
    auto* screenshots = journey.findVisible<ScreenshotCleanupView>();
    ASSERT_TRUE(screenshots);
    ASSERT_TRUE(journey.waitFor([&] { return screenshots->grid()->isVisible(); }));
    previewFirstStill(journey, screenshots->grid(), "screenshots");

    ASSERT_TRUE(journey.openScreen(Screen::smartCleanup));
    ASSERT_TRUE(journey.click("Start Analysis"));
    // The review button is part of what the analysis leads to, so its appearance is the signal to
    // go on.
    ASSERT_TRUE(journey.waitForShown("Review Category by Category"));
    ASSERT_TRUE(journey.click("Review Category by Category"));
    ASSERT_TRUE(journey.waitForScreen(Screen::categoryReview));
    auto* review = journey.findVisible<CategoryReviewView>();
    ASSERT_TRUE(review);
    // There is no wait for the grid here; the helper itself waits for the first row.
    previewFirstStill(journey, review->grid(), "category review");
}

TEST(BrowsePlacesJourney, PlacesAndMemoriesOpenTheViewer)
{
    QTemporaryDir folder;
    const QString root = folder.path() + "/Trips";
    QDir().mkpath(root);
    const QStringList pictures = test::realPictures();
    // The loop below reads pictures 0 to 2, so fewer than three would index past the end of the
    // list.
    ASSERT_GE(pictures.size(), 3) << test::missingRealPicturesNote().toStdString();
    // Three photos taken in Paris, on this day two and three years ago.
    const QDate today = QDate::currentDate();
    // Pictures 0 and 2 are dated two years back, at 10:00 and 10:02, and picture 1 three years
    // back, at 10:01. The latitude grows by 0.001 degrees each time, roughly 111 metres, so the
    // three spots differ but lie close together.
    for (int i = 0; i < 3; ++i) {
        test::ExifFields exif = test::cameraExif();
        exif.gps = test::GpsFix{48.8566 + i * 0.001, "N", 2.3522, "E", std::nullopt};
        exif.dateTimeOriginal = QDateTime(today.addYears(-2 - (i % 2)), QTime(10, i, 0))
                                    .toString("yyyy:MM:dd HH:mm:ss");
        // The files are named IMG_4001.JPG to IMG_4003.JPG. The position and date travel in the
        // EXIF data, so they must be set before this call.
        ASSERT_TRUE(test::writeJpeg(root + QStringLiteral("/IMG_%1.JPG").arg(4001 + i),
                                    test::loadRealPicture(pictures.at(i), 480), exif));
    }
    Journey journey;
    ASSERT_TRUE(journey.importFolders({root}));

    ASSERT_TRUE(journey.openScreen(Screen::locationCleanup));
    ASSERT_TRUE(journey.click("Scan Locations"));
    auto* places = journey.findVisible<LocationCleanupView>();
    ASSERT_TRUE(places);
    PlaceChipList* chips = places->chipList();
    // Visible is not enough, as the next step takes the rectangle of row 0 and needs that row to
    // exist.
    ASSERT_TRUE(journey.waitFor([&] { return chips->isVisible() && chips->model()->rowCount(); }));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the list
    // widget around it.
    ASSERT_TRUE(journey.clickAt(chips->viewport(),
                                chips->visualRect(chips->model()->index(0, 0)).center()));
    // Choosing a chip is what brings up the panel whose grid is tested next.
    ASSERT_TRUE(journey.waitFor([&] { return places->detailPanel()->isVisible(); }));
    previewFirstStill(journey, places->detailPanel()->grid(), "places");

    ASSERT_TRUE(journey.openScreen(Screen::memories));
    auto* memories = journey.findVisible<MemoriesView>();
    ASSERT_TRUE(memories);
    // No scan is started on this screen; the strips are expected to appear once it is open.
    ASSERT_TRUE(journey.waitFor([&] { return !memories->strips().isEmpty(); }));
    // Any strip would do, because every photo written above is a still.
    previewFirstStill(journey, memories->strips().first(), "memories");
}

} // namespace
} // namespace orvanta

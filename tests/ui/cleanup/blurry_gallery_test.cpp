// Renders the blurry-photo screen into PNG files under <build>/ui-gallery/ for visual review.
#include "ui/cleanup/blurry_photos_view.h"

#include "support/gallery.h"
#include "support/widget_events.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/cleanup/captioned_tile_grid_view.h"
#include "ui/cleanup/cleanup_fixtures.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Takes one view through its start card, a scan under way and the results, saving a picture at
// each stage. The scores are written straight into the state, so nothing is measured.
TEST(BlurryGallery, StartScanningAndResults)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto state = test::freshState();
    // Declared before the window, so it outlives the view that loads through it; its destructor
    // then waits for the pool's threads.
    test::TestThumbnailEnvironment thumbnails;
    const QList<QImage> pictures = test::galleryPictures(24);
    QList<PhotoItem> photos;
    QHash<QString, double> scores;
    for (int i = 0; i < 240; ++i) {
        PhotoItem item;
        item.id = QStringLiteral("photo-%1").arg(i);
        item.fileName = QStringLiteral("IMG_%1.JPG").arg(5100 + i);
        item.mediaType = PhotoItem::MediaType::image;
        item.fileSize = 2'400'000 + (i % 17) * 180'000;
        if (!pictures.isEmpty()) {
            // Shrinking to a twelfth, 360 pixels to 30, and enlarging again loses the fine detail.
            // Working on a copy keeps the shared picture sharp for the other items that use it.
            QImage picture = pictures[i % pictures.size()];
            // A third of them blurred, as a shaken hand leaves them.
            if (i % 3 == 0)
                picture =
                    picture.scaled(picture.size() / 12)
                        .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            item.pixelWidth = picture.width();
            item.pixelHeight = picture.height();
            thumbnails.source->set(item.id, picture);
        }
        // Blurred pictures score at most 14.9 and the others 20 to 99: photo 3 gets 21 % 15 + 0.3
        // = 6.3, photo 1 gets 20 + 13 = 33.
        scores.insert(item.id, i % 3 == 0 ? (i * 7) % 15 + (i % 10) / 10.0 : 20 + (i * 13) % 80);
        photos.append(item);
    }
    state->setPhotos(photos);

    struct Scan {
        std::function<void(qint64, qint64)> progress;
    } scan;
    auto* view = new BlurryPhotosView(*state, {thumbnails.source, thumbnails.environment(),
                                               [&scan](AppState*, QObject*, auto onProgress, auto) {
                                                   scan.progress = onProgress;
                                               }});
    test::ScreenWindow window(Screen::blurry, view);
    test::saveToGallery(window, "blurry_start");

    // Must come before the progress call: it runs the starter, which fills scan.progress, and
    // calling an empty std::function throws.
    view->startScan();
    scan.progress(146, 240);
    test::saveToGallery(window, "blurry_scanning");

    // The starter ignores the finish callback, so the results are reached by cancelling and
    // setting the scores by hand.
    view->cancelScan();
    state->setBlurScores(scores);
    window.show();
    QApplication::processEvents();
    auto* requester = view->findChild<ThumbnailRequester*>();
    // all_of is true for an empty range, so the grid must also have rows in view before their
    // thumbnails count as loaded.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto rows = view->grid()->visibleRows();
        return !rows.empty() && std::all_of(rows.begin(), rows.end(), [&](int row) {
            return !requester->image(view->grid()->idOfRow(row)).isNull();
        });
    }));
    state->toggleMark(view->blurryPhotos().at(1).id);
    test::saveToGallery(window, "blurry_results");
    EXPECT_EQ(thumbnails.source->guiThreadLoads, 0);
}

} // namespace
} // namespace orvanta

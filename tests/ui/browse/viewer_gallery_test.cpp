// Renders the viewer and the information panel into PNG files under <build>/ui-gallery/.
#include "sources/metadata_service.h"
#include "state/app_state.h"
#include "support/fixtures.h"
#include "support/real_photos.h"
#include "ui/browse/histogram_view.h"
#include "ui/browse/image_info_panel.h"
#include "ui/browse/photo_detail_view.h"
#include "ui/browse/zoom_pan_image_widget.h"
#include "ui/kit/kit_test_helpers.h"
#include "ui/kit/map_view.h"
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace orvanta {
namespace {

// Starts from the executable's folder, not the working directory, so the pictures land in the same
// place wherever the test is run from. Creating a folder that already exists counts as success.
QString galleryDir()
{
    const QString dir = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../ui-gallery");
    QDir().mkpath(dir);
    return dir;
}

// A camera photo of a real scene with EXIF and a position, as a phone writes it.
PhotoItem galleryPhoto()
{
    // A mountain scene, placed where it was taken.
    QString scene;
    // The first path is taken as a fallback and then replaced by each one that matches, so the
    // last match wins. With no photographs at all the scene stays empty and a drawn pattern takes
    // its place.
    for (const QString& path : test::realPhotographs())
        if (scene.isEmpty() || path.contains("picosdeeuropa"))
            scene = path;
    const QImage picture =
        scene.isEmpty() ? test::patternImage(2400, 1600, 4) : test::loadRealPicture(scene, 2400);
    const QString path = QDir::homePath() + "/Pictures/2023/Holiday/IMG_4821.JPG";
    // The folders must exist first, because writing a file does not create them.
    QDir().mkpath(QFileInfo(path).path());
    test::ExifFields exif = test::cameraExif();
    exif.gps = test::GpsFix{43.1969, "N", 4.8150, "W", 1890.0};
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function has to return one.
    EXPECT_TRUE(test::writeJpeg(path, picture, exif, 92));
    PhotoItem item;
    item.id = "gallery-1";
    item.fileURL = QUrl::fromLocalFile(path);
    item.fileName = "IMG_4821.JPG";
    // Read after the JPEG is written, as the size is that of the encoded file. The other fields
    // are filled in by hand and not read back from it.
    item.fileSize = QFileInfo(path).size();
    item.pixelWidth = picture.width();
    item.pixelHeight = picture.height();
    item.mediaType = PhotoItem::MediaType::image;
    item.creationDate = QDateTime(QDate(2023, 8, 19), QTime(20, 42), Qt::UTC);
    item.modificationDate = QDateTime(QDate(2023, 8, 20), QTime(9, 5), Qt::UTC);
    item.blurScore = 71.4;
    item.isMarked = true;
    return item;
}

// A failed ASSERT here leaves only this function; the calling test goes on to its next picture.
void save(const QPixmap& shot, const QString& name)
{
    ASSERT_FALSE(shot.isNull());
    const QString path = galleryDir() + "/" + name + ".png";
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

TEST(ViewerGallery, PhotoDetailFittedAndZoomed)
{
    AppState state;
    const PhotoItem item = galleryPhoto();
    state.setPhotos({item});
    PhotoDetailView view(state, item);
    view.resize(1280, 900);
    view.show();
    // The image is not there as soon as the view is shown, and an earlier shot would catch the
    // view without it.
    ASSERT_TRUE(test::waitUntil([&] { return view.hasImage(); }));
    QApplication::processEvents();
    save(view.grab(), "photo-detail-fitted");

    ZoomPanImageWidget* image = view.imageWidget();
    for (int i = 0; i < 5; ++i)
        image->zoomIn();
    // A drag sent straight to the image widget, 160 points right and 60 up, far enough to count as
    // a pan rather than a click.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(600, 400), QPointF(600, 400),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(760, 340), QPointF(760, 340), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(760, 340), QPointF(760, 340),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(image, &release);
    save(view.grab(), "photo-detail-zoomed");
}

TEST(ViewerGallery, InformationPanelWithMapAndHistogram)
{
    const PhotoItem item = galleryPhoto();
    ImageInfoPanel panel(item, std::make_shared<MetadataService>());
    panel.resize(480, 860);
    panel.show();
    // Reading the detailed outlines takes a while under the sanitizers on a busy machine.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // The panel has no map at first, hence the check. Grabbing paints the map even while
            // it is scrolled out of sight, so the resolution compared below is that of a fresh
            // paint.
            if (panel.mapView())
                panel.mapView()->grab();
            return panel.hasFinishedLoading() && panel.histogramView() &&
                   panel.histogramView()->histogramData().size() == 96 && panel.mapView() &&
                   panel.mapView()->drawnResolution() ==
                       MapView::resolutionForZoom(panel.mapView()->zoom());
        },
        180'000));
    QApplication::processEvents();

    // The sheet over the dimmed window, at the top of its list and scrolled to its end.
    auto* scroll = panel.findChild<QScrollArea*>();
    // Each pass takes its picture first and scrolls afterwards, so the first shows the top of the
    // list and the second its end.
    for (const char* name : {"photo-info-panel", "photo-info-panel-scrolled"}) {
        QPixmap canvas(1280, 900);
        // A new pixmap's contents are undefined until it is filled.
        canvas.fill(Qt::transparent);
        {
            // The inner block ends the painter before the canvas is saved.
            QPainter p(&canvas);
            p.fillRect(canvas.rect(),
                       Theme::backgroundGradient(Screen::browser).over(canvas.rect()));
            p.fillRect(canvas.rect(), black(0.35));
            // Centred across: a panel 480 wide starts at (1280 - 480) / 2 = 400. With 20 above it,
            // its 860 points end at 880, inside the canvas.
            p.drawPixmap((1280 - panel.width()) / 2, 20, panel.grab());
        }
        save(canvas, name);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
        // Scrolling may call for new painting, so the map is brought to its full resolution again
        // before the next picture.
        test::waitUntil(
            [&] {
                panel.mapView()->grab();
                return panel.mapView()->drawnResolution() ==
                       MapView::resolutionForZoom(panel.mapView()->zoom());
            },
            180'000);
    }
}

} // namespace
} // namespace orvanta

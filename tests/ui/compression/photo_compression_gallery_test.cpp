/*
 * Renders the photo compression screen and both kinds of results sheet and saves each as a gallery
 * image. The first test fills an AppState with generated photos, hosts the view in a bare window
 * and captures it wide, narrow and with a batch under way. That last state is held by a write
 * function that blocks until the test opens a gate, so the gate must be opened before the batch
 * can be waited for. The second test needs no service: it builds result lists by hand and passes
 * them through ResultsSheetContent.
 */
#include "compression/photo_compression_service.h"
#include "compression/results_summary.h"
#include "state/app_state.h"
#include "support/fixtures.h"
#include "support/gallery.h"
#include "support/real_photos.h"
#include "support/widget_events.h"
#include "ui/browse/photo_list_model.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/compression/compression_photo_grid.h"
#include "ui/compression/photo_compression_view.h"
#include "ui/compression/results_sheet.h"
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QVBoxLayout>

#include <condition_variable>
#include <mutex>

namespace orvanta {
namespace {

// The screen on its background, as the main window hosts it.
class Window : public QWidget {
public:
    // The window is the screen's parent, so Qt deletes the screen with it and the raw pointer is
    // good for as long as the window lives.
    Window(AppState& state, PhotoCompressionView::Environment environment)
        : screen(new PhotoCompressionView(state, std::move(environment), this))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(screen);
        resize(1280, 900);
    }
    PhotoCompressionView* screen;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(),
                   Theme::backgroundGradient(Screen::photoCompression).over(QRectF(rect())));
    }
};

// A holiday folder: camera JPEGs and PNG screenshots, a copy made earlier, and two pictures
// that live only in the Photos library.
QList<PhotoItem> holidayPhotos()
{
    const QString folder = QDir::homePath() + "/Pictures/Holiday";
    QDir().mkpath(folder);
    const QStringList pictures = test::realPhotographs();
    const QSize shapes[] = {{4032, 3024}, {3024, 4032}, {4032, 2268}, {3000, 3000}};
    QList<PhotoItem> photos;
    // With no real pictures the loop never runs and the list comes back empty, which also keeps
    // the modulo below from dividing by zero. The caller asserts on the empty list.
    for (int i = 0; i < 40 && !pictures.isEmpty(); ++i) {
        QImageReader reader(pictures[i % pictures.size()]);
        // The reader scales while decoding, so full-size pictures are not kept in memory. A 4000 x
        // 3000 source arrives as 320 x 240.
        reader.setScaledSize(reader.size().scaled(320, 320, Qt::KeepAspectRatio));
        const QImage picture = reader.read();
        const QSize shape = shapes[i % std::size(shapes)];
        // The largest centred cut with the claimed shape. For a 320 x 240 picture and the shape
        // 3024 x 4032 it is 180 x 240, starting 70 pixels from the left.
        const QSize fitted = shape.scaled(picture.size(), Qt::KeepAspectRatio);
        const QImage cut = picture.copy(QRect(QPoint((picture.width() - fitted.width()) / 2,
                                                     (picture.height() - fitted.height()) / 2),
                                              fitted));
        PhotoItem item;
        item.id = QStringLiteral("holiday-%1").arg(i);
        // Only the shown name of item 5 looks like an earlier copy; its file on disk is still
        // IMG_2205.JPG, as the path is built separately.
        item.fileName = i == 5 ? QStringLiteral("IMG_2204_compressed.heic")
                               : QStringLiteral("IMG_%1.JPG").arg(2200 + i);
        const QString path = folder + "/" + QStringLiteral("IMG_%1.JPG").arg(2200 + i);
        EXPECT_TRUE(test::writeJpeg(path, cut, {}, 95));
        // Items 9 and 17 get an asset identifier and no file URL, so thumbnailsShown does not wait
        // for them.
        if (i == 9 || i == 17) {
            item.assetIdentifier = item.id + "/L0/001";
            item.isFromLibrary = true;
        } else {
            item.fileURL = QUrl::fromLocalFile(path);
        }
        item.mediaType = PhotoItem::MediaType::image;
        item.pixelWidth = shape.width();
        item.pixelHeight = shape.height();
        // Sizes are made up, not read from the small files. They spread from 1.8 MB to just under
        // 5.9 MB and wrap: item 10 gets 5,570,000 bytes, item 11 gets 1,847,000.
        item.fileSize = 1'800'000 + (i * 377'000) % 4'100'000;
        photos.append(item);
    }
    return photos;
}

// True once every row in view that has a file also has a thumbnail. Rows outside the view are not
// asked about, since waiting for them could last until the timeout.
bool thumbnailsShown(PhotoCompressionView* screen)
{
    const QList<int> rows = screen->grid()->rowsInView();
    for (const int row : rows) {
        const PhotoItem* item = screen->grid()->photoModel()->photoAtRow(row);
        if (item && item->fileURL && screen->thumbnailRequester()->image(item->id).isNull())
            return false;
    }
    // No rows in view means the grid is not laid out yet, so the answer is false and the caller
    // goes on waiting.
    return !rows.isEmpty();
}

TEST(PhotoCompressionGallery, Screen)
{
    AppState state;
    state.setPhotos(holidayPhotos());
    ASSERT_FALSE(state.photos().isEmpty()) << test::missingRealPicturesNote().toStdString();

    // Writes wait at a gate, so the batch can be shown under way.
    std::mutex mutex;
    // These locals are declared before the window, so they outlive it; the write function below
    // holds references to them.
    std::condition_variable opened;
    bool open = false;
    PhotoCompressionService::Environment serviceEnvironment;
    // Each write sleeps until the gate opens and then goes to the real system call, so copies are
    // written as usual, just later.
    serviceEnvironment.write = [&](int fd, const void* data, size_t size) -> ssize_t {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
        return ::write(fd, data, size);
    };
    PhotoCompressionView::Environment environment;
    environment.service = std::make_shared<PhotoCompressionService>(serviceEnvironment);
    environment.batchWidth = 1;
    Window window(state, environment);
    PhotoCompressionView* screen = window.screen;
    // The picks pass over 5, named like an earlier copy, and 9, which has no file.
    for (int i : {0, 1, 2, 3, 6, 7, 11, 12, 13})
        screen->togglePhoto(state.photos()[i].id);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return thumbnailsShown(screen); }, 120'000));
    QApplication::processEvents();
    test::saveToGallery(window, "photo-compression");

    window.resize(1000, 900);
    screen->setSelectedMethod(CompressionMethod::qualityReduction);
    QApplication::processEvents();
    // The narrower window can bring other rows into view, so their thumbnails are waited for
    // again.
    ASSERT_TRUE(test::waitUntil([&] { return thumbnailsShown(screen); }, 120'000));
    test::saveToGallery(window, "photo-compression-narrow");

    window.resize(1280, 900);
    // This has to return while writes are still blocked, because the gate is opened further down
    // on this same thread.
    screen->compressSelection();
    QApplication::processEvents();
    test::saveToGallery(window, "photo-compression-running");
    {
        // The flag changes under the mutex so that a writer cannot check it, miss the notification
        // and then sleep for good.
        const std::lock_guard lock(mutex);
        open = true;
    }
    opened.notify_all();
    // The gate is opened first because a writer asleep in it waits for the flag alone and would
    // not notice a cancel.
    screen->cancelCompression();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isCompressing(); }, 60'000));
}

TEST(PhotoCompressionGallery, ResultsSheets)
{
    const QString names[] = {"IMG_2200.JPG",
                             "IMG_2201.JPG",
                             "Screenshot 2024-03-02 at 10.41.12.png",
                             "IMG_2203.JPG",
                             "IMG_2204.JPG",
                             "a-very-long-file-name-from-a-camera-export-2024-03-02-0001.jpg",
                             "IMG_2206.HEIC"};
    QList<PhotoCompressionResult> photos;
    for (int i = 0; i < 7; ++i) {
        PhotoCompressionResult r;
        r.item.id = names[i];
        r.item.fileName = names[i];
        r.item.fileURL = QUrl::fromLocalFile("/home/me/Pictures/" + names[i]);
        r.originalSize = 3'400'000 + i * 410'000;
        // Rows 3 and 6 carry an error and no output: one had nothing to save, the other met a
        // system error with its own text.
        if (i == 3) {
            r.error = PhotoCompressionFailure::of(PhotoCompressionError::noSavings);
        } else if (i == 6) {
            r.error = PhotoCompressionFailure::system("No space left on device");
        } else {
            r.outputURL = QUrl::fromLocalFile("/home/me/Pictures/c" + names[i]);
            // Multiplying before dividing keeps the percentage in whole numbers. Row 2 is
            // 4,220,000 bytes at 50 percent, so 2,110,000.
            r.compressedSize = r.originalSize * (40 + i * 5) / 100;
        }
        photos.append(r);
    }
    // Both callbacks are empty, as the sheet is only drawn and no button is pressed.
    ResultsSheet photoSheet(ResultsSheetContent::of(photos), {}, {});
    photoSheet.adjustSize();
    test::saveToGallery(photoSheet, "photo-compression-results");

    QList<CompressionResult> videos;
    for (int i = 0; i < 4; ++i) {
        CompressionResult r;
        r.item.fileName = QStringLiteral("Clip %1.mov").arg(i + 1);
        r.originalSize = 240'000'000 + i * 51'000'000;
        if (i == 2) {
            r.error = VideoCompressionFailure{CompressionError::exportFailed, {}};
        } else {
            r.outputURL = QUrl::fromLocalFile(QStringLiteral("/v/Clip %1_compressed.mp4").arg(i));
            // The product is 13.2 billion for the first clip, beyond 32 bits, so the sum relies on
            // a wider originalSize.
            r.compressedSize = r.originalSize * 55 / 100;
        }
        videos.append(r);
    }
    ResultsSheet videoSheet(ResultsSheetContent::of(videos), {}, {});
    videoSheet.adjustSize();
    test::saveToGallery(videoSheet, "video-compression-results");
}

} // namespace
} // namespace orvanta

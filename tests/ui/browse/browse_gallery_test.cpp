// Renders the photo browser into PNG files under <build>/ui-gallery/ for visual review.
#include "state/app_state.h"
#include "support/fixtures.h"
#include "support/gallery.h"
#include "support/real_photos.h"
#include "support/widget_events.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/photo_browser_view.h"
#include "ui/browse/photo_table_view.h"
#include "ui/browse/trash_run.h"
#include "ui/kit/theme.h"
#include "ui/kit/widget_dialog_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentMap>

namespace orvanta {
namespace {

// The window's content as the main window would host it: the toolbar's filter field above the
// screen, on the screen's background.
class Window : public QWidget {
public:
    // The browser is made in the initializer list because the filter field is then created by it,
    // though shown in the toolbar above.
    explicit Window(AppState& state)
        : browser(new PhotoBrowserView(state, {}, this))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(8);
        field = browser->createFilterField(this);
        field->setFixedWidth(240);
        auto* toolbar = new QHBoxLayout;
        toolbar->setContentsMargins(12, 0, 12, 0);
        // Takes the spare width, which pushes the fixed-width field to the far end of the bar.
        toolbar->addStretch();
        toolbar->addWidget(field);
        column->addLayout(toolbar);
        column->addWidget(browser, 1);
        resize(1280, 900);
    }

    // Both are owned by the window through Qt's parent links; these pointers just give the tests
    // access.
    PhotoBrowserView* browser;
    QLineEdit* field = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The gradient spans the full rectangle whatever part is being repainted, so a partial
        // repaint matches its surroundings.
        p.fillRect(rect(), Theme::backgroundGradient(Screen::browser).over(QRectF(rect())));
    }
};

// Photos as an import of a trip would list them: real pictures cut to the shapes cameras and
// phones make, a video, a Live Photo, a screenshot.
QList<PhotoItem> tripPhotos(const QString& folder)
{
    // Photographs, each decoded once at a reduced scale (the JPEG reader scales while it
    // decodes), on all cores.
    const QStringList pictures = test::realPhotographs();
    // Blocks until all are decoded and keeps the order, so decoded[i] belongs to pictures[i]. A
    // picture that cannot be read leaves a null image in its place.
    const QList<QImage> decoded = QtConcurrent::blockingMapped(pictures, [](const QString& path) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // The size is the stored one, before the EXIF turn. The square bound suits both
        // directions: a 4000x3000 picture is read at 900x675 and, if marked as turned a quarter,
        // ends as 675x900.
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(size.scaled(900, 900, Qt::KeepAspectRatio));
        return reader.read();
    });
    const QSize shapes[] = {{4032, 3024}, {3024, 4032}, {3000, 3000}, {4000, 1500},
                            {2268, 4032}, {4032, 2268}, {3456, 5184}, {5184, 3456}};
    QList<PhotoItem> photos;
    const QDateTime start(QDate(2024, 6, 14), QTime(9, 30), Qt::UTC);
    // The test for pictures also keeps the remainder by decoded.size() below from dividing by
    // zero.
    for (int i = 0; i < 42 && !pictures.isEmpty(); ++i) {
        const QSize shape = shapes[i % std::size(shapes)];
        const QImage& source = decoded[i % decoded.size()];
        // The largest area of the wanted shape that fits in the picture, cut from its middle. For
        // shape 3024x4032 and a 900x675 source this is 506x675, starting at x = 197, then scaled
        // to 378x504. The cut already has the right proportions up to rounding, so ignoring the
        // aspect ratio does not visibly distort it.
        const QSize fitted = shape.scaled(source.size(), Qt::KeepAspectRatio);
        QImage cut = source
                         .copy(QRect(QPoint((source.width() - fitted.width()) / 2,
                                            (source.height() - fitted.height()) / 2),
                                     fitted))
                         .scaled(shape / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        PhotoItem item;
        item.id = QStringLiteral("photo-%1").arg(i);
        item.fileName = QStringLiteral("IMG_%1.jpg").arg(4810 + i);
        item.mediaType = PhotoItem::MediaType::image;
        // Name changes must come before the path is built from the name.
        if (i == 4) {
            item.fileName = QStringLiteral("Screenshot 2024-06-14 at 10.12.33.png");
            item.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
        }
        if (i == 7)
            item.mediaType = PhotoItem::MediaType::livePhoto;
        const QString path = folder + "/" + item.fileName;
        // A failed write drops the photo, so the list can be shorter than 42; ids keep the loop
        // number and not the list position.
        if (!test::writeJpeg(path, cut))
            continue;
        item.fileURL = QUrl::fromLocalFile(path);
        // The item states the full camera size, while the file written is an eighth of it on each
        // side.
        item.pixelWidth = shape.width();
        item.pixelHeight = shape.height();
        // Sizes and dates grow with the number: photo-41 has 7,417,000 bytes and is dated 06:00 on
        // the next day, still before the video.
        item.fileSize = 1'800'000 + i * 137'000;
        item.creationDate = start.addSecs(i * 1800);
        photos.append(item);
    }
    test::VideoFields clip;
    clip.width = 320;
    clip.height = 180;
    clip.seconds = 2;
    const QString video = folder + "/MVI_0042.mov";
    if (test::writeVideo(video, clip)) {
        PhotoItem item;
        item.id = "video";
        item.fileName = "MVI_0042.mov";
        item.fileURL = QUrl::fromLocalFile(video);
        // The item's figures are those of a longer and larger movie than the clip written: 75
        // seconds against 2, 1920x1080 against 320x180.
        item.mediaType = PhotoItem::MediaType::video;
        item.duration = 75;
        item.pixelWidth = 1920;
        item.pixelHeight = 1080;
        item.fileSize = 48'200'000;
        item.creationDate = start.addDays(1);
        photos.insert(2, item);
    }
    return photos;
}

// Meant for polling: false at the first row whose image is not there yet. An empty row list gives
// true at once, so the view must be laid out before.
bool thumbnailsShown(PhotoBrowserView& browser, const std::vector<int>& rows)
{
    for (int row : rows)
        if (browser.tileRequester()->image(browser.grid()->idOfRow(row)).isNull())
            return false;
    return true;
}

// One window goes through all the pictures after the empty one, so each step starts from the mode,
// size and state the step before left behind.
TEST(BrowseGallery, GridTableAndEmptyState)
{
    const QString folder = QDir::homePath() + "/Pictures/Iceland";
    QDir().mkpath(folder);
    AppState state;
    // Saved before the photos are added, because it shares its state with the second window.
    Window empty(state);
    empty.show();
    test::saveToGallery(empty, "photo_browser_empty");

    const QList<PhotoItem> photos = tripPhotos(folder);
    // Ends the test with a note when too few real pictures were found; later steps count on row 8,
    // on photo ids up to 7 and on a table longer than ten rows.
    ASSERT_GE(photos.size(), 20) << test::missingRealPicturesNote().toStdString();
    state.addPhotos(photos);
    state.toggleMark("photo-1");
    state.toggleMark("photo-5");
    state.toggleLock("photo-3");
    state.toggleLock("photo-4");
    state.setSelectedPhotoIDs({"photo-6", "photo-5"});

    Window window(state);
    window.show();
    QApplication::processEvents();
    PhotoBrowserView& browser = *window.browser;
    // The visible rows are asked for again at each poll, since the layout may still change while
    // events run.
    ASSERT_TRUE(test::waitUntil(
        [&] { return thumbnailsShown(browser, browser.grid()->visibleRows()); }, 60000));
    // The pointer rests on one tile, showing its preview button.
    MasonryPhotoView* grid = browser.grid();
    const QPoint hovered = grid->visualRect(grid->model()->index(8, 0)).center();
    // Sent straight to the viewport, where a scroll area gets its mouse events and whose
    // coordinates visualRect uses; the real pointer plays no part.
    QMouseEvent move(QEvent::MouseMove, QPointF(hovered), QPointF(grid->mapToGlobal(hovered)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    test::saveToGallery(window, "photo_browser_grid");

    browser.setGridSize(220);
    // Lets events run for twice the view's resizeRest first, as thumbnails loaded at the old size
    // could pass the check below at once.
    QTest::qWait(2 * MasonryPhotoView::resizeRest.count());
    ASSERT_TRUE(test::waitUntil(
        [&] { return thumbnailsShown(browser, browser.grid()->visibleRows()); }, 60000));
    test::saveToGallery(window, "photo_browser_grid_large");

    state.setBrowserViewMode(BrowserViewMode::list);
    QApplication::processEvents();
    PhotoTableView* table = browser.table();
    // The row at the bottom pixel, or -1 when the rows end above it; the assertion catches that
    // case too, which would otherwise leave the loop below with nothing to wait for.
    const int lastShown = table->rowAt(table->viewport()->height() - 1);
    ASSERT_GT(lastShown, 10);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (int row = 0; row <= lastShown; ++row)
                if (browser.rowRequester()->image(table->idOfRow(row)).isNull())
                    return false;
            return true;
        },
        60000));
    test::saveToGallery(window, "photo_browser_table");

    // Among the names made above, this text is in IMG_4820.jpg to IMG_4829.jpg, photo-10 to
    // photo-19. With so few rows left, the wait covers the whole model and not just the part in
    // sight.
    window.field->setText("IMG_482");
    QApplication::processEvents();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (int row = 0; row < table->model()->rowCount(); ++row)
                if (browser.rowRequester()->image(table->idOfRow(row)).isNull())
                    return false;
            return true;
        },
        60000));
    test::saveToGallery(window, "photo_browser_table_filtered");

    // A smaller window: the bar keeps its switch and its buttons whole.
    window.field->clear();
    window.resize(1100, 700);
    QApplication::processEvents();
    test::saveToGallery(window, "photo_browser_table_1100x700");
    state.setBrowserViewMode(BrowserViewMode::grid);
    QTest::qWait(2 * MasonryPhotoView::resizeRest.count());
    ASSERT_TRUE(test::waitUntil(
        [&] { return thumbnailsShown(browser, browser.grid()->visibleRows()); }, 60000));
    test::saveToGallery(window, "photo_browser_grid_1100x700");

    // Two photos were found without their files.
    window.resize(1280, 900);
    // Only the state is told; the files themselves are not removed.
    state.noteMissingPhotos({"photo-2", "photo-7"});
    QTest::qWait(2 * MasonryPhotoView::resizeRest.count());
    ASSERT_TRUE(test::waitUntil(
        [&] { return thumbnailsShown(browser, browser.grid()->visibleRows()); }, 60000));
    test::saveToGallery(window, "photo_browser_missing_photos");
}

TEST(BrowseGallery, TrashRefusalReport)
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    WidgetDialogService service(&window);
    // The service is a local object, so the instance is set back to null before the test ends.
    DialogService::setInstance(&service);
    const QString folder = QDir::homePath() + "/Pictures/Iceland/";
    // Four different reasons, three in one folder and one on another volume, so the report has to
    // show a mix.
    const TrashRefusals refusals = {
        {"a", folder + "IMG_4821.JPG", TrashFailure("", TrashFailure::Reason::changed)},
        {"b", folder + "IMG_4822.JPG", TrashFailure("", TrashFailure::Reason::noPermission)},
        {"c", "/media/ana/CARD/DCIM/DSC_0007.JPG", TrashFailure("", TrashFailure::Reason::noTrash)},
        {"d", folder + "IMG_4830.JPG", TrashFailure("", TrashFailure::Reason::noLongerExists)},
    };
    // The callback is empty because the answer does not matter. The box is looked up after this
    // call, so ask must return while it is still open.
    DialogService::instance().ask(
        trash_run::refusalReport("4 files could not be moved to Trash.", refusals), {});
    QMessageBox* box = test::shownMessageBox();
    ASSERT_NE(box, nullptr);
    test::saveToGallery(*box, "trash_refusal_report");
    // Closes the box while its service and parent window still exist.
    box->reject();
    DialogService::setInstance(nullptr);
}

} // namespace
} // namespace orvanta

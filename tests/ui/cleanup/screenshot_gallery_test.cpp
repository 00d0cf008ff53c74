// Renders the screenshot screen and its dialogs into PNG files under <build>/ui-gallery/.
#include "ui/cleanup/screenshot_cleanup_view.h"

#include "support/gallery.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/browse/sectioned_photo_grid_view.h"
#include "ui/cleanup/cleanup_fixtures.h"
#include "ui/kit/widget_dialog_service.h"

#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// A phone or desktop screenshot: bars, a list of rows and a coloured card.
QImage screenshotPicture(int seed, bool phone)
{
    // A quarter of the pixel size given to the item later: 236 x 512 stands for a phone picture of
    // 944 x 2048.
    const QSize size = phone ? QSize(236, 512) : QSize(512, 320);
    QImage image(size, QImage::Format_RGB32);
    const QColor tints[] = {QColor(52, 120, 246), QColor(255, 149, 0), QColor(52, 199, 89),
                            QColor(175, 82, 222), QColor(255, 59, 48)};
    // The look depends on the seed alone, so each run draws the same pictures. The seed picks one
    // of five tints, and its parity picks a light or dark background.
    const QColor tint = tints[seed % 5];
    image.fill(seed % 2 ? QColor(242, 242, 247) : QColor(28, 28, 30));
    QPainter p(&image);
    p.fillRect(0, 0, size.width(), 28, tint);
    const QColor row = seed % 2 ? QColor(255, 255, 255) : QColor(44, 44, 46);
    // Rows are 30 high at a step of 38 and stop before the lower edge: the phone picture gets 12
    // rows, the desktop one 7.
    for (int y = 44, i = 0; y + 30 < size.height(); y += 38, ++i) {
        p.fillRect(12, y, size.width() - 24, 30, row);
        p.fillRect(20, y + 9, 12, 12, tints[(seed + i) % 5]);
        // The text bar takes 3/8 to 7/8 of the room, varying by row. For seed 0 and row 0 on a
        // desktop picture that is 432 * 3 / 8 = 162 pixels.
        p.fillRect(40, y + 11, (size.width() - 80) * (3 + (i * 7 + seed) % 5) / 8, 8,
                   QColor(140, 140, 150));
    }
    p.fillRect(size.width() / 6, size.height() / 3, size.width() * 2 / 3, size.height() / 5,
               tint.lighter(120));
    return image;
}

TEST(ScreenshotGallery, EveryStateAndBothDialogs)
{
    // Must come before the service is built, because its QLocale() takes the default set here.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The same zone serves the clock, the creation dates and the service, so they agree on where a
    // day begins.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime now(QDate(2024, 6, 19), QTime(16, 30), zone);
    auto state = test::freshState();
    test::TestThumbnailEnvironment thumbnails;
    const int ages[] = {0, 0, 1, 2, 3, 9, 12, 15, 33, 48, 75, 120, 160, 210, 320, 400};
    QList<PhotoItem> photos;
    for (int i = 0; i < 64; ++i) {
        PhotoItem item = test::photo(
            {.id = QStringLiteral("shot-%1").arg(i), .size = 380'000 + (i % 9) * 96'000});
        const bool phone = i % 3 != 0;
        // Each further block of 16 lies 30 days deeper in the past, and the seconds spread the
        // times within a day. For i = 20 that is 3 + 30 days and 19940 seconds before now: 17 May,
        // 10:57:40 by the clock.
        const QDateTime taken = now.addDays(-ages[i % 16] - i / 16 * 30).addSecs(-i * 997);
        item.fileName =
            phone ? QStringLiteral("IMG_%1.PNG").arg(7100 + i)
                  : QStringLiteral("Screenshot %1 at %2.png")
                        .arg(taken.date().toString(Qt::ISODate), taken.time().toString("HH.mm.ss"));
        item.creationDate = taken;
        const QImage picture = screenshotPicture(i, phone);
        item.pixelWidth = picture.width() * 4;
        item.pixelHeight = picture.height() * 4;
        thumbnails.source->set(item.id, picture);
        photos.append(item);
    }
    QList<PhotoItem> plain;
    for (int i = 0; i < 1180; ++i)
        plain.append(test::photo({.id = QStringLiteral("photo-%1").arg(i)}));
    // Only plain photos at first, so the prompt, scanning and none-found pages can be drawn before
    // any screenshot exists.
    state->setPhotos(plain);

    struct Scan {
        std::function<void(int, int)> progress;
        std::function<void(const ScreenshotScanOutcome&)> finished;
    } scan;
    const ScreenshotService service([now] { return now; }, QLocale(), zone);
    auto* view = new ScreenshotCleanupView(
        *state, {thumbnails.source, thumbnails.environment(),
                 [&scan](AppState*, QObject*, auto onProgress, auto onFinished) {
                     // Stored through a reference to the local scan, which is declared before the
                     // window and so outlives it. Both callbacks are empty until startScan() has
                     // run.
                     scan.progress = onProgress;
                     scan.finished = onFinished;
                 },
                 service});
    test::ScreenWindow window(Screen::screenshots, view);
    test::saveToGallery(window, "screenshots_prompt");
    view->startScan();
    scan.progress(500, 1180);
    test::saveToGallery(window, "screenshots_scanning");
    scan.finished({});
    test::saveToGallery(window, "screenshots_none_found");

    // The subtype is set before the photos are added, so the view moves to its sections without
    // another scan.
    for (PhotoItem& item : photos)
        item.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
    state->addPhotos(photos);
    state->toggleMark("shot-2");
    state->toggleMark("shot-5");
    // The grid has to be on screen to have visible rows whose thumbnails can load.
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(test::waitUntil([&] {
        const auto rows = view->grid()->visibleRows();
        // An empty row list would satisfy all_of, so it is ruled out first. The picture is taken
        // only when each visible row has its thumbnail.
        return !rows.empty() && std::all_of(rows.begin(), rows.end(), [&](int row) {
            return !view->findChild<ThumbnailRequester*>()
                        ->image(view->grid()->idOfRow(row))
                        .isNull();
        });
    }));
    test::saveToGallery(window, "screenshots_sections");

    // The two confirmations as the window's dialog service shows them.
    WidgetDialogService dialogs(&window);
    // The view asks its questions through this global instance. It is set back to null below,
    // before the local service goes out of scope.
    DialogService::setInstance(&dialogs);
    for (const auto& [ask, name] :
         {std::pair<void (ScreenshotCleanupView::*)(), const char*>{
              &ScreenshotCleanupView::askToMarkAll, "screenshots_mark_all_dialog"},
          {&ScreenshotCleanupView::askToMarkOld, "screenshots_mark_old_dialog"}}) {
        (view->*ask)();
        QApplication::processEvents();
        // The question does not block: the call has returned and the box is found as a child of
        // the window.
        auto* box = window.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        box->adjustSize();
        test::saveToGallery(*box, QString::fromLatin1(name));
        // Becomes null when the box is deleted. Waiting for that keeps the next round from finding
        // the old box again.
        const QPointer<QMessageBox> closing(box);
        box->reject(); // the service deletes its box once answered
        ASSERT_TRUE(test::waitUntil([&] { return closing.isNull(); }));
    }
    DialogService::setInstance(nullptr);
    // Thumbnails must have been loaded away from the GUI thread throughout.
    EXPECT_EQ(thumbnails.source->guiThreadLoads, 0);
}

} // namespace
} // namespace orvanta

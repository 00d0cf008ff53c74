/*
 * Renders the main window and the welcome sheet in several states and saves each as a picture. One
 * fixture serves the whole run: its state is set by hand, a picture is taken, and the flag is
 * cleared before the next overlay. Apart from the wait for the update, nothing is compared here.
 */
#include "platform/updater.h"
#include "support/gallery.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/home/welcome_view.h"
#include "ui/shell/content_view.h"
#include "ui/shell/sheet_dialog.h"
#include "ui/shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <QDir>

namespace orvanta {
namespace {

using test::ShellFixture;

// A list such as a real import leaves: camera names, a few megabytes each.
void fillList(AppState& state)
{
    // Runs from IMG_4100 with 2,400,000 bytes to IMG_4347 with 2,647,000 bytes.
    PhotoList photos;
    for (int i = 0; i < 248; ++i)
        photos.append(
            test::photo({.id = QStringLiteral("p%1").arg(i),
                         .path = QStringLiteral("/home/ana/Pictures/2024/IMG_%1.JPG").arg(4100 + i),
                         .size = 2'400'000 + i * 1'000,
                         .width = 4032,
                         .height = 3024}));
    state.addPhotos(photos);
}

TEST(ShellGallery, WindowOverlaysBannerAndWelcome)
{
    ShellFixture f;
    fillList(f.state);
    MainWindow& window = f.window();
    window.resize(1280, 900);
    test::saveToGallery(window, QStringLiteral("shell_dashboard"));
    // A small laptop's window: the sidebar scrolls.
    window.resize(1100, 700);
    test::saveToGallery(window, QStringLiteral("shell_dashboard_1100x700"));
    window.resize(1280, 900);

    // No import runs; the flag, phase and counts alone put the overlay at 500 of 1248.
    f.state.setIsScanning(true);
    f.state.setScanPhase(QStringLiteral("Scanning photos…"));
    f.state.setScanDiscoveredCount(1248);
    f.state.setScanLoadedCount(500);
    test::saveToGallery(window, QStringLiteral("shell_import_overlay"));
    f.state.setIsScanning(false);

    f.state.setIsRestoringSession(true);
    f.state.setScanPhase(QStringLiteral("Restoring saved library…"));
    f.state.setScanDiscoveredCount(3400);
    f.state.setScanLoadedCount(1350);
    test::saveToGallery(window, QStringLiteral("shell_restore_overlay"));
    f.state.setIsRestoringSession(false);

    Updater updater(&f.updates);
    f.updates.didFindValidUpdate(
        updater, UpdateItem{QStringLiteral("2.1.0"), QVersionNumber(2, 1, 0), QUrl()});
    // The update may not be announced at once, and without it the picture would lack its banner,
    // so the test stops here on a timeout.
    ASSERT_TRUE(test::waitUntil([&] { return f.updates.updateAvailable(); }));
    f.state.setCurrentScreen(Screen::results);
    test::saveToGallery(window, QStringLiteral("shell_update_banner"));

    SheetDialog sheet(new WelcomeView(f.state, f.restores), nullptr);
    // The sheet lives on the stack, so Qt must not delete it on close.
    sheet.setAttribute(Qt::WA_DeleteOnClose, false);
    sheet.resize(WelcomeView::pageWidth, WelcomeView::pageHeight);
    test::saveToGallery(sheet, QStringLiteral("shell_welcome"));

    // Grant Access pressed without a Pictures folder.
    QDir(QString::fromLocal8Bit(qgetenv("ORVANTA_PHOTOS_LIBRARY"))).removeRecursively();
    // A new page is built after the folder is gone. The removal is not undone, so later code that
    // needs the folder has to create it.
    SheetDialog missing(new WelcomeView(f.state, f.restores), nullptr);
    missing.setAttribute(Qt::WA_DeleteOnClose, false);
    missing.resize(WelcomeView::pageWidth, WelcomeView::pageHeight);
    test::saveToGallery(missing, QStringLiteral("shell_welcome_no_pictures_folder"));
}

} // namespace
} // namespace orvanta

/*
 * Drives a PhotoDetailView through its buttons, key presses and mouse events and checks what it
 * shows. Most tests build a Viewer, which lists one photo in an AppState and shows the view for
 * it. Loading ends only some time later, so they spin the event loop with waitUntil before they
 * look at the result. Child widgets are then found by object name, which makes those names part of
 * what the tests rely on. The permit test also depends on a limiter shared by the whole process,
 * so it has to start and end with no permit taken.
 */
#include "common/dialog_service.h"
#include "sources/thumbnail_load_limiter.h"
#include "state/app_state.h"
#include "support/fixtures.h"
#include "support/gallery.h"
#include "support/real_photos.h"
#include "support/scripted_dialogs.h"
#include "support/widget_events.h"
#include "ui/browse/detail_image_loader.h"
#include "ui/browse/gallery_photo.h"
#include "ui/browse/photo_detail_view.h"
#include "ui/browse/zoom_pan_image_widget.h"
#include "ui/kit/action_button.h"
#include "ui/kit/activity_spinner.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/text_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>

namespace orvanta {
namespace {

using test::waitUntil;

// The file size and pixel dimensions are fixed figures, not read from the file. A test can
// therefore tell the facts of the item (4032 by 3024) from the size of the decoded picture (800 by
// 600 by default). No creation date is set.
PhotoItem filePhoto(const QString& path, const QString& id = QStringLiteral("p1"))
{
    PhotoItem item;
    item.id = id;
    item.fileURL = QUrl::fromLocalFile(path);
    item.fileName = QFileInfo(path).fileName();
    item.fileSize = 2'400'000;
    item.pixelWidth = 4032;
    item.pixelHeight = 3024;
    item.mediaType = PhotoItem::MediaType::image;
    return item;
}

// EXPECT rather than ASSERT, because ASSERT needs a function that returns void. If writing fails
// the path is still returned and the test runs on.
QString writePhoto(const QString& name, int width = 800, int height = 600)
{
    const QString path = QDir::homePath() + u'/' + name;
    EXPECT_TRUE(test::writeJpeg(path, test::patternImage(width, height, 3)));
    return path;
}

// Searches the whole tree below parent and gives null unless both the name and the type T match.
// text() relies on that null to try one widget type after another.
template <class T>
T* child(const QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

QString text(const QWidget& view, const char* name)
{
    if (auto* label = child<TextLabel>(view, name))
        return label->text();
    if (auto* label = child<ElidedLabel>(view, name))
        return label->text();
    if (auto* button = child<ActionButton>(view, name))
        return button->text();
    return QStringLiteral("<none>");
}

// The area shows the photo rather than the spinner.
bool showsPhoto(const PhotoDetailView& view)
{
    return view.findChild<QStackedWidget*>()->currentWidget() == view.imageWidget();
}

// The buttons argument is the state after the event, so a release passes NoButton while a press
// and a move pass LeftButton. sendEvent delivers at once, and callers can check the effect on the
// next line.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

// Moves in two steps, to half of the distance and then to all of it. A pan that added the full
// distance from the press at each move would end at one and a half times the distance and be
// noticed.
void drag(QWidget* widget, QPointF from, QPointF by)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, from + by / 2, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, from + by, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, from + by, Qt::NoButton);
}

// The state is declared before the view, so the view is destroyed first, while the state it was
// given still exists. Leaving the scope of a Viewer is how the permit test closes a view.
struct Viewer {
    AppState state;
    std::unique_ptr<PhotoDetailView> view;

    explicit Viewer(const PhotoItem& item)
    {
        // The state lists the same photo, so a mark made through the view can be read back from
        // state.photos().
        state.setPhotos({item});
        view = std::make_unique<PhotoDetailView>(state, item);
        view->resize(1000, 700);
        view->show();
    }
    ZoomPanImageWidget* image() const { return view->imageWidget(); }
    void click(const char* name) { child<ActionButton>(*view, name)->click(); }
};

TEST(PhotoDetailView, ShowsTheFactsAndLoadsThePhotoFitted)
{
    PhotoItem item = filePhoto(writePhoto("IMG_0001.JPG"));
    item.creationDate = QDateTime(QDate(2023, 7, 14), QTime(18, 30), Qt::UTC);
    Viewer v(item);
    PhotoDetailView& view = *v.view;
    // The facts come from the item and are there before the image is. The checks down to the
    // spinner must stay ahead of waitUntil, which lets the load finish.
    EXPECT_EQ(text(view, "fileNameLabel"), "IMG_0001.JPG");
    EXPECT_EQ(text(view, "pixelSizeLabel"), "4032 \u00D7 3024");
    EXPECT_EQ(text(view, "fileSizeLabel"), "2.4 MB");
    EXPECT_EQ(text(view, "dateLabel"), "Friday, July 14, 2023 at 6:30 PM");
    EXPECT_EQ(text(view, "hintLabel"), "Use \u2212 / + to zoom \u00B7 Drag to pan when zoomed");
    EXPECT_FALSE(child<QWidget>(view, "markedBadge")->isVisible());
    EXPECT_FALSE(child<QWidget>(view, "lockedBadge")->isVisible());
    EXPECT_FALSE(showsPhoto(view)) << "the spinner shows while loading";
    EXPECT_EQ(child<ActivitySpinner>(view, "loadingSpinner")->label(), "Loading\u2026");

    ASSERT_TRUE(waitUntil([&] { return view.hasImage(); }));
    EXPECT_TRUE(showsPhoto(view));
    EXPECT_EQ(view.image().size(), QSize(800, 600)) << "never enlarged";
    EXPECT_EQ(text(view, "zoomPercent"), "100%");
    EXPECT_FALSE(child<ActionButton>(view, "zoomOutButton")->isEnabled());
    EXPECT_TRUE(child<ActionButton>(view, "zoomInButton")->isEnabled());
    auto* reset = child<ActionButton>(view, "resetViewButton");
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_EQ(reset->toolTip(), "The photo is already fitted");
    // Fitted within the area less 18 points on each side.
    const QRectF fitted = v.image()->imageRect();
    const QSizeF area = v.image()->size();
    // The larger of the two ratios belongs to the side that limits the fit, so the check holds
    // whichever side that is. In an area of 900 by 500 the room is 864 by 464, a 4:3 photo is
    // drawn about 619 by 464, and the ratios are 0.72 and 1.
    EXPECT_NEAR(
        std::max(fitted.width() / (area.width() - 36), fitted.height() / (area.height() - 36)), 1.0,
        1e-9);
    EXPECT_NEAR(fitted.center().x(), area.width() / 2, 1e-9);
}

TEST(PhotoDetailView, ZoomButtonsAndResetView)
{
    Viewer v(filePhoto(writePhoto("zoom.jpg")));
    PhotoDetailView& view = *v.view;
    ASSERT_TRUE(waitUntil([&] { return view.hasImage(); }));
    // Taken while the zoom is still 100%, as the measure for both the zoomed and the reset
    // rectangle.
    const QRectF fitted = v.image()->fittedRect();
    // More clicks than the range has room for: the first step leads to 125%, and ten equal factors
    // of 1.25 would make about 9.3, so the zoom has to stop at 8.
    for (int i = 0; i < 10; ++i)
        v.click("zoomInButton");
    EXPECT_EQ(text(view, "zoomPercent"), "800%");
    EXPECT_FALSE(child<ActionButton>(view, "zoomInButton")->isEnabled());
    EXPECT_NEAR(v.image()->imageRect().width(), fitted.width() * 8, 1e-6);
    auto* reset = child<ActionButton>(view, "resetViewButton");
    EXPECT_TRUE(reset->isEnabled());
    EXPECT_EQ(reset->toolTip(), "Fit the entire photo in the window");

    drag(v.image(), {100, 100}, {40, 25});
    // The offset counts widget pixels: it equals the distance dragged and is not divided by the
    // zoom of 8.
    EXPECT_EQ(v.image()->zoomState().offset, QPointF(40, 25));
    reset->click();
    EXPECT_EQ(v.image()->zoomState(), ZoomState());
    EXPECT_EQ(v.image()->imageRect(), fitted) << "drawn fitted again";
    EXPECT_EQ(text(view, "zoomPercent"), "100%");
    EXPECT_FALSE(reset->isEnabled());
}

// The events go to the image widget and not to the buttons, so this passes only if the controls
// are updated from the widget's own state. Reset has to look at the offset as well as the zoom,
// since a pan alone enables it.
TEST(PhotoDetailView, TheControlsFollowGestures)
{
    Viewer v(filePhoto(writePhoto("gestures.jpg")));
    ASSERT_TRUE(waitUntil([&] { return v.view->hasImage(); }));
    drag(v.image(), {200, 200}, {12, 0});
    auto* reset = child<ActionButton>(*v.view, "resetViewButton");
    EXPECT_TRUE(reset->isEnabled()) << "panned at 100%";
    EXPECT_EQ(reset->toolTip(), "Fit the entire photo in the window");
    sendMouse(v.image(), QEvent::MouseButtonDblClick, {50, 50}, Qt::LeftButton);
    EXPECT_EQ(text(*v.view, "zoomPercent"), "300%");
    EXPECT_TRUE(child<ActionButton>(*v.view, "zoomOutButton")->isEnabled());
}

// The order matters: the photo is marked first so that locking has a mark to clear, and the last
// click on the mark button then meets a locked photo.
TEST(PhotoDetailView, MarkLockAndCloseAct)
{
    PhotoItem item = filePhoto(writePhoto("mark.jpg"));
    Viewer v(item);
    PhotoDetailView& view = *v.view;
    v.click("markButton");
    EXPECT_TRUE(v.state.photos().first().isMarked);
    EXPECT_EQ(text(view, "markButton"), "Unmark");
    EXPECT_EQ(child<ActionButton>(view, "markButton")->symbol(), "trash.slash");
    EXPECT_TRUE(child<QWidget>(view, "markedBadge")->isVisible());

    v.click("lockButton"); // locking clears the mark
    EXPECT_EQ(text(view, "lockButton"), "Unlock");
    EXPECT_EQ(text(view, "markButton"), "Mark");
    EXPECT_TRUE(child<QWidget>(view, "lockedBadge")->isVisible());
    EXPECT_FALSE(child<QWidget>(view, "markedBadge")->isVisible());
    v.click("markButton"); // a locked photo cannot be marked
    EXPECT_EQ(text(view, "markButton"), "Mark");

    EXPECT_EQ(text(view, "dateLabel"), "");
    EXPECT_FALSE(child<QWidget>(view, "dateLabel")->isVisible()) << "no creation date";

    test::pressKey(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    // Closing only hides the view, so it can be shown again. The close button needs a visible view
    // to prove anything.
    view.show();
    v.click("closeButton");
    EXPECT_FALSE(view.isVisible());
}

// Runs through the ways a load can end without an image and without a missing file. In each the
// view stops loading but stays on the spinner page.
TEST(PhotoDetailView, KeepsTheSpinnerForVideosAndUndecodableFiles)
{
    QList<PhotoItem> items;
    const QString broken = QDir::homePath() + "/broken.jpg";
    ASSERT_TRUE(test::writeBytes(broken, test::corruptJpegBytes()));
    items << filePhoto(broken, "broken");
    // Without ffmpeg no clip can be made; the video is left out and the other items are still
    // checked.
    if (test::ffmpegAvailable()) {
        const QString video = QDir::homePath() + "/clip.mov";
        ASSERT_TRUE(test::writeVideo(video));
        items << filePhoto(video, "video");
    }
    // Has a library identifier but no file URL, so there is no path that could be reported as
    // missing.
    PhotoItem missing;
    missing.id = "gone";
    missing.assetIdentifier = "00000000-0000-0000-0000-000000000000/L0/001";
    missing.isFromLibrary = true;
    items << missing;
    // Has nothing but an id, so there is no source to load from at all.
    PhotoItem nothing;
    nothing.id = "nothing";
    items << nothing;

    for (const PhotoItem& item : items) {
        Viewer v(item);
        ASSERT_TRUE(waitUntil([&] { return !v.view->isLoading(); })) << item.id.toStdString();
        EXPECT_FALSE(v.view->hasImage());
        EXPECT_FALSE(v.view->showsFileMissing()) << "the file is there: " << item.id.toStdString();
        EXPECT_FALSE(showsPhoto(*v.view)) << item.id.toStdString();
        // Share does nothing before an image is there; the buttons still work.
        v.click("shareButton");
        EXPECT_FALSE(v.view->shareMenu()->isVisible());
        // The zoom state is kept apart from the image: one step leads from 100% to 125% with
        // nothing loaded.
        v.click("zoomInButton");
        EXPECT_EQ(text(*v.view, "zoomPercent"), "125%");
    }
}

// The file is written and then removed, so the item holds a plausible path with nothing behind it.
TEST(PhotoDetailView, SaysWhereAFileWasThatIsGoneAndNotesIt)
{
    const QString path = writePhoto("IMG_0404.JPG");
    ASSERT_TRUE(QFile::remove(path));
    Viewer v(filePhoto(path));
    ASSERT_TRUE(waitUntil([&] { return !v.view->isLoading(); }));
    EXPECT_TRUE(v.view->showsFileMissing());
    QWidget* shown = v.view->findChild<QStackedWidget*>()->currentWidget();
    ASSERT_EQ(shown->objectName(), "fileMissing") << "not a spinner that never ends";
    QStringList texts;
    // Gathers the text of each label on the page, so the check does not depend on which one
    // carries the message.
    for (const QLabel* label : shown->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("This file is no longer at " + path + "."))
        << texts.join(" | ").toStdString();
    // The view reports the loss to the state by photo id, and the set must hold this id alone.
    EXPECT_EQ(v.state.missingPhotoIDs(), QSet<QString>{"p1"});

    // The file back and the viewer on another photo: loading, then the photo again.
    ASSERT_TRUE(test::writeJpeg(path, test::patternImage(800, 600, 3)));
    // The same view is reused under a new id. The missing page has to go as soon as setItem
    // returns, before the new load is done.
    v.view->setItem(filePhoto(path, "p2"));
    EXPECT_FALSE(v.view->showsFileMissing());
    ASSERT_TRUE(waitUntil([&] { return v.view->hasImage(); }));
    EXPECT_TRUE(showsPhoto(*v.view));
}

TEST(PhotoDetailView, SharesTheLoadedImageByCopyOrSave)
{
    const QString original = writePhoto("share.jpg", 640, 480);
    Viewer v(filePhoto(original));
    PhotoDetailView& view = *v.view;
    ASSERT_TRUE(waitUntil([&] { return view.hasImage(); }));
    v.click("shareButton");
    QStringList entries;
    for (QAction* action : view.shareMenu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, QStringList({"Copy Image", "Save Image As\u2026"}));
    EXPECT_TRUE(view.shareMenu()->isVisible());
    // The menu is a popup of its own and would otherwise stay open during the steps below.
    view.shareMenu()->hide();

    view.copyImage();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(640, 480));

    test::ScriptedDialogs dialogs(0);
    // ScriptedDialogs answers the save dialog with this path and records the messages shown in
    // questions.
    dialogs.savePath = QDir::homePath() + "/copy.png";
    view.saveImageAs();
    // The file may be written after saveImageAs() returns, so it is polled until its header can be
    // read.
    ASSERT_TRUE(waitUntil([&] { return QImageReader(dialogs.savePath).canRead(); }));
    EXPECT_EQ(QImageReader(dialogs.savePath).size(), QSize(640, 480));

    // The reduced copy never replaces the photo it came from.
    const QByteArray before = [&] {
        QFile f(original);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    dialogs.savePath = original;
    view.saveImageAs();
    // No waiting here: the refusal is reported before saveImageAs() returns, whereas the failed
    // write below is waited for.
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions.first().title, "The Image Could Not Be Saved");
    QFile f(original);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // A failed write is reported, not passed over.
    dialogs.savePath = QDir::homePath() + "/copy.png/inside.png";
    view.saveImageAs();
    ASSERT_TRUE(waitUntil([&] { return dialogs.questions.size() == 2; }));
}

TEST(PhotoDetailView, ClosingWhileWaitingForAPermitLeavesTheQueueAndReleasesAGrantedOne)
{
    // Views of earlier tests may still be giving permits back, so the test waits until the shared
    // limiter is full again.
    ThumbnailLoadLimiter& limiter = ThumbnailLoadLimiter::shared();
    ASSERT_TRUE(
        waitUntil([&] { return limiter.availablePermits() == ThumbnailLoadLimiter::limit; }));
    const PhotoItem item = filePhoto(writePhoto("permit.jpg"));
    // With no permit left, the viewer has to queue. A waiter left behind after closing would be
    // handed a permit that nobody returns.
    for (int i = 0; i < ThumbnailLoadLimiter::limit; ++i)
        ASSERT_TRUE(limiter.acquirePermit());

    {
        Viewer v(item);
        EXPECT_EQ(limiter.waiterCount(), 1);
    }
    EXPECT_EQ(limiter.waiterCount(), 0) << "closing removed the waiter";

    {
        Viewer v(item);
        limiter.releasePermit(); // handed straight to the viewer
        EXPECT_EQ(limiter.waiterCount(), 0);
    } // closed right after the grant
    // The permit given up above went to the viewer, so the one free permit can only be the
    // viewer's.
    ASSERT_TRUE(waitUntil([&] { return limiter.availablePermits() == 1; }))
        << "the viewer's permit came back";
    // The test took as many permits as the limit and has given up one; these are the other two.
    // The count fits a limit of 3, and another limit would need another number of releases here.
    limiter.releasePermit();
    limiter.releasePermit();
    EXPECT_EQ(limiter.availablePermits(), ThumbnailLoadLimiter::limit);
}

// For a target of 1920 by 1080 the limit is 3840. The photo is then written 4240 by 2120, too
// large on its longer side, and must come out 3840 wide.
TEST(PhotoDetailView, DecodesAtTwiceTheScreensLargerSide)
{
    const QSize target = DetailImageLoader::targetSize();
    EXPECT_EQ(DetailImageLoader::maxPixelSize(target),
              2 * std::max(target.width(), target.height()));
    const int limit = DetailImageLoader::maxPixelSize(target);
    Viewer v(filePhoto(writePhoto("large.jpg", limit + 400, (limit + 400) / 2)));
    ASSERT_TRUE(waitUntil([&] { return v.view->hasImage(); }));
    EXPECT_EQ(v.view->image().size().width(), limit);
}

// Saves pictures of the fitted, zoomed, smallest and missing-file states. Only the waits can fail
// here; the look itself is not compared.
TEST(PhotoDetailView, Gallery)
{
    AppState state;
    const PhotoItem item = test::galleryPhoto();
    state.setPhotos({item});
    PhotoDetailView view(state, item);
    view.resize(1280, 900);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.hasImage(); }));
    // Lets pending layout and paint events run, so the picture shows the settled view.
    QApplication::processEvents();
    test::saveToGallery(view, "photo-detail-fitted");

    ZoomPanImageWidget* image = view.imageWidget();
    for (int i = 0; i < 5; ++i)
        image->zoomIn();
    // A drag of 160 to the right and 60 up, so the saved picture shows the photo both zoomed and
    // panned.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(600, 400), QPointF(600, 400),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(760, 340), QPointF(760, 340), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(760, 340), QPointF(760, 340),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(image, &release);
    test::saveToGallery(view, "photo-detail-zoomed");

    // Over a main window of 1100 x 700 the viewer gets its least height.
    image->resetView();
    // expandedTo takes the larger value for each side: the width is at least 1012, and the height
    // is that of kMinimumSize because 0 never wins.
    view.resize(PhotoDetailView::kMinimumSize.expandedTo(QSize(1012, 0)));
    QApplication::processEvents();
    test::saveToGallery(view, "photo-detail-fitted-1100x700");

    // The photo's file went after the import.
    PhotoItem gone = item;
    // A new id and a path with no file behind it; the other facts are copied from the gallery
    // photo.
    gone.id = "gone";
    gone.fileURL = QUrl::fromLocalFile(QDir::homePath() + "/Pictures/Iceland/IMG_4830.JPG");
    gone.fileName = "IMG_4830.JPG";
    view.resize(1280, 900);
    view.setItem(gone);
    ASSERT_TRUE(test::waitUntil([&] { return view.showsFileMissing(); }));
    QApplication::processEvents();
    test::saveToGallery(view, "photo-detail-file-missing");
}

} // namespace
} // namespace orvanta

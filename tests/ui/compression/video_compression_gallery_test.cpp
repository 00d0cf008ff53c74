/*
 * Saves gallery images of the video compression screen with files, with library clips and empty,
 * and of its results sheet. A fixed clip table supplies the items, and a fake backend supplies
 * stills and exports, so nothing is really encoded. The fake can hold an export by clip ID; the
 * first test uses this to freeze one single export and one batch export while it captures the
 * window, then releases both and waits for the sheet.
 */
#include "state/app_state.h"
#include "support/fake_video_backend.h"
#include "support/gallery.h"
#include "support/real_photos.h"
#include "support/widget_events.h"
#include "ui/compression/results_sheet.h"
#include "ui/compression/video_compression_view.h"
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace orvanta {
namespace {

// The screen on its background, as the main window hosts it.
class Window : public QWidget {
public:
    // The environment is taken by value and moved on, so a test can use the same one for several
    // windows and they share its backend.
    Window(AppState& state, VideoCompressionView::Environment environment)
        : screen(new VideoCompressionView(state, std::move(environment), this))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(screen);
        resize(1280, 900);
    }
    VideoCompressionView* screen;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(),
                   Theme::backgroundGradient(Screen::videoCompression).over(QRectF(rect())));
    }
};

// Size, dimensions and length are only claimed here; clips() copies them into the items and no
// real video stands behind them.
struct Clip {
    const char* name;
    std::int64_t size;
    int width;
    int height;
    double seconds;
};

// A phone's and a camera's clips: 4K and 1080p, portrait and landscape, a copy made earlier.
constexpr Clip kClips[] = {
    {"IMG_4410.MOV", 2'140'000'000, 3840, 2160, 412},
    {"Drone flight over the bay at sunset 2024-08-11.mp4", 1'650'000'000, 3840, 2160, 301},
    {"IMG_4388.MOV", 960'000'000, 2160, 3840, 95},
    {"Birthday.mov", 880'000'000, 1920, 1080, 604},
    {"IMG_4471.MOV", 512'000'000, 3840, 2160, 48},
    {"Concert_compressed.mp4", 410'000'000, 1920, 1080, 3725},
    {"GX010233.MP4", 395'000'000, 2704, 1520, 71},
    {"Skate park.mov", 260'000'000, 1080, 1920, 33},
    {"IMG_4502.MOV", 180'000'000, 1280, 720, 21},
    {"Snow.m4v", 96'000'000, 3840, 2160, 12},
    {"IMG_4519.MOV", 64'000'000, 1920, 1080, 9},
};

// Makes one item for each table row, with IDs clip-0 upwards in table order. In library mode the
// folder is not used and no file is written; the marks and the lock are set in that mode alone.
QList<PhotoItem> clips(const QString& folder, bool library)
{
    QList<PhotoItem> videos;
    int i = 0;
    for (const Clip& clip : kClips) {
        PhotoItem item;
        item.id = QStringLiteral("clip-%1").arg(i);
        item.fileName = QString::fromUtf8(clip.name);
        if (library) {
            item.assetIdentifier = item.id + "/L0/001";
            item.isFromLibrary = true;
            item.isMarked = i == 1 || i == 4;
            item.isLocked = i == 6;
        } else {
            const QString path = folder + "/" + item.fileName;
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // Five bytes are enough for the file to exist. The size on screen comes from the
            // table, not from the disk.
            file.write("video");
            item.fileURL = QUrl::fromLocalFile(path);
        }
        item.mediaType = PhotoItem::MediaType::video;
        item.fileSize = clip.size;
        item.pixelWidth = clip.width;
        item.pixelHeight = clip.height;
        item.duration = clip.seconds;
        videos.append(item);
        ++i;
    }
    return videos;
}

std::shared_ptr<test::FakeVideoBackend> backend()
{
    auto fake = std::make_shared<test::FakeVideoBackend>();
    const QStringList pictures = test::realPhotographs();
    // The list is captured by value because the function is kept in the fake and called after
    // backend() has returned.
    fake->still = [pictures](const PhotoItem& item) -> std::optional<QImage> {
        if (pictures.isEmpty())
            return std::nullopt;
        // The length of the name picks the picture, so a clip gets the same still each time. With
        // no pictures the function has already returned, so the modulo never divides by zero.
        QImageReader reader(pictures[int(item.fileName.size() % pictures.size())]);
        reader.setScaledSize(reader.size().scaled(480, 480, Qt::KeepAspectRatio));
        QImage image = reader.read();
        // Each clip its own part of the picture.
        const int step = int(item.fileName.size() % 5);
        // The cut stays inside the picture for each step from 0 to 4. "IMG_4410.MOV" has 12
        // characters, so step 2: it starts at 20 percent of the width, is 60 percent wide and 70
        // percent high. Step 4 ends exactly at the right edge.
        image = image.copy(QRect(step * image.width() / 10, 0, image.width() * 6 / 10,
                                 image.height() * 6 / 10 + step * image.height() / 20));
        // Odd steps are also flipped left to right, so that clips sharing a picture look less
        // alike.
        if (step % 2 == 1)
            image = image.mirrored(true, false);
        // Portrait clips keep the middle third. A 480 x 360 picture at step 2 is cut to 288 x 252
        // and then to 96 x 252.
        if (item.pixelHeight > item.pixelWidth)
            image = image.copy(QRect(image.width() / 3, 0, image.width() / 3, image.height()));
        return image;
    };
    return fake;
}

// Items without a file are passed over, as no still is waited for there. An empty list counts as
// done.
bool stillsShown(VideoCompressionView* screen)
{
    for (const PhotoItem& item : screen->lists().videos())
        if (item.fileURL && screen->thumbnail(item.id).isNull())
            return false;
    return true;
}

TEST(VideoCompressionGallery, FilesMode)
{
    QTemporaryDir dir;
    AppState state;
    const QList<PhotoItem> videos = clips(dir.path(), false);
    // Starts as a copy of clip 9 and then loses its file URL, so it must also get its own ID to be
    // a separate item in the state.
    PhotoItem libraryOnly = videos[9];
    libraryOnly.id = "library-only";
    libraryOnly.fileURL.reset();
    libraryOnly.assetIdentifier = "library-only/L0/001";
    libraryOnly.fileName = "IMG_4530.MOV";
    libraryOnly.fileSize = 72'000'000;
    state.setPhotos(videos + QList<PhotoItem>{libraryOnly});
    auto fake = backend();
    // Codecs are looked up by file path, while holds go by clip ID.
    fake->codecs.insert(videos[3].fileURL->toLocalFile(), "hvc1");
    // Set before any export starts, so clip 2 stays in progress from the moment it is asked for
    // until it is released.
    fake->hold(videos[2].id);
    fake->copyFraction = 0.48;
    VideoCompressionView::Environment environment;
    environment.backend = fake;
    Window window(state, environment);
    VideoCompressionView* screen = window.screen;
    window.show();
    // Stills and the check that the files exist arrive after the window is shown, so both are
    // waited for before anything is compressed.
    ASSERT_TRUE(
        test::waitUntil([&] { return stillsShown(screen) && screen->fileExists(videos[0].id); }));

    // One row exported alone, another exporting, three selected.
    screen->compressSingle(videos[4].id);
    // The first export has to be finished before the next is started, so that the picture shows
    // one row done and another still running.
    ASSERT_TRUE(test::waitUntil([&] { return screen->singleResults().contains(videos[4].id); }));
    screen->compressSingle(videos[2].id);
    // Waits until the held export has really reached the backend; otherwise the picture could be
    // taken too early.
    ASSERT_TRUE(fake->waitForRunning(1));
    for (int i : {0, 1, 6})
        screen->toggleChecked(videos[i].id);
    QApplication::processEvents();
    test::saveToGallery(window, "video-compression");

    window.resize(1000, 900);
    screen->setSelectedPreset(CompressionPreset::high);
    QApplication::processEvents();
    test::saveToGallery(window, "video-compression-narrow");

    window.resize(1280, 900);
    // The hold comes before the batch starts, as clip 1 could otherwise finish before the picture
    // is taken.
    fake->hold(videos[1].id);
    screen->compressSelection();
    // The batch stops at the held clip, so its progress cannot run past the value waited for here.
    ASSERT_TRUE(test::waitUntil([&] { return screen->compressProgress().first == 1; }));
    // Two exports are now held together: clip 2, started alone, and clip 1 from the batch.
    ASSERT_TRUE(fake->waitForRunning(2));
    QApplication::processEvents();
    test::saveToGallery(window, "video-compression-running");

    // The batch cannot finish while clip 1 is held, so the sheet can appear only after this
    // release.
    fake->release(videos[1].id);
    fake->release(videos[2].id);
    ASSERT_TRUE(test::waitUntil([&] { return screen->showResults(); }));
    screen->sheet()->adjustSize();
    test::saveToGallery(*screen->sheet(), "video-compression-sheet");
}

TEST(VideoCompressionGallery, LibraryModeAndEmptyState)
{
    AppState state;
    // The folder can be empty because library clips never build a path.
    state.setPhotos(clips(QString(), true));
    VideoCompressionView::Environment environment;
    environment.backend = backend();
    {
        // The inner scope destroys this window before the photos are cleared, so the empty state
        // is drawn by a screen that never had clips.
        Window window(state, environment);
        window.show();
        QApplication::processEvents();
        test::saveToGallery(window, "video-compression-library");
    }
    state.setPhotos({});
    Window window(state, environment);
    window.show();
    // No wait is needed here, since with no clips there are no stills to load.
    test::saveToGallery(window, "video-compression-empty");
}

} // namespace
} // namespace orvanta

/*
 * Drives the photo information panel from its first groups to the loaded state, with real files on
 * disk and a geocoder the tests control. Metadata arrives first and adds the Camera, Histogram and
 * Location groups; the place name follows from a separate lookup and replaces the default pin
 * title. GatedGeocoder holds that lookup back, so the state in between can be checked and a panel
 * can be destroyed while its answer is pending. Other tests cover unreadable, missing and library
 * photos, and two save pictures of the panel to the gallery folder.
 */
#include "sources/metadata_service.h"
#include "support/fake_geocoder.h"
#include "support/fixtures.h"
#include "support/gallery.h"
#include "support/real_photos.h"
#include "support/widget_events.h"
#include "ui/browse/gallery_photo.h"
#include "ui/browse/histogram_view.h"
#include "ui/browse/image_info_panel.h"
#include "ui/browse/image_info_rows.h"
#include "ui/kit/map_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace orvanta {
namespace {

PhotoItem fileItem(const QString& path)
{
    // The tests that expect a missing file to be reported look for this id in the signal.
    PhotoItem item;
    item.id = QStringLiteral("f1");
    item.fileURL = QUrl::fromLocalFile(path);
    item.fileName = QFileInfo(path).fileName();
    // Size and dimensions are fixed here and not read from the file, so the item can also describe
    // a path where nothing exists.
    item.fileSize = 3'100'000;
    item.pixelWidth = 4032;
    item.pixelHeight = 3024;
    item.blurScore = -1;
    return item;
}

// A geocoder that answers only once it is opened, to see the panel before the answer.
class GatedGeocoder final : public ReverseGeocoder {
public:
    // The gate stays open once opened, so later lookups go through without waiting. notify_all
    // wakes all the lookups that are blocked at that moment.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Counts the call before it blocks and again once it may answer, so a test can tell a pending
    // lookup from a finished one. The coordinates are ignored: the answer is London for any
    // position.
    std::expected<QList<Placemark>, QString> reverseGeocode(double, double) override
    {
        std::unique_lock lock(m_mutex);
        ++m_asked;
        // The wait gives up the mutex while it sleeps; otherwise open() and the counters would
        // block for as long as the lookup does. The predicate also covers a gate opened before the
        // call.
        m_changed.wait(lock, [&] { return m_open; });
        ++m_answered;
        Placemark place;
        place.locality = QStringLiteral("London");
        place.administrativeArea = QStringLiteral("England");
        place.country = QStringLiteral("United Kingdom");
        return QList<Placemark>{place};
    }

    // Lookups begun, and lookups that returned their answer.
    int asked()
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }
    int answered()
    {
        std::lock_guard lock(m_mutex);
        return m_answered;
    }

private:
    // Guards the flag and both counters, which the test reads while a lookup may be running on
    // another thread.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_asked = 0;
    int m_answered = 0;
};

QString writeLondonPhoto()
{
    const QString path = QDir::homePath() + "/london.jpg";
    test::ExifFields exif = test::cameraExif();
    // EXIF keeps the longitude positive with a letter for its side, so 0.12 W has to come out as
    // −0.120000 in the panel.
    exif.gps = test::GpsFix{51.5, "N", 0.12, "W", std::nullopt};
    EXPECT_TRUE(test::writeJpeg(path, test::patternImage(320, 240, 2), exif));
    return path;
}

TEST(ImageInfoPanel, ShowsCameraHistogramAndThePlaceOnTheMap)
{
    auto geocoder = std::make_shared<GatedGeocoder>();
    ImageInfoPanel panel(fileItem(writeLondonPhoto()), std::make_shared<MetadataService>(geocoder));
    // Before any metadata is read, the groups are those that the item alone can fill.
    EXPECT_EQ(panel.groupTitles(), QStringList({"File", "Source", "Dates", "Status"}));
    panel.show();
    // The metadata is there while the place name is still held at the gate, so the checks up to
    // open() see the state in between.
    ASSERT_TRUE(test::waitUntil([&] { return panel.metadata().has_value(); }));
    EXPECT_EQ(panel.groupTitles(), QStringList({"File", "Source", "Dates", "Camera", "Histogram",
                                                "Location", "Status"}));
    EXPECT_EQ(panel.rowValue("Make"), "Apple");
    ASSERT_NE(panel.mapView(), nullptr);
    EXPECT_EQ(panel.mapView()->pins().first().title, "Photo Location") << "before the answer";
    auto* coordinates = panel.findChild<TextLabel*>("coordinates");
    ASSERT_NE(coordinates, nullptr);
    EXPECT_EQ(coordinates->text(), "51.500000, -0.120000");
    // The label already exists but stays hidden until there is a name to show.
    EXPECT_FALSE(panel.findChild<TextLabel*>("placeName")->isVisible());

    geocoder->open();
    ASSERT_TRUE(test::waitUntil([&] { return panel.hasFinishedLoading(); }));
    EXPECT_EQ(panel.placeName(), "London, England, United Kingdom");
    EXPECT_EQ(panel.mapView()->pins().first().title, "London, England, United Kingdom");
    auto* place = panel.findChild<TextLabel*>("placeName");
    EXPECT_TRUE(place->isVisible());
    EXPECT_EQ(place->text(), "London, England, United Kingdom");
    // Plain text shows characters such as < in a place name as they are, instead of reading them
    // as markup.
    EXPECT_EQ(place->textFormat(), Qt::PlainText);
    // The histogram loads on its own, so its 96 values get a separate wait after the panel has
    // finished.
    ASSERT_TRUE(
        test::waitUntil([&] { return panel.histogramView()->histogramData().size() == 96; }));

    // Values can be selected; labels cannot.
    auto* value = panel.findChild<TextLabel*>("value:Make");
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->textInteractionFlags() & Qt::TextSelectableByMouse);

    test::pressKey(&panel, Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
}

TEST(ImageInfoPanel, ShowsOnlyWhatCanBeRead)
{
    // A file that is not an image: Camera without rows and the histogram's spinner.
    const QString text = QDir::homePath() + "/notes.jpg";
    ASSERT_TRUE(test::writeBytes(text, "plain text"));
    auto geocoder = std::make_shared<test::FakeGeocoder>();
    ImageInfoPanel notImage(fileItem(text), std::make_shared<MetadataService>(geocoder));
    notImage.show();
    ASSERT_TRUE(test::waitUntil([&] { return notImage.hasFinishedLoading(); }));
    EXPECT_EQ(notImage.groupTitles(),
              QStringList({"File", "Source", "Dates", "Camera", "Histogram", "Status"}));
    EXPECT_EQ(notImage.rowValue("Make"), std::nullopt);
    // Without a position in the file there is nothing to look up, so the geocoder must not be
    // asked.
    EXPECT_TRUE(geocoder->requests().isEmpty());

    // A library photo whose asset is gone: the fixed groups only.
    PhotoItem gone;
    gone.id = QStringLiteral("00000000-0000-0000-0000-000000000000/L0/001");
    gone.assetIdentifier = gone.id;
    gone.isFromLibrary = true;
    ImageInfoPanel library(gone, std::make_shared<MetadataService>(geocoder));
    library.show();
    ASSERT_TRUE(test::waitUntil([&] { return library.hasFinishedLoading(); }));
    EXPECT_EQ(library.groupTitles(), QStringList({"File", "Source", "Dates", "Status"}));
    EXPECT_EQ(library.rowValue("Source"), "Photos Library");
}

TEST(ImageInfoPanel, SaysWhereAFileWasThatIsGone)
{
    // Nothing is written at this path, so the panel finds no file there although the item gives a
    // size and dimensions.
    const QString path = QDir::homePath() + "/Trip/IMG_0404.JPG";
    auto geocoder = std::make_shared<test::FakeGeocoder>();
    ImageInfoPanel panel(fileItem(path), std::make_shared<MetadataService>(geocoder));
    QStringList told;
    QObject::connect(&panel, &ImageInfoPanel::fileMissing, [&](const QString& id) { told << id; });
    panel.show();
    ASSERT_TRUE(test::waitUntil([&] { return panel.hasFinishedLoading(); }));
    EXPECT_TRUE(panel.showsFileMissing());
    // No camera settings and no histogram that would never load; no size of a file not there.
    EXPECT_EQ(panel.groupTitles(),
              QStringList({"File Not Found", "File", "Source", "Dates", "Status"}));
    auto* notice = panel.findChild<TextLabel*>("fileMissing");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "This file is no longer at " + path + ".");
    // The item still says 3,100,000 bytes, but the panel shows a dash because the file isn't
    // there.
    EXPECT_EQ(panel.rowValue("File Size"), "\u2014");
    // Comparing the whole list also proves that the signal came exactly once.
    EXPECT_EQ(told, QStringList{"f1"});
}

TEST(ImageInfoPanel, DropsAnswersThatArriveAfterItClosed)
{
    // The test keeps its own reference to the geocoder, since it must open the gate and read the
    // counters after the panel is gone.
    auto geocoder = std::make_shared<GatedGeocoder>();
    {
        ImageInfoPanel panel(fileItem(writeLondonPhoto()),
                             std::make_shared<MetadataService>(geocoder));
        panel.show();
        ASSERT_TRUE(test::waitUntil([&] { return panel.metadata().has_value(); }));
        // The panel asked for the place name and waits for it.
        ASSERT_TRUE(test::waitUntil([&] { return geocoder->asked() == 1; }));
        // The gate is still closed, so the panel is certain to be destroyed before the answer
        // exists.
        EXPECT_EQ(geocoder->answered(), 0);
    } // closed while the place name is being looked up
    geocoder->open();
    // The answer comes back after the panel is gone, and its delivery is let run: it lands in
    // nothing (a write into the closed panel is a use after free the sanitizer stops).
    ASSERT_TRUE(test::waitUntil([&] { return geocoder->answered() == 1; }));
    // answered() goes up just before the lookup returns, so work may still be running on the pool
    // at this point. Waiting for the pool first and delivering posted events afterwards gives a
    // late answer its chance to arrive within the test.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(geocoder->asked(), 1);
}

TEST(ImageInfoPanel, Gallery)
{
    const PhotoItem item = test::galleryPhoto();
    ImageInfoPanel panel(item, std::make_shared<MetadataService>());
    panel.resize(480, 860);
    panel.show();
    // Reading the detailed outlines takes a while under the sanitizers on a busy machine.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Each poll grabs the map, which makes it paint; the condition then compares the
            // resolution it drew with the one its zoom calls for. Without this wait a picture
            // could be saved with coarser outlines.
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
    for (const char* name : {"photo-info-panel", "photo-info-panel-scrolled"}) {
        // The panel is 480 × 860, so it lands at x = (1280 − 480) / 2 = 400 with a margin of 20
        // above and below.
        QPixmap canvas(1280, 900);
        canvas.fill(Qt::transparent);
        {
            // The painter has to end before the canvas is saved, hence the inner scope.
            QPainter p(&canvas);
            p.fillRect(canvas.rect(),
                       Theme::backgroundGradient(Screen::browser).over(canvas.rect()));
            p.fillRect(canvas.rect(), black(0.35));
            p.drawPixmap((1280 - panel.width()) / 2, 20, panel.grab());
        }
        ASSERT_TRUE(canvas.save(test::galleryFolder() + "/" + name + ".png"));
        // Scrolls for the next picture after saving the present one: the first pass shows the top
        // of the list and the second its end. The wait below lets the map catch up in its new
        // place.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
        test::waitUntil(
            [&] {
                panel.mapView()->grab();
                return panel.mapView()->drawnResolution() ==
                       MapView::resolutionForZoom(panel.mapView()->zoom());
            },
            180'000);
    }
}

TEST(ImageInfoPanel, GalleryFileMissing)
{
    PhotoItem item = test::galleryPhoto();
    // Only the path and name change after the photo was written, so the dates, dimensions and
    // score of the item still fill the panel while the file can't be found.
    item.fileURL = QUrl::fromLocalFile(QDir::homePath() + "/Pictures/Iceland/IMG_4830.JPG");
    item.fileName = "IMG_4830.JPG";
    ImageInfoPanel panel(item, std::make_shared<MetadataService>());
    panel.resize(480, 720);
    panel.show();
    ASSERT_TRUE(test::waitUntil([&] { return panel.hasFinishedLoading(); }));
    QApplication::processEvents();
    test::saveToGallery(panel, "photo-info-panel-file-missing");
}

} // namespace
} // namespace orvanta

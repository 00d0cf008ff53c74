#include "sources/metadata_service.h"
#include "support/fake_geocoder.h"
#include "support/fixtures.h"
#include "ui/browse/histogram_view.h"
#include "ui/browse/image_info_panel.h"
#include "ui/browse/image_info_rows.h"
#include "ui/kit/kit_test_helpers.h"
#include "ui/kit/map_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

namespace orvanta {
namespace {

using Group = ImageInfoContent::Group;

PhotoItem fileItem(const QString& path)
{
    PhotoItem item;
    item.id = QStringLiteral("f1");
    item.fileURL = QUrl::fromLocalFile(path);
    item.fileName = QFileInfo(path).fileName();
    item.fileSize = 3'100'000;
    item.pixelWidth = 4032;
    item.pixelHeight = 3024;
    item.blurScore = -1;
    return item;
}

QString rowValue(const QList<InfoRow>& rows, const QString& label)
{
    for (const InfoRow& row : rows)
        if (row.label == label)
            return row.value;
    return QStringLiteral("<missing>");
}

TEST(ImageInfoContent, RowsOfTheFileSourceAndDates)
{
    PhotoItem item = fileItem(QStringLiteral("/photos/2023/IMG_0001.heic"));
    item.creationDate = QDateTime(QDate(2023, 7, 14), QTime(18, 30), Qt::UTC);
    const QList<InfoRow> file = ImageInfoContent::fileRows(item);
    QStringList labels;
    for (const InfoRow& row : file)
        labels << row.label;
    EXPECT_EQ(labels, QStringList({"Original Filename", "Physical Filename", "Format", "File Size",
                                   "Dimensions", "Megapixels"}));
    EXPECT_EQ(rowValue(file, "Format"), "HEIC");
    EXPECT_EQ(rowValue(file, "Dimensions"), "4032 \u00D7 3024");
    EXPECT_EQ(rowValue(file, "Megapixels"), "12.2 MP");
    EXPECT_EQ(rowValue(file, "File Size"), "3.1 MB");
    EXPECT_EQ(rowValue(file, "Physical Filename"), "IMG_0001.heic");
    EXPECT_EQ(ImageInfoContent::sourceRows(item),
              (QList<InfoRow>{{"Source", "File"}, {"File ID", "/photos/2023/IMG_0001.heic"}}));
    EXPECT_EQ(
        ImageInfoContent::dateRows(item),
        (QList<InfoRow>{{"Created", "Friday, July 14, 2023 at 6:30 PM"}, {"Modified", "\u2014"}}));

    item.fileName = QStringLiteral("README");
    EXPECT_EQ(rowValue(ImageInfoContent::fileRows(item), "Format"), "");

    PhotoItem library;
    library.id = QStringLiteral("ABCD-1234/L0/001");
    library.assetIdentifier = library.id;
    library.isFromLibrary = true;
    library.fileName = QStringLiteral("IMG_0002.HEIC");
    EXPECT_EQ(
        ImageInfoContent::sourceRows(library),
        (QList<InfoRow>{{"Source", "Photos Library"}, {"Photos Asset ID", "ABCD-1234/L0/001"}}));
    EXPECT_EQ(rowValue(ImageInfoContent::fileRows(library), "Physical Filename"), "ABCD-1234.heic");
}

TEST(ImageInfoContent, GroupsFollowTheMetadataAndItsPosition)
{
    const QList<Group> fixed{Group::file, Group::source, Group::dates, Group::status};
    EXPECT_EQ(ImageInfoContent::groups(std::nullopt), fixed);
    const QList<Group> withMetadata{Group::file,   Group::source,    Group::dates,
                                    Group::camera, Group::histogram, Group::status};
    EXPECT_EQ(ImageInfoContent::groups(ImageMetadata{}), withMetadata);
    ImageMetadata latitudeOnly;
    latitudeOnly.gpsLatitude = 51.5;
    EXPECT_EQ(ImageInfoContent::groups(latitudeOnly), withMetadata) << "no Location";
    EXPECT_EQ(ImageInfoContent::coordinateText(latitudeOnly), std::nullopt);
    ImageMetadata both = latitudeOnly;
    both.gpsLongitude = -0.12;
    EXPECT_TRUE(ImageInfoContent::groups(both).contains(Group::location));
    EXPECT_EQ(ImageInfoContent::coordinateText(both), "51.500000, -0.120000");
    EXPECT_EQ(ImageInfoContent::title(Group::file), "File");
    EXPECT_EQ(ImageInfoContent::pinTitle(std::nullopt), "Photo Location");
}

TEST(ImageInfoContent, StatusLines)
{
    PhotoItem item;
    item.blurScore = -1;
    QList<StatusLine> lines = ImageInfoContent::statusLines(item);
    ASSERT_EQ(lines.size(), 2) << "no sharpness for a negative score";
    EXPECT_EQ(lines[0].text, "Not Marked");
    EXPECT_EQ(lines[0].color, Theme::systemGreen());
    EXPECT_EQ(lines[1].text, "Unlocked");

    item.isMarked = item.isLocked = item.isFromLibrary = true;
    item.blurScore = 57.9;
    lines = ImageInfoContent::statusLines(item);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], (StatusLine{"trash.fill", Theme::systemRed(), "Marked for Deletion"}));
    EXPECT_EQ(lines[1], (StatusLine{"lock.fill", Theme::systemYellow(), "Locked"}));
    EXPECT_EQ(lines[2].text, "From Photos Library");
    EXPECT_EQ(lines[3].text, "Sharpness: 57/100");
}

// A geocoder that answers only once it is opened, to see the panel before the answer.
class GatedGeocoder final : public ReverseGeocoder {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    std::expected<QList<Placemark>, QString> reverseGeocode(double, double) override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_open; });
        Placemark place;
        place.locality = QStringLiteral("London");
        place.administrativeArea = QStringLiteral("England");
        place.country = QStringLiteral("United Kingdom");
        return QList<Placemark>{place};
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

QString writeLondonPhoto()
{
    const QString path = QDir::homePath() + "/london.jpg";
    test::ExifFields exif = test::cameraExif();
    exif.gps = test::GpsFix{51.5, "N", 0.12, "W", std::nullopt};
    EXPECT_TRUE(test::writeJpeg(path, test::patternImage(320, 240, 2), exif));
    return path;
}

TEST(ImageInfoPanel, ShowsCameraHistogramAndThePlaceOnTheMap)
{
    auto geocoder = std::make_shared<GatedGeocoder>();
    ImageInfoPanel panel(fileItem(writeLondonPhoto()), std::make_shared<MetadataService>(geocoder));
    EXPECT_EQ(panel.groupTitles(), QStringList({"File", "Source", "Dates", "Status"}));
    panel.show();
    ASSERT_TRUE(test::waitUntil([&] { return panel.metadata().has_value(); }));
    EXPECT_EQ(panel.groupTitles(), QStringList({"File", "Source", "Dates", "Camera", "Histogram",
                                                "Location", "Status"}));
    EXPECT_EQ(panel.rowValue("Make"), "Apple");
    ASSERT_NE(panel.mapView(), nullptr);
    EXPECT_EQ(panel.mapView()->pins().first().title, "Photo Location") << "before the answer";
    auto* coordinates = panel.findChild<TextLabel*>("coordinates");
    ASSERT_NE(coordinates, nullptr);
    EXPECT_EQ(coordinates->text(), "51.500000, -0.120000");
    EXPECT_FALSE(panel.findChild<TextLabel*>("placeName")->isVisible());

    geocoder->open();
    ASSERT_TRUE(test::waitUntil([&] { return panel.hasFinishedLoading(); }));
    EXPECT_EQ(panel.placeName(), "London, England, United Kingdom");
    EXPECT_EQ(panel.mapView()->pins().first().title, "London, England, United Kingdom");
    auto* place = panel.findChild<TextLabel*>("placeName");
    EXPECT_TRUE(place->isVisible());
    EXPECT_EQ(place->text(), "London, England, United Kingdom");
    EXPECT_EQ(place->textFormat(), Qt::PlainText);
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

TEST(ImageInfoPanel, DropsAnswersThatArriveAfterItClosed)
{
    auto geocoder = std::make_shared<GatedGeocoder>();
    {
        ImageInfoPanel panel(fileItem(writeLondonPhoto()),
                             std::make_shared<MetadataService>(geocoder));
        panel.show();
        ASSERT_TRUE(test::waitUntil([&] { return panel.metadata().has_value(); }));
    } // closed while the place name is being looked up
    geocoder->open();
    test::waitUntil([] { return false; }, 200); // the answer arrives into nothing
    SUCCEED();
}

} // namespace
} // namespace orvanta

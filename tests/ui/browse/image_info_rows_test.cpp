/*
 * Checks the text of the information panel without creating a widget: ImageInfoContent turns a
 * PhotoItem, and metadata if there is any, into rows, groups and status lines. The tests fix the
 * labels, their order and the formatting of values, as well as the conditions under which a group
 * or line is left out. One item is changed step by step within a test, so later checks build on
 * the fields set before them.
 */
#include "ui/browse/image_info_rows.h"

#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QFileInfo>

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
    // A missing row gives a text of its own, which keeps it apart from a row whose value is empty,
    // as Format is for a name without an extension.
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
    // 4032 × 3024 is 12,192,768 pixels, shown with one decimal as 12.2.
    EXPECT_EQ(rowValue(file, "Megapixels"), "12.2 MP");
    // Sizes use decimal units: 3,100,000 / 1,000,000 is 3.1, where units of 1024 would give about
    // 2.96.
    EXPECT_EQ(rowValue(file, "File Size"), "3.1 MB");
    EXPECT_EQ(rowValue(file, "Physical Filename"), "IMG_0001.heic");
    EXPECT_EQ(ImageInfoContent::sourceRows(item),
              (QList<InfoRow>{{"Source", "File"}, {"File ID", "/photos/2023/IMG_0001.heic"}}));
    EXPECT_EQ(
        ImageInfoContent::dateRows(item),
        (QList<InfoRow>{{"Created", "Friday, July 14, 2023 at 6:30 PM"}, {"Modified", "\u2014"}}));

    // The name has no dot, so there is no extension to show; the row stays, with an empty value.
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
    // A library photo has no path to take a name from. The name is built from the identifier up to
    // its first slash and the extension in lower case: ABCD-1234/L0/001 with IMG_0002.HEIC becomes
    // ABCD-1234.heic.
    EXPECT_EQ(rowValue(ImageInfoContent::fileRows(library), "Physical Filename"), "ABCD-1234.heic");
}

TEST(ImageInfoContent, GroupsFollowTheMetadataAndItsPosition)
{
    const QList<Group> fixed{Group::file, Group::source, Group::dates, Group::status};
    EXPECT_EQ(ImageInfoContent::groups(std::nullopt), fixed);
    const QList<Group> withMetadata{Group::file,   Group::source,    Group::dates,
                                    Group::camera, Group::histogram, Group::status};
    // Metadata without a single field set still brings Camera and Histogram; what counts is that
    // it was read.
    EXPECT_EQ(ImageInfoContent::groups(ImageMetadata{}), withMetadata);
    // A latitude alone is no position: both coordinates must be set before Location and its text
    // appear.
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
    item.blurScore = 0;
    // Zero counts as not scored, like a negative value. The lines checked next are still those of
    // the first call.
    EXPECT_EQ(ImageInfoContent::statusLines(item).size(), 2) << "nor for a record never scored";
    EXPECT_EQ(lines[0].text, "Not Marked");
    EXPECT_EQ(lines[0].color, Theme::systemGreen());
    EXPECT_EQ(lines[1].text, "Unlocked");

    item.isMarked = item.isLocked = item.isFromLibrary = true;
    item.blurScore = 57.9;
    lines = ImageInfoContent::statusLines(item);
    // All three flags and a positive score give the full list, in the fixed order of mark, lock,
    // library and sharpness.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], (StatusLine{"trash.fill", Theme::systemRed(), "Marked for Deletion"}));
    EXPECT_EQ(lines[1], (StatusLine{"lock.fill", Theme::systemYellow(), "Locked"}));
    EXPECT_EQ(lines[2].text, "From Photos Library");
    // The score is cut and not rounded, so 57.9 shows as 57.
    EXPECT_EQ(lines[3].text, "Sharpness: 57/100");
}

} // namespace
} // namespace orvanta

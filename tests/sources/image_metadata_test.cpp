/*
 * Fills metadata by hand and checks two views of it: the label and value rows in their fixed
 * order, and the set of labels on which two records differ. Both work on optional fields, so what
 * an unset field does is tested as well as what a set one does. Some fields take part in only one
 * of the views.
 */
#include "sources/image_metadata.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>
#include <QStringList>

using namespace orvanta;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

TEST(ImageMetadata, InfoRowsInPanelOrder)
{
    ImageMetadata onlySoftware;
    onlySoftware.software = "16.5";
    EXPECT_TRUE(onlySoftware.infoRows() ==
                (QList<std::pair<QString, QString>>{{"Software", "16.5"}}));
    EXPECT_TRUE(ImageMetadata().infoRows().isEmpty());

    ImageMetadata m;
    m.cameraMake = "A";
    m.cameraModel = "B";
    m.lens = "C";
    m.focalLength = "D";
    m.aperture = "E";
    m.shutterSpeed = "F";
    m.iso = "G";
    m.exposureCompensation = "H";
    m.flash = "I";
    m.whiteBalance = "J";
    m.colorSpace = "K";
    m.software = "L";
    // Width and latitude are set but must add no row.
    m.width = 5;
    m.gpsLatitude = 1;
    QStringList labels;
    for (const auto& [label, value] : m.infoRows())
        labels << label + '=' + value;
    EXPECT_EQ(labels, QStringList({"Make=A", "Model=B", "Lens=C", "Focal Length=D", "Aperture=E",
                                   "Shutter Speed=F", "ISO=G", "Exposure Comp.=H", "Flash=I",
                                   "White Balance=J", "Color Space=K", "Software=L"}));
}

TEST(ImageMetadata, DifferingLabels)
{
    ImageMetadata a, b;
    a.colorSpace = "RGB";
    b.colorSpace = "Gray";
    a.software = "1";
    a.gpsLatitude = 3;
    // Colour space, software and latitude differ here, and none of them is reported.
    EXPECT_TRUE(ImageMetadata::differingLabels(a, b).isEmpty());
    EXPECT_TRUE(ImageMetadata::differingLabels({}, {}).isEmpty());

    a.width = 100;
    // A value against an unset one counts as a difference, while two unset ones don't.
    EXPECT_EQ(ImageMetadata::differingLabels(a, b), QSet<QString>{"Dimensions"});
    b.width = 100;
    b.height = 50;
    a.captureDate = utc(2020, 1, 1, 0, 0, 0);
    b.captureDate = utc(2020, 1, 1, 0, 0, 1);
    a.iso = "ISO 100";
    a.flash = "Fired";
    b.flash = "Did Not Fire";
    b.exposureCompensation = "+0.0 EV";
    // The widths now agree, but only b has a height, so the dimensions still differ. ISO and
    // exposure are each set on one side only.
    EXPECT_EQ(ImageMetadata::differingLabels(a, b),
              (QSet<QString>{"Dimensions", "Date", "ISO", "Flash", "Exposure Comp."}));
    // The same instant in another zone is the same date.
    b = a;
    b.captureDate = a.captureDate->toOffsetFromUtc(3600);
    EXPECT_TRUE(ImageMetadata::differingLabels(a, b).isEmpty());
}

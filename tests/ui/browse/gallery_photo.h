#pragma once

#include "model/photo_item.h"
#include "support/fixtures.h"
#include "support/real_photos.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvanta::test {

// A camera photo of a real scene with EXIF and a position, as a phone writes it.
inline PhotoItem galleryPhoto(bool marked = true)
{
    // A mountain scene, placed where it was taken.
    QString scene;
    for (const QString& path : test::realPhotographs())
        if (scene.isEmpty() || path.contains("picosdeeuropa"))
            scene = path;
    const QImage picture =
        scene.isEmpty() ? test::patternImage(2400, 1600, 4) : test::loadRealPicture(scene, 2400);
    const QString path = QDir::homePath() + "/Pictures/2023/Holiday/IMG_4821.JPG";
    QDir().mkpath(QFileInfo(path).path());
    test::ExifFields exif = test::cameraExif();
    exif.gps = test::GpsFix{43.1969, "N", 4.8150, "W", 1890.0};
    EXPECT_TRUE(test::writeJpeg(path, picture, exif, 92));
    PhotoItem item;
    item.id = "gallery-1";
    item.fileURL = QUrl::fromLocalFile(path);
    item.fileName = "IMG_4821.JPG";
    item.fileSize = QFileInfo(path).size();
    item.pixelWidth = picture.width();
    item.pixelHeight = picture.height();
    item.mediaType = PhotoItem::MediaType::image;
    item.creationDate = QDateTime(QDate(2023, 8, 19), QTime(20, 42), Qt::UTC);
    item.modificationDate = QDateTime(QDate(2023, 8, 20), QTime(9, 5), Qt::UTC);
    item.blurScore = 71.4;
    item.isMarked = marked;
    return item;
}

} // namespace orvanta::test

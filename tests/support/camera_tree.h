#pragma once

// Generated camera files and folder trees for organiser tests and benchmarks.

#include <QByteArray>
#include <QString>

namespace orvanta::test {

struct CameraTreeOptions {
    int count = 10'000;
    int perFolder = 250; // shots of one day
};

// Writes `count` small camera-like JPEGs (EXIF capture date, make, model, exposure values and a
// GPS position) into dated folders, "2023/2023-05-01/IMG_00001.JPG": each folder is one day at
// one place with one of three cameras, its shots a minute apart from 09:00. Consecutive days
// lie in far-apart places. Returns the number of files written.
int writeCameraTree(const QString& root, const CameraTreeOptions& options);

// `jpeg` (encoded bytes) with an APP1 segment holding `exif` (an exifBlock) right after its
// start-of-image marker: a quick way to stamp many files from one encoded picture.
QByteArray jpegWithExif(const QByteArray& jpeg, const QByteArray& exif);

} // namespace orvanta::test

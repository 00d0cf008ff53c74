#pragma once

#include "support/fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvanta::test {

// A test over videos that it writes through the ffmpeg command into a folder of its own;
// skipped where the command is not installed.
class VideoFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg command is not installed";
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// A short movie as a phone writes it: turned a quarter, dated, placed, with make and model.
inline VideoFields phoneVideo()
{
    VideoFields f;
    f.width = 64;
    f.height = 48;
    f.seconds = 2.0;
    f.creationTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    f.iso6709Location = QStringLiteral("+48.8584+002.2945/");
    f.rotationDegrees = 90;
    f.make = QStringLiteral("Apple");
    f.model = QStringLiteral("iPhone 12 Pro");
    return f;
}

} // namespace orvanta::test

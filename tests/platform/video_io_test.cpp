/*
 * Writes short movies, damaged files and playlists into a test folder and reads them back through
 * VideoIo::probe and the frame functions. A probe must give the facts stored in the container, or
 * nothing when the file is not a movie. The frame functions are checked mainly against one
 * another, so no reference pictures are needed.
 */
#include "platform/photos/video_poster_frame.h"
#include "platform/video_io.h"
#include "support/fixtures.h"
#include "support/video_test.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;

namespace {

using VideoIoTest = VideoFileTest;

} // namespace

TEST_F(VideoIoTest, ReadsAQuickTimeMovie)
{
    ASSERT_TRUE(writeVideo(path("IMG_0001.MOV"), phoneVideo()));
    const auto info = VideoIo::probe(path("IMG_0001.MOV"));
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->duration);
    // A container may round the length to its frames or time units, so the check allows 0.15 s
    // either way.
    EXPECT_NEAR(*info->duration, 2.0, 0.15);
    EXPECT_TRUE(info->hasVideoTrack);
    EXPECT_EQ(info->naturalSize, QSizeF(64, 48)); // as stored
    // The rotation is kept apart from the stored size: a quarter turn swaps the sides, so 64 by 48
    // is shown as 48 by 64. Code that lays out the picture needs displaySize().
    EXPECT_EQ(info->rotationDegrees, 90);
    EXPECT_EQ(info->displaySize(), QSizeF(48, 64));
    EXPECT_EQ(info->creationDate, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
    // The place is handed on as the text in the file, signed latitude and then longitude, not as
    // parsed numbers.
    EXPECT_EQ(info->location, QStringLiteral("+48.8584+002.2945/"));
    EXPECT_EQ(info->make, QStringLiteral("Apple"));
    EXPECT_EQ(info->model, QStringLiteral("iPhone 12 Pro"));
}

TEST_F(VideoIoTest, ReadsOtherContainers)
{
    // The same fields are written each time and only the file name differs, so the facts must come
    // out alike for every container.
    for (const char* name : {"a.mp4", "b.m4v", "c.mkv", "d.webm", "e.avi"}) {
        VideoFields f;
        f.width = 32;
        f.height = 24;
        ASSERT_TRUE(writeVideo(path(QString::fromLatin1(name)), f)) << name;
        const auto info = VideoIo::probe(path(QString::fromLatin1(name)));
        ASSERT_TRUE(info) << name;
        // A missing length becomes 0, which lies outside 0.85 to 1.15 and fails the check without
        // reading an empty optional.
        EXPECT_NEAR(info->duration.value_or(0), 1.0, 0.15) << name;
        EXPECT_EQ(info->naturalSize, QSizeF(32, 24)) << name;
        EXPECT_EQ(info->rotationDegrees, 0) << name;
        EXPECT_FALSE(info->location) << name;
    }
}

TEST_F(VideoIoTest, DamagedFilesGiveAbsentValuesWithoutHanging)
{
    ASSERT_TRUE(writeVideo(path("whole.mov"), phoneVideo()));
    QFile whole(path("whole.mov"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // The whole movie is kept in memory so that each cut below starts from the same good bytes.
    const QByteArray bytes = whole.readAll();

    // Nothing a container reader can open.
    for (const QByteArray& junk :
         {QByteArray(), QByteArray("not a movie"), QByteArray(4096, '\xAB')}) {
        ASSERT_TRUE(writeBytes(path("junk.mov"), junk));
        EXPECT_FALSE(VideoIo::probe(path("junk.mov")));
    }
    // Cut short: whatever can be read, or nothing, but never a crash or a hang.
    for (const qsizetype keep :
         {qsizetype(16), qsizetype(200), bytes.size() / 2, bytes.size() - 10}) {
        ASSERT_TRUE(writeBytes(path("cut.mov"), bytes.left(keep)));
        const auto info = VideoIo::probe(path("cut.mov"));
        // No info and no duration are both accepted for a cut file; what must not come back is a
        // duration of zero or less.
        if (info && info->duration) {
            EXPECT_GT(*info->duration, 0);
        }
    }
    EXPECT_FALSE(VideoIo::probe(path("missing.mov")));
}

TEST_F(VideoIoTest, PlaylistsAndOtherUrlsAreNotFollowed)
{
    // A playlist or concatenation script dressed as a movie must not make the reader open the
    // files or addresses it names.
    ASSERT_TRUE(writeVideo(path("real.mp4"), VideoFields{}));
    const QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" +
                                path("real.mp4").toUtf8() + "\n#EXT-X-ENDLIST\n";
    ASSERT_TRUE(writeBytes(path("list.mp4"), playlist));
    // The file named in the list is a real, readable movie. A reader that followed the list would
    // therefore find a video, and this check would fail.
    EXPECT_FALSE(VideoIo::probe(path("list.mp4")));
    const QByteArray concat = "ffconcat version 1.0\nfile '" + path("real.mp4").toUtf8() + "'\n";
    ASSERT_TRUE(writeBytes(path("concat.mov"), concat));
    // The same trap in the form of an ffconcat script, this time under a .mov name.
    EXPECT_FALSE(VideoIo::probe(path("concat.mov")));
    // A path that looks like a protocol is still a file name.
    ASSERT_TRUE(QDir().mkpath(path("http:")));
    ASSERT_TRUE(writeVideo(path("http:/clip.mp4"), VideoFields{}));
    EXPECT_TRUE(VideoIo::probe(path("http:/clip.mp4")));
}

TEST_F(VideoIoTest, AVideoThumbnailShowsThePictureAtOneSecondElseTheFirst)
{
    ASSERT_TRUE(writeVideo(path("long.mov"), phoneVideo()));
    const QImage first = videoPosterFrame(path("long.mov"), 0);
    const QImage atOne = videoFrameAt(path("long.mov"), 1.0, 0);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(atOne.isNull());
    EXPECT_EQ(atOne.size(), QSize(48, 64)) << "turned as the video is shown";
    // If the two pictures were equal, the next check could not tell which of them the thumbnail
    // had used.
    EXPECT_NE(atOne, first) << "the test pattern moves between 0 s and 1 s";
    EXPECT_EQ(videoThumbnailFrame(path("long.mov"), 0), atOne);
    // 0 leaves the picture at its full size, while 32 limits the longer side: 48 by 64 becomes 24
    // by 32.
    EXPECT_EQ(videoThumbnailFrame(path("long.mov"), 32).size(), QSize(24, 32));

    VideoFields brief = phoneVideo();
    // Half a second of video has no picture at 1 s, so videoFrameAt gives a null image and the
    // thumbnail has to fall back to the first frame.
    brief.seconds = 0.5;
    ASSERT_TRUE(writeVideo(path("brief.mov"), brief));
    EXPECT_TRUE(videoFrameAt(path("brief.mov"), 1.0, 0).isNull());
    EXPECT_EQ(videoThumbnailFrame(path("brief.mov"), 0), videoPosterFrame(path("brief.mov"), 0));

    ASSERT_TRUE(writeBytes(path("broken.mov"), QByteArray(4096, '\x11')));
    // With neither picture to be had, the result is a null image, which callers have to check for.
    EXPECT_TRUE(videoThumbnailFrame(path("broken.mov"), 64).isNull());
}

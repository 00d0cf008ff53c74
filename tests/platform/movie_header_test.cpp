#include "platform/movie_header.h"
#include "platform/regular_file.h"
#include "platform/video_io.h"
#include "support/fixtures.h"
#include "support/video_test.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;

namespace {

using MovieHeaderTest = VideoFileTest;

std::optional<VideoInfo> headerOf(const QString& path)
{
    const std::optional<RegularFile> file = RegularFile::open(path);
    return file ? readMovieHeader(*file) : std::nullopt;
}

// What the header reader answers is what the video library reads in the same file.
void expectAsTheLibraryReads(const VideoInfo& header, const QString& path)
{
    SCOPED_TRACE(path.toStdString());
    const std::optional<VideoInfo> library = VideoIo::probe(path);
    ASSERT_TRUE(library);
    EXPECT_EQ(header.duration, library->duration);
    EXPECT_EQ(header.hasVideoTrack, library->hasVideoTrack);
    EXPECT_EQ(header.hasAudioTrack, library->hasAudioTrack);
    EXPECT_EQ(header.naturalSize, library->naturalSize);
    EXPECT_EQ(header.rotationDegrees, library->rotationDegrees);
    EXPECT_EQ(header.creationDate, library->creationDate);
}

VideoFields phoneMovie(int rotation)
{
    VideoFields f = phoneVideo();
    f.seconds = 1.3;
    f.rotationDegrees = rotation;
    return f;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(MovieHeaderTest, ReadsMoviesAsTheVideoLibraryDoes)
{
    struct Case {
        const char* name;
        VideoFields fields;
    };
    QList<Case> cases;
    for (const int rotation : {0, 90, 180, 270})
        cases.append({"turned.mov", phoneMovie(rotation)});
    VideoFields h264 = phoneMovie(0);
    h264.codec = QStringLiteral("libx264");
    h264.audioCodec = QStringLiteral("aac");
    h264.width = 96;
    h264.height = 54;
    cases.append({"index-last.mp4", h264});
    h264.indexFirst = true;
    h264.seconds = 2.7;
    cases.append({"index-first.mp4", h264});
    VideoFields hevc = phoneMovie(90);
    hevc.codec = QStringLiteral("libx265");
    hevc.tag = QStringLiteral("hvc1");
    hevc.audioCodec = QStringLiteral("pcm_s16le");
    cases.append({"hevc.mov", hevc});
    // The phone's own date, with its time zone, comes before the header's.
    VideoFields apple = phoneMovie(0);
    apple.appleCreationDate = QStringLiteral("2023-12-31T23:30:00+0200");
    cases.append({"apple.mov", apple});
    VideoFields keyed = phoneMovie(180);
    keyed.keyTable = true;
    cases.append({"keyed.mov", keyed});
    VideoFields undated;
    undated.seconds = 0.5;
    cases.append({"undated.m4v", undated});

    for (const Case& c : cases) {
        const QString file = path(QString::number(c.fields.rotationDegrees) + c.name);
        ASSERT_TRUE(writeVideo(file, c.fields)) << c.name;
        const std::optional<VideoInfo> header = headerOf(file);
        ASSERT_TRUE(header) << c.name;
        expectAsTheLibraryReads(*header, file);
        EXPECT_EQ(VideoIo::probeBasics(file)->naturalSize, header->naturalSize);
    }
    const auto apple_ = headerOf(path("0apple.mov"));
    EXPECT_EQ(apple_->creationDate, QDateTime(QDate(2023, 12, 31), QTime(21, 30), Qt::UTC));
    EXPECT_EQ(headerOf(path("90hevc.mov"))->rotationDegrees, 90);
    EXPECT_TRUE(headerOf(path("0index-first.mp4"))->hasAudioTrack);
    EXPECT_FALSE(headerOf(path("0undated.m4v"))->creationDate);
}

TEST_F(MovieHeaderTest, LeavesToTheLibraryWhatOnlyItKnows)
{
    // Other containers, pixels that are not square, a movie in fragments: no answer from the
    // header, and the import's probe still gives the library's.
    VideoFields wide;
    wide.pixelAspect = QStringLiteral("4/3");
    VideoFields fragments;
    fragments.codec = QStringLiteral("libx264");
    fragments.fragmented = true;
    const QList<std::pair<const char*, VideoFields>> cases{
        {"a.mkv", {}}, {"b.avi", {}}, {"c.webm", {}}, {"wide.mov", wide}, {"parts.mp4", fragments}};
    for (const auto& [name, fields] : cases) {
        const QString file = path(QString::fromLatin1(name));
        ASSERT_TRUE(writeVideo(file, fields)) << name;
        EXPECT_FALSE(headerOf(file)) << name;
        const auto basics = VideoIo::probeBasics(file);
        const auto library = VideoIo::probe(file);
        ASSERT_TRUE(basics && library) << name;
        EXPECT_EQ(basics->naturalSize, library->naturalSize) << name;
        EXPECT_EQ(basics->duration, library->duration) << name;
    }
}

TEST_F(MovieHeaderTest, TheMovieTurnIsAppliedAfterTheTrackTurn)
{
    // A movie turned a quarter, holding a track turned a quarter: shown upside down.
    ASSERT_TRUE(writeVideo(path("both.mov"), phoneMovie(90)));
    QByteArray bytes = fileBytes(path("both.mov"));
    const qsizetype mvhd = bytes.indexOf("mvhd");
    ASSERT_GT(mvhd, 0);
    ASSERT_EQ(bytes[mvhd + 4], 0) << "a version 0 header";
    const qsizetype matrix = mvhd + 4 + 4 + 16 + 16;
    const quint32 quarter[9] = {0, 0x10000, 0, 0xFFFF0000, 0, 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 4; ++k)
            bytes[matrix + i * 4 + k] = char(quarter[i] >> (24 - 8 * k));
    ASSERT_TRUE(writeBytes(path("both.mov"), bytes));
    const auto header = headerOf(path("both.mov"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->rotationDegrees, 180);
    expectAsTheLibraryReads(*header, path("both.mov"));
}

TEST_F(MovieHeaderTest, DamagedFilesGiveNoAnswerOrTheLibrarysOwn)
{
    VideoFields f = phoneMovie(270);
    f.indexFirst = true;
    f.codec = QStringLiteral("libx264");
    ASSERT_TRUE(writeVideo(path("whole.mp4"), f));
    const QByteArray bytes = fileBytes(path("whole.mp4"));
    for (const QByteArray& junk : {QByteArray(), QByteArray("not a movie"),
                                   QByteArray(4096, '\xAB'), QByteArray(64, '\0')}) {
        ASSERT_TRUE(writeBytes(path("junk.mp4"), junk));
        EXPECT_FALSE(headerOf(path("junk.mp4")));
    }
    // Cut anywhere, or with a box that claims more than there is.
    QByteArray lying = bytes;
    const qsizetype moov = lying.indexOf("moov");
    ASSERT_GT(moov, 4);
    lying[moov - 4] = '\x7F';
    for (const QByteArray& damaged :
         {bytes.left(16), bytes.left(200), bytes.left(bytes.size() / 2), lying}) {
        ASSERT_TRUE(writeBytes(path("cut.mp4"), damaged));
        if (const auto header = headerOf(path("cut.mp4")))
            expectAsTheLibraryReads(*header, path("cut.mp4"));
    }
    EXPECT_FALSE(headerOf(path("cut.mp4"))) << "a header that claims more than the file holds";
}

/*
 * Holds the header reader against the video library: a movie is written to a scratch path,
 * readMovieHeader answers from its boxes, and the answer must equal what VideoIo::probe reads in
 * the same file. The fixtures either write a movie from a set of fields or load a written one as a
 * tree of boxes, edit it and save it again. A refusal is a valid result too, carried as the error
 * of the std::expected, and some tests demand it. The tests assert each write before they read, so
 * that a failed write is not mistaken for a refusal.
 */
#include "platform/movie_header.h"
#include "platform/regular_file.h"
#include "platform/video_io.h"
#include "support/fixtures.h"
#include "support/movie_boxes.h"
#include "support/phone_movies.h"
#include "support/video_test.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>

using namespace orvanta;
using namespace orvanta::test;

namespace {

using MovieHeaderTest = VideoFileTest;

// Folds two failures into one error: a path that cannot be opened and a movie the reader declines.
// A test that expects no answer would pass on either, which is why the file's writing is asserted
// first.
std::expected<VideoInfo, QString> headerOf(const QString& path)
{
    const std::optional<RegularFile> file = RegularFile::open(path);
    if (!file)
        return std::unexpected(QStringLiteral("no such file"));
    return readMovieHeader(*file);
}

// What the header reader answers is what the video library reads in the same file.
void expectAsTheLibraryReads(const VideoInfo& header, const QString& path)
{
    // Adds the path to each failure reported below, since this helper runs in loops over many
    // files.
    SCOPED_TRACE(path.toStdString());
    const std::optional<VideoInfo> library = VideoIo::probe(path);
    // In a helper, ASSERT returns from the helper alone: the comparisons are skipped, the test is
    // marked failed, and the caller goes on with its next file.
    ASSERT_TRUE(library);
    EXPECT_EQ(header.duration, library->duration);
    EXPECT_EQ(header.hasVideoTrack, library->hasVideoTrack);
    EXPECT_EQ(header.hasAudioTrack, library->hasAudioTrack);
    EXPECT_EQ(header.naturalSize, library->naturalSize);
    EXPECT_EQ(header.rotationDegrees, library->rotationDegrees);
    EXPECT_EQ(header.creationDate, library->creationDate);
}

// The base movie of most tests here. Its length is not a whole number of seconds, so a reader that
// dropped the fraction would disagree with the library on duration.
VideoFields phoneMovie(int rotation)
{
    VideoFields f = phoneVideo();
    f.seconds = 1.3;
    f.rotationDegrees = rotation;
    return f;
}

// A file that cannot be opened gives the same empty array as an empty file. The callers that
// search the bytes for a box then get -1 and stop at their ASSERT_GT.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Builds a list of field sets, writes each as a movie and compares header and library. The checks
// after the loop then pin a few values outright, because two readers that agree could still both
// be wrong.
TEST_F(MovieHeaderTest, ReadsMoviesAsTheVideoLibraryDoes)
{
    struct Case {
        const char* name;
        VideoFields fields;
    };
    QList<Case> cases;
    // The four cases share one name; the rotation put in front of it below keeps their files
    // apart.
    for (const int rotation : {0, 90, 180, 270})
        cases.append({"turned.mov", phoneMovie(rotation)});
    VideoFields h264 = phoneMovie(0);
    h264.codec = QStringLiteral("libx264");
    h264.audioCodec = QStringLiteral("aac");
    h264.width = 96;
    h264.height = 54;
    cases.append({"index-last.mp4", h264});
    // The list holds copies, so changing h264 here leaves the case appended above as it was. This
    // second case differs in the index's place and in length.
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
    // 23:30 at two hours ahead of UTC is 21:30 UTC on the same day, the value checked after the
    // loop.
    apple.appleCreationDate = QStringLiteral("2023-12-31T23:30:00+0200");
    cases.append({"apple.mov", apple});
    VideoFields keyed = phoneMovie(180);
    keyed.keyTable = true;
    cases.append({"keyed.mov", keyed});
    // No creation date is set here, and the reader must then leave the date empty instead of
    // giving some default.
    VideoFields undated;
    undated.seconds = 0.5;
    cases.append({"undated.m4v", undated});

    for (const Case& c : cases) {
        // The rotation leads the file name, as in "90hevc.mov" or "0apple.mov". The checks after
        // the loop open the files by these names, so a changed rotation in a case means a changed
        // name there.
        const QString file = path(QString::number(c.fields.rotationDegrees) + c.name);
        ASSERT_TRUE(writeVideo(file, c.fields)) << c.name;
        const auto header = headerOf(file);
        // The streamed text is evaluated only when the assertion fails, so error() is not called
        // on a result that holds a value.
        ASSERT_TRUE(header) << c.name << ": " << header.error().toStdString();
        expectAsTheLibraryReads(*header, file);
        EXPECT_EQ(VideoIo::probeBasics(file)->naturalSize, header->naturalSize);
    }
    const auto apple_ = headerOf(path("0apple.mov"));
    // Compared as a moment in UTC: a reader that took the written 23:30 without its offset would
    // be two hours late.
    EXPECT_EQ(apple_->creationDate, QDateTime(QDate(2023, 12, 31), QTime(21, 30), Qt::UTC));
    EXPECT_EQ(headerOf(path("90hevc.mov"))->rotationDegrees, 90);
    EXPECT_TRUE(headerOf(path("0index-first.mp4"))->hasAudioTrack);
    EXPECT_FALSE(headerOf(path("0undated.m4v"))->creationDate);
}

TEST_F(MovieHeaderTest, LeavesToTheLibraryWhatOnlyItKnows)
{
    // Other containers and a movie in fragments: no answer from the header, and the import's
    // probe still gives the library's.
    VideoFields fragments;
    fragments.codec = QStringLiteral("libx264");
    fragments.fragmented = true;
    // Empty braces mean default fields, so in the first three cases the file's extension is what
    // sets them apart; the fourth is an mp4 that differs by its fragments.
    const QList<std::pair<const char*, VideoFields>> cases{
        {"a.mkv", {}}, {"b.avi", {}}, {"c.webm", {}}, {"parts.mp4", fragments}};
    for (const auto& [name, fields] : cases) {
        const QString file = path(QString::fromLatin1(name));
        ASSERT_TRUE(writeVideo(file, fields)) << name;
        // The refusal comes first, and the agreement of probeBasics and probe after it shows that
        // a refusal costs the caller nothing.
        EXPECT_FALSE(headerOf(file)) << name;
        const auto basics = VideoIo::probeBasics(file);
        const auto library = VideoIo::probe(file);
        ASSERT_TRUE(basics && library) << name;
        EXPECT_EQ(basics->naturalSize, library->naturalSize) << name;
        EXPECT_EQ(basics->duration, library->duration) << name;
    }
}

// Patches the movie-level matrix straight into the file's bytes, since the track's own quarter
// turn is already there from phoneMovie(90). The header must combine the two.
TEST_F(MovieHeaderTest, TheMovieTurnIsAppliedAfterTheTrackTurn)
{
    // A movie turned a quarter, holding a track turned a quarter: shown upside down.
    ASSERT_TRUE(writeVideo(path("both.mov"), phoneMovie(90)));
    QByteArray bytes = fileBytes(path("both.mov"));
    // Finds the box's four-character type, not its start: the box's size lies in the four bytes
    // before this index.
    const qsizetype mvhd = bytes.indexOf("mvhd");
    ASSERT_GT(mvhd, 0);
    // The offsets below hold for version 0 alone. Version 1 stores the times and the duration in
    // 64 bits, which would push the matrix 12 bytes further on.
    ASSERT_EQ(bytes[mvhd + 4], 0) << "a version 0 header";
    // Skips the type (4), version and flags (4), the two times, timescale and duration (16), then
    // rate, volume and reserved space (16): the matrix starts 40 bytes after the type's first
    // letter.
    const qsizetype matrix = mvhd + 4 + 4 + 16 + 16;
    // Row by row, with 0x10000 as 1.0 and 0xFFFF0000 as -1.0 in 16.16 fixed point. The last column
    // is 2.30 fixed point, where 0x40000000 is 1.0.
    const quint32 quarter[9] = {0, 0x10000, 0, 0xFFFF0000, 0, 0, 0, 0, 0x40000000};
    // Writes each number with its high byte first: the shifts run 24, 16, 8, 0, so 0x10000 becomes
    // 00 01 00 00. The bytes are overwritten in place, so the file keeps its length and the
    // offsets stored in other boxes stay right.
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 4; ++k)
            bytes[matrix + i * 4 + k] = char(quarter[i] >> (24 - 8 * k));
    ASSERT_TRUE(writeBytes(path("both.mov"), bytes));
    const auto header = headerOf(path("both.mov"));
    ASSERT_TRUE(header);
    // 90 from the movie and 90 from the track. A reader that looked at one matrix alone would
    // answer 90.
    EXPECT_EQ(header->rotationDegrees, 180);
    expectAsTheLibraryReads(*header, path("both.mov"));
}

// Two grades of damage: junk must be refused, while a cut or lying movie may be refused or
// answered, as long as an answer is the library's own.
TEST_F(MovieHeaderTest, DamagedFilesGiveNoAnswerOrTheLibrarysOwn)
{
    VideoFields f = phoneMovie(270);
    // With the index ahead of the media, a cut further along can leave the index readable, so that
    // an answer is possible at all.
    f.indexFirst = true;
    f.codec = QStringLiteral("libx264");
    ASSERT_TRUE(writeVideo(path("whole.mp4"), f));
    const QByteArray bytes = fileBytes(path("whole.mp4"));
    // An empty file, text, a run of one byte, and zeros. The zeros matter because a box size of 0
    // stands for "up to the end of the file" in this format, so the reader meets a box with no
    // usable type.
    for (const QByteArray& junk : {QByteArray(), QByteArray("not a movie"),
                                   QByteArray(4096, '\xAB'), QByteArray(64, '\0')}) {
        ASSERT_TRUE(writeBytes(path("junk.mp4"), junk));
        EXPECT_FALSE(headerOf(path("junk.mp4")));
    }
    // Cut anywhere, or with a box that claims more than there is.
    QByteArray lying = bytes;
    const qsizetype moov = lying.indexOf("moov");
    // Also keeps the index moov - 4 below inside the array.
    ASSERT_GT(moov, 4);
    // The size is a big-endian number just before the type, so this sets its top byte: moov now
    // claims at least 0x7F000000 bytes, over two thousand million, in a file of a far smaller
    // size.
    lying[moov - 4] = '\x7F';
    for (const QByteArray& damaged :
         {bytes.left(16), bytes.left(200), bytes.left(bytes.size() / 2), lying}) {
        ASSERT_TRUE(writeBytes(path("cut.mp4"), damaged));
        // No answer is accepted silently here; only an answer that differs from the library's is a
        // failure.
        if (const auto header = headerOf(path("cut.mp4")))
            expectAsTheLibraryReads(*header, path("cut.mp4"));
    }
    // The loop wrote each damaged version to the same path, so the file now holds the last one,
    // the lying box. Keep that entry last in the list, or this line checks something else.
    EXPECT_FALSE(headerOf(path("cut.mp4"))) << "a header that claims more than the file holds";
}

TEST_F(MovieHeaderTest, ReadsPhoneAndCameraMoviesAsTheVideoLibraryDoes)
{
    // Apertures, edit lists, metadata tracks, key tables, trailers and the streams' own sizes
    // and pixel shapes: each movie answered, and as the library reads it.
    for (const PhoneMovieKind& kind : phoneMovieKinds()) {
        // The names come from the table of kinds, and the checks below the loop reopen some of
        // them by name.
        const QString file = path(QString::fromLatin1(kind.fileName));
        ASSERT_TRUE(writePhoneMovie(file, kind.kind)) << kind.name;
        const auto header = headerOf(file);
        ASSERT_TRUE(header) << kind.name << ": " << header.error().toStdString();
        expectAsTheLibraryReads(*header, file);
    }
    // What the stream says wins over what the container writes beside it.
    EXPECT_EQ(headerOf(path("wide.mov"))->naturalSize, QSizeF(64 * 4 / 3.0, 48));
    EXPECT_EQ(headerOf(path("RPReplay_Final1714979289.MP4"))->naturalSize, QSizeF(100, 74));
    EXPECT_EQ(headerOf(path("DJI_0001.MP4"))->naturalSize, QSizeF(100, 74));
    EXPECT_EQ(headerOf(path("trimmed.mp4"))->naturalSize, QSizeF(64, 40));
    EXPECT_EQ(headerOf(path("IMG_0001.MOV"))->creationDate,
              QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
}

TEST_F(MovieHeaderTest, MetadataTracksOfEveryKnownKindLeaveTheAnswerAlone)
{
    // A track of each format the reader passes over, beside an ordinary movie: the library
    // takes none of them for a picture or a sound.
    ASSERT_TRUE(writeVideo(path("base.mov"), phoneMovie(90)));
    for (const char* format : {"mebx", "mett", "metx", "tmcd", "tx3g", "text", "c608", "gpmd",
                               "fdsc", "camm", "djmd", "dbgi", "rtmd"}) {
        SCOPED_TRACE(format);
        // Read anew for each format, so that one round's extra track does not pile up on the next.
        auto movie = MovieFile::read(path("base.mov"));
        ASSERT_TRUE(movie);
        // A copy of the video track. The pointers taken from it below reach into this copy, so the
        // edits leave the movie's real video track alone.
        MovieBox trak = *movie->track("vide");
        MovieBox* stsd = trak.find("mdia/minf/stbl/stsd");
        MovieBox* hdlr = trak.find("mdia/hdlr");
        ASSERT_TRUE(stsd && hdlr);
        // The entry starts with six reserved bytes and the data reference index, here 1, as sample
        // entries of this format do; 16 zero bytes stand in for the format's own fields.
        stsd->children = {
            MovieBox::leaf(format, QByteArray(6, '\0') + be16(1) + QByteArray(16, '\0'))};
        // The body starts with version and flags (4) and a reserved field (4), so the handler type
        // is at 8. The comparison goes through QByteArrayView to compare the text and not the two
        // pointers.
        hdlr->body.replace(8, 4, QByteArray(format == QByteArrayView("tmcd") ? "tmcd" : "meta"));
        // In a version 0 tkhd the track's number follows version and flags and two 4-byte times,
        // at 12. The copy needs a number of its own, or two tracks would share one.
        trak.find("tkhd")->body.replace(12, 4, be32(9));
        movie->moov()->children.append(trak);
        const QString file = path(QStringLiteral("with-%1.mov").arg(QLatin1String(format)));
        ASSERT_TRUE(movie->write(file));
        const auto header = headerOf(file);
        ASSERT_TRUE(header) << header.error().toStdString();
        expectAsTheLibraryReads(*header, file);
    }
}

TEST_F(MovieHeaderTest, NamesTheBoxThatLeavesAMovieToTheLibrary)
{
    // Each movie the reader declines, with the box it names: printed, so that a tree that
    // still loads the library says why.
    ASSERT_TRUE(writeVideo(path("base.mov"), phoneMovie(0)));
    using Edit = std::function<void(MovieFile&)>;
    // Gives an edit that renames the video's first sample entry and leaves its contents. The
    // closure keeps only the pointer, which is enough for the string literals passed here.
    const auto videoEntryType = [](const char* type) {
        return Edit([type](MovieFile& m) {
            m.track("vide")->find("mdia/minf/stbl/stsd")->children.first().type = type;
        });
    };
    // Each case is a label, a change to an otherwise readable movie, and the box the error must
    // begin with. One change per case ties the refusal to that box.
    const QList<std::tuple<const char*, Edit, const char*>> cases{
        {"ProRes", videoEntryType("apch"), "stsd/apch"},
        {"AV1", videoEntryType("av01"), "stsd/av01"},
        {"an unknown data track",
         [](MovieFile& m) {
             // An edited copy beside the real video track: the handler says metadata, but the
             // entry's format is not one of those the reader passes over.
             MovieBox trak = *m.track("vide");
             trak.find("mdia/hdlr")->body.replace(8, 4, "meta");
             trak.find("mdia/minf/stbl/stsd")->children.first().type = "jpeg";
             m.moov()->children.append(trak);
         },
         "stsd/jpeg"},
        {"media elsewhere",
         [](MovieFile& m) {
             MovieBox* dref = m.track("vide")->find("mdia/minf/dinf/dref");
             // A version-and-flags word, a count of 1, and one "url " entry. Flag 1 on that entry
             // would mean that the media is in this same file; with flags 0 the name counts, and
             // it points to another file.
             dref->body = be32(0) + be32(1) + MovieBox::full("url ", 0, 0, "other.mov").bytes();
         },
         "dref"},
        {"chapter pictures",
         [](MovieFile& m) {
             // The reference names track 1 as the holder of the chapters.
             m.track("vide")->insertAfter(
                 "tkhd", MovieBox::node("tref", {MovieBox::leaf("chap", be32(1))}));
         },
         "tref/chap"},
        {"fragments announced",
         [](MovieFile& m) { m.moov()->children.append(MovieBox::node("mvex", {})); }, "mvex"},
        {"a key of another namespace",
         [](MovieFile& m) {
             // One key of 12 bytes: its own size (4), the namespace (4) and the name (4). The
             // handler says "mdta" while the key says "udta", and that mismatch alone should make
             // the reader decline.
             m.moov()->children.append(MovieBox::node(
                 "meta",
                 {MovieBox::full("hdlr", 0, 0, QByteArray(4, '\0') + "mdta" + QByteArray(13, '\0')),
                  MovieBox::full("keys", 0, 0, be32(1) + be32(12) + "udta" + "name")}));
         },
         "meta/keys"},
    };
    for (const auto& [name, edit, box] : cases) {
        auto movie = MovieFile::read(path("base.mov"));
        ASSERT_TRUE(movie);
        edit(*movie);
        const QString file = path(QStringLiteral("declined.mov"));
        ASSERT_TRUE(movie->write(file));
        const auto header = headerOf(file);
        ASSERT_FALSE(header) << name;
        std::printf("[ declines ] %s: %s\n", name, qPrintable(header.error()));
        // Compared by its beginning, so the error may go on with more detail after the box's name.
        EXPECT_TRUE(header.error().startsWith(QLatin1String(box))) << name;
    }
    // Other containers are only printed; their wording is not held to anything.
    for (const char* name : {"a.mkv", "b.webm"}) {
        ASSERT_TRUE(writeVideo(path(QLatin1String(name)), {}));
        std::printf("[ declines ] %s: %s\n", name,
                    qPrintable(headerOf(path(QLatin1String(name))).error()));
    }
}

TEST_F(MovieHeaderTest, DolbyVisionEntriesAreReadAsTheirBaseLayer)
{
    VideoFields avc = phoneMovie(0);
    avc.codec = QStringLiteral("libx264");
    VideoFields hevc = phoneMovie(0);
    hevc.codec = QStringLiteral("libx265");
    hevc.tag = QStringLiteral("hvc1");
    ASSERT_TRUE(writeVideo(path("avc.mp4"), avc));
    ASSERT_TRUE(writeVideo(path("hevc.mp4"), hevc));
    // Each base movie is paired with the entry types that go with its codec: two for H.264, one
    // for HEVC. The base files are only read, so "avc.mp4" can serve twice.
    for (const auto& [base, type] : {std::pair("avc.mp4", "dva1"), std::pair("avc.mp4", "dvav"),
                                     std::pair("hevc.mp4", "dvhe")}) {
        auto movie = MovieFile::read(path(QLatin1String(base)));
        ASSERT_TRUE(movie);
        // Only the four-character type changes. The codec's configuration inside the entry stays,
        // and from it the reader can still describe the picture.
        movie->track("vide")->find("mdia/minf/stbl/stsd")->children.first().type = type;
        const QString file = path(QLatin1String(type) + QLatin1String(".mp4"));
        ASSERT_TRUE(movie->write(file));
        const auto header = headerOf(file);
        ASSERT_TRUE(header) << type << ": " << header.error().toStdString();
        expectAsTheLibraryReads(*header, file);
    }
}

/*
 * Makes small clips in a temporary folder, exports them with the compression service and judges
 * the outcome by what is on disk: the copy's bytes, its probed properties, the folder listing and
 * the Trash. The preset tests at the start need no files and check plain texts and numbers. The
 * fixture gives each test a fresh folder and service. Failures are provoked by broken sources, by
 * swapping the Trash or the write call through the service's environment, or by stopping from a
 * progress callback; the tests then demand that no partial file remains.
 */
#include "compression/compression_preset.h"
#include "compression/video_compression_service.h"
#include "platform/trash/trash_service.h"
#include "platform/video_io.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"
#include "support/scripted_trash.h"
#include "support/video_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace orvanta {
namespace {

using enum CompressionPreset;

// A file that cannot be opened gives the same empty array as an empty file, so a missing copy
// shows up as a failed comparison and the test goes on.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A video item made from numbers alone. Nothing is written at its path, so it serves the preset
// functions, which decide by dimensions, size and codec, and not the service, which needs a real
// source.
PhotoItem sized(std::int64_t width, std::int64_t height, std::int64_t bytes = 1000)
{
    return test::photo({.id = "v",
                        .path = "/videos/clip.mov",
                        .mediaType = PhotoItem::MediaType::video,
                        .size = bytes,
                        .width = width,
                        .height = height});
}

TEST(CompressionPresetTest, TextsAndRawValues)
{
    // The comparison covers the order as well as the members, so a preset added or moved in the
    // enum has to be changed here too.
    EXPECT_EQ(allCases<CompressionPreset>(), QList<CompressionPreset>({hevc, high, medium, low}));
    EXPECT_EQ(fromRaw<CompressionPreset>(u"medium"), medium);
    // Raw values are matched with their exact letter case; an unknown one gives nullopt and no
    // fallback preset.
    EXPECT_EQ(fromRaw<CompressionPreset>(u"Medium"), std::nullopt);
    EXPECT_EQ(toRaw(low), "low");
    EXPECT_EQ(pickerLabel(hevc), "Smart (HEVC)");
    EXPECT_EQ(detailText(high), "Downscale to 1080p · H.264");
    EXPECT_EQ(summaryCaption(hevc), "Original resolution");
    EXPECT_EQ(summaryValue(hevc), "");
    EXPECT_EQ(summaryCaption(low), "Longest edge");
    EXPECT_EQ(summaryValue(low), "640p");
}

TEST(CompressionPresetTest, NeedsCompressionAndEstimate)
{
    struct Case {
        CompressionPreset preset;
        std::int64_t width, height;
        std::optional<QString> codec;
        bool needs;
        // The odd size shows that the fraction is dropped: 55% of 1001 is 550.55, which rounding
        // would turn into 551, and 70% is 700.7, which gives 700.
        std::int64_t estimate; // of 1001 bytes
    };
    const Case cases[] = {
        // HEVC asks the codec only, exactly and case-sensitively.
        {hevc, 640, 480, std::nullopt, true, 550},
        {hevc, 640, 480, "hvc1", false, 550},
        {hevc, 3840, 2160, "hev1", false, 550},
        {hevc, 640, 480, "HVC1", true, 550},
        {hevc, 640, 480, "avc1", true, 550},
        // The others compare the longer side, portrait or landscape; equal is not above.
        {high, 1920, 1080, "avc1", false, 1001},
        {high, 1080, 1920, std::nullopt, false, 1001},
        {high, 3840, 2160, "hvc1", true, 700},
        {medium, 1920, 1080, std::nullopt, true, 450},
        {medium, 1080, 1920, std::nullopt, true, 450},
        {medium, 1280, 720, std::nullopt, false, 1001},
        {low, 1920, 1080, std::nullopt, true, 250},
        {low, 640, 360, std::nullopt, false, 1001},
    };
    for (const Case& c : cases) {
        const PhotoItem item = sized(c.width, c.height, 1001);
        SCOPED_TRACE(toRaw(c.preset).toStdString() + " " + std::to_string(c.width));
        EXPECT_EQ(needsCompression(c.preset, item, c.codec), c.needs);
        // The estimate is not told the codec, so an hvc1 clip still gets 550 under hevc although
        // it needs no compression. The other presets can tell from the dimensions, and give the
        // full 1001 when the clip already fits.
        EXPECT_EQ(estimatedOutputSize(c.preset, item), c.estimate);
    }
}

using test::ScriptedTrash;

class VideoCompressionServiceTest : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the tests below can take it that
    // clips can be made.
    void SetUp() override
    {
        if (!test::ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg command is not installed";
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Writes the clip first and then describes it, so the item refers to a finished file. The
    // check is an EXPECT because an ASSERT can't be used in a function that returns a value; a
    // failed write is reported and the test carries on.
    PhotoItem video(const QString& name, const test::VideoFields& fields = {})
    {
        EXPECT_TRUE(test::writeVideo(path(name), fields)) << name.toStdString();
        return item(name);
    }
    // Does not need the file to exist: tests use it for names that were never written, to get an
    // item whose source is missing. The media type is set afterwards because the helper it starts
    // from makes a photo.
    PhotoItem item(const QString& name) const
    {
        PhotoItem v = test::filePhoto(name, path(name));
        v.mediaType = PhotoItem::MediaType::video;
        return v;
    }

    // Hidden and system entries are listed too, so a temporary file left by an export can't go
    // unnoticed behind a leading dot. Sorting by name lets tests compare the whole list at once.
    QStringList folderEntries() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // Removed with all its contents when the fixture is destroyed, after each test.
    QTemporaryDir m_dir;
    // Runs with the default environment. Tests that need another Trash or a failing write build a
    // service of their own.
    VideoCompressionService m_service;
};

// A phone-like clip: H.264 with AAC sound, turned a quarter, with date, place and camera.
test::VideoFields phoneClip()
{
    test::VideoFields f = test::phoneVideo();
    // Stored lying down and shown as 448×800 after the quarter turn. Its longer side is above the
    // 640 of low but below the 1280 of medium, so low is the one preset that has to scale it.
    f.width = 800;
    f.height = 448;
    f.seconds = 0.6;
    f.codec = QStringLiteral("libx264");
    f.audioCodec = QStringLiteral("aac");
    f.model = QStringLiteral("iPhone 15");
    return f;
}

TEST_F(VideoCompressionServiceTest, EachPresetWritesAnMp4CopyThatKeepsTheRecording)
{
    const PhotoItem original = video("IMG_1.MOV", phoneClip());
    // Kept to prove at the end that four exports did not alter a byte of the source.
    const QByteArray before = contents(path("IMG_1.MOV"));
    // The copy's duration and date are compared with what the probe reads from the source, not
    // with the requested fields, so any rounding done while the clip was made does not count
    // against the export.
    const auto source = VideoIo::probe(path("IMG_1.MOV"));
    ASSERT_TRUE(source && source->duration);

    struct Case {
        CompressionPreset preset;
        QString codec;
        QSizeF shown; // the copy as it shows: portrait, inside the turned box
    };
    // For low the longer side goes from 800 to 640, a factor of 0.8, and 448 becomes 358.4, stored
    // as 358. The other presets must leave the size alone, never enlarge it.
    const Case cases[] = {
        {hevc, "hvc1", {448, 800}},
        {high, "avc1", {448, 800}},   // already inside 1080×1920
        {medium, "avc1", {448, 800}}, // inside 720×1280
        {low, "avc1", {358, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toRaw(c.preset).toStdString());
        // Every preset writes to the same name, so from the second round on the copy of the round
        // before is in the way and has to be replaced.
        const auto exported = m_service.compress(original, c.preset);
        ASSERT_TRUE(exported) << exported.error().description().toStdString();
        const QString copy = path("IMG_1_compressed.mp4");
        EXPECT_EQ(exported->outputURL, QUrl::fromLocalFile(copy));
        EXPECT_EQ(exported->compressedSize, QFileInfo(copy).size());
        // The stamp has to describe the file as it lies under its final name, so it must match a
        // snapshot taken now.
        EXPECT_EQ(exported->copyStamp, FileSnapshot::of(copy));
        const QByteArray bytes = contents(copy);
        // An MP4 file opens with a box: four bytes of length, then its four-letter type.
        EXPECT_EQ(bytes.mid(4, 4), "ftyp");
        EXPECT_LT(bytes.indexOf("moov"), bytes.indexOf("mdat")); // playable while it loads
        EXPECT_EQ(VideoCompressionService::videoCodec(item("IMG_1_compressed.mp4")), c.codec);

        const auto info = VideoIo::probe(copy);
        ASSERT_TRUE(info && info->duration);
        // Re-encoding can shift the end by a frame or a packet of sound, hence the tolerance.
        EXPECT_NEAR(*info->duration, *source->duration, 0.1);
        // The turn is carried over as metadata and not worked into the pixels, so the shown size
        // is the stored one with its sides swapped. Doing both would turn the picture twice.
        EXPECT_EQ(info->rotationDegrees, 90);
        EXPECT_EQ(info->displaySize(), c.shown);
        EXPECT_TRUE(info->hasAudioTrack);
        EXPECT_EQ(info->creationDate, source->creationDate);
        // Place and make come from the phoneVideo() fields that phoneClip() starts from; the model
        // is the one phoneClip() sets itself.
        EXPECT_EQ(info->location, "+48.8584+002.2945/");
        EXPECT_EQ(info->make, "Apple");
        EXPECT_EQ(info->model, "iPhone 15");
        // The earlier copy went to the Trash; nothing else was left behind.
        EXPECT_EQ(folderEntries(), QStringList({"IMG_1.MOV", "IMG_1_compressed.mp4"}));
    }
    EXPECT_EQ(contents(path("IMG_1.MOV")), before);
}

TEST_F(VideoCompressionServiceTest, SoundThatIsNotAacIsEncodedAsAacWithProgressToTheEnd)
{
    test::VideoFields f;
    f.audioCodec = QStringLiteral("pcm_s16le");
    f.seconds = 2;
    const PhotoItem original = video("pcm.mov", f);
    QList<double> fractions;
    VideoCompressionService::Options options;
    options.progress = [&](double fraction) { fractions.append(fraction); };
    const auto exported = m_service.compress(original, low, options);
    ASSERT_TRUE(exported) << exported.error().description().toStdString();
    // Asserted, since back() on an empty list is undefined.
    ASSERT_GT(fractions.size(), 2);
    // Sorted allows equal neighbours: a fraction may be reported twice but must never go back.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    // Compared exactly: the last report has to be 1.0 itself, not a quotient close to it.
    EXPECT_EQ(fractions.back(), 1.0);
    const auto info = VideoIo::probe(exported->outputURL.toLocalFile());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->hasAudioTrack);
}

TEST_F(VideoCompressionServiceTest, WhatCannotBeExportedFailsAndLeavesNothing)
{
    ASSERT_TRUE(test::writeBytes(path("notes.mov"), "just some text, not a movie"));
    // Cut in half with its index first: the header promises more than the file holds.
    test::VideoFields longer;
    longer.seconds = 3;
    longer.indexFirst = true;
    longer.audioCodec = QStringLiteral("aac");
    ASSERT_TRUE(test::writeVideo(path("cut.mp4"), longer));
    // truncate() wants the name in the file system's encoding, which encodeName() supplies.
    ASSERT_TRUE(::truncate(QFile::encodeName(path("cut.mp4")).constData(),
                           QFileInfo(path("cut.mp4")).size() / 2) == 0);

    struct Case {
        PhotoItem item;
        CompressionError error;
    };
    // Two kinds of failure are told apart: a source that is there but can't be read as a whole
    // movie is exportFailed, and an item with no file to open is noSourceFile.
    const Case cases[] = {
        {item("notes.mov"), CompressionError::exportFailed},
        {item("cut.mp4"), CompressionError::exportFailed},
        {item("missing.mov"), CompressionError::noSourceFile},
        {test::libraryPhoto("L/0"), CompressionError::noSourceFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.fileName.toStdString());
        const auto result = m_service.compress(c.item, medium);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, c.error);
    }
    // Neither a copy nor a partial file appears for any of the four, and the two bad sources stay
    // where they were.
    EXPECT_EQ(folderEntries(), QStringList({"cut.mp4", "notes.mov"}));

    const PhotoItem library = test::libraryPhoto("L/0");
    // The static helpers have no error to give; they answer with an empty result, both for an item
    // without a file and for a file that is no movie.
    EXPECT_FALSE(VideoCompressionService::outputURL(library));
    EXPECT_FALSE(VideoCompressionService::videoCodec(library));
    EXPECT_FALSE(VideoCompressionService::thumbnail(library));
    EXPECT_FALSE(VideoCompressionService::videoCodec(item("notes.mov")));
    EXPECT_FALSE(VideoCompressionService::thumbnail(item("notes.mov")));
}

TEST_F(VideoCompressionServiceTest, CodecIsTheTrackFourCharacterCode)
{
    struct Case {
        QString name;
        QString codec;
        std::optional<QString> tag;
        QString expected;
    };
    // The same encoder gives hvc1 or hev1 depending on the tag asked for. needsCompression()
    // compares these very strings, so both have to come through exactly as the track holds them.
    const Case cases[] = {
        {"a.mp4", "libx264", std::nullopt, "avc1"},
        {"b.mp4", "libx265", "hvc1", "hvc1"},
        {"c.mov", "libx265", "hev1", "hev1"},
        {"d.mov", "", std::nullopt, "mp4v"},
    };
    for (const Case& c : cases) {
        test::VideoFields f;
        f.width = 32;
        f.height = 32;
        f.seconds = 0.2;
        f.codec = c.codec;
        f.tag = c.tag;
        EXPECT_EQ(VideoCompressionService::videoCodec(video(c.name, f)), c.expected);
    }
}

TEST_F(VideoCompressionServiceTest, ThumbnailOfAShortClipIsItsFirstPictureTurned)
{
    test::VideoFields f = phoneClip();
    f.seconds = 0.5; // nothing at 1 s
    f.audioCodec.clear();
    const auto still = VideoCompressionService::thumbnail(video("short.mov", f));
    ASSERT_TRUE(still);
    // The size proves the turn as well as the limit of 640 on the longer side: 448×800 becomes
    // 358×640, while an unturned picture would be 640×358.
    EXPECT_EQ(still->size(), QSize(358, 640));
}

TEST_F(VideoCompressionServiceTest, BatchReportsAfterEachResultAndGoesOnPastAFailure)
{
    const PhotoItem first = video("a.mov");
    // Never written to disk, so this item fails between two that succeed.
    const PhotoItem second = item("gone.mov");
    const PhotoItem third = video("c.mov");
    QList<std::pair<int, int>> calls;
    const QList<CompressionResult> results =
        m_service.compressBatch({first, second, third}, low, [&](int done, int total) {
            calls.append({done, total});
        });
    // A failed item counts as done like the others; otherwise a progress display would never reach
    // 3 of 3.
    EXPECT_EQ(calls, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(results[0].isSuccess());
    EXPECT_EQ(results[0].originalSize, first.fileSize);
    EXPECT_EQ(results[0].compressedSize, QFileInfo(path("a_compressed.mp4")).size());
    EXPECT_TRUE(results[0].originalStamp && results[0].copyStamp);
    // A failed item keeps its place in the results, so they can be matched to the input by index.
    // It has an error, no URL and a size of 0.
    EXPECT_FALSE(results[1].isSuccess());
    EXPECT_FALSE(results[1].outputURL);
    EXPECT_EQ(results[1].compressedSize, 0);
    EXPECT_EQ(results[1].error->code, CompressionError::noSourceFile);
    EXPECT_EQ(results[1].error->description(), "No source video file available.");
    EXPECT_TRUE(results[2].isSuccess());

    calls.clear();
    EXPECT_TRUE(m_service.compressBatch({}, low,
                                        [&](int d, int t) {
                                            calls.append({d, t});
                                        })
                    .isEmpty());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(VideoCompressionServiceTest, OriginalsDifferingInCaseGetTwoCopies)
{
    const PhotoItem lower = video("clip.mov");
    const PhotoItem upper = video("clip.MOV");
    // Without their extensions both names lead to clip_compressed.mp4. The second copy must take
    // another name, or it would push the first one out of the folder.
    const QList<CompressionResult> results = m_service.compressBatch({lower, upper}, low);
    ASSERT_EQ(results.size(), 2);
    ASSERT_TRUE(results[0].isSuccess() && results[1].isSuccess());
    EXPECT_EQ(results[0].outputURL, QUrl::fromLocalFile(path("clip_compressed.mp4")));
    EXPECT_EQ(results[1].outputURL, QUrl::fromLocalFile(path("clip_compressed-2.mp4")));
    // Sorted by character code: capitals come before small letters, and the hyphen before the dot.
    EXPECT_EQ(folderEntries(), QStringList({"clip.MOV", "clip.mov", "clip_compressed-2.mp4",
                                            "clip_compressed.mp4"}));
}

TEST_F(VideoCompressionServiceTest, AFileAtTheCopyNameGoesToTheTrashIntact)
{
    const PhotoItem original = video("clip.mov");
    ASSERT_TRUE(test::writeBytes(path("clip_compressed.mp4"), "the user's own file"));

    // While the Trash refuses it, the export fails and nothing changes.
    auto refusing = std::make_shared<ScriptedTrash>(true);
    // The Trash is the first member of the environment; the rest keeps its default.
    const auto refused = VideoCompressionService({refusing, {}}).compress(original, low);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().description().contains("Permission denied"));
    EXPECT_EQ(contents(path("clip_compressed.mp4")), "the user's own file");
    EXPECT_EQ(folderEntries(), QStringList({"clip.mov", "clip_compressed.mp4"}));

    auto trash = std::make_shared<ScriptedTrash>(false);
    const auto exported = VideoCompressionService({trash, {}}).compress(original, low);
    ASSERT_TRUE(exported) << exported.error().description().toStdString();
    // The Trash was asked once, and for the file at the copy's name, not for the source.
    EXPECT_EQ(trash->asked, QStringList({path("clip_compressed.mp4")}));
    // The expected name has no number added, so the test counts on XDG_DATA_HOME pointing to a
    // Trash that holds no earlier file of this name.
    const QString trashed =
        QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("Trash/files/clip_compressed.mp4");
    EXPECT_EQ(contents(trashed), "the user's own file");
    EXPECT_NE(contents(path("clip_compressed.mp4")), "the user's own file");
}

TEST_F(VideoCompressionServiceTest, AFullDiskGivesTheSystemTextAndKeepsEverything)
{
    const PhotoItem original = video("clip.mov");
    ASSERT_TRUE(test::writeBytes(path("clip_compressed.mp4"), "earlier copy"));
    int writes = 0;
    VideoCompressionService::Environment full;
    // Stands in for the system call and keeps its contract: -1 with the reason in errno. The
    // service takes its message from there.
    full.write = [&](int fd, const void* data, size_t size) -> ssize_t {
        if (++writes > 1) { // the header goes through, the media data does not
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    };
    const auto result = VideoCompressionService(full).compress(original, low);
    ASSERT_FALSE(result);
    // A system error is none of the CompressionError cases, so the code stays empty and the
    // description carries the text.
    EXPECT_FALSE(result.error().code);
    EXPECT_EQ(result.error().description(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    // The earlier copy may go to the Trash only once the new one is written in full; moved any
    // sooner, it would be missing here.
    EXPECT_EQ(contents(path("clip_compressed.mp4")), "earlier copy");
    EXPECT_EQ(folderEntries(), QStringList({"clip.mov", "clip_compressed.mp4"}));
}

TEST_F(VideoCompressionServiceTest, CancelAndASecondExportOfOneNameLeaveNoFile)
{
    test::VideoFields f;
    f.seconds = 2;
    const PhotoItem original = video("clip.mov", f);

    std::stop_source stop;
    // The outer optional tells whether the second export has run at all, the inner expected how it
    // ended.
    std::optional<std::expected<VideoExport, VideoCompressionFailure>> second;
    VideoCompressionService::Options options;
    options.stop = stop.get_token();
    options.progress = [&](double fraction) {
        if (!second) // another export of the same copy while this one writes it
            second = m_service.compress(original, low);
        if (fraction > 0.2)
            stop.request_stop();
    };
    const auto cancelled = m_service.compress(original, low, options);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().code, CompressionError::exportCancelled);
    EXPECT_EQ(cancelled.error().description(), "Video export was cancelled.");
    // Both parts matter: the second export did run, and it failed.
    ASSERT_TRUE(second && !*second);
    EXPECT_TRUE(second->error().description().contains("another export"));
    EXPECT_EQ(folderEntries(), QStringList({"clip.mov"}));

    // The name is free again once the export is over.
    EXPECT_TRUE(m_service.compress(original, low));
}

TEST_F(VideoCompressionServiceTest, CancellingABatchDropsTheExportUnderWay)
{
    const PhotoItem first = video("a.mov");
    const PhotoItem second = video("b.mov");
    std::stop_source stop;
    VideoCompressionService::BatchOptions options;
    options.stop = stop.get_token();
    int done = 0;
    options.exportProgress = [&](double fraction) {
        // done is set by the callback after each result, so this waits until the first copy is
        // complete and the second export has made headway before it stops the batch.
        if (done == 1 && fraction > 0)
            stop.request_stop();
    };
    const auto results = m_service.compressBatch(
        {first, second}, low, [&](int d, int) { done = d; }, options);
    // The cancelled export gives no result, not even a failed one, and the finished copy of the
    // first item stays.
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0].isSuccess());
    EXPECT_EQ(folderEntries(), QStringList({"a.mov", "a_compressed.mp4", "b.mov"}));
}

} // namespace
} // namespace orvanta

/*
 * Tests the figures and row contents behind a list of videos to compress, without encoding a video
 * or touching a file. The first half feeds items, codecs, a preset and a selection into the lists
 * object and checks which videos qualify and what they would save. The second half passes the
 * state of one row to videoRowValues and checks the badge, texts, tooltips and enabled controls
 * that come back. The items are made up in memory, so sizes and dimensions are whatever a case
 * needs.
 */
#include "compression/video_compression_lists.h"
#include "compression/video_row_values.h"
#include "support/photo_builder.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using enum CompressionPreset;

// The path is only a label here, as no such file is created. The default size of 3840 x 2160 lies
// above the limits of the high and medium presets, so a test that needs a smaller video passes its
// own dimensions.
PhotoItem video(const QString& id, const QString& name, std::int64_t size, int width = 3840,
                int height = 2160)
{
    return test::photo({.id = id,
                        .path = "/videos/" + name,
                        .mediaType = PhotoItem::MediaType::video,
                        .size = size,
                        .width = width,
                        .height = height});
}

// Stands for a video known only through the library: no path is given, so it has no file to
// compress. The marked and locked flags drive the deletion figures and row actions instead.
PhotoItem libraryVideo(const QString& id, std::int64_t size, bool marked = false,
                       bool locked = false)
{
    PhotoItem item = test::photo({.id = id,
                                  .marked = marked,
                                  .locked = locked,
                                  .library = true,
                                  .mediaType = PhotoItem::MediaType::video,
                                  .size = size,
                                  .width = 1920,
                                  .height = 1080});
    item.fileName = id + ".mov";
    return item;
}

TEST(VideoCompressionLists, VideosAreSortedLargestFirstKeepingListOrderForEqualSizes)
{
    // The image is the largest item of all and must still be dropped. The three videos of 700 MB
    // come out as c, d, e, the order they went in, which needs a stable sort.
    const QList<PhotoItem> photos = {
        video("a", "a.mov", 300'000'000),   test::photo({.id = "img", .size = 9'000'000'000}),
        video("b", "b.mov", 2'000'000'000), video("c", "c.mov", 700'000'000),
        video("d", "d.mov", 700'000'000),   video("e", "e.mov", 700'000'000)};
    EXPECT_EQ(test::idsOf(VideoCompressionLists::sortedVideos(photos)),
              QStringList({"b", "c", "d", "e", "a"}));
}

TEST(VideoCompressionLists, CompressibleSetFollowsCodecsAndPresetWhileSelectionStays)
{
    VideoCompressionLists lists;
    // Each item stands for one reason: big and hd qualify, old is taken for an earlier copy
    // because of its _compressed name, and lib has no file. All four are selected, so the
    // selection alone cannot explain the results.
    lists.setPhotos(
        {video("big", "big.mov", 1'000'000'000), video("hd", "hd.mov", 400'000'000, 1920, 1080),
         video("old", "clip_compressed.mp4", 300'000'000), libraryVideo("lib", 200'000'000)});
    lists.setSelection({"big", "hd", "old", "lib"});

    // Under hevc a codec not read yet counts as compressible.
    EXPECT_EQ(test::idsOf(lists.compressibleVideos()), QStringList({"big", "hd"}));
    // The hevc estimate is 55 percent of the original size, so the savings are 450 MB and 180 MB,
    // 630 MB together.
    EXPECT_EQ(lists.estimatedSavings(),
              (1'000'000'000 - 550'000'000) + (400'000'000 - 220'000'000));
    EXPECT_EQ(lists.alreadyAtTargetCount(), 1); // the earlier copy
    EXPECT_TRUE(lists.hasVideosWithoutFile());

    // The return value tells whether anything changed, so setting the same codec again gives
    // false. Once hd is known to be hvc1 it stops qualifying under hevc, yet it stays selected.
    EXPECT_TRUE(lists.setCodec("hd", "hvc1"));
    EXPECT_FALSE(lists.setCodec("hd", "hvc1"));
    EXPECT_EQ(test::idsOf(lists.selectedCompressibleVideos()), QStringList({"big"}));
    EXPECT_EQ(lists.estimatedSavings(), 1'000'000'000 - 550'000'000);
    EXPECT_TRUE(lists.selection().contains("hd"));
    EXPECT_EQ(lists.alreadyAtTargetCount(), 2);

    // Other presets ask the size only: 1920 is at the high limit, above the medium one.
    lists.setPreset(high);
    EXPECT_EQ(test::idsOf(lists.compressibleVideos()), QStringList({"big"}));
    EXPECT_EQ(lists.estimatedSavings(), 1'000'000'000 - 700'000'000);
    // Here hd qualifies again although its codec is still hvc1, so the selection had to survive
    // the earlier presets. Only the earlier copy still counts as being at the target.
    lists.setPreset(medium);
    EXPECT_EQ(test::idsOf(lists.compressibleVideos()), QStringList({"big", "hd"}));
    EXPECT_EQ(lists.alreadyAtTargetCount(), 1);
}

TEST(VideoCompressionLists, LibraryFiguresCountMarkedAndMarkable)
{
    VideoCompressionLists lists;
    // One video is marked, one locked and one free. The locked one is neither marked nor markable
    // but still counts in the total: 100 + 200 + 300 = 600.
    lists.setPhotos({libraryVideo("a", 100, true), libraryVideo("b", 200, false, true),
                     libraryVideo("c", 300)});
    EXPECT_EQ(lists.markedCount(), 1);
    EXPECT_EQ(lists.markedSize(), 100);
    EXPECT_EQ(lists.markableCount(), 1);
    EXPECT_EQ(lists.totalSize(), 600);
}

// One row of the table below: the inputs that decide a badge, then what the row should show. The
// checkbox value also stands for the Compress button, since both are expected to be enabled
// together.
struct BadgeCase {
    const char* name;
    CompressionPreset preset;
    std::optional<QString> codec;
    int width;
    VideoRowBadge badge;
    bool checkbox;
    bool estimate;
};

TEST(VideoRowValues, BadgeCheckboxAndEstimateFollowProcessedCodecAndSize)
{
    // The codec matters under hevc only, and its spelling is matched with case: hvc1 and hev1
    // count as HEVC, HVC1 does not. Under high the width decides, so 3840 in hvc1 still qualifies
    // and 1920 does not.
    const BadgeCase cases[] = {
        {"clip_compressed.mp4", hevc, std::nullopt, 3840, VideoRowBadge::alreadyProcessed, false,
         false},
        {"a.mov", hevc, QString("hvc1"), 3840, VideoRowBadge::alreadyHEVC, false, false},
        {"a.mov", hevc, QString("hev1"), 3840, VideoRowBadge::alreadyHEVC, false, false},
        {"a.mov", hevc, QString("HVC1"), 3840, VideoRowBadge::none, true, true},
        {"a.mov", hevc, std::nullopt, 3840, VideoRowBadge::none, true, true},
        {"a.mov", high, QString("hvc1"), 3840, VideoRowBadge::none, true, true},
        {"a.mov", high, std::nullopt, 1920, VideoRowBadge::alreadyAtTarget, false, false},
    };
    for (const BadgeCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.name).arg(c.width).toStdString());
        const PhotoItem item = video("v", c.name, 1'000'000'000, c.width, c.width * 9 / 16);
        VideoRowInputs in;
        // The inputs hold a pointer to the item, so the item must stay alive until videoRowValues
        // has returned.
        in.item = &item;
        in.preset = c.preset;
        in.codec = c.codec;
        in.fileExists = true;
        const VideoRowValues v = videoRowValues(in);
        EXPECT_EQ(v.badge, c.badge);
        EXPECT_EQ(v.checkboxEnabled, c.checkbox);
        EXPECT_EQ(!v.targetText.isEmpty(), c.estimate);
        EXPECT_EQ(v.compressEnabled, c.checkbox);
        // Only an earlier copy loses its action altogether. A video already at the target keeps
        // the Compress action, but with the button disabled.
        EXPECT_EQ(v.action, c.badge == VideoRowBadge::alreadyProcessed ? VideoRowAction::nothing
                                                                       : VideoRowAction::compress);
    }
    const PhotoItem item = video("v", "a.mov", 1'000'000'000);
    VideoRowInputs in;
    in.item = &item;
    in.preset = high;
    in.fileExists = true;
    const VideoRowValues v = videoRowValues(in);
    EXPECT_EQ(v.targetText, "~700 MB");
    EXPECT_EQ(v.savingText, "Saves ~300 MB");
}

TEST(VideoRowValues, ActionColumnAndTooltipsFollowRunResultAndMode)
{
    const PhotoItem file = video("v", "a.mov", 1'000'000'000);
    PhotoItem noFile = file;
    // Copying the video and dropping its URL keeps everything else equal, so a different action
    // can only come from the missing file.
    noFile.fileURL.reset();
    CompressionResult success;
    success.item = file;
    success.outputURL = QUrl::fromLocalFile("/videos/a_compressed.mp4");
    success.originalSize = 1'000'000'000;
    success.compressedSize = 1'200'000'000; // larger than the original: nothing saved
    CompressionResult failure;
    failure.item = file;
    failure.originalSize = 1'000'000'000;
    failure.error = VideoCompressionFailure{CompressionError::exportFailed, {}};

    // Starts from an idle row whose file exists and lets each case change just the inputs it is
    // about. The preset is not set here, so the estimates come from the default one.
    auto values = [](const PhotoItem& item, auto&& adjust) {
        VideoRowInputs in;
        in.item = &item;
        in.fileExists = true;
        adjust(in);
        return videoRowValues(in);
    };
    const auto running = values(file, [](VideoRowInputs& in) {
        in.isRunning = true;
        in.runningFraction = 0.4;
        in.isChecked = true;
    });
    EXPECT_EQ(running.action, VideoRowAction::running);
    EXPECT_DOUBLE_EQ(running.runningFraction, 0.4);
    EXPECT_FALSE(running.checkboxEnabled); // one export per video
    EXPECT_FALSE(running.compressEnabled);
    // The tooltip follows the checked state even while the checkbox is disabled.
    EXPECT_EQ(running.checkboxToolTip, "Remove from compression selection");

    const auto done = values(file, [&](VideoRowInputs& in) { in.result = &success; });
    EXPECT_EQ(done.action, VideoRowAction::resultActions);
    // A finished copy shows its real size, without the tilde that marks an estimate.
    EXPECT_EQ(done.targetText, "1.2 GB");
    EXPECT_EQ(done.savingText,
              "No saving"); // a copy no smaller saves nothing, never a negative amount

    const auto failed = values(file, [&](VideoRowInputs& in) { in.result = &failure; });
    EXPECT_EQ(failed.action, VideoRowAction::failed);
    EXPECT_EQ(actionText(failed.action), "Failed");
    EXPECT_EQ(failed.actionToolTip, "Video export failed.");
    EXPECT_EQ(failed.targetText, "~550 MB"); // sizes as without a result

    // A file that has gone missing keeps the Compress action but disables the button. An item that
    // has no URL at all gets the export action instead.
    const auto missing = values(file, [](VideoRowInputs& in) { in.fileExists = false; });
    EXPECT_EQ(missing.action, VideoRowAction::compress);
    EXPECT_FALSE(missing.compressEnabled);
    const auto batch = values(file, [](VideoRowInputs& in) { in.batchRunning = true; });
    EXPECT_FALSE(batch.compressEnabled);
    EXPECT_FALSE(batch.checkboxEnabled);
    EXPECT_EQ(values(noFile, [](VideoRowInputs&) {}).action, VideoRowAction::exportFromPhotos);

    const PhotoItem locked = libraryVideo("l", 10, false, true);
    const PhotoItem marked = libraryVideo("m", 10, true);
    // In library mode the checkbox marks for deletion, which a locked video does not allow: its
    // action is keep and the box is disabled.
    const auto lockedRow = values(locked, [](VideoRowInputs& in) { in.libraryMode = true; });
    EXPECT_EQ(lockedRow.badge, VideoRowBadge::photosLibrary);
    EXPECT_EQ(lockedRow.caption, "Largest first");
    EXPECT_EQ(lockedRow.action, VideoRowAction::keep);
    EXPECT_FALSE(lockedRow.checkboxEnabled);
    EXPECT_EQ(lockedRow.checkboxToolTip, "Mark for deletion");
    const auto markedRow = values(marked, [](VideoRowInputs& in) {
        in.libraryMode = true;
        in.isChecked = true;
    });
    EXPECT_EQ(markedRow.action, VideoRowAction::marked);
    EXPECT_TRUE(markedRow.checkboxEnabled);
    EXPECT_EQ(markedRow.checkboxToolTip, "Remove deletion mark");
    EXPECT_EQ(values(file, [](VideoRowInputs&) {}).checkboxToolTip, "Add to compression selection");
}

} // namespace
} // namespace orvanta

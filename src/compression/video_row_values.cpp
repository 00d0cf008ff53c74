/*
 * Works out what one row of the video list shows from its VideoRowInputs, keeping no state between
 * calls. videoRowValues() first settles the facts about the video, then picks the badge, the size
 * texts and the action, and last the button state and tooltip that hang on the action. The
 * functions after it turn a badge or an action into text, symbol and tone. The item pointer of the
 * inputs must be set, as it is read without a test.
 */
#include "compression/video_row_values.h"

#include "common/byte_count_formatter.h"
#include "compression/video_compression_lists.h"

#include <algorithm>

namespace orvanta {

namespace {

QString sizeText(std::int64_t bytes)
{
    // Row sizes stop at gigabytes, as file lists do.
    return ByteCountFormatter::string(bytes, ByteCountFormatter::Unit::gigabytes);
}

// The first rule that holds wins, so an earlier copy in HEVC reads as processed and not as HEVC.
// It reads isAlreadyProcessed, isHEVC and needsCompression from v, which must be filled in before
// the call.
VideoRowBadge badgeOf(const VideoRowInputs& in, const VideoRowValues& v)
{
    if (in.libraryMode)
        return VideoRowBadge::photosLibrary;
    if (v.isAlreadyProcessed)
        return VideoRowBadge::alreadyProcessed;
    // HEVC counts as done only under the HEVC preset; under another one such a video goes on to
    // the size rules below.
    if (v.isHEVC && in.preset == CompressionPreset::hevc)
        return VideoRowBadge::alreadyHEVC;
    if (v.needsCompression)
        return VideoRowBadge::none;
    return VideoRowBadge::alreadyAtTarget;
}

// The order settles rows to which several rules apply: while an export runs, its progress is shown
// even if a result is set as well.
VideoRowAction actionOf(const VideoRowInputs& in, const VideoRowValues& v)
{
    const PhotoItem& item = *in.item;
    if (in.libraryMode)
        return item.isMarked ? VideoRowAction::marked : VideoRowAction::keep;
    if (in.isRunning)
        return VideoRowAction::running;
    if (in.result && in.result->isSuccess())
        return VideoRowAction::resultActions;
    // A success has returned above, so a result that gets here is a failure.
    if (in.result)
        return VideoRowAction::failed;
    if (v.isAlreadyProcessed)
        return VideoRowAction::nothing;
    if (!item.fileURL)
        return VideoRowAction::exportFromPhotos;
    // Also chosen for a video that needs no compression; compressEnabled then stays false.
    return VideoRowAction::compress;
}

} // namespace

QString savingText(std::int64_t saved, bool estimated)
{
    // A copy no smaller than its original saves nothing; never a negative amount.
    if (saved <= 0)
        return estimated ? QStringLiteral("No saving expected") : QStringLiteral("No saving");
    return (estimated ? QStringLiteral("Saves ~") : QStringLiteral("Saved ")) + sizeText(saved);
}

VideoRowValues videoRowValues(const VideoRowInputs& in)
{
    const PhotoItem& item = *in.item;
    VideoRowValues v;
    v.isAlreadyProcessed = VideoCompressionLists::isAlreadyProcessed(item);
    v.isHEVC = VideoCompressionLists::isHEVC(in.codec);
    // An earlier copy is never compressed again, whatever the preset asks for.
    v.needsCompression = !v.isAlreadyProcessed && needsCompression(in.preset, item, in.codec);
    v.isChecked = in.isChecked;
    if (in.libraryMode) {
        v.checkboxEnabled = !item.isLocked;
        v.checkboxToolTip = in.isChecked ? QStringLiteral("Remove deletion mark")
                                         : QStringLiteral("Mark for deletion");
    } else {
        // A video whose own export runs stays out of the selection's hands.
        v.checkboxEnabled = !in.batchRunning && v.needsCompression && !in.isRunning;
        v.checkboxToolTip = in.isChecked ? QStringLiteral("Remove from compression selection")
                                         : QStringLiteral("Add to compression selection");
    }
    v.badge = badgeOf(in, v);

    v.sizeText = sizeText(item.fileSize);
    if (in.libraryMode) {
        v.caption = QStringLiteral("Largest first");
    } else if (in.result && in.result->isSuccess()) {
        v.targetText = sizeText(in.result->compressedSize);
        v.targetTone = RowTone::green;
        // An original of 200 MB with a copy of 120 MB gives “Saved 80 MB”; with a copy of 210 MB
        // the difference is negative and the text is “No saving”.
        v.savingText = savingText(in.result->originalSize - in.result->compressedSize, false);
        v.savingTone = RowTone::orange;
    } else if (v.needsCompression) {
        // A row whose export failed comes here too if it still needs compression, so it keeps its
        // estimate next to the failure.
        const std::int64_t estimate = estimatedOutputSize(in.preset, item);
        v.targetText = QStringLiteral("~") + sizeText(estimate);
        v.savingText = savingText(item.fileSize - estimate, true);
    }

    v.action = actionOf(in, v);
    // The file's presence is what the cache last saw, so the button stays off until a first check
    // has found the file.
    v.compressEnabled = v.action == VideoRowAction::compress && v.needsCompression &&
                        !in.batchRunning && in.fileExists;
    if (v.action == VideoRowAction::running) {
        // The fraction is kept within 0 and 1, so 1.02 is shown as 1.
        v.runningFraction = std::clamp(in.runningFraction, 0.0, 1.0);
        v.actionToolTip = QStringLiteral("Cancel compression");
    } else if (v.action == VideoRowAction::failed) {
        // The result is set here, as actionOf() picks failed only when there is one. Its error may
        // be absent or have an empty text, and “Failed” then stands in.
        v.actionToolTip = in.result->error ? in.result->error->description() : QString();
        if (v.actionToolTip.isEmpty())
            v.actionToolTip = QStringLiteral("Failed");
    }
    return v;
}

VideoRowBadgeStyle badgeStyle(VideoRowBadge badge)
{
    // There is no default case, so a compiler that warns about switches can point out a badge
    // added later.
    switch (badge) {
    case VideoRowBadge::none:
        break;
    case VideoRowBadge::photosLibrary:
        return {QStringLiteral("Photos Library"), QStringLiteral("photo.on.rectangle"),
                RowTone::secondary};
    case VideoRowBadge::alreadyProcessed:
        return {QStringLiteral("Already processed"), QStringLiteral("checkmark.circle"),
                RowTone::green};
    case VideoRowBadge::alreadyHEVC:
        return {QStringLiteral("Already HEVC"), QStringLiteral("checkmark.circle"), RowTone::green};
    case VideoRowBadge::alreadyAtTarget:
        return {QStringLiteral("Already at target"), QStringLiteral("exclamationmark.circle"),
                RowTone::orange};
    }
    return {};
}

QString actionText(VideoRowAction action)
{
    switch (action) {
    case VideoRowAction::marked:
        return QStringLiteral("Marked");
    case VideoRowAction::keep:
        return QStringLiteral("Keep");
    case VideoRowAction::failed:
        return QStringLiteral("Failed");
    case VideoRowAction::exportFromPhotos:
        return QStringLiteral("Export from Photos first");
    case VideoRowAction::compress:
        return QStringLiteral("Compress");
    case VideoRowAction::running:
    case VideoRowAction::resultActions:
    case VideoRowAction::nothing:
        break;
    }
    return {};
}

QString actionSymbol(VideoRowAction action)
{
    // Compress has a text but no symbol, while running and resultActions have a symbol but no
    // text. A change to one switch should be checked against the other.
    switch (action) {
    case VideoRowAction::marked:
        return QStringLiteral("trash.fill");
    case VideoRowAction::keep:
        return QStringLiteral("checkmark.circle");
    case VideoRowAction::failed:
        return QStringLiteral("xmark.circle");
    case VideoRowAction::exportFromPhotos:
        return QStringLiteral("square.and.arrow.up");
    case VideoRowAction::resultActions:
        return QStringLiteral("checkmark.circle.fill");
    case VideoRowAction::running:
        return QStringLiteral("xmark.circle.fill");
    case VideoRowAction::nothing:
    case VideoRowAction::compress:
        break;
    }
    return {};
}

// Actions not listed take the secondary tone, and so will one added later.
RowTone actionTone(VideoRowAction action)
{
    switch (action) {
    case VideoRowAction::marked:
    case VideoRowAction::failed:
        return RowTone::red;
    case VideoRowAction::resultActions:
        return RowTone::green;
    default:
        break;
    }
    return RowTone::secondary;
}

QString pixelSizeText(const PhotoItem& item)
{
    return QStringLiteral("%1 × %2").arg(item.pixelWidth).arg(item.pixelHeight);
}

} // namespace orvanta

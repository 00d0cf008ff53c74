#pragma once

#include "compression/compression_preset.h"
#include "compression/compression_result.h"
#include "model/photo_item.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvanta {

// How a text of a video row is coloured.
enum class RowTone { secondary, tertiary, green, orange, red, accent };

// The state badge after a row's duration and size.
enum class VideoRowBadge { none, photosLibrary, alreadyProcessed, alreadyHEVC, alreadyAtTarget };

// What the last column of a row holds.
enum class VideoRowAction {
    marked,           // library: "Marked"
    keep,             // library: "Keep"
    running,          // its own export runs: the fraction and a cancel control
    resultActions,    // a copy was made: the check and the menu
    failed,           // its own export failed: "Failed", the error as tooltip
    nothing,          // an earlier copy
    exportFromPhotos, // no file: "Export from Photos first"
    compress          // the "Compress" button
};

// What one row is drawn from.
struct VideoRowInputs {
    const PhotoItem* item = nullptr;
    bool libraryMode = false;
    CompressionPreset preset = CompressionPreset::hevc;
    std::optional<QString> codec;
    bool isChecked = false;                    // files: in the selection; library: marked
    bool batchRunning = false;                 // a batch compression runs
    bool isRunning = false;                    // this video's own export runs
    double runningFraction = 0;                // of that export, 0…1
    const CompressionResult* result = nullptr; // of this video's own export
    bool fileExists = false;                   // as the screen's file cache last saw it
};

// Everything a row shows, derived each time it is drawn.
struct VideoRowValues {
    bool isAlreadyProcessed = false;
    bool isHEVC = false;
    bool needsCompression = false;
    bool isChecked = false;
    bool checkboxEnabled = false;
    QString checkboxToolTip;
    VideoRowBadge badge = VideoRowBadge::none;
    QString sizeText;
    // Below the size: one caption in library mode, else up to two lines (result or estimate).
    QString caption;    // "Largest first"
    QString targetText; // after the arrow: "120 MB" or "~120 MB"
    RowTone targetTone = RowTone::secondary;
    QString savingText; // "Saved 80 MB", "Saves ~80 MB", "No saving"
    RowTone savingTone = RowTone::secondary;
    VideoRowAction action = VideoRowAction::compress;
    bool compressEnabled = false;
    double runningFraction = 0;
    QString actionToolTip; // the failure's text, the cancel hint
};

struct VideoRowBadgeStyle {
    QString text;
    QString symbol;
    RowTone tone = RowTone::secondary;
};

VideoRowValues videoRowValues(const VideoRowInputs& inputs);
// What a copy saves, or is expected to save: "Saved 80 MB", "Saves ~80 MB"; "No saving" (or
// "No saving expected") when the copy is no smaller.
QString savingText(std::int64_t saved, bool estimated);
VideoRowBadgeStyle badgeStyle(VideoRowBadge badge);
// Text and symbol of the library actions and of "Failed" / "Export from Photos first".
QString actionText(VideoRowAction action);
QString actionSymbol(VideoRowAction action);
RowTone actionTone(VideoRowAction action);
// "1920 × 1080".
QString pixelSizeText(const PhotoItem& item);

} // namespace orvanta

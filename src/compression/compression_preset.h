#pragma once

#include "common/raw_enum.h"
#include "model/photo_item.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace orvanta {

// How a video copy is made: HEVC at the source size, or H.264 fitted inside a box.
enum class CompressionPreset { hevc, high, medium, low };

inline constexpr EnumText<CompressionPreset> kCompressionPresetTexts[] = {
    {CompressionPreset::hevc, u"hevc"},
    {CompressionPreset::high, u"high"},
    {CompressionPreset::medium, u"medium"},
    {CompressionPreset::low, u"low"},
};
constexpr std::span<const EnumText<CompressionPreset>> enumTexts(CompressionPreset)
{
    return kCompressionPresetTexts;
}

// The longest side a copy may have: 1920, 1280 or 640; 0 for hevc, which keeps the size.
int maxDimension(CompressionPreset preset);
// The expected size of a copy as a fraction of the original's: 0.55, 0.7, 0.45, 0.25.
double outputFactor(CompressionPreset preset);
// "Smart (HEVC)", "High (1080p)", "Medium (720p)", "Low (480p)".
QString pickerLabel(CompressionPreset preset);
// "Same resolution · H.265 · ~45% smaller", "Downscale to 1080p · H.264", …
QString detailText(CompressionPreset preset);
// The summary's caption: "Original resolution" for hevc, else "Longest edge".
QString summaryCaption(CompressionPreset preset);
// The summary's value beside its caption: empty for hevc, else "1920p", "1280p", "640p".
QString summaryValue(CompressionPreset preset);

// Whether a copy under this preset would change the video. hevc asks the codec (absent counts
// as needing it; "hvc1" and "hev1" do not); the others compare the longer side with their limit.
bool needsCompression(CompressionPreset preset, const PhotoItem& item,
                      const std::optional<QString>& codec);

// The expected size of the copy in bytes, truncated toward zero.
std::int64_t estimatedOutputSize(CompressionPreset preset, const PhotoItem& item);

} // namespace orvanta

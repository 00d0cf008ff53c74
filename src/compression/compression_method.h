#pragma once

#include "common/raw_enum.h"

#include <QString>

#include <span>

namespace orvanta {

// How a photo copy is made: converted to HEIF, re-encoded as JPEG at a lower quality, or
// downscaled to a longest edge (as JPEG).
enum class CompressionMethod { heifConversion, qualityReduction, resolutionDownscale };

inline constexpr EnumText<CompressionMethod> kCompressionMethodTexts[] = {
    {CompressionMethod::heifConversion, u"heifConversion"},
    {CompressionMethod::qualityReduction, u"qualityReduction"},
    {CompressionMethod::resolutionDownscale, u"resolutionDownscale"},
};
constexpr std::span<const EnumText<CompressionMethod>> enumTexts(CompressionMethod)
{
    return kCompressionMethodTexts;
}

// The picker's label: "HEIF Conversion", "Quality Reduction", "Downscale".
QString pickerLabel(CompressionMethod method);
// The one-line description under the picker.
QString methodDescription(CompressionMethod method);
// The copy's extension without the dot: "heic" or "jpg".
QString copyExtension(CompressionMethod method);

} // namespace orvanta

/*
 * Holds the size limits, texts and estimates of the video presets. The limit from maxDimension()
 * drives the summary value, the decision whether a video needs a copy, and the size estimate. The
 * hevc preset has no limit and is told apart by its own test in those decisions.
 */
#include "compression/compression_preset.h"

#include <algorithm>

namespace orvanta {

int maxDimension(CompressionPreset preset)
{
    switch (preset) {
    case CompressionPreset::hevc:
        // Zero stands for "no limit", so callers must single out hevc before comparing a side with
        // it.
        return 0;
    case CompressionPreset::high:
        return 1920;
    case CompressionPreset::medium:
        return 1280;
    case CompressionPreset::low:
        return 640;
    }
    return 0;
}

double outputFactor(CompressionPreset preset)
{
    switch (preset) {
    case CompressionPreset::hevc:
        return 0.55;
    case CompressionPreset::high:
        return 0.7;
    case CompressionPreset::medium:
        return 0.45;
    case CompressionPreset::low:
        return 0.25;
    }
    // For a value outside the enum the factor leaves the estimate at the original size.
    return 1.0;
}

QString pickerLabel(CompressionPreset preset)
{
    switch (preset) {
    case CompressionPreset::hevc:
        return QStringLiteral("Smart (HEVC)");
    case CompressionPreset::high:
        return QStringLiteral("High (1080p)");
    case CompressionPreset::medium:
        return QStringLiteral("Medium (720p)");
    case CompressionPreset::low:
        return QStringLiteral("Low (480p)");
    }
    return {};
}

QString detailText(CompressionPreset preset)
{
    switch (preset) {
    case CompressionPreset::hevc:
        return QStringLiteral("Same resolution · H.265 · ~45% smaller");
    case CompressionPreset::high:
        return QStringLiteral("Downscale to 1080p · H.264");
    case CompressionPreset::medium:
        return QStringLiteral("Downscale to 720p · H.264");
    case CompressionPreset::low:
        return QStringLiteral("Downscale to 480p · H.264");
    }
    return {};
}

QString summaryCaption(CompressionPreset preset)
{
    return preset == CompressionPreset::hevc ? QStringLiteral("Original resolution")
                                             : QStringLiteral("Longest edge");
}

QString summaryValue(CompressionPreset preset)
{
    const int limit = maxDimension(preset);
    return limit > 0 ? QString::number(limit) + QLatin1Char('p') : QString();
}

namespace {

bool aboveLimit(CompressionPreset preset, const PhotoItem& item)
{
    // The longer side counts, so orientation does not matter: under high, 1080 × 2400 is above
    // 1920, while 1920 × 1080 is not, because the comparison is strict.
    return std::max(item.pixelWidth, item.pixelHeight) > maxDimension(preset);
}

} // namespace

bool needsCompression(CompressionPreset preset, const PhotoItem& item,
                      const std::optional<QString>& codec)
{
    // The codec is tested for presence before it is read, and the match is case-sensitive. Pixel
    // size plays no part for hevc.
    if (preset == CompressionPreset::hevc)
        return !codec || (*codec != u"hvc1" && *codec != u"hev1");
    return aboveLimit(preset, item);
}

std::int64_t estimatedOutputSize(CompressionPreset preset, const PhotoItem& item)
{
    // A video within the limit is expected to keep its size. The hevc test matters for an item
    // recorded as 0 × 0 pixels: 0 is not above 0, so it would otherwise skip the factor.
    if (preset != CompressionPreset::hevc && !aboveLimit(preset, item))
        return item.fileSize;
    // For example, 1001 bytes under medium give 450.45, returned as 450.
    return static_cast<std::int64_t>(double(item.fileSize) * outputFactor(preset));
}

} // namespace orvanta

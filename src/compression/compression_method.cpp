/*
 * Supplies the texts and the file extension that go with each way of compressing a photo. The
 * functions keep no state and depend on the method alone.
 */
#include "compression/compression_method.h"

namespace orvanta {

QString pickerLabel(CompressionMethod method)
{
    switch (method) {
    case CompressionMethod::heifConversion:
        return QStringLiteral("HEIF Conversion");
    case CompressionMethod::qualityReduction:
        return QStringLiteral("Quality Reduction");
    case CompressionMethod::resolutionDownscale:
        return QStringLiteral("Downscale");
    }
    // Reached only by a value outside the enum; the label is then a null string.
    return {};
}

QString methodDescription(CompressionMethod method)
{
    switch (method) {
    case CompressionMethod::heifConversion:
        return QStringLiteral(
            "Convert JPEG/PNG to HEIF format — same quality, ~50% smaller files.");
    case CompressionMethod::qualityReduction:
        return QStringLiteral(
            "Re-encode at lower quality. Small reductions are barely noticeable.");
    case CompressionMethod::resolutionDownscale:
        return QStringLiteral("Caps the longest edge while keeping the original proportions — "
                              "portrait and landscape photos are both handled correctly.");
    }
    return {};
}

QString copyExtension(CompressionMethod method)
{
    // Whatever is not HEIF conversion gets "jpg", whatever the original's format: a downscaled PNG
    // yields a JPEG copy. A method added later would fall into this branch too.
    return method == CompressionMethod::heifConversion ? QStringLiteral("heic")
                                                       : QStringLiteral("jpg");
}

} // namespace orvanta

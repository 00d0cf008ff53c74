/*
 * Gives each coded photo compression error its text; PhotoCompressionFailure::description() uses
 * it whenever a code is set.
 */
#include "compression/photo_compression_result.h"

namespace orvanta {

QString userMessage(PhotoCompressionError error)
{
    switch (error) {
    case PhotoCompressionError::noSourceFile:
        return QStringLiteral("No source file available.");
    case PhotoCompressionError::cannotLoadImage:
        return QStringLiteral("Cannot load the image data.");
    case PhotoCompressionError::cannotCreateCGImage:
        return QStringLiteral("Cannot create a CGImage from the source.");
    case PhotoCompressionError::cannotCreateBitmapRep:
        return QStringLiteral("Cannot create a bitmap representation.");
    case PhotoCompressionError::compressionFailed:
        return QStringLiteral("Image compression failed.");
    case PhotoCompressionError::noSavings:
        // This case also makes PhotoCompressionResult::isSkipped() true, though the result still
        // carries an error and so is no success.
        return QStringLiteral("Compressed file would be larger than original — skipped.");
    }
    // Only a value outside the enum ends here, with a null string.
    return {};
}

} // namespace orvanta

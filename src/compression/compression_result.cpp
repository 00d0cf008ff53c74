/*
 * Gives each video compression error its fixed text, which VideoCompressionFailure::description()
 * shows when the failure carries a code.
 */
#include "compression/compression_result.h"

namespace orvanta {

QString userMessage(CompressionError error)
{
    switch (error) {
    case CompressionError::noSourceFile:
        return QStringLiteral("No source video file available.");
    case CompressionError::exportSessionCreationFailed:
        return QStringLiteral("Failed to create export session.");
    case CompressionError::exportFailed:
        return QStringLiteral("Video export failed.");
    case CompressionError::exportCancelled:
        return QStringLiteral("Video export was cancelled.");
    }
    // No enumerator gets here; a value outside the enum yields a null string.
    return {};
}

} // namespace orvanta

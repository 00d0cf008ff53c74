/*
 * Turns each failure kind into the sentence the user reads; only folderNotAccessible uses the url,
 * as a local path when it is one.
 */
#include "organizer/organization_error.h"

namespace orvanta {

QString OrganizationError::userMessage() const
{
    switch (kind) {
    case Kind::folderNotAccessible:
        return QStringLiteral("Cannot access folder: ") +
               (url.isLocalFile() ? url.toLocalFile() : url.path());
    case Kind::diskFull:
        return QStringLiteral("Destination disk is full.");
    case Kind::cancelled:
        return QStringLiteral("Operation was cancelled.");
    }
    return {};
}

} // namespace orvanta

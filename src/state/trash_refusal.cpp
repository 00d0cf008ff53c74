/*
 * Puts a refused move into words for display, from the path and the failure it carries.
 */
#include "state/trash_refusal.h"

#include <QFileInfo>

namespace orvanta {

QString TrashRefusal::fileName() const
{
    return QFileInfo(path).fileName();
}

QString TrashRefusal::reasonText() const
{
    switch (failure.reason) {
    case TrashFailure::Reason::changed:
        return QStringLiteral("changed since it was compared");
    case TrashFailure::Reason::noLongerExists:
        return QStringLiteral("no longer exists");
    case TrashFailure::Reason::noPermission:
        return QStringLiteral("no permission");
    case TrashFailure::Reason::noTrash:
        return QStringLiteral("on a volume without a Trash");
    // Has no fixed wording and falls through to the failure's own message. Without a default
    // label, compilers can warn when a new reason lacks a case.
    case TrashFailure::Reason::other:
        break;
    }
    return failure.message;
}

} // namespace orvanta

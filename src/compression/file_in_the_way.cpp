/*
 * Frees a name for a new copy by moving the file that holds it to the Trash.
 */
#include "compression/file_in_the_way.h"

#include "platform/trash/trash_service.h"

#include <QFileInfo>

#include <cerrno>

namespace orvanta {

std::optional<NewFileError> trashFileInTheWay(TrashService& trash, const QString& path)
{
    if (!FileSnapshot::of(path))
        return std::nullopt;
    const std::expected<QString, TrashFailure> moved = trash.moveToTrash(path);
    if (!moved)
        return NewFileError{
            // EEXIST marks the name as still occupied, and the text carries the Trash's own
            // reason.
            EEXIST, QStringLiteral("“%1” is in the way and could not be moved to the Trash: %2")
                        .arg(QFileInfo(path).fileName(), moved.error().message)};
    return std::nullopt;
}

} // namespace orvanta

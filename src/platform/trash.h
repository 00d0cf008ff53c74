#pragma once

#include <QString>

#include <expected>
#include <utility>

namespace orvanta {

// Why a file could not be moved to the Trash: the system's text and what it comes to.
struct TrashFailure {
    enum class Reason {
        noLongerExists, // nothing is at the path any more
        noPermission,   // the file or its folder may not be changed by this user
        noTrash,        // its volume has no Trash that could be used
        changed,        // it is no longer the file it was expected to be
        other,
    };

    TrashFailure(QString message, Reason reason = Reason::other)
        : message(std::move(message))
        , reason(reason)
    {
    }

    // What an error number of a failed lstat or rename comes to.
    static Reason reasonOf(int error);

    QString message;
    Reason reason;
};

// Moves a file or folder to the desktop's Trash (the freedesktop.org Trash), where a file
// manager can list it and put it back: the home Trash under $XDG_DATA_HOME for files on the
// data folder's file system, the volume's own Trash (".Trash/<uid>" or ".Trash-<uid>" at its
// top) for others. Returns where it now lies in the Trash, or why it could not be moved; a file
// that cannot be moved stays where it is (never deleted, never copied across volumes).
//
// The entry's record is made exclusively before the move, so that moves running side by side
// never take one name ("name", then "name-0001", …, each shortened to what the file system
// allows a record's name, the whole place kept in the record), and the file is renamed in without
// replacing anything. The record's original place is percent-encoded as the Trash format asks,
// so that names with a newline, a percent sign or bytes that are not UTF-8 still restore to
// where they came from. Safe to call from several threads at once.
std::expected<QString, TrashFailure> moveToTrash(const QString& path);

// True when `trashedPath` lies in the files folder of a Trash ("…/Trash/files",
// "…/.Trash-<uid>/files" or "…/.Trash/<uid>/files").
bool isInTrashFolder(const QString& trashedPath);

} // namespace orvanta

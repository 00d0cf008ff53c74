#pragma once

#include <QString>

#include <expected>

namespace orvanta {

// Moves a file or folder to the desktop's Trash (the freedesktop.org Trash), where a file
// manager can list it and put it back. Returns where it now lies in the Trash, or why it could
// not be moved; a file that cannot be moved stays where it is (never deleted instead).
//
// The entry's record of the original place is written percent-encoded as the Trash format
// asks, so that names with a newline, a percent sign or bytes that are not UTF-8 still restore
// to where they came from.
// A file that Qt's move put anywhere but a Trash folder is moved back and reported.
std::expected<QString, QString> moveToTrash(const QString& path);

// True when `trashedPath` lies in the files folder of a Trash ("…/Trash/files",
// "…/.Trash-<uid>/files" or "…/.Trash/<uid>/files").
bool isInTrashFolder(const QString& trashedPath);

} // namespace orvanta

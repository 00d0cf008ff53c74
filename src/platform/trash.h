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
std::expected<QString, QString> moveToTrash(const QString& path);

} // namespace orvanta

#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace orvanta {

// File-system work inside one of the application's own cache folders. Nothing here follows a
// symbolic link or crosses into another file system, so a link placed in a cache folder can never
// lead a clean-up into the user's files: the link itself is what gets removed.
namespace cacheFolder {

// Removes the file, link or folder at `path`; a folder goes with everything in it.
// False when something could not be removed (what could be removed is gone).
bool removeTree(const QString& path);

// Walks the folder recursively and removes every entry whose name satisfies `matches`
// (a matching folder goes with its contents). Failures are skipped.
void removeMatching(const QString& folder, const std::function<bool(const QString& name)>& matches);

// The summed size of the regular files in the folder and its subfolders; 0 when it is missing.
std::int64_t totalFileSize(const QString& folder);

} // namespace cacheFolder
} // namespace orvanta

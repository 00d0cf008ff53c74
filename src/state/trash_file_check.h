#pragma once

#include "common/file_identity.h"
#include "model/photo_item.h"
#include "platform/trash.h"

#include <QString>

#include <expected>
#include <optional>

namespace orvanta {

class HashingService;

// A file on its way to the Trash as stat saw it (links followed, as its load followed them).
struct TrashFileFacts {
    PhotoFileStamp stamp;
    std::int64_t modifiedMs = 0;

    FileInode inode() const { return {stamp.device, stamp.inode}; }
    friend bool operator==(const TrashFileFacts&, const TrashFileFacts&) = default;
};

// Whether the file at `path` is still the one `item` was made from, before it may go to the
// Trash. Gives the facts to hold it to right before the move, or why it stays:
// - gone, or out of reach: "no longer exists", "no permission";
// - another file (device or inode), or other bytes (size, modification time): changed;
// - only its status moved (a chmod, a hard link, extended attributes: the change time alone),
//   while its content hash equals the one the comparison recorded: the file goes, held to its
//   new status. A photo compared without a hash (similar photos, series) has nothing to tell
//   such a change from a rewrite that put the size and time back, so it stays, changed.
// A photo loaded without a stamp is held to its listed size and modification time. Blocks while
// hashing; never call it on the GUI thread.
std::expected<TrashFileFacts, TrashFailure>
checkFileForTrash(const PhotoItem& item, const QString& path, const HashingService& hashing);

// Right before the move: the file is still exactly as checked.
std::optional<TrashFailure> stillAsChecked(const QString& path, const TrashFileFacts& checked);

// The facts of the file at `path`, or the failure of its stat.
std::expected<TrashFileFacts, TrashFailure> trashFileFacts(const QString& path);

} // namespace orvanta

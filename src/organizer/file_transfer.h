#pragma once

#include "organizer/file_ops.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvanta {

// Where a transferred file ended up.
struct TransferResult {
    QString finalPath;
    // Set when a move across volumes had removed the original but could not give the copy its
    // name: the file is whole, under its temporary name (finalPath).
    std::optional<FileError> placementError;
};

// Moves and copies of one file that never replace anything and never lose it.
//
// A move renames without replacing (a link and an unlink where the file system cannot). A copy
// is written under a temporary name beside its target, given the original's permissions and
// times, flushed with its folder, and then renamed without replacing. Across volumes a move is
// such a copy, checked against the original by size and SHA-256; only then is the original
// removed and the copy given its name. A failed transfer removes its own temporary file and
// nothing else, and leaves the original where it was.
class FileTransfer {
public:
    // Called when the copy of a move across volumes is checked, right before the original is
    // removed: the caller records that the temporary file is now the one to keep. An error
    // stops the move.
    using BeforeOriginalRemoved = std::function<FileResult<>()>;

    explicit FileTransfer(FileOps& ops)
        : m_ops(ops)
    {
    }

    // `source` is the original's status as the caller checked it.
    FileResult<TransferResult> move(const QString& from, const ItemStatus& source,
                                    const QString& to, const QString& temporary,
                                    const BeforeOriginalRemoved& beforeRemoval = {});
    FileResult<TransferResult> copy(const QString& from, const ItemStatus& source,
                                    const QString& to, const QString& temporary);

    // Whether an error of renameNoReplace means the file system cannot rename without
    // replacing, so that a link and an unlink have to do.
    static bool needsLinkInstead(const FileError& error);

private:
    FileResult<TransferResult> moveAcrossVolumes(const QString& from, const ItemStatus& source,
                                                 const QString& to, const QString& temporary,
                                                 const BeforeOriginalRemoved& beforeRemoval);
    // The original's bytes, permissions and times in a new file at `temporary`, flushed with
    // its folder; with `hash`, the digest of the bytes read. Removes what it made on failure.
    FileResult<std::optional<Sha256::Digest>>
    writeCopy(const QString& from, const ItemStatus& source, const QString& temporary, bool hash);
    // Gives an existing file a second name without replacing, then drops the first.
    FileResult<> renameOrLink(const QString& from, const QString& to);
    void removeOwnTemporary(const QString& temporary);

    FileOps& m_ops;
};

// The folder part of a path ("/a/b" for "/a/b/c.jpg").
QString parentPath(const QString& path);

} // namespace orvanta

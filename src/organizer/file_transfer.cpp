/*
 * Moves and copies a file through FileOps, choosing the cheapest way the file system allows. A
 * move tries a rename, then a link and an unlink, and copies the data only when either is answered
 * with EXDEV. Plain copies and moves across volumes both go through writeCopy, which leaves a
 * flushed file at `temporary`, and then renameOrLink, which gives it the final name. The order of
 * steps carries the guarantee: the original is unlinked only after its data has another name or a
 * checked copy.
 */
#include "organizer/file_transfer.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace orvanta {

QString parentPath(const QString& path)
{
    // Expects an absolute path: "/c.jpg" has its slash at 0 and gives "/", and so does a text with
    // no slash at all (-1).
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? u"/"_s : path.left(slash);
}

bool FileTransfer::needsLinkInstead(const FileError& error)
{
    // EOPNOTSUPP and ENOTSUP are one number on Linux but differ on macOS, so both are listed.
    // EEXIST must stay out: a taken target is an answer, not a reason to try another way.
    return error.code == EINVAL || error.code == ENOSYS || error.code == EOPNOTSUPP ||
           error.code == ENOTSUP;
}

void FileTransfer::removeOwnTemporary(const QString& temporary)
{
    // Only a file this transfer created sits under its unique temporary name.
    (void)m_ops.removeFile(temporary);
}

FileResult<> FileTransfer::renameOrLink(const QString& from, const QString& to)
{
    auto renamed = m_ops.renameNoReplace(from, to);
    if (renamed || !needsLinkInstead(renamed.error()))
        return renamed;
    // hardLink also fails with EEXIST, so the fallback keeps the rule that nothing at `to` is
    // replaced.
    if (auto linked = m_ops.hardLink(from, to); !linked)
        return linked;
    if (auto unlinked = m_ops.removeFile(from); !unlinked) {
        // Both names lead to one file: dropping the new one loses nothing.
        (void)m_ops.removeFile(to);
        return unlinked;
    }
    return {};
}

// `source`, `temporary` and `beforeRemoval` matter only when the data has to be copied; a rename
// or link within one file system never calls `beforeRemoval`.
FileResult<TransferResult> FileTransfer::move(const QString& from, const ItemStatus& source,
                                              const QString& to, const QString& temporary,
                                              const BeforeOriginalRemoved& beforeRemoval)
{
    auto renamed = m_ops.renameNoReplace(from, to);
    if (renamed)
        return TransferResult{to, std::nullopt};
    if (renamed.error().code == EXDEV)
        return moveAcrossVolumes(from, source, to, temporary, beforeRemoval);
    if (!needsLinkInstead(renamed.error()))
        return std::unexpected(renamed.error());

    // Not left to renameOrLink, because here EXDEV from the link must still lead to a copy: a file
    // system may refuse the rename as unsupported before it compares the volumes.
    auto linked = m_ops.hardLink(from, to);
    if (!linked) {
        if (linked.error().code == EXDEV)
            return moveAcrossVolumes(from, source, to, temporary, beforeRemoval);
        return std::unexpected(linked.error());
    }
    if (auto unlinked = m_ops.removeFile(from); !unlinked) {
        (void)m_ops.removeFile(to);
        return std::unexpected(unlinked.error());
    }
    return TransferResult{to, std::nullopt};
}

FileResult<TransferResult> FileTransfer::copy(const QString& from, const ItemStatus& source,
                                              const QString& to, const QString& temporary)
{
    auto written = writeCopy(from, source, temporary, false);
    if (!written)
        return std::unexpected(written.error());
    // writeCopy cleans up after its own failures, so only a failed placement, for instance EEXIST
    // at `to`, leaves a temporary file to remove here.
    if (auto placed = renameOrLink(temporary, to); !placed) {
        removeOwnTemporary(temporary);
        return std::unexpected(placed.error());
    }
    return TransferResult{to, std::nullopt};
}

FileResult<TransferResult>
FileTransfer::moveAcrossVolumes(const QString& from, const ItemStatus& source, const QString& to,
                                const QString& temporary,
                                const BeforeOriginalRemoved& beforeRemoval)
{
    auto digest = writeCopy(from, source, temporary, true);
    if (!digest)
        return std::unexpected(digest.error());

    // The copy must be the original, byte for byte, and the original must not have changed
    // while it was read.
    auto failCheck = [&](FileError error) -> FileResult<TransferResult> {
        removeOwnTemporary(temporary);
        return std::unexpected(std::move(error));
    };
    auto copied = m_ops.status(temporary);
    if (!copied)
        return failCheck(copied.error());
    // Read again from the temporary file, while `digest` was taken from the original's bytes as
    // they were copied; equal digests show that what was written is what was read.
    auto copiedDigest = m_ops.hashFile(temporary);
    if (!copiedDigest)
        return failCheck(copiedDigest.error());
    auto original = m_ops.status(from);
    if (!original)
        return failCheck(original.error());
    // `!*digest` has to come before `**digest`, which may not be read when empty. The device and
    // inode catch an original swapped for another file under the same name; size and time catch
    // one edited in place.
    if (copied->size != source.size || !*digest || *copiedDigest != **digest ||
        !original->sameItem(source) || original->size != source.size ||
        original->modifiedDate() != source.modifiedDate())
        return failCheck(FileError::withDetail(
            EIO, u"The copy on the other volume does not match the original."_s));

    // Comes after the checks and before the unlink, so an interruption between the two finds the
    // temporary file already recorded. An error here still leaves the original in place.
    if (beforeRemoval) {
        if (auto noted = beforeRemoval(); !noted)
            return failCheck(noted.error());
    }
    if (auto removed = m_ops.removeFile(from); !removed)
        return failCheck(removed.error());

    // From here on the copy is the only one: whatever happens, it is kept.
    if (auto placed = renameOrLink(temporary, to); !placed)
        return TransferResult{temporary, placed.error()};
    (void)m_ops.syncFolder(parentPath(to));
    // A failed folder flush is not reported, since the file already has its final name.
    return TransferResult{to, std::nullopt};
}

FileResult<std::optional<Sha256::Digest>> FileTransfer::writeCopy(const QString& from,
                                                                  const ItemStatus& source,
                                                                  const QString& temporary,
                                                                  bool hash)
{
    auto in = m_ops.openForReading(from);
    if (!in)
        return std::unexpected(in.error());
    // A failure here returns without cleaning up: on EEXIST the file at `temporary` is not one
    // this call made.
    auto out = m_ops.createNew(temporary);
    if (!out)
        return std::unexpected(out.error());
    auto fail = [&](FileError error) -> FileResult<std::optional<Sha256::Digest>> {
        *out = FileHandle();
        removeOwnTemporary(temporary);
        return std::unexpected(std::move(error));
    };
    auto digest = m_ops.copyData(*in, *out, hash);
    if (!digest)
        return fail(digest.error());
    // Must follow copyData, because writing to the file would set its modification time anew.
    if (auto attributes = m_ops.copyAttributes(source, *out); !attributes)
        return fail(attributes.error());
    // The contents are flushed before the folder entry, so that the name does not reach the disk
    // ahead of the data.
    if (auto synced = m_ops.syncFile(*out); !synced)
        return fail(synced.error());
    *out = FileHandle();
    if (auto synced = m_ops.syncFolder(parentPath(temporary)); !synced)
        return fail(synced.error());
    return std::move(*digest);
}

} // namespace orvanta

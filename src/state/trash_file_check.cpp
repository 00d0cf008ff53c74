/*
 * Decides whether a file may still go to the Trash as the photo that was loaded. checkFileForTrash
 * compares a fresh stat with what the load recorded and reads the contents only when stat cannot
 * settle it. The facts it returns are meant for stillAsChecked, which takes another stat right
 * before the move and refuses any difference.
 */
#include "state/trash_file_check.h"

#include "sources/hashing_service.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace orvanta {

namespace {

TrashFailure changed()
{
    return TrashFailure(QStringLiteral("The file changed since it was compared."),
                        TrashFailure::Reason::changed);
}

// The same file with the same bytes as far as stat tells: everything but the change time.
bool sameBytes(const PhotoFileStamp& a, const PhotoFileStamp& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modificationNanoseconds == b.modificationNanoseconds;
}

} // namespace

std::expected<TrashFileFacts, TrashFailure> trashFileFacts(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        // Saved first, since the calls that build the message may overwrite errno.
        const int error = errno;
        return std::unexpected(TrashFailure(QString::fromLocal8Bit(std::strerror(error)),
                                            TrashFailure::reasonOf(error)));
    }
    // A folder or device now at this path cannot be the photo's file, so it counts as changed.
    if (!S_ISREG(status.st_mode))
        return std::unexpected(changed());
    // Seconds and nanoseconds become one number: 12 s and 345,678,901 ns give 12,345,678,901. The
    // millisecond form below drops the rest and gives 12,345, the precision a QDateTime can match.
    const std::int64_t modified =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return TrashFileFacts{
        {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
         static_cast<std::int64_t>(status.st_size), modified,
         static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec},
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000 +
            status.st_mtim.tv_nsec / 1'000'000};
}

std::expected<TrashFileFacts, TrashFailure>
checkFileForTrash(const PhotoItem& item, const QString& path, const HashingService& hashing)
{
    const auto facts = trashFileFacts(path);
    if (!facts)
        return facts;
    if (!item.fileStamp) {
        // Without a modification date, the size alone decides.
        const bool asListed = facts->stamp.size == item.fileSize &&
                              (!item.modificationDate ||
                               facts->modifiedMs == item.modificationDate->toMSecsSinceEpoch());
        return asListed ? facts : std::unexpected(changed());
    }
    const PhotoFileStamp& loaded = *item.fileStamp;
    if (!sameBytes(facts->stamp, loaded))
        return std::unexpected(changed());
    // An equal change time settles it without reading the file.
    if (facts->stamp.changeNanoseconds == loaded.changeNanoseconds)
        return facts;
    // Only the status moved, or a rewrite put the size and the time back: the bytes tell which,
    // against the hash the comparison recorded. Without one nothing can tell them apart.
    if (!item.sha256)
        return std::unexpected(changed());
    const std::optional<QString> hash = hashing.sha256OfFile(QUrl::fromLocalFile(path));
    // The file may have vanished since the stat, so its existence now picks the reason.
    if (!hash)
        return std::unexpected(TrashFailure(
            QStringLiteral("The file could not be read to check that it is unchanged."),
            QFile::exists(path) ? TrashFailure::Reason::noPermission
                                : TrashFailure::Reason::noLongerExists));
    // Letter case is ignored, so a hash recorded in capitals still matches.
    if (hash->compare(*item.sha256, Qt::CaseInsensitive) != 0)
        return std::unexpected(changed());
    // What was hashed is what goes: nothing may have moved while it was read.
    const auto after = trashFileFacts(path);
    if (!after)
        return after;
    // This comparison includes the change time, so a write or chmod during the hashing also keeps
    // the file in place.
    if (*after != *facts)
        return std::unexpected(changed());
    return after;
}

std::optional<TrashFailure> stillAsChecked(const QString& path, const TrashFileFacts& checked)
{
    const auto facts = trashFileFacts(path);
    if (!facts)
        return facts.error();
    // The stamp is enough here: modifiedMs comes from the same modification time.
    if (facts->stamp != checked.stamp)
        return changed();
    return std::nullopt;
}

} // namespace orvanta

/*
 * Moves contact files to the desktop's Trash and back. The outward move is delegated to the
 * platform's trash function, with its error reduced to the message. The way back is a plain rename
 * that must not replace a file at the original place, followed by removal of the Trash record.
 */
#include "platform/contacts/contact_trash.h"

#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

std::expected<QString, QString> SystemContactTrash::moveToTrash(const QString& path)
{
    if (!QFile::exists(path))
        return std::unexpected(QStringLiteral("The file is no longer there."));
    auto moved = orvanta::moveToTrash(path);
    if (!moved)
        return std::unexpected(moved.error().message);
    return *moved;
}

std::expected<void, QString> SystemContactTrash::putBack(const QString& trashedPath,
                                                         const QString& originalPath)
{
    if (!isInTrashFolder(trashedPath))
        return std::unexpected(QStringLiteral("“%1” is not in the Trash.").arg(trashedPath));
    const QByteArray from = QFile::encodeName(trashedPath);
    const QByteArray to = QFile::encodeName(originalPath);
    // With RENAME_NOREPLACE the kernel itself refuses an occupied target, so checking and moving
    // are one step.
    int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
        // A file system without the no-replace flag: the place must still be free.
        struct stat status {};
        // lstat does not follow links, so even a dangling symbolic link counts as taken.
        if (::lstat(to.constData(), &status) == 0)
            return std::unexpected(
                QStringLiteral("“%1” is taken by another file.").arg(originalPath));
        moved = ::rename(from.constData(), to.constData());
    }
    if (moved != 0)
        return std::unexpected(QStringLiteral("“%1” could not be put back from the Trash: %2")
                                   .arg(QFileInfo(originalPath).fileName(),
                                        QString::fromLocal8Bit(std::strerror(errno))));
    // The record of the entry, beside "files" in "info"; a stale record only lists a missing file.
    const QFileInfo trashed(trashedPath);
    // For ".../files/a.vcf" this removes ".../info/a.vcf.trashinfo". The result is ignored because
    // the file is already back.
    QFile::remove(QDir::cleanPath(trashed.absolutePath() + QStringLiteral("/../info/")) + u'/' +
                  trashed.fileName() + QStringLiteral(".trashinfo"));
    return {};
}

std::shared_ptr<ContactTrash> SystemContactTrash::shared()
{
    static const auto trash = std::make_shared<SystemContactTrash>();
    return trash;
}

} // namespace orvanta

#include "platform/trash.h"

#include "common/atomic_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orvanta {

namespace {

constexpr std::int64_t kMaxInfoBytes = 64 * 1024;

// The folder that holds a trash folder under a mount point (".Trash-1000", or ".Trash/1000"),
// whose entries name their original place relative to it; empty for the home trash.
QString topFolderOf(const QString& trashFolder)
{
    const QFileInfo trash(trashFolder);
    if (trash.fileName().startsWith(QLatin1String(".Trash-")))
        return trash.absolutePath();
    const QFileInfo parent(trash.absolutePath());
    if (parent.fileName() == QLatin1String(".Trash"))
        return parent.absolutePath();
    return {};
}

// Rewrites the entry's record with the original place percent-encoded, keeping the deletion
// date that was written with it.
bool rewriteTrashInfo(const QString& trashedPath, const QString& originalPath)
{
    const QFileInfo trashed(trashedPath);
    const QDir files = trashed.dir();
    if (files.dirName() != QLatin1String("files"))
        return false;
    const QString trashFolder = QFileInfo(files.absolutePath()).absolutePath();
    const QString infoPath =
        trashFolder + QStringLiteral("/info/") + trashed.fileName() + QStringLiteral(".trashinfo");
    const auto old = readRegularFile(infoPath, kMaxInfoBytes);
    if (!old || !old->startsWith("[Trash Info]"))
        return false;

    QByteArray date;
    QByteArray written;
    for (const QByteArray& line : old->split('\n')) {
        if (line.startsWith("DeletionDate="))
            date = line.mid(13);
        else if (line.startsWith("Path="))
            written = line.mid(5);
    }
    if (date.isEmpty())
        date = QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1();

    QString place = originalPath;
    if (const QString top = topFolderOf(trashFolder);
        !top.isEmpty() && originalPath.startsWith(top + u'/'))
        place = originalPath.mid(top.size() + 1);
    const QByteArray path = QUrl::toPercentEncoding(QFile::encodeName(place), "/");
    // Most names need no encoding, and then the entry as written is already right: rewriting
    // it (a synced write per file) would only slow a large move down.
    if (path == written)
        return true;
    const QByteArray info = "[Trash Info]\nPath=" + path + "\nDeletionDate=" + date + "\n";
    return writeFileAtomically(infoPath, info).has_value();
}

// Puts a file back where it was, never replacing what is there now.
bool moveBack(const QString& from, const QString& to)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0;
}

} // namespace

bool isInTrashFolder(const QString& trashedPath)
{
    const QStringList parts = QDir::cleanPath(trashedPath).split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[parts.size() - 2] != u"files")
        return false;
    const QString& trash = parts[parts.size() - 3];
    const QString uid = QString::number(::getuid());
    if (trash == u"Trash" || trash == QStringLiteral(".Trash-") + uid)
        return true;
    return parts.size() >= 4 && trash == uid && parts[parts.size() - 4] == u".Trash";
}

std::expected<QString, QString> moveToTrash(const QString& path)
{
    if (path.isEmpty())
        return std::unexpected(QStringLiteral("No file was given."));
    // When the home Trash cannot be made (its data folder missing), QFile::moveToTrash puts
    // the file into "files" and "info" folders of the working directory instead. The data
    // folder is made first, as any desktop application would have it.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return std::unexpected(QStringLiteral("The Trash folder could not be made."));

    const QString original = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QFile file(original);
    if (!file.moveToTrash())
        return std::unexpected(file.errorString());
    const QString trashed = file.fileName();
    if (!isInTrashFolder(trashed)) {
        // Moved somewhere that is no Trash: undo the move and report it.
        if (!moveBack(trashed, original))
            return std::unexpected(
                QStringLiteral("The file was moved to \u201c%1\u201d instead of the Trash.")
                    .arg(QDir::toNativeSeparators(trashed)));
        return std::unexpected(QStringLiteral("No Trash folder could be used for this file."));
    }
    // The file is in the Trash either way; an entry that could not be rewritten still lists it.
    if (!rewriteTrashInfo(trashed, original))
        std::fprintf(stderr, "The Trash entry of %s could not be completed.\n",
                     QFile::encodeName(original).constData());
    return trashed;
}

} // namespace orvanta

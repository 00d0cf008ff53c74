#include "platform/trash/trash_service.h"

#include "common/sliding_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace orvanta {

TrashedPaths TrashService::recycleNow(const QStringList& paths, const Precheck& precheck)
{
    TrashedPaths moved;
    if (paths.isEmpty())
        return moved;
    // A path given twice is moved once: the second attempt would only find the file gone.
    QList<qsizetype> order;
    QSet<QString> seen;
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (!seen.contains(paths[i])) {
            seen.insert(paths[i]);
            order.append(i);
        }
    const auto width = static_cast<std::size_t>(std::max(1, concurrentMoves()));
    slidingWindow<std::optional<QString>>(
        static_cast<std::size_t>(order.size()), width,
        [&](std::size_t k) -> std::optional<QString> {
            const qsizetype index = order[static_cast<qsizetype>(k)];
            if (precheck && !precheck(index))
                return std::nullopt;
            auto done = moveToTrash(paths[index]);
            return done ? std::optional<QString>(*done) : std::nullopt;
        },
        [&](std::size_t k, std::optional<QString>&& trashed) {
            if (trashed)
                moved.insert(paths[order[static_cast<qsizetype>(k)]], *trashed);
        });
    return moved;
}

QFuture<TrashedPaths> TrashService::recycle(std::shared_ptr<TrashService> service,
                                            QStringList paths, Precheck precheck)
{
    return QtConcurrent::run(
        [service = std::move(service), paths = std::move(paths), precheck = std::move(precheck)] {
            return service ? service->recycleNow(paths, precheck) : TrashedPaths{};
        });
}

std::shared_ptr<TrashService> TrashService::system()
{
    static const auto service = std::make_shared<SystemTrashService>();
    return service;
}

bool SystemTrashService::isInTrashFolder(const QString& trashedPath)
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

namespace {

// Puts a file back where it was, never replacing what is there now.
bool moveBack(const QString& from, const QString& to)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0;
}

} // namespace

std::expected<QString, QString> SystemTrashService::moveToTrash(const QString& path)
{
    if (path.isEmpty())
        return std::unexpected(QStringLiteral("No file was given."));
    // When the home Trash cannot be made (its data folder missing), QFile::moveToTrash puts
    // the file into "files" and "info" folders of the working directory instead. The data
    // folder is made first, as any desktop application would have it.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return std::unexpected(QStringLiteral("The Trash folder could not be made."));

    const QString original = QFileInfo(path).absoluteFilePath();
    QFile file(original);
    if (!file.moveToTrash())
        return std::unexpected(file.errorString());
    const QString trashed = file.fileName();
    if (isInTrashFolder(trashed))
        return trashed;
    // Moved somewhere that is no Trash: undo the move and report it.
    if (!moveBack(trashed, original))
        return std::unexpected(QStringLiteral("The file was moved to “%1” instead of the Trash.")
                                   .arg(QDir::toNativeSeparators(trashed)));
    return std::unexpected(QStringLiteral("No Trash folder could be used for this file."));
}

} // namespace orvanta

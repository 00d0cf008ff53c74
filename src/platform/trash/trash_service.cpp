#include "platform/trash/trash_service.h"

#include "platform/trash.h"

#include "common/sliding_window.h"

#include <QSet>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <optional>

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

std::expected<QString, QString> SystemTrashService::moveToTrash(const QString& path)
{
    return orvanta::moveToTrash(path);
}

} // namespace orvanta

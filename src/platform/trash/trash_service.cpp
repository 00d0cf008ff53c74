/*
 * Moves a batch of files to the Trash through a virtual one-file move and sorts the results into
 * moved and refused. The batch is first reduced to its distinct paths, which then go through a
 * sliding window as wide as the service allows, with the optional precheck ahead of the move. The
 * asynchronous entry wraps the blocking one, so both follow the same rules.
 */
#include "platform/trash/trash_service.h"

#include "platform/trash.h"

#include "common/sliding_window.h"

#include <QSet>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <optional>

namespace orvanta {

RecycleOutcome TrashService::recycleNow(const QStringList& paths, const Precheck& precheck)
{
    RecycleOutcome outcome;
    if (paths.isEmpty())
        return outcome;
    // A path given twice is moved once: the second attempt would only find the file gone.
    QList<qsizetype> order;
    QSet<QString> seen;
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (!seen.contains(paths[i])) {
            seen.insert(paths[i]);
            order.append(i);
        }
    // An override that answers 0 or less is raised to 1; cast as it is, a negative number would
    // become a huge unsigned width.
    const auto width = static_cast<std::size_t>(std::max(1, concurrentMoves()));
    slidingWindow<std::expected<QString, TrashFailure>>(
        static_cast<std::size_t>(order.size()), width,
        [&](std::size_t k) -> std::expected<QString, TrashFailure> {
            // The precheck gets the position in the caller's list, not in the reduced one: for {a,
            // a, b} the order is {0, 2}, so k = 1 gives index 2.
            const qsizetype index = order[static_cast<qsizetype>(k)];
            if (precheck)
                if (std::optional<TrashFailure> refused = precheck(index))
                    return std::unexpected(std::move(*refused));
            return moveToTrash(paths[index]);
        },
        [&](std::size_t k, std::expected<QString, TrashFailure>&& trashed) {
            const QString& path = paths[order[static_cast<qsizetype>(k)]];
            if (trashed)
                outcome.moved.insert(path, *trashed);
            else
                outcome.refused.insert(path, std::move(trashed.error()));
        });
    return outcome;
}

QFuture<RecycleOutcome> TrashService::recycle(std::shared_ptr<TrashService> service,
                                              QStringList paths, Precheck precheck)
{
    return QtConcurrent::run(
        [service = std::move(service), paths = std::move(paths), precheck = std::move(precheck)] {
            return service ? service->recycleNow(paths, precheck) : RecycleOutcome{};
        });
}

std::shared_ptr<TrashService> TrashService::system()
{
    static const auto service = std::make_shared<SystemTrashService>();
    return service;
}

std::expected<QString, TrashFailure> SystemTrashService::moveToTrash(const QString& path)
{
    // The qualified name picks the free function; unqualified, the call would find this method and
    // recurse.
    return orvanta::moveToTrash(path);
}

} // namespace orvanta

/*
 * Moves originals to the Trash once their copies exist, guarding against files that changed since
 * the run. Successful results become pairs of paths and stamps, trashOriginals hands the paths to
 * the Trash service with a check per index, and the continuation turns the moved paths back into
 * photo ids.
 */
#include "compression/trash_originals.h"

#include "platform/trash/trash_service.h"

#include <QHash>

namespace orvanta {

namespace {

template <class Result>
QList<TrashableOriginal> originalsOf(const QList<Result>& results)
{
    QList<TrashableOriginal> originals;
    for (const Result& result : results) {
        // Success alone is not enough, as the later comparison needs both stamps. The output URL
        // is not tested because isSuccess must imply it.
        if (!result.isSuccess() || !result.item.fileURL || !result.originalStamp ||
            !result.copyStamp)
            continue;
        originals.append(TrashableOriginal{result.item.id, result.item.fileURL->toLocalFile(),
                                           *result.originalStamp, result.outputURL->toLocalFile(),
                                           *result.copyStamp});
    }
    return originals;
}

} // namespace

QList<TrashableOriginal> trashableOriginals(const QList<PhotoCompressionResult>& results)
{
    return originalsOf(results);
}

QList<TrashableOriginal> trashableOriginals(const QList<CompressionResult>& results)
{
    return originalsOf(results);
}

bool stillAsCompressed(const TrashableOriginal& original)
{
    // Both sides matter: a changed original may hold edits the copy lacks, and a changed or
    // missing copy may no longer stand in for the original.
    return FileSnapshot::of(original.originalPath) == original.originalStamp &&
           FileSnapshot::of(original.copyPath) == original.copyStamp;
}

QFuture<QSet<QString>> trashOriginals(QList<TrashableOriginal> originals,
                                      std::shared_ptr<TrashService> trash)
{
    if (!trash)
        trash = TrashService::system();
    QStringList paths;
    // Should two entries share a path, the later id replaces the earlier one and only that id is
    // reported.
    QHash<QString, QString> idOfPath;
    for (const TrashableOriginal& original : std::as_const(originals)) {
        paths.append(original.originalPath);
        idOfPath.insert(original.originalPath, original.id);
    }
    // paths and this list keep the same order, which lets the callback look up its entry by index.
    // The move must follow the loop above, which still reads the originals.
    auto checked = std::make_shared<QList<TrashableOriginal>>(std::move(originals));
    return TrashService::recycle(
               std::move(trash), paths,
               [checked](qsizetype index) -> std::optional<TrashFailure> {
                   if (stillAsCompressed(checked->at(index)))
                       return std::nullopt;
                   return TrashFailure(QStringLiteral("The file changed after it was compressed."),
                                       TrashFailure::Reason::changed);
               })
        .then([idOfPath](const RecycleOutcome& outcome) {
            QSet<QString> ids;
            const TrashedPaths& moved = outcome.moved;
            for (auto it = moved.cbegin(); it != moved.cend(); ++it)
                if (const auto id = idOfPath.constFind(it.key()); id != idOfPath.cend())
                    ids.insert(*id);
            return ids;
        });
}

} // namespace orvanta

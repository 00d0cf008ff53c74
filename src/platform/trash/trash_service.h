#pragma once

#include "platform/trash.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace orvanta {

// Moved path → the path the file now has in the Trash.
using TrashedPaths = QHash<QString, QString>;

// What one batch of moves did: each path given is in exactly one of the two.
struct RecycleOutcome {
    TrashedPaths moved;
    QHash<QString, TrashFailure> refused; // path → why it stays
};

// Moves files to the desktop's Trash. A file that cannot be moved stays where it is: nothing
// is ever deleted instead.
class TrashService {
public:
    // Asked on the moving thread right before the move of paths[index]; a failure leaves the
    // file where it is, refused for that reason.
    using Precheck = std::function<std::optional<TrashFailure>(qsizetype index)>;

    virtual ~TrashService() = default;

    // Moves one file (or the link itself, for a symbolic link). Returns its path in the Trash,
    // or why it could not be moved. Blocks; safe on any thread.
    virtual std::expected<QString, TrashFailure> moveToTrash(const QString& path) = 0;

    // How many moves may run at the same time.
    virtual int concurrentMoves() const { return 1; }

    // Moves each of `paths` (each at most once), blocking until all are done.
    RecycleOutcome recycleNow(const QStringList& paths, const Precheck& precheck = {});

    // The same on a worker thread; `service` is kept alive until the moves are done.
    static QFuture<RecycleOutcome> recycle(std::shared_ptr<TrashService> service, QStringList paths,
                                           Precheck precheck = {});

    // The freedesktop.org Trash of this desktop.
    static std::shared_ptr<TrashService> system();
};

// The freedesktop.org Trash through QFile::moveToTrash: the home Trash under $XDG_DATA_HOME
// for files on the home folder's file system, the volume's own Trash for other volumes.
class SystemTrashService final : public TrashService {
public:
    std::expected<QString, TrashFailure> moveToTrash(const QString& path) override;
    // Moves are mostly waiting on the file system; a few at once keep it busy.
    int concurrentMoves() const override { return 8; }
};

} // namespace orvanta

// Photos whose files vanished after they were listed: noted where a file was opened, and taken
// off the list on the user's word.
#include "state/app_state.h"

#include <QFile>
#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>

#include <sys/stat.h>

namespace orvanta {

namespace {

// Gone for good as far as the list goes: nothing at the path, or no folder on the way to it.
// A file out of reach (no permission, a stalled volume) is still there.
bool vanished(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return false;
    return errno == ENOENT || errno == ENOTDIR;
}

} // namespace

qsizetype AppState::listedMissingCount() const
{
    qsizetype count = 0;
    for (const QString& id : m_missingPhotoIDs)
        count += photoWithID(id) != nullptr;
    return count;
}

void AppState::noteMissingPhotos(const PhotoIDSet& ids)
{
    const qsizetype before = m_missingPhotoIDs.size();
    m_missingPhotoIDs.unite(ids);
    if (m_missingPhotoIDs.size() != before)
        Q_EMIT missingPhotoIDsChanged();
}

QFuture<int> AppState::removeMissingPhotos()
{
    QList<std::pair<QString, QString>> files; // id, path
    for (const PhotoItem& item : m_photos)
        if (item.fileURL && item.fileURL->isLocalFile())
            files.append({item.id, item.fileURL->toLocalFile()});

    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    // The watcher dies with the state; the promise then cancels the caller's future.
    auto* watcher = new QFutureWatcher<PhotoIDSet>(this);
    connect(watcher, &QFutureWatcher<PhotoIDSet>::finished, this, [this, watcher, promise] {
        watcher->deleteLater();
        PhotoIDSet gone;
        for (const QString& id : watcher->future().result())
            if (photoWithID(id))
                gone.insert(id);
        if (!gone.isEmpty())
            removePhotos(gone);
        if (!m_missingPhotoIDs.isEmpty()) {
            m_missingPhotoIDs.clear();
            Q_EMIT missingPhotoIDsChanged();
        }
        promise->addResult(static_cast<int>(gone.size()));
        promise->finish();
    });
    watcher->setFuture(QtConcurrent::run([files = std::move(files)] {
        PhotoIDSet gone;
        for (const auto& [id, path] : files)
            if (vanished(path))
                gone.insert(id);
        return gone;
    }));
    return promise->future();
}

} // namespace orvanta

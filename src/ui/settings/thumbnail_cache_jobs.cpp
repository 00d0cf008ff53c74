/*
 * Runs the disk work on Qt's global thread pool and hands the resulting size to a callback through
 * a future watcher. Both public functions go through run() and differ only in whether the folder
 * is cleared before it is measured.
 */
#include "ui/settings/thumbnail_cache_jobs.h"

#include "sources/thumbnail_cache.h"

#include <QFutureWatcher>
#include <QtConcurrent>

namespace orvanta::thumbnailCacheJobs {

namespace {

void run(QObject* owner, bool clear, std::function<void(std::int64_t)> done)
{
    // As a child of the owner, the watcher dies with it, and the callback with the watcher; the
    // pool job itself still runs to its end.
    auto* watcher = new QFutureWatcher<std::int64_t>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::move(done)] {
                         done(watcher->result());
                         watcher->deleteLater();
                     });
    // Set only after the connection is made, so that even a very quick job is reported.
    watcher->setFuture(QtConcurrent::run([clear] {
        ThumbnailCache cache;
        if (clear)
            cache.clearDiskCache();
        return cache.diskCacheSize();
    }));
}

} // namespace

void measure(QObject* owner, std::function<void(std::int64_t)> done)
{
    run(owner, false, std::move(done));
}

void clearThenMeasure(QObject* owner, std::function<void(std::int64_t)> done)
{
    run(owner, true, std::move(done));
}

} // namespace orvanta::thumbnailCacheJobs

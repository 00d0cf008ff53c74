#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

namespace orvanta {

// The settings' work on the thumbnail cache's disk folder, each job on a worker thread with a
// cache instance of its own (every instance uses the one folder, so the shared cache's lock is
// never held for a whole walk). `done` gets the folder's size on the thread of `owner`; when
// `owner` is gone by then, the result is dropped.
namespace thumbnailCacheJobs {

void measure(QObject* owner, std::function<void(std::int64_t bytes)> done);
// ThumbnailCache::clearDiskCache (only the application's own folder, links never followed),
// then the size of what is left.
void clearThenMeasure(QObject* owner, std::function<void(std::int64_t bytes)> done);

} // namespace thumbnailCacheJobs
} // namespace orvanta

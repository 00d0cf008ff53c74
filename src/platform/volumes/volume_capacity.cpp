/*
 * Measures the file system behind a path with QStorageInfo and falls back to statvfs when that
 * gives no valid, ready storage.
 */
#include "platform/volumes/volume_capacity.h"

#include <QFile>
#include <QStorageInfo>

#include <algorithm>

#include <sys/statvfs.h>

namespace orvanta {

VolumeCapacity volumeCapacity(const QString& path)
{
    VolumeCapacity capacity;
    const QStorageInfo storage(path);
    if (storage.isValid() && storage.isReady()) {
        // QStorageInfo reports an unknown size as -1, which becomes 0 here.
        capacity.total = std::max<qint64>(0, storage.bytesTotal());
        capacity.available = std::max<qint64>(0, storage.bytesAvailable());
        const QString name = storage.name();
        if (!name.isEmpty())
            capacity.name = name;
        return capacity;
    }
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(path).constData(), &status) == 0) {
        // Both block counts are in units of f_frsize: 1000 blocks of 4096 bytes make 4096000.
        const auto block = static_cast<std::int64_t>(status.f_frsize);
        capacity.total = static_cast<std::int64_t>(status.f_blocks) * block;
        capacity.available = static_cast<std::int64_t>(status.f_bavail) * block;
    }
    return capacity;
}

} // namespace orvanta

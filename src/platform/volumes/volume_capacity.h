#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace orvanta {

// The size of the file system that holds a path.
struct VolumeCapacity {
    std::int64_t total = 0;      // bytes
    std::int64_t available = 0;  // bytes this user may still write
    std::optional<QString> name; // the file system's label, when it has one

    friend bool operator==(const VolumeCapacity&, const VolumeCapacity&) = default;
};

// Asks QStorageInfo, and statvfs when that cannot tell; zeros (and no name) when neither can.
VolumeCapacity volumeCapacity(const QString& path);

} // namespace orvanta

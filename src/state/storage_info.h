#pragma once

#include "common/json_codec.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanta {

// The capacity figures of one volume and the bytes of the loaded photos counted against it.
struct StorageInfo {
    std::int64_t totalSpace = 0;
    std::int64_t usedSpace = 0; // total minus free, never below 0
    std::int64_t freeSpace = 0;
    std::int64_t photoSize = 0; // still images that are not screenshots
    std::int64_t videoSize = 0;
    std::int64_t screenshotSize = 0;
    std::int64_t livePhotoSize = 0;
    std::int64_t otherSize = 0; // items of unknown kind
    std::int64_t recoverableSpace = 0;
    std::optional<QString> volumeName;

    // Identifies the entry in lists: the volume's name, or "boot" when it has none.
    QString identifier() const { return volumeName.value_or(QStringLiteral("boot")); }

    // The capacity of the volume that holds `path` (the home folder when absent), with every
    // category size 0. A volume that cannot be asked gets zeros and no name.
    static StorageInfo forVolume(const std::optional<QString>& path = std::nullopt);

    friend bool operator==(const StorageInfo&, const StorageInfo&) = default;
};

// Keys are the field names; "volumeName" is left out when absent.
QJsonObject toJson(const StorageInfo& info);
template <>
Decoded<StorageInfo> fromJson<StorageInfo>(const QJsonObject& object);

} // namespace orvanta

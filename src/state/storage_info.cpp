/*
 * Fills the capacity half of a StorageInfo from the volume and turns the whole struct into JSON
 * and back. forVolume leaves the category sizes at 0 for its caller to set. The writer and the
 * reader spell out the same keys, so a new or renamed field has to change in both.
 */
#include "state/storage_info.h"

#include "platform/volumes/volume_capacity.h"

#include <QDir>

#include <algorithm>

namespace orvanta {

using namespace Qt::StringLiterals;

StorageInfo StorageInfo::forVolume(const std::optional<QString>& path)
{
    const VolumeCapacity capacity = volumeCapacity(path.value_or(QDir::homePath()));
    StorageInfo info;
    info.totalSpace = capacity.total;
    info.freeSpace = capacity.available;
    // Should a volume report more available than total, say 520 of 500, this gives 0 and not -20.
    info.usedSpace = std::max<std::int64_t>(0, capacity.total - capacity.available);
    info.volumeName = capacity.name;
    return info;
}

QJsonObject toJson(const StorageInfo& info)
{
    // The casts pick the qint64 constructor of QJsonValue: where std::int64_t is a plain long, the
    // call would be ambiguous without them.
    QJsonObject o{
        {u"totalSpace"_s, static_cast<qint64>(info.totalSpace)},
        {u"usedSpace"_s, static_cast<qint64>(info.usedSpace)},
        {u"freeSpace"_s, static_cast<qint64>(info.freeSpace)},
        {u"photoSize"_s, static_cast<qint64>(info.photoSize)},
        {u"videoSize"_s, static_cast<qint64>(info.videoSize)},
        {u"screenshotSize"_s, static_cast<qint64>(info.screenshotSize)},
        {u"livePhotoSize"_s, static_cast<qint64>(info.livePhotoSize)},
        {u"otherSize"_s, static_cast<qint64>(info.otherSize)},
        {u"recoverableSpace"_s, static_cast<qint64>(info.recoverableSpace)},
    };
    if (info.volumeName)
        o.insert(u"volumeName"_s, *info.volumeName);
    return o;
}

template <>
Decoded<StorageInfo> fromJson<StorageInfo>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    StorageInfo info;
    // The reads run through without a check after each one; ok() is asked once at the end, before
    // the struct is given out.
    info.totalSpace = in.required(u"totalSpace"_s, json::readInt64);
    info.usedSpace = in.required(u"usedSpace"_s, json::readInt64);
    info.freeSpace = in.required(u"freeSpace"_s, json::readInt64);
    info.photoSize = in.required(u"photoSize"_s, json::readInt64);
    info.videoSize = in.required(u"videoSize"_s, json::readInt64);
    info.screenshotSize = in.required(u"screenshotSize"_s, json::readInt64);
    info.livePhotoSize = in.required(u"livePhotoSize"_s, json::readInt64);
    info.otherSize = in.required(u"otherSize"_s, json::readInt64);
    info.recoverableSpace = in.required(u"recoverableSpace"_s, json::readInt64);
    // Optional because toJson leaves the key out for a volume without a name.
    info.volumeName = in.optional(u"volumeName"_s, json::readString);
    if (!in.ok())
        return std::unexpected(in.error());
    return info;
}

} // namespace orvanta

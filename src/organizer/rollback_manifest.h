#pragma once

#include "common/json_codec.h"
#include "organizer/organization_config.h"
#include "state/organization_system.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace orvanta {

// One file an organisation transferred: where it was and where it went (a copy, in copy mode).
struct RollbackMove {
    QUrl originalPath;
    QUrl newPath;

    friend bool operator==(const RollbackMove&, const RollbackMove&) = default;
};

// One duplicate copy an organisation moved to the Trash.
struct DeletedDuplicate {
    QUrl originalPath;
    std::optional<QUrl> trashedPath; // when the Trash reported it

    friend bool operator==(const DeletedDuplicate&, const DeletedDuplicate&) = default;
};

// A source folder that the removal of emptied folders took away after an organisation, with
// what it had, so that the undo can make it again as it was.
struct RemovedFolder {
    QUrl path;
    unsigned mode = 0755; // permission bits
    std::optional<std::uint32_t> owner;
    std::optional<std::uint32_t> group;

    friend bool operator==(const RemovedFolder&, const RemovedFolder&) = default;
};

// The undo record of one organisation. Written by execution, read by the history and the undo.
struct RollbackManifest {
    QUuid id;
    QDateTime timestamp; // UTC, whole seconds once stored
    OrganizationSystem system = OrganizationSystem::chronological;
    QUrl sourceFolder;
    QUrl destinationFolder;
    QList<RollbackMove> moves;
    QList<QUrl> createdFolders;
    QList<DeletedDuplicate> deletedDuplicates;

    // Kept beside the fields above under keys of their own, and optional when read, so that a
    // manifest without them still loads. The undo uses them: how the files were transferred,
    // the folder the organisation was given as its source, and the mount points of that folder
    // and of the destination when it ran.
    std::optional<OrganizationConfig::OperationMode> operationMode;
    std::optional<QUrl> sourceRoot;
    std::optional<QString> sourceVolume;
    std::optional<QString> destinationVolume;
    // The emptied source folders removed after the organisation, deepest first; written under a
    // key of its own only when there are some.
    QList<RemovedFolder> removedFolders;

    friend bool operator==(const RollbackManifest&, const RollbackManifest&) = default;
};

// The manifest's file format: "timestamp" in ISO-8601 UTC to the second with "Z"; URLs as
// absolute file URL texts; "trashedPath" left out when absent. Reading requires every key but
// "trashedPath" and the extra keys, rejects a timestamp in any other form, and ignores keys it
// does not know.
QJsonObject toJson(const RollbackMove& move);
QJsonObject toJson(const DeletedDuplicate& duplicate);
// {"path": file URL, "mode": "0700", "owner": 1000, "group": 1000}; owner and group optional.
QJsonObject toJson(const RemovedFolder& folder);
QJsonObject toJson(const RollbackManifest& manifest);
template <>
Decoded<RollbackMove> fromJson<RollbackMove>(const QJsonObject& object);
template <>
Decoded<DeletedDuplicate> fromJson<DeletedDuplicate>(const QJsonObject& object);
template <>
Decoded<RemovedFolder> fromJson<RemovedFolder>(const QJsonObject& object);
template <>
Decoded<RollbackManifest> fromJson<RollbackManifest>(const QJsonObject& object);

namespace json {
// "2024-05-01T10:20:30Z": the manifest's one date form.
QJsonValue secondsDateValue(const QDateTime& date);
Decoded<QDateTime> readSecondsDate(const QJsonValue& value, const QString& path);
} // namespace json

} // namespace orvanta

#pragma once

#include "common/json_codec.h"
#include "organizer/file_analysis.h"
#include "organizer/organization_config.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace orvanta {

// One planned transfer: a main file, or one of its sidecar files right after it.
struct PlannedMove {
    QUuid id; // of this move, not of the file
    QUrl sourceURL;
    QString destinationPath; // relative to the destination, "/" between folders; may be empty
    QString newFilename;
    FileAnalysis analysis; // of the main file, also for its sidecars
    bool isIncluded = true;

    // "folder/name", or just the name in the destination itself.
    QString relativePath() const;

    friend bool operator==(const PlannedMove&, const PlannedMove&) = default;
};

// What the scan saw of a file, checked again before the file is touched.
struct FileStamp {
    std::int64_t size = 0;
    std::optional<QDateTime> modified;

    static FileStamp of(const FileAnalysis& analysis)
    {
        return {analysis.fileSize, analysis.fileSystemModificationDate};
    }
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Copies of one content: the first stays, the others go to the Trash.
struct PlannedDuplicateRemoval {
    QUuid id;
    QUrl keeping;
    QList<QUrl> removing;
    std::int64_t fileSize = 0; // of each copy

    // Not coded: the scan's view of the kept copy and of each removed one (parallel to
    // `removing`), so that execution trashes a copy only while both are still what the scan
    // compared. Absent in a plan read back from JSON.
    std::optional<FileStamp> keepingStamp;
    QList<FileStamp> removingStamps;

    friend bool operator==(const PlannedDuplicateRemoval&,
                           const PlannedDuplicateRemoval&) = default;
};

// A destination clash that was resolved by giving the later file a numbered name.
struct PlanConflict {
    QUuid id;
    QString description;
    QList<QUrl> affectedFiles;
    ConflictResolution resolution = ConflictResolution::addSuffix;

    friend bool operator==(const PlanConflict&, const PlanConflict&) = default;
};

struct PlanWarning {
    QUuid id;
    QString message;
    WarningSeverity severity = WarningSeverity::warning;

    friend bool operator==(const PlanWarning&, const PlanWarning&) = default;
};

// Everything organising one scanned folder would do, before anything is done. A plain value
// that carries a copy of its settings and the full analysis of every file.
struct OrganizationPlan {
    OrganizationConfig config;
    QList<PlannedMove> moves;    // main files by date, each followed by its sidecars
    QStringList foldersToCreate; // relative, ascending; "" is the destination itself
    QList<PlannedDuplicateRemoval> duplicatesToRemove;
    QList<PlanConflict> conflicts;
    QList<PlanWarning> warnings;

    // Bytes the duplicate removals free.
    std::int64_t spaceSaved() const;

    friend bool operator==(const OrganizationPlan&, const OrganizationPlan&) = default;
};

// Keys are the field names; reading requires every one of them and ignores unknown keys.
QJsonObject toJson(const PlannedMove& move);
QJsonObject toJson(const PlannedDuplicateRemoval& removal);
QJsonObject toJson(const PlanConflict& conflict);
QJsonObject toJson(const PlanWarning& warning);
QJsonObject toJson(const OrganizationPlan& plan);
template <>
Decoded<PlannedMove> fromJson<PlannedMove>(const QJsonObject& object);
template <>
Decoded<PlannedDuplicateRemoval> fromJson<PlannedDuplicateRemoval>(const QJsonObject& object);
template <>
Decoded<PlanConflict> fromJson<PlanConflict>(const QJsonObject& object);
template <>
Decoded<PlanWarning> fromJson<PlanWarning>(const QJsonObject& object);
template <>
Decoded<OrganizationPlan> fromJson<OrganizationPlan>(const QJsonObject& object);

} // namespace orvanta

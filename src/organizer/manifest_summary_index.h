#pragma once

#include "organizer/file_ops.h"
#include "organizer/rollback_manifest.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace orvanta {

class RollbackService;

// What the history shows of one manifest, without its moves.
struct ManifestSummary {
    QUuid id;
    QDateTime timestamp;
    OrganizationSystem system = OrganizationSystem::chronological;
    QUrl sourceFolder;
    QUrl destinationFolder;
    std::int64_t moveCount = 0;
    std::optional<QString> destinationVolume;

    static ManifestSummary of(const RollbackManifest& manifest);
    friend bool operator==(const ManifestSummary&, const ManifestSummary&) = default;
};

// One row of the history: a stored manifest, whether its destination can be reached now, and
// whether the organisation that writes it is still running (its journal is held).
struct HistoryEntry {
    ManifestSummary summary;
    bool reachable = true;
    bool inProgress = false;

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// Whether an organisation's destination is there: something exists at its path and, when the
// manifest recorded the volume it was on, the path still lies on that volume (a drive that is
// not mounted leaves an empty folder where it was mounted).
bool destinationReachable(FileOps& ops, const ManifestSummary& summary);

// The summaries of the store's manifests, kept in a hidden file beside them
// (".history-index.json") keyed by each manifest file's name, size and modification time, so
// that listing the history decodes only manifests that are new or changed. An index that cannot
// be read is rebuilt from the manifests.
class ManifestSummaryIndex {
public:
    static constexpr const char* kFileName = ".history-index.json";

    explicit ManifestSummaryIndex(const RollbackService& store);

    // Settles the journals of interrupted runs, then lists every readable manifest, newest
    // first (equal times in listing order), with its reachability and whether its run is still
    // going. Writes the index back when it changed; a failure to write is ignored.
    QList<HistoryEntry> load() const;

    // A decodable manifest of the store: its file name and its summary.
    struct Stored {
        QString fileName;
        ManifestSummary summary;
    };
    // The summaries of the store's decodable manifests, newest first (equal times in listing
    // order), through the index; settles no journal and looks at no destination.
    QList<Stored> summaries() const;

    // The number of manifests the last load had to decode (tests and benchmarks).
    int decodedByLastLoad() const { return m_decoded; }

private:
    const RollbackService& m_store;
    mutable int m_decoded = 0;
};

} // namespace orvanta

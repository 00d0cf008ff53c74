#pragma once

#include "organizer/organization_error.h"
#include "organizer/rollback_manifest.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <optional>

namespace orvanta {

// One report of a running execution, after each included move, failed ones too.
struct ExecutionProgress {
    std::int64_t filesProcessed = 0;
    std::int64_t totalFiles = 0;
    QString currentFile; // the planned name of the move just handled
    std::int64_t bytesProcessed = 0;
    std::int64_t totalBytes = 0;

    friend bool operator==(const ExecutionProgress&, const ExecutionProgress&) = default;
};

// A finished execution, cancelled ones included.
struct ExecutionReport {
    RollbackManifest manifest;
    std::int64_t failedFiles = 0; // transfers and duplicate removals that did not happen
    bool cancelled = false;
    // False only when the run changed nothing: such a run leaves no manifest in the store.
    bool saved = false;
};

// An execution that had to stop. What it did until then is in the saved manifest, when it
// could be saved, so that it can be undone from the history.
struct ExecutionFailure {
    std::optional<OrganizationError> error; // folderNotAccessible, diskFull
    QString platformMessage;                // any other failure, as the system described it
    std::optional<RollbackManifest> savedManifest;
    std::int64_t failedFiles = 0;

    QString userMessage() const { return error ? error->userMessage() : platformMessage; }
};

using ExecutionOutcome = std::expected<ExecutionReport, ExecutionFailure>;

} // namespace orvanta

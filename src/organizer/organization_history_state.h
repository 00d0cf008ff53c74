#pragma once

#include "organizer/manifest_summary_index.h"
#include "organizer/rollback_service.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace orvanta {

// One alert of the history: what it says and which of its buttons acts.
struct HistoryAlert {
    enum class Kind { rollbackConfirmation, unreachableWarning, result, deleteConfirmation, error };

    Kind kind = Kind::result;
    QString title;
    QString message; // may be empty
    QStringList buttons;
    int cancelButton = -1; // -1: none
    int actionButton = -1; // the button that acts; -1: none
    bool destructive = false;

    friend bool operator==(const HistoryAlert&, const HistoryAlert&) = default;
};

// How one undo ended, as the result alert tells it.
struct RollbackReport {
    RollbackResult result;
    std::int64_t total = 0; // moves of the manifest
    bool stopped = false;   // the user stopped it before every move was handled
    bool kept = false;      // its history entry stays for another try

    friend bool operator==(const RollbackReport&, const RollbackReport&) = default;
};

// The texts of the history's alerts.
QString rollbackConfirmationMessage(const ManifestSummary& target);
QString unreachableWarningMessage(const ManifestSummary& target);
HistoryAlert resultAlert(const std::optional<RollbackReport>& report);
// A folder as the history names it: the last component of its path.
QString folderName(const QUrl& folder);
// The time of a manifest as the history shows it: the user's locale, medium date and short time.
QString historyTimeText(const QDateTime& timestamp);

// The organisation history: the stored manifests as rows and the undo of one of them. Kept by
// the main window, so that leaving the screen does not lose a running undo. Lives on the GUI
// thread; listing the store and testing the destinations run on a worker, and so does the undo.
// One undo runs at a time. A history entry is deleted after its undo only when every move was
// handled and none skipped: otherwise it stays so that the undo can be tried again.
class OrganizationHistoryState : public QObject {
    Q_OBJECT
public:
    // The interval at which a running undo's newest report is shown.
    static constexpr int kProgressIntervalMs = 100;

    explicit OrganizationHistoryState(QObject* parent = nullptr);
    explicit OrganizationHistoryState(std::shared_ptr<FileOps> ops, QObject* parent = nullptr);
    // Stops a running undo and waits for it.
    ~OrganizationHistoryState() override;

    const QList<HistoryEntry>& entries() const { return m_entries; }
    bool isLoading() const { return m_isLoading; }
    // Whether the history has been listed at least once since it was made.
    bool hasLoaded() const { return m_hasLoaded; }
    bool isRollingBack() const { return bool(m_rollback); }
    const std::optional<ManifestSummary>& rollbackTarget() const { return m_rollbackTarget; }
    const std::optional<ManifestSummary>& deleteTarget() const { return m_deleteTarget; }
    const std::optional<std::pair<std::int64_t, std::int64_t>>& rollbackProgress() const
    {
        return m_rollbackProgress;
    }
    const std::optional<RollbackReport>& rollbackReport() const { return m_rollbackReport; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // The alert to show now; further ones wait behind it.
    std::optional<HistoryAlert> alert() const;
    const RollbackService& rollbackService() const { return m_rollbackService; }

    // Lists the store again (on a worker); the newest request wins.
    void reload();
    // "Undo" on a row: asks first, by the warning when its destination cannot be reached. Inert
    // while an undo runs and for a run that is still going.
    void requestUndo(const QUuid& id);
    // Starts the undo of the target; inert without one or while an undo runs.
    void startRollback();
    // "Cancel" by the progress bar: the undo ends after the move it is making.
    void cancelRollback();
    // The trash button of a row; inert for a run still going and for the entry being undone.
    void requestDelete(const QUuid& id);
    // Closes the shown alert with the button at `index` and carries out what it asks.
    void answerAlert(int index);
    // Stops a running undo and waits until it has ended (quitting).
    void shutdown();

    // The entry with this id among the rows; null when not listed.
    const HistoryEntry* entry(const QUuid& id) const;

Q_SIGNALS:
    void entriesChanged();
    void loadingChanged();
    void rollingBackChanged();
    void rollbackProgressChanged();
    void alertChanged();

private:
    struct Mailbox {
        std::atomic<std::int64_t> handled{-1};
        std::atomic<std::int64_t> total{0};
    };

    void pushAlert(HistoryAlert alert);
    void setLoading(bool loading);
    void setProgress(std::optional<std::pair<std::int64_t, std::int64_t>> progress);
    void showNewestReport();
    void rollbackFinished(const ManifestSummary& target, RollbackService::RollbackOutcome outcome,
                          std::int64_t total);
    void deleteTarget();

    std::shared_ptr<FileOps> m_ops;
    RollbackService m_rollbackService;
    QList<HistoryEntry> m_entries;
    bool m_isLoading = false;
    bool m_hasLoaded = false;
    std::uint64_t m_loadRun = 0;
    std::optional<ManifestSummary> m_rollbackTarget;
    std::optional<ManifestSummary> m_deleteTarget;
    std::optional<std::pair<std::int64_t, std::int64_t>> m_rollbackProgress;
    std::optional<RollbackReport> m_rollbackReport;
    std::optional<QString> m_errorMessage;
    QList<HistoryAlert> m_alerts;

    // The target's manifest, read while the user answers the confirmation.
    struct PreparedUndo {
        QUuid id;
        std::optional<ItemStatus> status; // of the file when it was read
        std::optional<RollbackManifest> manifest;
    };
    QFuture<std::shared_ptr<const PreparedUndo>> m_preparedUndo;

    std::optional<std::stop_source> m_rollback;
    QFuture<void> m_rollbackTask;
    std::shared_ptr<Mailbox> m_mailbox;
    QTimer m_progressTimer;
};

} // namespace orvanta

// The cleanup history: loaded once at start, rewritten whole after every addition.
#include "state/app_state.h"

#include "state/cleanup_history_store.h"

#include <QDebug>

namespace orvanta {

QUrl AppState::cleanupHistoryURL() const
{
    return QUrl::fromLocalFile(CleanupHistoryStore::historyPath());
}

void AppState::loadCleanupHistory()
{
    const QString path = CleanupHistoryStore::historyPath();
    auto loaded = CleanupHistoryStore::load(path);
    if (!loaded) {
        qInfo().noquote() << QStringLiteral("Failed to load cleanup history: ") + loaded.error();
        // The unreadable file stays as it is until a new history is written; then it is kept aside.
        m_cleanupHistoryNeedsSetAside = true;
        setCleanupHistory({});
        return;
    }
    m_cleanupHistoryNeedsSetAside = false;
    setCleanupHistory(std::move(*loaded));
}

void AppState::appendCleanupResult(const CleanupResult& result)
{
    m_cleanupHistory.prepend(result);
    if (m_cleanupHistory.size() > CleanupHistoryStore::maximumEntries)
        m_cleanupHistory.resize(CleanupHistoryStore::maximumEntries);
    Q_EMIT cleanupHistoryChanged();
    saveCleanupHistory();
}

void AppState::saveCleanupHistory()
{
    const QString path = CleanupHistoryStore::historyPath();
    if (m_cleanupHistoryNeedsSetAside) {
        auto kept = CleanupHistoryStore::setAside(path);
        if (!kept) {
            // Writing now would destroy entries that may still be recoverable from that file.
            qInfo().noquote() << QStringLiteral("Failed to save cleanup history: ") + kept.error();
            return;
        }
        if (!kept->isEmpty())
            qInfo().noquote() << QStringLiteral("Kept the unreadable cleanup history as ") + *kept;
        m_cleanupHistoryNeedsSetAside = false;
    }
    auto saved = CleanupHistoryStore::save(m_cleanupHistory, path);
    if (!saved)
        qInfo().noquote() << QStringLiteral("Failed to save cleanup history: ") + saved.error();
}

} // namespace orvanta

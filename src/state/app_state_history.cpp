// The cleanup history: loaded once at start, rewritten whole after every addition.
#include "state/app_state.h"

#include "state/cleanup_history_store.h"
#include "state/save_failures.h"

#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>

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
        m_historyWriter->setUnreadable(true);
        setCleanupHistory({});
        SaveFailures::instance().report(SaveFailures::historyLoadText(loaded.error()));
        return;
    }
    m_historyWriter->setUnreadable(false);
    setCleanupHistory(std::move(*loaded));
}

void AppState::recordCleanupResult(const CleanupResult& result)
{
    m_cleanupHistory.prepend(result);
    if (m_cleanupHistory.size() > CleanupHistoryStore::maximumEntries)
        m_cleanupHistory.resize(CleanupHistoryStore::maximumEntries);
    Q_EMIT cleanupHistoryChanged();
}

void AppState::appendCleanupResult(const CleanupResult& result)
{
    recordCleanupResult(result);
    saveCleanupHistory();
}

void AppState::saveCleanupHistory()
{
    m_historyWriter->write(++m_historySequence, m_cleanupHistory);
}

QFuture<void> AppState::saveCleanupHistoryInBackground()
{
    // The list is shared, not copied; the writer keeps the newest of overlapping writes.
    return QtConcurrent::run([writer = m_historyWriter, sequence = ++m_historySequence,
                              entries = m_cleanupHistory] { writer->write(sequence, entries); });
}

} // namespace orvanta

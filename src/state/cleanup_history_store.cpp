/*
 * Keeps the cleanup history on disk as a JSON array. The store converts entries to bytes and back
 * and hands failures to its caller as text. The writer runs saves one at a time under a mutex,
 * dropping those whose sequence number is not above the last one it took up. While the existing
 * file is flagged unreadable, it must be renamed aside before a save may replace it.
 */
#include "state/cleanup_history_store.h"

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "state/save_failures.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace orvanta {

QString CleanupHistoryStore::historyPath()
{
    return AppPaths::dataFile(QStringLiteral("cleanup_history.json"));
}

std::expected<QList<CleanupResult>, QString> CleanupHistoryStore::load(const QString& path)
{
    if (path.isEmpty())
        return QList<CleanupResult>{};
    // Through the regular-file gate: a FIFO put in the file's place would hang the start of
    // the application, a link to a device would be read without end.
    auto data = readRegularFile(path, kMaxFileBytes);
    // A missing file counts as an empty history; other read failures are returned, so the caller
    // can tell them from having no entries.
    if (!data) {
        if (data.error().kind == FileReadError::Kind::notFound)
            return QList<CleanupResult>{};
        return std::unexpected(data.error().message);
    }
    return decode(*data);
}

std::expected<QList<CleanupResult>, QString> CleanupHistoryStore::decode(const QByteArray& data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(QStringLiteral("The data is not valid JSON (%1 at offset %2).")
                                   .arg(parseError.errorString())
                                   .arg(parseError.offset));
    // An object at the root is passed on as an object, because array() would turn it into an empty
    // list and hide the mismatch.
    auto entries = json::listOf(json::readRecord<CleanupResult>)(
        document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()),
        QStringLiteral("history"));
    if (!entries)
        return std::unexpected(entries.error().userMessage());
    return *entries;
}

QByteArray CleanupHistoryStore::encode(const QList<CleanupResult>& entries)
{
    const QJsonArray array = json::arrayOf(
        entries, [](const CleanupResult& entry) { return QJsonValue(toJson(entry)); });
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

std::expected<void, QString> CleanupHistoryStore::save(const QList<CleanupResult>& entries,
                                                       const QString& path)
{
    const QByteArray data = encode(entries);
    if (path.isEmpty())
        return std::unexpected(
            QStringLiteral("The application's data folder could not be created."));
    return writeFileAtomically(path, data);
}

std::expected<QString, QString> CleanupHistoryStore::setAside(const QString& path)
{
    // exists() follows links and is false for a dangling one, hence the separate link test. An
    // empty result means there was nothing to keep.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QString();
    // The names tried are .bad, .bad.2, .bad.3 and so on up to .bad.999. Only a taken name leads
    // to the next; a failed rename ends the search.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString target = attempt == 1 ? path + QStringLiteral(".bad")
                                            : path + QStringLiteral(".bad.%1").arg(attempt);
        const QFileInfo targetInfo(target);
        if (targetInfo.exists() || targetInfo.isSymLink())
            continue;
        QFile file(path);
        if (file.rename(target))
            return target;
        return std::unexpected(file.errorString());
    }
    return std::unexpected(QStringLiteral("No free name to keep the unreadable history file."));
}

void CleanupHistoryWriter::failed(const QString& reason)
{
    qInfo().noquote() << QStringLiteral("Failed to save cleanup history: ") + reason;
    // Told once as writing starts failing, not at every later entry.
    SaveFailures& failures = SaveFailures::instance();
    // A reason that differs from the stored one is reported again, and so is the same reason after
    // a successful save has cleared it.
    if (failures.historyFailure() != reason)
        failures.report(SaveFailures::historySaveText(reason));
    failures.setHistoryFailure(reason);
}

void CleanupHistoryWriter::setUnreadable(bool unreadable)
{
    std::lock_guard lock(m_mutex);
    m_needsSetAside = unreadable;
}

void CleanupHistoryWriter::write(std::uint64_t sequence, const QList<CleanupResult>& entries)
{
    // Held through the disk work as well, so two saves cannot overlap and the sequence check stays
    // true until the file is written.
    std::lock_guard lock(m_mutex);
    if (sequence <= m_written)
        return; // a newer history is on disk already
    const QString path = CleanupHistoryStore::historyPath();
    if (m_needsSetAside) {
        auto kept = CleanupHistoryStore::setAside(path);
        if (!kept) {
            // Writing now would destroy entries that may still be recoverable from that file.
            failed(kept.error());
            return;
        }
        if (!kept->isEmpty())
            qInfo().noquote() << QStringLiteral("Kept the unreadable cleanup history as ") + *kept;
        // Cleared only once the old file is out of the way; after a failed rename the flag stays
        // and the next write tries again.
        m_needsSetAside = false;
    }
    // Recorded before saving, so once 5 is taken up, a late 4 is dropped even if saving 5 fails.
    m_written = sequence;
    auto saved = CleanupHistoryStore::save(entries, path);
    if (!saved)
        failed(saved.error());
    else
        SaveFailures::instance().setHistoryFailure(std::nullopt);
}

} // namespace orvanta

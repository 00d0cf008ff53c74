#include "state/session_manager.h"

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "sources/file_importer.h"
#include "sources/security_scoped_access_manager.h"
#include "state/app_state.h"
#include "state/session_file.h"
#include "state/session_writer.h"

#include <QDebug>
#include <QFile>

namespace orvanta {

namespace {

SecurityScopedAccessManager& accessOf(const SessionEnvironment& environment)
{
    return environment.accessManager ? *environment.accessManager
                                     : SecurityScopedAccessManager::shared();
}

SessionWriter& writerOf(const SessionEnvironment& environment)
{
    return environment.writer ? *environment.writer : SessionWriter::shared();
}

std::optional<SessionSnapshot> snapshotOf(const AppState& state,
                                          const SessionEnvironment& environment)
{
    // The registry's bookmarks only once there is something to save.
    if (state.photos().isEmpty() && state.leftPhotos().isEmpty() && state.rightPhotos().isEmpty())
        return std::nullopt;
    return SessionSnapshot::take(state, accessOf(environment).allBookmarks());
}

Decoded<SessionData> readSessionFile(const QString& path, bool& missing)
{
    missing = false;
    auto bytes = readRegularFile(path, SessionManager::maximumFileSize);
    if (!bytes) {
        missing = bytes.error().kind == FileReadError::Kind::notFound;
        return std::unexpected(json::invalidValue(QString(), bytes.error().message));
    }
    return decodeSession(*bytes);
}

} // namespace

QString SessionManager::sessionDirectory()
{
    return AppPaths::dataRoot();
}

QString SessionManager::sessionFilePath()
{
    const QString folder = sessionDirectory();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/session.json");
}

void SessionManager::saveSession(const AppState& state, const SessionEnvironment& environment)
{
    if (auto snapshot = snapshotOf(state, environment))
        writerOf(environment).enqueue(std::move(*snapshot), sessionFilePath());
}

void SessionManager::saveSessionAndWait(const AppState& state,
                                        const SessionEnvironment& environment)
{
    SessionWriter& writer = writerOf(environment);
    if (auto snapshot = snapshotOf(state, environment))
        writer.enqueue(std::move(*snapshot), sessionFilePath());
    writer.drain();
}

std::optional<SessionManager::SavedSessionSummary>
SessionManager::savedSessionSummary(const SessionEnvironment& environment)
{
    bool missing = false;
    auto data = readSessionFile(sessionFilePath(), missing);
    if (!data)
        return std::nullopt;
    SavedSessionSummary summary;
    summary.itemCount = data->referenceCount();
    summary.savedAt = data->savedAt;
    // Resolving here starts no access.
    const bool reachable =
        accessOf(environment)
            .hasReachableBookmark(data->fileSourceBookmarks.value_or(QList<QByteArray>()));
    summary.needsFileSourceAccess = !reachable && data->hasFileReferences();
    return summary;
}

void SessionManager::ensureFileSourceAccess(std::function<void(bool)> done,
                                            const SessionEnvironment& environment)
{
    const auto summary = savedSessionSummary(environment);
    if (!summary || !summary->needsFileSourceAccess) {
        done(true);
        return;
    }
    SecurityScopedAccessManager* access = &accessOf(environment);
    FileImporter::chooseFolders(
        QStringLiteral("Restore Orvanta Library"),
        QStringLiteral("Select the original folder containing your saved photos."),
        QStringLiteral("Restore"),
        [done = std::move(done), access](std::optional<QList<QUrl>> urls) {
            if (!urls || urls->isEmpty()) {
                done(false);
                return;
            }
            // A folder whose bookmark cannot be made is skipped.
            for (const QUrl& url : *urls)
                access->registerBookmark(url);
            done(true);
        });
}

void SessionManager::deleteSavedSession(const SessionEnvironment& environment)
{
    // A save still queued or being written would bring the file back.
    writerOf(environment).discardQueued();
    QFile::remove(sessionFilePath());
}

QString SessionManager::nothingRestoredText(bool hadFileReferences)
{
    return hadFileReferences
               ? QStringLiteral("None of the saved files are currently available. Reconnect the "
                                "original drive or folder, then try restoring again.")
               : QStringLiteral("None of the saved Photos Library items are available in the "
                                "current System Photo Library.");
}

} // namespace orvanta

/*
 * Queues saves of the app's photo lists to one session file and reads that file back for the
 * launch prompt and the folder-access request. Both save calls go through snapshotOf to the
 * writer, so three empty lists queue nothing. The reads go through readSavedSession, which sorts
 * failures into missing, unreadable and damaged; the launch check has a damaged file moved away,
 * while the other two reads leave it in place. A summary has two stages, an access check and a
 * count of what still exists, and the folder request needs just the first. What the calls share is
 * the file, the writer and the access registry.
 */
#include "state/session_manager.h"

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "common/new_file.h"
#include "sources/file_importer.h"
#include "sources/security_scoped_access_manager.h"
#include "state/app_state.h"
#include "state/session_file.h"
#include "state/session_references.h"
#include "state/session_writer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdio> // renameat2
#include <fcntl.h>
#include <unistd.h>

namespace orvanta {

namespace {

SecurityScopedAccessManager& accessOf(const SessionEnvironment& environment)
{
    // A manager or writer given in the environment wins over the shared one. These helpers hand
    // out a reference and take no ownership, so the object must outlive the work started with it.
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

// Moves the damaged file aside under a name of its own, never over another file. Only the file
// that was read is moved: a save that replaced it meanwhile stays where it is.
QString setAside(const QString& path, const std::optional<FileSnapshot>& read)
{
    // `read` is the snapshot taken before the file was read. If the path now gives a different
    // one, or there was none to begin with, nothing is moved and the empty result makes
    // damagedSessionText leave out the sentence about the kept copy.
    if (!read || FileSnapshot::of(path) != read)
        return QString();
    const QString folder = QFileInfo(path).path();
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = QFile::encodeName(path);
    // The stamp has a resolution of one second, so names can collide. The first try has no number,
    // then come "-2", "-3" and so on up to "-100", after which the file stays where it is.
    for (int n = 1; n <= 100; ++n) {
        const QString target = folder + QStringLiteral("/session-damaged-") + stamp +
                               (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) +
                               QStringLiteral(".json");
        const QByteArray to = QFile::encodeName(target);
        // RENAME_NOREPLACE makes the test for an existing target and the move a single step.
        // Testing for the name first and then renaming would leave a gap in which another file
        // could appear and be overwritten.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) ==
            0)
            return target;
        if (errno == EEXIST)
            continue;
        // EINVAL and ENOSYS mean the flag or the call itself is not supported, so the link
        // fallback is worth trying. Any other error would meet the next name too, so the loop
        // ends. The fallback keeps the same promise, since link fails with EEXIST on a taken name
        // and the loop then goes on to the next number.
        if (errno != EINVAL && errno != ENOSYS)
            return QString();
        // A file system that cannot refuse to replace: a second name, then the old one goes.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return target;
        }
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

SessionManager::SavedSessionSummary summaryBasics(const SessionData& data,
                                                  const SessionEnvironment& environment)
{
    SessionManager::SavedSessionSummary summary;
    summary.savedAt = data.savedAt;
    // Resolving here starts no access.
    const bool reachable =
        accessOf(environment)
            .hasReachableBookmark(data.fileSourceBookmarks.value_or(QList<QByteArray>()));
    // Access is asked for only when no saved bookmark is reachable and the session refers to
    // files. A session made up of photo library items alone never needs a folder, and one
    // reachable bookmark is enough to skip the question.
    summary.needsFileSourceAccess = !reachable && data.hasFileReferences();
    return summary;
}

SessionManager::SavedSessionSummary summaryOf(const SessionData& data,
                                              const SessionEnvironment& environment)
{
    SessionManager::SavedSessionSummary summary = summaryBasics(data, environment);
    // What a restore would bring back now, not what was saved: files deleted or trashed since
    // (a crash keeps the last save) and library items gone are not counted.
    summary.itemCount = SessionReferences::restorableCount(data, environment.library);
    return summary;
}

} // namespace

std::expected<SessionData, SessionManager::ReadFailure>
SessionManager::readSavedSession(bool setAside)
{
    const QString path = sessionFilePath();
    // Taken before the read, so that a save landing during or after it shows up as a difference in
    // setAside. A snapshot taken afterwards could describe the new, good file and get that one
    // moved away.
    const std::optional<FileSnapshot> before = FileSnapshot::of(path);
    ReadFailure failure;
    auto bytes = readRegularFile(path, maximumFileSize);
    if (!bytes) {
        failure.reason = bytes.error().message;
        // The kinds that return from inside the switch never reach the set-aside step, so the file
        // stays in place for a later try. An oversized file breaks out instead and is handled like
        // one that does not decode.
        switch (bytes.error().kind) {
        case FileReadError::Kind::notFound:
            failure.kind = ReadFailure::Kind::missing;
            return std::unexpected(failure);
        case FileReadError::Kind::tooLarge:
            failure.kind = ReadFailure::Kind::damaged;
            break;
        case FileReadError::Kind::notRegular:
        case FileReadError::Kind::unreadable:
            failure.kind = ReadFailure::Kind::unreadable;
            return std::unexpected(failure);
        }
    } else {
        auto decoded = decodeSession(*bytes);
        if (decoded)
            return std::move(*decoded);
        const DecodeError& error = decoded.error();
        failure.kind = ReadFailure::Kind::damaged;
        failure.reason = error.path.isEmpty() ? error.detail : error.userMessage();
    }
    // The bool parameter hides the free function of the same name, hence the qualified call.
    if (setAside)
        failure.setAsidePath = orvanta::setAside(path, before);
    return std::unexpected(failure);
}

QString SessionManager::unreadableSessionText(const QString& reason)
{
    QString text = QStringLiteral("The saved library could not be read: %1").arg(reason);
    if (!text.endsWith(u'.'))
        text.append(u'.');
    return text;
}

QString SessionManager::damagedSessionText(const QString& setAsidePath)
{
    const QString text = QStringLiteral("The saved library is damaged and could not be read.");
    if (setAsidePath.isEmpty())
        return text;
    const QFileInfo aside(setAsidePath);
    return text + QStringLiteral(" It was kept as \u201C%1\u201D in %2.")
                      .arg(aside.fileName(), QDir::toNativeSeparators(aside.path()));
}

QString SessionManager::sessionDirectory()
{
    return AppPaths::dataRoot();
}

QString SessionManager::sessionFilePath()
{
    const QString folder = sessionDirectory();
    // Without a folder the path is empty too; appending the name anyway would give "/session.json"
    // in the root of the file system.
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
    // The writer is drained even when there is no snapshot, because saves queued earlier may still
    // be waiting.
    SessionWriter& writer = writerOf(environment);
    if (auto snapshot = snapshotOf(state, environment))
        writer.enqueue(std::move(*snapshot), sessionFilePath());
    writer.drain();
}

std::optional<SessionManager::SavedSessionSummary>
SessionManager::savedSessionSummary(const SessionEnvironment& environment)
{
    auto data = readSavedSession(/*setAside=*/false);
    if (!data)
        return std::nullopt;
    return summaryOf(*data, environment);
}

void SessionManager::prepareLaunchOffer(AppState& state, std::function<void(LaunchOffer)> done,
                                        const SessionEnvironment& environment)
{
    struct Found {
        LaunchOffer offer;
        std::optional<QString> damage; // the user's text of a file set aside
    };
    // The worker gets its own copy of the environment, as the reference may not outlive this call.
    // The library is kept alive by its shared pointer, but the manager and writer are plain
    // pointers and must last until the worker is finished.
    QtConcurrent::run([environment] {
        Found found;
        auto data = readSavedSession(/*setAside=*/true);
        if (data) {
            found.offer.summary = summaryOf(*data, environment);
            // Files in a folder that cannot be reached count as 0, so the count alone would hide a
            // session that folder access could bring back. With 0 items and access needed, the
            // offer is still made.
            found.offer.offer =
                found.offer.summary.itemCount > 0 || found.offer.summary.needsFileSourceAccess;
        } else if (data.error().kind == ReadFailure::Kind::unreadable) {
            found.offer.offer = true; // offered with the plain text; the restore tells the rest
        } else if (data.error().kind == ReadFailure::Kind::damaged) {
            qInfo().noquote() << QStringLiteral("Failed to restore session: ") +
                                     data.error().reason;
            found.damage = damagedSessionText(data.error().setAsidePath);
        }
        return found;
    }).then(&state, [target = &state, done = std::move(done)](Found found) {
        // The error is stored before `done` runs, so the callback already finds it in `state`. For
        // a missing or damaged file `done` still runs, with an offer left at false.
        if (found.damage)
            target->setSessionRestoreError(*found.damage);
        if (done)
            done(found.offer);
    });
}

void SessionManager::ensureFileSourceAccess(std::function<void(bool)> done,
                                            const SessionEnvironment& environment)
{
    // Only whether access is needed: counting what can come back is the prompt's business.
    const auto data = readSavedSession(/*setAside=*/false);
    // With no usable file there is nothing to gain access to, so the answer is true as well. The
    // test of `data` has to come first, because the summary dereferences it. Unlike in
    // prepareLaunchOffer, `done` is called without a check and must not be empty.
    if (!data || !summaryBasics(*data, environment).needsFileSourceAccess) {
        done(true);
        return;
    }
    // The chooser's callback keeps this pointer rather than the environment, which may be gone by
    // the time the user answers.
    SecurityScopedAccessManager* access = &accessOf(environment);
    FileImporter::chooseFolders(
        QStringLiteral("Restore Orvanta Library"),
        QStringLiteral("Select the original folder containing your saved photos."),
        QStringLiteral("Restore"),
        [done = std::move(done), access](std::optional<QList<QUrl>> urls) {
            // No answer and an empty choice both count as cancelled.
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

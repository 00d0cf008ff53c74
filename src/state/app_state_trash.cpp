// Moving the marked photos to the Trash: library items through the Photos gateway, files
// through the desktop's Trash, then the list, the groups and the cleanup history.
#include "state/app_state.h"

#include "common/plural.h"
#include "common/sliding_window.h"
#include "common/uuid_text.h"
#include "platform/trash/trash_service.h"
#include "sources/hashing_service.h"
#include "sources/live_photo_pair.h"
#include "sources/photo_library_service.h"
#include "state/trash_file_check.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

namespace orvanta {

// One move to the Trash. The worker fills the outcome; the GUI thread reads it once the worker
// has finished.
struct AppState::TrashRun {
    PhotoList marked; // the marked list as taken at the start
    QList<qsizetype> libraryItems;
    QList<qsizetype> fileItems;
    std::shared_ptr<PhotoLibraryService> library;
    std::shared_ptr<TrashService> trash;
    // The listed photos and the identities their files were listed under (empty when those
    // may be out of date); released by the worker once read.
    PhotoList listed;
    QHash<QString, ListedFile> identities;

    std::optional<PhotoLibraryDeletionResult> libraryResult;
    std::optional<PhotoLibraryError> libraryError;
    QSet<QString> removedLibraryIDs;
    QSet<QString> movedFileIDs;
    // The files left where they were, by their position in fileItems.
    QHash<qsizetype, TrashFailure> refusedFiles;
    // The movie of a Live Photo goes with its still, once the still has gone.
    struct Movie {
        qsizetype still = 0; // position in fileItems
        QString path;
        TrashFileFacts facts;
    };
    QList<Movie> movies;
    std::int64_t movedMovieBytes = 0;
    QList<std::pair<qsizetype, TrashFailure>> refusedMovies; // position in movies → why

    void work();
    void moveFiles();
};

void AppState::TrashRun::work()
{
    if (!libraryItems.isEmpty()) {
        // What goes is what the user reviewed: an asset whose files changed since it was
        // fetched (a photo edited or grown, a Live Photo's movie replaced) stays and is reported.
        QList<PhotoItem> reviewed;
        reviewed.reserve(libraryItems.size());
        for (qsizetype index : std::as_const(libraryItems))
            reviewed.append(marked[index]);
        auto result = library->deleteReviewedAssets(reviewed);
        if (result) {
            for (qsizetype index : std::as_const(libraryItems)) {
                const PhotoItem& item = marked[index];
                if (result->deletedIDs.contains(*item.assetIdentifier) ||
                    result->missingIDs.contains(*item.assetIdentifier))
                    removedLibraryIDs.insert(item.id);
            }
            libraryResult = std::move(*result);
        } else {
            libraryError = result.error();
        }
    }

    if (!fileItems.isEmpty())
        moveFiles();
    listed = {};
    identities = {};
}

void AppState::TrashRun::moveFiles()
{
    QStringList paths;
    paths.reserve(fileItems.size());
    for (qsizetype index : std::as_const(fileItems))
        paths.append(marked[index].fileURL->toLocalFile());

    // Where each file is now, found a few at a time: only files still as they were compared go
    // on; a file whose status alone moved is read to see that its bytes did not.
    const auto width = static_cast<std::size_t>(std::max(1, trash->concurrentMoves()));
    std::vector<std::optional<TrashFileFacts>> checked(static_cast<std::size_t>(paths.size()));
    std::vector<std::optional<FileIdentity>> found(checked.size());
    std::vector<std::optional<TrashFailure>> refused(checked.size());
    std::vector<std::optional<Movie>> movieOf(checked.size());
    const HashingService hashing;
    runSlidingWindow(
        found.size(), width,
        [&](std::size_t i) {
            const PhotoItem& item = marked[fileItems[static_cast<qsizetype>(i)]];
            const QString& path = paths[static_cast<qsizetype>(i)];
            if (!item.fileURL->isLocalFile()) {
                refused[i] = TrashFailure(QStringLiteral("not a file on this computer"));
                return;
            }
            auto facts = checkFileForTrash(item, path, hashing);
            if (!facts) {
                refused[i] = std::move(facts.error());
                return;
            }
            checked[i] = *facts;
            if (item.mediaType == PhotoItem::MediaType::livePhoto) {
                const QString movie = LivePhotoPair::joinedMovie(path);
                if (const auto movieFacts =
                        movie.isEmpty() ? std::nullopt : std::optional(trashFileFacts(movie));
                    movieFacts && *movieFacts)
                    movieOf[i] = Movie{static_cast<qsizetype>(i), movie, **movieFacts};
            }
            // The canonical path known from the listing serves while the file is the one
            // listed; resolving each path again costs a lookup per folder of it.
            const auto known = identities.constFind(item.id);
            if (known != identities.cend() && known->identity.inode == facts->inode())
                found[i] = FileIdentity{known->identity.path, facts->inode()};
            else
                found[i] = FileIdentity{QFileInfo(path).canonicalFilePath(), facts->inode()};
        },
        [](std::size_t) {});

    // A marked path that reaches the file of a photo that stays (a link, a bind mount, another
    // spelling of its path) is left alone: it is a file the user keeps.
    QSet<QString> goingPaths;
    QSet<FileInode> goingInodes;
    for (const auto& identity : found)
        if (identity) {
            goingPaths.insert(identity->path);
            goingInodes.insert(*identity->inode);
        }
    QSet<QString> going = removedLibraryIDs;
    for (qsizetype index : std::as_const(fileItems))
        going.insert(marked[index].id);
    QSet<QString> sharedPaths;
    QSet<FileInode> sharedInodes;
    QSet<QString> stayingPaths;
    for (const PhotoItem& item : std::as_const(listed)) {
        if (!item.fileURL || going.contains(item.id))
            continue;
        stayingPaths.insert(item.fileURL->toLocalFile());
        const auto known = identities.constFind(item.id);
        const FileIdentity identity =
            known != identities.cend() ? known->identity : FileIdentity::of(*item.fileURL);
        if (goingPaths.contains(identity.path))
            sharedPaths.insert(identity.path);
        if (identity.inode && goingInodes.contains(*identity.inode))
            sharedInodes.insert(*identity.inode);
    }
    listed = {};
    identities = {};
    // A movie listed as a photo of its own that stays is the user's to keep.
    for (auto& movie : movieOf)
        if (movie && stayingPaths.contains(movie->path))
            movie.reset();

    // Right before each move the file is looked at once more.
    const RecycleOutcome outcome =
        trash->recycleNow(paths, [&](qsizetype i) -> std::optional<TrashFailure> {
            const auto k = static_cast<std::size_t>(i);
            if (refused[k])
                return refused[k];
            const FileIdentity& identity = *found[k];
            if (sharedPaths.contains(identity.path) || sharedInodes.contains(*identity.inode))
                return TrashFailure(QStringLiteral("also the file of a photo that stays"));
            return stillAsChecked(paths[i], *checked[k]);
        });
    QStringList moviePaths;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (outcome.moved.contains(paths[i])) {
            movedFileIDs.insert(marked[fileItems[i]].id);
            if (auto& movie = movieOf[static_cast<std::size_t>(i)]) {
                moviePaths.append(movie->path);
                movies.append(std::move(*movie));
            }
        } else if (const auto failure = outcome.refused.constFind(paths[i]);
                   failure != outcome.refused.cend()) {
            refusedFiles.insert(i, *failure);
        }
    }
    if (moviePaths.isEmpty())
        return;
    // A still that stays keeps its movie; a movie that cannot follow its still is reported.
    const RecycleOutcome movieOutcome = trash->recycleNow(
        moviePaths, [&](qsizetype i) { return stillAsChecked(moviePaths[i], movies[i].facts); });
    for (qsizetype i = 0; i < movies.size(); ++i) {
        if (movieOutcome.moved.contains(moviePaths[i]))
            movedMovieBytes += movies[i].facts.stamp.size;
        else
            refusedMovies.append(
                {i, movieOutcome.refused.value(
                        moviePaths[i], TrashFailure(QStringLiteral("could not be moved")))});
    }
}

void AppState::setIsTrashing(bool value)
{
    if (m_isTrashing == value)
        return;
    m_isTrashing = value;
    Q_EMIT isTrashingChanged();
}

void AppState::setTrashService(std::shared_ptr<TrashService> service)
{
    m_trashService = service ? std::move(service) : TrashService::system();
}

void AppState::setPhotoLibraryServiceFactory(PhotoLibraryServiceFactory factory)
{
    m_photoLibraryServiceFactory = std::move(factory);
}

std::shared_ptr<PhotoLibraryService> AppState::makePhotoLibraryService() const
{
    return m_photoLibraryServiceFactory ? m_photoLibraryServiceFactory()
                                        : std::make_shared<PhotoLibraryService>();
}

QFuture<int> AppState::trashMarked()
{
    PhotoIDSet ids;
    for (const PhotoItem& item : markedPhotos())
        ids.insert(item.id);
    return trashMarked(ids);
}

QFuture<int> AppState::trashMarked(const PhotoIDSet& ids)
{
    if (m_isTrashing)
        return QtFuture::makeReadyFuture(0);
    setLastTrashError(std::nullopt);
    m_lastTrashRefusals.clear();

    auto run = std::make_shared<TrashRun>();
    for (const PhotoItem& item : markedPhotos()) {
        if (!ids.contains(item.id))
            continue;
        // The listed record carries what the file was compared as (its stamp and hash).
        const PhotoItem* listedItem = photoWithID(item.id);
        run->marked.append(listedItem ? *listedItem : item);
    }
    if (run->marked.isEmpty())
        return QtFuture::makeReadyFuture(0);

    for (qsizetype i = 0; i < run->marked.size(); ++i) {
        const PhotoItem& item = run->marked.at(i);
        if (item.assetIdentifier)
            run->libraryItems.append(i);
        else if (item.fileURL)
            run->fileItems.append(i);
    }
    if (!run->libraryItems.isEmpty())
        run->library = makePhotoLibraryService();
    if (!run->fileItems.isEmpty()) {
        run->trash = m_trashService;
        run->listed = m_photos;
        if (!m_dedupIndexesStale)
            run->identities = m_listedFiles;
    }
    setIsTrashing(true);

    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    // The watcher dies with the state: the outcome of a move that ends after the state is gone
    // is dropped, and the promise cancels the caller's future.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, run, promise] {
        watcher->deleteLater();
        const int removed = applyTrashOutcome(*run);
        setIsTrashing(false);
        const auto finish = [promise, removed] {
            promise->addResult(removed);
            promise->finish();
        };
        if (removed == 0) {
            finish();
            return;
        }
        // The history file is written on a worker (a synced write can take long); the move is
        // reported done once its entry is on disk.
        auto* written = new QFutureWatcher<void>(this);
        connect(written, &QFutureWatcher<void>::finished, this, [written, finish] {
            written->deleteLater();
            finish();
        });
        written->setFuture(saveCleanupHistoryInBackground());
    });
    watcher->setFuture(QtConcurrent::run([run] { run->work(); }));
    return promise->future();
}

int AppState::applyTrashOutcome(const TrashRun& run)
{
    qsizetype libraryFailures = 0;
    if (run.libraryError) {
        setLastTrashError(run.libraryError->localizedDescription);
        libraryFailures = run.libraryItems.size();
    } else if (run.libraryResult) {
        if (auto message = deletionFailureMessage(run.libraryResult->failedIDs,
                                                  run.libraryResult->errorMessages))
            setLastTrashError(*message);
        libraryFailures = run.libraryResult->failedIDs.size();
    }
    qsizetype fileFailures = 0;
    PhotoIDSet vanished;
    for (qsizetype i = 0; i < run.fileItems.size(); ++i) {
        const PhotoItem& item = run.marked[run.fileItems[i]];
        if (run.movedFileIDs.contains(item.id))
            continue;
        ++fileFailures;
        const auto failure = run.refusedFiles.constFind(i);
        const QUrl& url = *item.fileURL;
        TrashRefusal refusal{item.id, url.isLocalFile() ? url.toLocalFile() : url.toString(),
                             failure != run.refusedFiles.cend()
                                 ? *failure
                                 : TrashFailure(QStringLiteral("could not be moved"))};
        if (refusal.failure.reason == TrashFailure::Reason::noLongerExists)
            vanished.insert(item.id);
        m_lastTrashRefusals.append(std::move(refusal));
    }
    for (const auto& [movie, failure] : run.refusedMovies) {
        ++fileFailures;
        m_lastTrashRefusals.append(
            TrashRefusal{run.marked[run.fileItems[run.movies[movie].still]].id,
                         run.movies[movie].path, failure});
    }
    if (!vanished.isEmpty())
        noteMissingPhotos(vanished);

    if (libraryFailures > 0) {
        if (!m_lastTrashError)
            setLastTrashError(
                counted(libraryFailures, u"Photos Library item", u"Photos Library items") +
                QStringLiteral(" could not be deleted. These items may be in a "
                               "shared/synced library or restricted by Photos."));
    } else if (fileFailures > 0) {
        setLastTrashError(counted(fileFailures, u"file", u"files") +
                          QStringLiteral(" could not be moved to Trash."));
    }

    const PhotoIDSet removed = run.removedLibraryIDs + run.movedFileIDs;
    if (removed.isEmpty())
        return 0;
    std::int64_t spaceFreed = run.movedMovieBytes;
    for (const PhotoItem& item : run.marked)
        if (removed.contains(item.id))
            spaceFreed += item.fileSize;
    removePhotos(removed);

    CleanupResult result;
    result.id = newUuidText();
    result.date = QDateTime::currentDateTimeUtc();
    result.category = CleanupCategory::duplicates;
    result.itemsRemoved = removed.size();
    result.spaceFreed = spaceFreed;
    result.details =
        QStringLiteral("Trashed ") + QString::number(removed.size()) + QStringLiteral(" photos");
    recordCleanupResult(result);
    return static_cast<int>(removed.size());
}

} // namespace orvanta

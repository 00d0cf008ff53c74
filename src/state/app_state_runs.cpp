// Comparison runs: starting, following the engine's progress, finishing and stopping.
#include "state/app_state.h"

#include "common/shared_stretches.h"
#include "comparison/comparison_engine.h"
#include "sources/photo_library_service.h"
#include "sources/thumbnail_cache.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <stop_token>
#include <thread>

namespace orvanta {

namespace {

constexpr int kProgressIntervalMs = 100;
constexpr qsizetype kHashStretch = 4096;
constexpr qsizetype kGroupStretch = 1024;
constexpr int kHelpers = 3;

bool isVideo(const PhotoItem& item)
{
    return item.mediaType == PhotoItem::MediaType::video;
}

// A list of its own with the same items: later writes into either list copy nothing.
PhotoList ownCopy(const PhotoList& list, bool withoutVideos)
{
    PhotoList copy;
    copy.reserve(list.size());
    for (const PhotoItem& item : list)
        if (!withoutVideos || !isVideo(item))
            copy.append(item);
    return copy;
}

// Drops the members no longer listed (`listedAt` gives a listed photo's position in `listed`,
// -1 for one listed elsewhere, nothing for one gone), locks and unmarks copies of photos
// locked in the list, and forgets a best photo that is no longer a member.
template <class ListedAt>
void keepListedMembers(PhotoGroup& group, const PhotoList& listed, const ListedAt& listedAt)
{
    bool bestPresent = !group.bestPhotoID.has_value();
    bool someGone = false;
    for (qsizetype p = 0; p < group.photos.size(); ++p) {
        const PhotoItem& copy = std::as_const(group.photos)[p];
        const std::optional<qsizetype> position = listedAt(copy.id);
        if (!position) {
            someGone = true;
            continue;
        }
        if (group.bestPhotoID && copy.id == *group.bestPhotoID)
            bestPresent = true;
        // The copies carry the list's marks and locks as they are now, not as the run took them.
        if (*position >= 0) {
            const PhotoItem& now = listed.at(*position);
            const bool marked = now.isMarked && !now.isLocked;
            if (copy.isMarked != marked || copy.isLocked != now.isLocked) {
                PhotoItem& writable = group.photos[p];
                writable.isMarked = marked;
                writable.isLocked = now.isLocked;
            }
        }
    }
    if (someGone)
        group.photos.removeIf([&](const PhotoItem& item) { return !listedAt(item.id); });
    if (!bestPresent)
        group.bestPhotoID.reset();
}

} // namespace

// What one run owns for its lifetime. The engine outlives it only as lastComparisonEngine.
struct AppState::ComparisonRun {
    ComparisonMode mode = ComparisonMode::similarPhotos;
    ComparisonSettings settings;
    bool followsProgress = false; // copies the engine's progress and, at the end, its hashes
    bool leftVsRight = false;     // compares `input` (left) against `right`
    bool withoutVideos = false;
    // The input as taken at the start. It shares its items' storage with the state's lists
    // until a worker has made lists of its own: the engine keeps its input for regrouping,
    // and writing into a list that still shares it would copy the whole list on this thread.
    PhotoList input;
    PhotoList right;
    qsizetype inputCount = 0;

    ComparisonEnginePtr engine;
    std::shared_ptr<PhotoLibraryService> library;
    std::shared_ptr<ThumbnailCache> thumbnails;
    TaskHandlePtr task;
    TaskHandlePtr progressTask;
    QPointer<QTimer> progressTimer;
    // Cancelling the run's handle stops the engine's work where it stands.
    std::optional<std::stop_callback<std::function<void()>>> stopsEngine;

    void stopFollowingProgress()
    {
        if (progressTask)
            progressTask->cancel();
        if (progressTimer)
            progressTimer->deleteLater();
    }
};

void AppState::setComparisonEngineFactory(ComparisonEngineFactory factory)
{
    m_comparisonEngineFactory = std::move(factory);
}

void AppState::cancelComparisonTasks()
{
    if (m_currentProgressTask)
        m_currentProgressTask->cancel();
    setCurrentProgressTask(nullptr);
    if (m_currentComparisonTask)
        m_currentComparisonTask->cancel();
    setCurrentComparisonTask(nullptr);
}

void AppState::startComparison(ComparisonMode mode)
{
    if (m_currentProgressTask)
        m_currentProgressTask->cancel();
    setCurrentProgressTask(nullptr);
    // The handle itself is replaced once the new run is made.
    if (m_currentComparisonTask)
        m_currentComparisonTask->cancel();

    // The new groups replace the ones the marks were made in, and the question before a run
    // said so: the marks go, so that no group of the new run starts out marked.
    unmarkAll();
    ComparisonSettings settings = m_comparisonSettings;
    settings.mode = mode;
    setComparisonSettings(settings);
    setIsComparing(true);
    setIsReviewingSmartCleanup(false);
    setCleanupSummary(std::nullopt);
    setComparisonProgress(0);
    setPhotosProcessed(0);

    // The input is the list as it is now; later changes do not reach the run.
    auto run = std::make_shared<ComparisonRun>();
    run->mode = mode;
    run->settings = settings;
    run->followsProgress = true;
    run->withoutVideos = mode == ComparisonMode::similarPhotos;
    run->input = m_photos;
    run->inputCount = run->withoutVideos
                          ? std::count_if(m_photos.cbegin(), m_photos.cend(),
                                          [](const PhotoItem& p) { return !isVideo(p); })
                          : m_photos.size();
    setTotalPhotosToProcess(static_cast<int>(run->inputCount));
    setComparisonPhase(QStringLiteral("Preparing comparison…"));
    setGroups({});
    setCurrentScreen(Screen::results);
    launchComparison(run);
}

void AppState::compareFromSheet()
{
    cancelComparisonTasks();
    unmarkAll();
    setCurrentScreen(Screen::results);
    setIsComparing(true);

    auto run = std::make_shared<ComparisonRun>();
    run->settings = m_comparisonSettings;
    run->mode = run->settings.mode;
    if (m_operatingMode == OperatingMode::sideToSide) {
        run->leftVsRight = true;
        run->input = m_leftPhotos;
        run->right = m_rightPhotos;
    } else {
        run->input = m_photos;
    }
    run->inputCount = run->input.size() + run->right.size();
    launchComparison(run);
}

void AppState::launchComparison(std::shared_ptr<ComparisonRun> run)
{
    run->task = std::make_shared<TaskHandle>();
    setCurrentComparisonTask(run->task);

    if (run->followsProgress) {
        run->progressTask = std::make_shared<TaskHandle>();
        setCurrentProgressTask(run->progressTask);
        auto* timer = new QTimer(this);
        timer->setInterval(kProgressIntervalMs);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, timer, run] {
            if (run->progressTask->isCancelled()) {
                timer->stop();
                timer->deleteLater();
                return;
            }
            if (run->engine)
                copyProgress(*run->engine);
        });
        run->progressTimer = timer;
        timer->start();
    }

    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, run] {
        watcher->deleteLater();
        if (!run->task->isCancelled() && m_currentComparisonTask == run->task)
            startEngine(run);
        else
            run->stopFollowingProgress();
    });
    watcher->setFuture(QtConcurrent::run([run] {
        run->input = ownCopy(run->input, run->withoutVideos);
        run->right = ownCopy(run->right, false);
    }));
}

void AppState::startEngine(const std::shared_ptr<ComparisonRun>& run)
{
    run->engine = m_comparisonEngineFactory ? m_comparisonEngineFactory()
                                            : std::make_shared<ComparisonEngine>();
    run->library = makePhotoLibraryService();
    run->thumbnails = std::make_shared<ThumbnailCache>();

    const QFuture<GroupList> result =
        run->leftVsRight
            ? run->engine->compareLeftVsRight(run->input, run->right, run->settings, run->library,
                                              run->thumbnails)
            : run->engine->compare(run->input, run->settings, run->library, run->thumbnails);
    run->input = {};
    run->right = {};
    if (const auto& engineTask = run->engine->currentTask()) {
        std::stop_source engineStop = engineTask->stop;
        run->stopsEngine.emplace(run->task->stopToken(),
                                 [engineStop]() mutable { engineStop.request_stop(); });
    }

    // The watcher dies with the state, and with it the run: a result that arrives after the
    // state is gone is dropped.
    auto* watcher = new QFutureWatcher<GroupList>(this);
    connect(watcher, &QFutureWatcher<GroupList>::finished, this, [this, watcher, run] {
        watcher->deleteLater();
        run->stopFollowingProgress();
        const QFuture<GroupList> future = watcher->future();
        if (run->task->isCancelled() || m_currentComparisonTask != run->task ||
            future.isCanceled() || future.resultCount() == 0)
            return;
        finishRun(run, future.result());
    });
    watcher->setFuture(result);
}

void AppState::finishRun(const std::shared_ptr<ComparisonRun>& run, const GroupList& groups)
{
    if (run->leftVsRight)
        finishComparison(groups, {}, {&m_leftPhotos, &m_rightPhotos});
    else
        finishComparison(groups, run->followsProgress ? run->engine->computedHashes()
                                                      : QHash<QString, QString>{});
    // Regrouping at another matching level needs the engine of a similar-photo run. The
    // sheet's run reads the mode again at its end.
    const ComparisonMode mode = run->followsProgress ? run->mode : m_comparisonSettings.mode;
    if (mode == ComparisonMode::similarPhotos)
        setLastComparisonEngine(run->engine);
    if (run->followsProgress) {
        setComparisonProgress(1.0);
        setPhotosProcessed(static_cast<int>(run->inputCount));
        setComparisonPhase(QString());
    }
    setIsComparing(false);
}

void AppState::prepareRegrouping()
{
    const bool similar = std::any_of(m_groups.cbegin(), m_groups.cend(), [](const PhotoGroup& g) {
        return g.comparisonMode == ComparisonMode::similarPhotos;
    });
    if (m_lastComparisonEngine || m_isComparing || !similar)
        return;
    ComparisonSettings settings = m_comparisonSettings;
    settings.mode = ComparisonMode::similarPhotos;
    auto engine = m_comparisonEngineFactory ? m_comparisonEngineFactory()
                                            : std::make_shared<ComparisonEngine>();
    const QFuture<GroupList> result =
        engine->compare(ownCopy(m_photos, true), settings, makePhotoLibraryService(),
                        std::make_shared<ThumbnailCache>());
    // Only the groups that were there when it started may take the engine: a new comparison
    // or regrouping stores groups of its own.
    const quint64 started = m_resultsGeneration;
    auto* watcher = new QFutureWatcher<GroupList>(this);
    connect(watcher, &QFutureWatcher<GroupList>::finished, this, [this, watcher, engine, started] {
        watcher->deleteLater();
        if (watcher->future().isCanceled() || m_resultsGeneration != started ||
            m_lastComparisonEngine || m_isComparing)
            return;
        setLastComparisonEngine(engine);
    });
    watcher->setFuture(result);
}

void AppState::copyProgress(const ComparisonEngine& engine)
{
    setComparisonProgress(engine.progress());
    setPhotosProcessed(static_cast<int>(engine.photosProcessed()));
    setTotalPhotosToProcess(static_cast<int>(engine.totalPhotos()));
    setComparisonETA(engine.estimatedTimeRemaining());
    setComparisonPhase(engine.currentPhase());
}

void AppState::finishComparison(GroupList groups, const QHash<QString, QString>& hashes,
                                const QList<const PhotoList*>& alsoListed, bool groupsListed)
{
    // One walk over the groups, in stretches on several threads, each writing its own groups:
    // photos that left the list while the run went on leave the groups too, and copies of
    // photos locked in the list meanwhile are locked and unmarked.
    QSet<QString> otherListed;
    for (const PhotoList* list : alsoListed)
        for (const PhotoItem& item : *list)
            otherListed.insert(item.id);
    const auto keepListed = [&](GroupList& kept) {
        const QHash<QString, qsizetype>& positions = m_markIndex.photoPositions(m_photos);
        const PhotoList& listed = m_photos;
        const auto listedAt = [&](const QString& id) -> std::optional<qsizetype> {
            const auto found = positions.constFind(id);
            if (found != positions.cend())
                return *found;
            return otherListed.contains(id) ? std::optional<qsizetype>(-1) : std::nullopt;
        };
        PhotoGroup* writable = kept.data();
        forEachStretch(kept.size(), kGroupStretch, kHelpers,
                       [&](qsizetype, qsizetype begin, qsizetype end) {
                           for (qsizetype g = begin; g < end; ++g)
                               keepListedMembers(writable[g], listed, listedAt);
                       });
        kept.removeIf([](const PhotoGroup& group) { return group.photos.size() < 2; });
    };
    if (!groupsListed)
        keepListed(groups);

    // The hashes go into the list as it is now, in one change; a long list in stretches on
    // several threads, each writing its own photos. Meanwhile a thread of its own indexes the
    // groups, reading only them and the locks of the list (a shared list is copied first).
    std::atomic<bool> hashed = false;
    if (!hashes.isEmpty())
        detachInStretches(m_photos, kHashStretch, kHelpers);
    PhotoItem* items = hashes.isEmpty() ? nullptr : m_photos.data();
    const QHash<QString, qsizetype>& positions = m_markIndex.photoPositions(m_photos);
    MarkIndex::GroupIndex index;
    {
        std::jthread indexer([&] {
            index = MarkIndex::indexGroups(
                groups, [&](const QString& id) { return positions.contains(id); });
        });
        if (items)
            forEachStretch(m_photos.size(), kHashStretch, kHelpers,
                           [&](qsizetype, qsizetype begin, qsizetype end) {
                               for (qsizetype i = begin; i < end; ++i) {
                                   const auto found = hashes.constFind(items[i].id);
                                   if (found == hashes.cend() || items[i].sha256 == *found)
                                       continue;
                                   items[i].sha256 = *found;
                                   hashed = true;
                               }
                           });
    }
    const quint64 announced = m_announcements;
    if (hashed) {
        m_markIndex.marksChanged();
        announcePhotos();
    }
    if (m_announcements == announced + (hashed ? 1 : 0)) {
        storeGroups(std::move(groups), std::move(index));
        return;
    }
    // A listener changed the list or the groups meanwhile: the groups follow the list as it is
    // now, indexed against it.
    keepListed(groups);
    storeGroups(std::move(groups));
}

void AppState::stopComparison()
{
    cancelComparisonTasks();
    setIsComparing(false);
    setComparisonProgress(0);
    setComparisonETA(0);
    setPhotosProcessed(0);
    setTotalPhotosToProcess(0);
    setComparisonPhase(QString());
}

} // namespace orvanta

/*
 * Carries a comparison from the engine's thread to a pool thread and brings its progress and
 * groups back as queued calls. compare() resets the observable fields, then startRun() numbers the
 * run and starts its body on the pool. Progress calls made by the body travel through the shared
 * link, which outlives the engine if a worker still holds it. On arrival a run's id is checked
 * against the active one, so progress of a superseded run is ignored while its caller still
 * receives the groups. The pairs and photos left in the fields are what regroup() works from.
 */
#include "comparison/comparison_engine.h"

#include "common/observable.h"
#include "comparison/comparison_analysis_cache.h"
#include "comparison/group_builder.h"
#include "comparison/image_features.h"
#include "comparison/pair_scoring.h"
#include "comparison/similar_photos.h"
#include "sources/hashing_service.h"
#include "sources/photo_library_service.h"
#include "sources/thumbnail_cache.h"

#include <QPromise>
#include <QThreadPool>

#include <mutex>

namespace orvanta {

namespace {

// Runs wait on their own parallel work, so they get threads of their own rather than slots
// of the global pool.
QThreadPool& runPool()
{
    // Created on first use and shared by all engines. At program exit its destructor waits for
    // runs still working.
    static QThreadPool pool;
    return pool;
}

} // namespace

// The way from a run's worker back to its engine. The engine detaches it when it is
// destroyed; a post made while attached is queued to the engine's thread, and Qt drops queued
// calls of an object that is destroyed before they run.
class ComparisonEngine::Link {
public:
    explicit Link(ComparisonEngine* engine)
        : m_engine(engine)
    {
    }

    // `apply(engine, isCurrentRun)` on the engine's thread.
    template <class F>
    void post(std::uint64_t runId, F apply)
    {
        // Held until the call is queued: the engine's destructor has to take the same lock in
        // detach(), so the pointer stays valid between the null check and invokeMethod.
        std::lock_guard lock(m_mutex);
        if (!m_engine)
            return;
        ComparisonEngine* engine = m_engine;
        QMetaObject::invokeMethod(
            engine,
            [engine, runId, apply = std::move(apply)]() mutable {
                // Compared on delivery, not when posted. If run 1 has queued calls and run 2 then
                // starts, the active id is 2 and those calls arrive as not current. Both this read
                // and the write in startRun() happen on the engine's thread, so the id needs no
                // lock.
                apply(*engine, engine->m_activeRunId == runId);
            },
            Qt::QueuedConnection);
    }

    // Waits for a post in progress; later posts return early and destroy their callable unrun.
    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_engine = nullptr;
    }

private:
    std::mutex m_mutex;
    // Guarded by m_mutex; null once the engine is being destroyed.
    ComparisonEngine* m_engine;
};

// A run's progress, applied to the engine's fields in call order while the run is current.
class EngineProgress : public ComparisonProgress {
public:
    EngineProgress(std::shared_ptr<ComparisonEngine::Link> link, std::uint64_t runId)
        : m_link(std::move(link))
        , m_runId(runId)
    {
    }

    void setCurrentPhase(const QString& phase) override
    {
        // Captured by value, as are the other arguments below, because the call runs after the
        // worker has moved on and the reference may be gone.
        apply([phase](ComparisonEngine& e) { e.setCurrentPhase(phase); });
    }
    void setTotalPhotos(std::int64_t total) override
    {
        apply([total](ComparisonEngine& e) { e.setTotalPhotos(total); });
    }
    void setPhotosProcessed(std::int64_t processed) override
    {
        apply([processed](ComparisonEngine& e) { e.setPhotosProcessed(processed); });
    }
    void setProgress(double progress) override
    {
        apply([progress](ComparisonEngine& e) { e.setProgress(progress); });
    }
    void restartClock() override
    {
        // The clock is read when the call is delivered, so the engine's clock function is used on
        // its own thread and the start includes any delay in the queue.
        apply([](ComparisonEngine& e) { e.setStartTime(e.now()); });
    }
    void updateEstimatedTimeRemaining() override
    {
        // Works from the counts that earlier calls in the queue have already stored, so the body
        // should publish its processed count first.
        apply([](ComparisonEngine& e) { e.updateEstimatedTimeRemaining(); });
    }
    void setPairwiseSimilarities(const ScoredPairs& pairs) override
    {
        apply([pairs](ComparisonEngine& e) { e.setPairwiseSimilarities(pairs); });
    }
    void addComputedHashes(const QList<QPair<QString, QString>>& hashes) override
    {
        apply([hashes](ComparisonEngine& e) { e.addComputedHashes(hashes); });
    }

private:
    // Wraps a field write so that it is skipped when the run is no longer current at delivery.
    template <class F>
    void apply(F write)
    {
        m_link->post(m_runId, [write = std::move(write)](ComparisonEngine& engine, bool current) {
            if (current)
                write(engine);
        });
    }

    std::shared_ptr<ComparisonEngine::Link> m_link;
    std::uint64_t m_runId;
};

ComparisonEngine::ComparisonEngine(QObject* parent)
    : QObject(parent)
    , m_hashingService(std::make_shared<HashingService>())
    , m_link(std::make_shared<Link>(this))
    , m_featurePhase(imageFeaturePhase())
    , m_analysisCache(&ComparisonAnalysisCache::shared())
{
}

// Detaches while the engine is still whole. A run in progress is neither stopped nor waited for;
// its body goes on and its later posts go nowhere.
ComparisonEngine::~ComparisonEngine()
{
    m_link->detach();
}

QFuture<QList<PhotoGroup>> ComparisonEngine::compare(QList<PhotoItem> photos,
                                                     const ComparisonSettings& settings,
                                                     std::shared_ptr<PhotoLibraryService> library,
                                                     std::shared_ptr<ThumbnailCache> thumbnailCache)
{
    // Filtered before the total and the stored photo list are set, so both describe what is really
    // compared: 10 items with 3 videos give a total of 7.
    if (settings.mode == ComparisonMode::similarPhotos)
        photos.removeIf(
            [](const PhotoItem& photo) { return photo.mediaType == PhotoItem::MediaType::video; });

    setIsRunning(true);
    setProgress(0);
    setPhotosProcessed(0);
    setTotalPhotos(photos.size());
    setStartTime(now());
    setPairwiseSimilarities({});
    setComputedHashes({});
    // Keeps a copy before the list is moved into the body below; regroup() needs the same photos
    // in the same order as the stored pairs.
    setLastComparedPhotos(photos);
    setLastMode(settings.mode);

    return startRun([photos = std::move(photos), settings](
                        ComparisonRunContext& run) { return runComparison(photos, settings, run); },
                    true, std::move(library), std::move(thumbnailCache));
}

QFuture<QList<PhotoGroup>>
ComparisonEngine::startRun(RunBody body, bool clearPhaseAtEnd,
                           std::shared_ptr<PhotoLibraryService> library,
                           std::shared_ptr<ThumbnailCache> thumbnailCache)
{
    // Ids start at 1, so the initial active id of 0 matches no run. Making the new id active cuts
    // off an older run's progress at once but does not request its stop.
    const std::uint64_t runId = ++m_runCount;
    m_activeRunId = runId;
    auto promise = std::make_shared<QPromise<QList<PhotoGroup>>>();
    // Started before the future is handed out, so that dropping the promise unfinished cancels
    // that future.
    promise->start();
    RunTask task{runId, promise->future(), std::stop_source()};

    // The services, feature phase and thread count are captured here on the engine's thread.
    // Replacing them through a setter later affects the next run, not this one.
    runPool().start([link = m_link, runId, promise, clearPhaseAtEnd, body = std::move(body),
                     stop = task.stop.get_token(), hashing = m_hashingService,
                     cache = m_analysisCache, featurePhase = m_featurePhase,
                     threads = m_pairThreads, library = std::move(library),
                     thumbnailCache = std::move(thumbnailCache)]() mutable {
        // This object and the context live on the worker's stack, so the body must not leave
        // anything using them after it returns.
        EngineProgress progress(link, runId);
        ComparisonRunContext run{.progress = progress,
                                 .stop = stop,
                                 .hashingService = hashing,
                                 .analysisCache = cache,
                                 .library = library,
                                 .thumbnailCache = thumbnailCache,
                                 .featurePhase = featurePhase,
                                 .pairThreads = threads};
        QList<PhotoGroup> groups = body(run);
        // The result is handed over on the engine's thread after every progress write of the
        // run. When the engine is gone the promise is dropped, which cancels the caller's
        // future instead of leaving it waiting.
        link->post(runId, [promise, clearPhaseAtEnd, groups = std::move(groups)](
                              ComparisonEngine& engine, bool current) mutable {
            // The fields are settled before the promise finishes, so whoever reacts to the
            // finished future already sees isRunning as false. A superseded run must not touch
            // them, since they now describe the newer run.
            if (current) {
                engine.setIsRunning(false);
                if (clearPhaseAtEnd)
                    engine.setCurrentPhase(QString());
            }
            // Outside the check on purpose: the caller of a superseded run also gets its groups.
            promise->addResult(std::move(groups));
            promise->finish();
        });
    });

    // Progress calls are queued to this thread, so none is applied before the handle is stored,
    // even if the worker is already running.
    setCurrentTask(std::move(task));
    return m_currentTask->result;
}

QList<PhotoGroup> ComparisonEngine::regroup(double matchingLevel) const
{
    // Percent to the fraction used by the scores: level 90 gives 0.9, which keeps a pair at 0.93
    // and drops one at 0.88. A pair exactly at the threshold stays. Lowering the level cannot
    // bring back pairs the run did not store.
    const double threshold = matchingLevel / 100.0;
    ScoredPairs kept;
    for (const ScoredPair& pair : m_pairwiseSimilarities)
        if (pair.similarity >= threshold)
            kept.append(pair);
    return buildGroups(kept, m_lastComparedPhotos, m_lastMode);
}

double ComparisonEngine::estimateRemainingSeconds(std::optional<Clock::time_point> startTime,
                                                  Clock::time_point now,
                                                  std::int64_t photosProcessed,
                                                  std::int64_t totalPhotos)
{
    // With no start or nothing processed there is no rate yet; returning 0 also avoids a division
    // by zero.
    if (!startTime || photosProcessed <= 0)
        return 0;
    const double elapsed = std::chrono::duration<double>(now - *startTime).count();
    const std::int64_t remaining = totalPhotos - photosProcessed;
    // For example, 30 of 120 photos in 15 seconds is 0.5 seconds each, so the remaining 90 take 45
    // seconds.
    return static_cast<double>(remaining) * (elapsed / static_cast<double>(photosProcessed));
}

void ComparisonEngine::updateEstimatedTimeRemaining()
{
    setEstimatedTimeRemaining(
        estimateRemainingSeconds(m_startTime, now(), m_photosProcessed, m_totalPhotos));
}

QList<PhotoGroup> ComparisonEngine::buildGroups(const ScoredPairs& pairs,
                                                const QList<PhotoItem>& photos, ComparisonMode mode)
{
    // The namespace is needed: an unqualified name would find this member and call itself without
    // end. The two wrappers below depend on it too.
    return orvanta::buildGroups(pairs, photos, mode);
}

double ComparisonEngine::similarity(const ImageFeature* a, const ImageFeature* b,
                                    ComparisonMethod method)
{
    return orvanta::similarity(a, b, method);
}

std::int64_t ComparisonEngine::countCandidatePairs(const std::vector<qsizetype>& order,
                                                   const QList<PhotoItem>& photos, bool windowOn,
                                                   double timeGap)
{
    return orvanta::countCandidatePairs(order, photos, windowOn, timeGap);
}

void ComparisonEngine::setHashingService(std::shared_ptr<const HashingService> service)
{
    // A null service is ignored and the previous one kept, because hashingService() dereferences
    // the pointer.
    if (service)
        m_hashingService = std::move(service);
}

void ComparisonEngine::setIsRunning(bool value)
{
    // The value is stored before the signal goes out, so connected slots read the new one. The
    // setters below follow the same order.
    if (setObservable(m_isRunning, value))
        Q_EMIT isRunningChanged();
}

void ComparisonEngine::setProgress(double value)
{
    if (setObservable(m_progress, value))
        Q_EMIT progressChanged();
}

void ComparisonEngine::setPhotosProcessed(qint64 value)
{
    if (setObservable(m_photosProcessed, value))
        Q_EMIT photosProcessedChanged();
}

void ComparisonEngine::setTotalPhotos(qint64 value)
{
    if (setObservable(m_totalPhotos, value))
        Q_EMIT totalPhotosChanged();
}

void ComparisonEngine::setEstimatedTimeRemaining(double value)
{
    if (setObservable(m_estimatedTimeRemaining, value))
        Q_EMIT estimatedTimeRemainingChanged();
}

void ComparisonEngine::setCurrentPhase(const QString& value)
{
    if (setObservable(m_currentPhase, value))
        Q_EMIT currentPhaseChanged();
}

void ComparisonEngine::setStartTime(std::optional<Clock::time_point> value)
{
    if (setObservable(m_startTime, value))
        Q_EMIT startTimeChanged();
}

void ComparisonEngine::setCurrentTask(std::optional<RunTask> value)
{
    // Handles compare by run id, so storing another handle of the same run does not notify.
    if (setObservable(m_currentTask, std::move(value)))
        Q_EMIT currentTaskChanged();
}

void ComparisonEngine::setPairwiseSimilarities(ScoredPairs value)
{
    m_pairwiseSimilarities = std::move(value);
    Q_EMIT pairwiseSimilaritiesChanged();
}

void ComparisonEngine::setLastComparedPhotos(QList<PhotoItem> value)
{
    if (setObservable(m_lastComparedPhotos, std::move(value), &PhotoItem::listsEqual))
        Q_EMIT lastComparedPhotosChanged();
}

void ComparisonEngine::setLastMode(ComparisonMode value)
{
    if (setObservable(m_lastMode, value))
        Q_EMIT lastModeChanged();
}

void ComparisonEngine::setComputedHashes(QHash<QString, QString> value)
{
    if (setObservable(m_computedHashes, std::move(value)))
        Q_EMIT computedHashesChanged();
}

void ComparisonEngine::addComputedHashes(const QList<QPair<QString, QString>>& hashes)
{
    // A later hash for the same photo id replaces the earlier one, and the whole batch gives a
    // single signal.
    for (const auto& [id, hash] : hashes)
        m_computedHashes.insert(id, hash);
    Q_EMIT computedHashesChanged();
}

} // namespace orvanta

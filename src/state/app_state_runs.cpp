// Comparison runs: starting, following the engine's progress, finishing and stopping.
#include "state/app_state.h"

#include "comparison/comparison_engine.h"
#include "sources/photo_library_service.h"
#include "sources/thumbnail_cache.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>

#include <stop_token>

namespace orvanta {

namespace {
constexpr int kProgressIntervalMs = 100;
} // namespace

// What one run owns for its lifetime. The engine outlives it only as lastComparisonEngine.
struct AppState::ComparisonRun {
    ComparisonMode mode = ComparisonMode::similarPhotos;
    qsizetype inputCount = 0;
    bool followsProgress = false; // copies the engine's progress and, at the end, its hashes
    bool leftVsRight = false;     // its photos come from the two lists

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

    ComparisonSettings settings = m_comparisonSettings;
    settings.mode = mode;
    setComparisonSettings(settings);
    setIsComparing(true);
    setIsReviewingSmartCleanup(false);
    setCleanupSummary(std::nullopt);
    setComparisonProgress(0);
    setPhotosProcessed(0);

    // The input is the list as it is now; later changes do not reach the run.
    PhotoList input = m_photos;
    if (mode == ComparisonMode::similarPhotos)
        input.removeIf(
            [](const PhotoItem& item) { return item.mediaType == PhotoItem::MediaType::video; });
    setTotalPhotosToProcess(static_cast<int>(input.size()));
    setComparisonPhase(QStringLiteral("Preparing comparison…"));
    setGroups({});
    setCurrentScreen(Screen::results);

    auto run = std::make_shared<ComparisonRun>();
    run->mode = mode;
    run->inputCount = input.size();
    run->followsProgress = true;
    launchComparison(run, [input = std::move(input), settings](ComparisonRun& r) {
        return r.engine->compare(input, settings, r.library, r.thumbnails);
    });
}

void AppState::compareFromSheet()
{
    cancelComparisonTasks();
    setCurrentScreen(Screen::results);
    setIsComparing(true);

    auto run = std::make_shared<ComparisonRun>();
    const ComparisonSettings settings = m_comparisonSettings;
    run->mode = settings.mode;
    if (m_operatingMode == OperatingMode::sideToSide) {
        run->leftVsRight = true;
        run->inputCount = m_leftPhotos.size() + m_rightPhotos.size();
        launchComparison(
            run, [left = m_leftPhotos, right = m_rightPhotos, settings](ComparisonRun& r) {
                return r.engine->compareLeftVsRight(left, right, settings, r.library, r.thumbnails);
            });
    } else {
        run->inputCount = m_photos.size();
        launchComparison(run, [input = m_photos, settings](ComparisonRun& r) {
            return r.engine->compare(input, settings, r.library, r.thumbnails);
        });
    }
}

void AppState::launchComparison(std::shared_ptr<ComparisonRun> run,
                                const std::function<QFuture<GroupList>(ComparisonRun&)>& start)
{
    run->task = std::make_shared<TaskHandle>();
    setCurrentComparisonTask(run->task);
    run->engine = m_comparisonEngineFactory ? m_comparisonEngineFactory()
                                            : std::make_shared<ComparisonEngine>();
    run->library = makePhotoLibraryService();
    run->thumbnails = std::make_shared<ThumbnailCache>();

    if (run->followsProgress) {
        run->progressTask = std::make_shared<TaskHandle>();
        setCurrentProgressTask(run->progressTask);
        auto* timer = new QTimer(this);
        timer->setInterval(kProgressIntervalMs);
        timer->setTimerType(Qt::PreciseTimer);
        const auto tick = [this, timer, engine = run->engine, handle = run->progressTask] {
            if (handle->isCancelled()) {
                timer->stop();
                timer->deleteLater();
                return;
            }
            copyProgress(*engine);
        };
        connect(timer, &QTimer::timeout, this, tick);
        run->progressTimer = timer;
        timer->start();
        // The first copy follows at once, as soon as the engine has set out.
        QTimer::singleShot(0, timer, tick);
    }

    const QFuture<GroupList> result = start(*run);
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
        if (run->task->isCancelled() || m_currentComparisonTask != run->task ||
            watcher->future().isCanceled() || watcher->future().resultCount() == 0)
            return;
        GroupList groups = watcher->future().result();

        if (run->leftVsRight)
            finishComparison(std::move(groups), {}, {&m_leftPhotos, &m_rightPhotos});
        else
            finishComparison(std::move(groups), run->followsProgress ? run->engine->computedHashes()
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
                                const QList<const PhotoList*>& alsoListed)
{
    // The hashes go into the list as it is now, in one change.
    bool hashed = false;
    for (auto it = hashes.cbegin(); it != hashes.cend(); ++it) {
        const auto position = m_markIndex.photoPosition(m_photos, it.key());
        if (!position || m_photos.at(*position).sha256 == it.value())
            continue;
        m_photos[*position].sha256 = it.value();
        hashed = true;
    }
    if (hashed)
        Q_EMIT photosChanged();

    // Photos that left the list while the run went on leave its groups too.
    QSet<QString> otherListed;
    for (const PhotoList* list : alsoListed)
        for (const PhotoItem& item : *list)
            otherListed.insert(item.id);
    const auto listed = [&](const QString& id) {
        return otherListed.contains(id) || m_markIndex.photoPosition(m_photos, id).has_value();
    };
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QList<PhotoItem>& members = std::as_const(groups)[g].photos;
        if (std::all_of(members.cbegin(), members.cend(),
                        [&](const PhotoItem& item) { return listed(item.id); }))
            continue;
        groups[g].photos.removeIf([&](const PhotoItem& item) { return !listed(item.id); });
    }
    groups.removeIf([](const PhotoGroup& group) { return group.photos.size() < 2; });
    setGroups(std::move(groups));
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

/*
 * Analyses a photo list in phases: duplicates, blurry photos, screenshots, large videos unless the
 * source is the library, then similar photos. analyze makes a Pass that holds the input, the
 * engine, the growing summary and the promise, and each phase starts the next from its own end.
 * Comparisons and the blur scan finish through future watchers, so the chain itself runs on this
 * object's thread. Cancelling is checked between phases, and each way out goes through finish,
 * which delivers whatever the summary holds. Only the latest pass may change the progress, phase
 * text and kept engine.
 */
#include "cleanup/smart_cleanup_orchestrator.h"

#include "cleanup/screenshot_service.h"
#include "cleanup/smart_cleanup_rules.h"
#include "common/observable.h"
#include "common/post_to.h"
#include "comparison/comparison_engine.h"
#include "sources/photo_library_service.h"
#include "sources/thumbnail_cache.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace orvanta {

namespace {

// For example "Finding duplicates… (3 of 10)".
QString counted(const QString& text, qint64 done, qint64 total)
{
    return QStringLiteral("%1 (%2 of %3)").arg(text).arg(done).arg(total);
}

const QString kDuplicatesText = QStringLiteral("Finding duplicates…");
const QString kBlurryText = QStringLiteral("Detecting blurry photos…");
const QString kScreenshotsText = QStringLiteral("Finding screenshots…");
const QString kLargeVideosText = QStringLiteral("Finding large videos…");
const QString kSimilarText = QStringLiteral("Finding similar photos…");

// Lets a blur report through at most once per interval; the final one always passes. Shared by
// the threads the scan reports from.
class ProgressThrottle {
public:
    ProgressThrottle(std::function<SmartCleanupOrchestrator::Clock::time_point()> clock,
                     std::chrono::milliseconds interval)
        : m_clock(std::move(clock))
        , m_interval(interval)
        , m_last(m_clock())
    {
    }

    bool pass(std::int64_t done, std::int64_t total)
    {
        // Needs neither clock nor lock. A scan of nothing, 0 of 0, counts as final as well.
        if (done == total)
            return true;
        const auto now = m_clock();
        // Test and update share the lock, so two threads cannot both pass in one interval. The
        // time was read before it, so it may lie before m_last; the difference is then negative
        // and the report is held back.
        std::lock_guard lock(m_lock);
        if (now - m_last < m_interval)
            return false;
        m_last = now;
        return true;
    }

private:
    std::function<SmartCleanupOrchestrator::Clock::time_point()> m_clock;
    std::mutex m_lock;
    std::chrono::milliseconds m_interval;
    SmartCleanupOrchestrator::Clock::time_point m_last;
};

} // namespace

// The state of one analyze call. Callbacks and timers share it, so it lives on when a newer pass
// starts and can still fulfil its own promise.
struct SmartCleanupOrchestrator::Pass {
    std::uint64_t id = 0;
    SmartCleanupInput input;
    TaskHandlePtr task;
    // The number of equal parts the progress is divided into; analyze sets 4 or 5.
    int phases = 5;
    std::shared_ptr<ComparisonEngine> engine;
    CleanupSummary summary;
    QPromise<CleanupSummary> promise;

    // A pass without a task handle can never be cancelled.
    bool isCancelled() const { return task && task->isCancelled(); }
    void append(CleanupCategory category, QList<PhotoItem> items)
    {
        // entryOf may return nothing, and the category is then absent from the summary.
        if (auto entry = smart_cleanup::entryOf(category, std::move(items)))
            summary.categories.append(std::move(*entry));
    }
};

// The defaults do the real work. The phases reach the engine, the blur scan, the screenshot search
// and the clock only through these functions, so replacing one changes a step without touching the
// chain.
SmartCleanupOrchestrator::SmartCleanupOrchestrator(QObject* parent)
    : QObject(parent)
    , m_engineFactory([] { return std::make_shared<ComparisonEngine>(); })
    , m_compare([](ComparisonEngine& engine, const QList<PhotoItem>& photos,
                   const ComparisonSettings& settings, std::shared_ptr<PhotoLibraryService> library,
                   std::shared_ptr<ThumbnailCache> thumbnails) {
        return engine.compare(photos, settings, std::move(library), std::move(thumbnails));
    })
    , m_blurScan([](const QList<PhotoItem>& photos, PhotoLibraryService* library, int width,
                    const BlurDetectionService::ProgressCallback& progress) {
        return BlurDetectionService().scanBlurScores(photos, library, width, progress);
    })
    , m_screenshots(
          [](const QList<PhotoItem>& photos) { return ScreenshotService().screenshots(photos); })
    , m_clock([] { return Clock::now(); })
{
}

SmartCleanupOrchestrator::~SmartCleanupOrchestrator() = default;

void SmartCleanupOrchestrator::setIsAnalyzing(bool value)
{
    if (setObservable(m_isAnalyzing, value))
        Q_EMIT isAnalyzingChanged();
}

void SmartCleanupOrchestrator::setProgress(double value)
{
    if (setObservable(m_progress, value))
        Q_EMIT progressChanged();
}

void SmartCleanupOrchestrator::setCurrentPhase(const QString& value)
{
    if (setObservable(m_currentPhase, value))
        Q_EMIT currentPhaseChanged();
}

void SmartCleanupOrchestrator::setLastSimilarEngine(std::shared_ptr<ComparisonEngine> engine)
{
    m_lastSimilarEngine = std::move(engine);
    // Emitted on every call, without the comparison the other setters make.
    Q_EMIT lastSimilarEngineChanged();
}

void SmartCleanupOrchestrator::setCurrentTask(TaskHandlePtr task)
{
    if (setObservable(m_currentTask, std::move(task)))
        Q_EMIT currentTaskChanged();
}

// Ends the analysing state at once, but the pass stays the latest and runs on to its next check
// between phases. A comparison or scan already begun is not given the handle, so it goes to its
// end.
void SmartCleanupOrchestrator::cancel()
{
    if (m_currentTask)
        m_currentTask->cancel();
    setCurrentTask(nullptr);
    setIsAnalyzing(false);
}

bool SmartCleanupOrchestrator::isLatest(const Pass& pass) const
{
    // After a second analyze the count is 2, so the pass with id 1 stops reporting, though its
    // future still gets a result.
    return pass.id == m_passCount;
}

QFuture<CleanupSummary> SmartCleanupOrchestrator::analyze(SmartCleanupInput input,
                                                          TaskHandlePtr task)
{
    auto pass = std::make_shared<Pass>();
    pass->id = ++m_passCount;
    pass->input = std::move(input);
    pass->task = std::move(task);
    // A library source has no large-video phase.
    pass->phases = pass->input.isLibrarySource ? 4 : 5;
    pass->promise.start();
    QFuture<CleanupSummary> future = pass->promise.future();
    runDuplicates(pass);
    return future;
}

void SmartCleanupOrchestrator::runComparison(const std::shared_ptr<Pass>& pass,
                                             ComparisonSettings settings, int offset,
                                             bool similarPhase,
                                             std::function<void(QList<PhotoGroup>)> then)
{
    // offset is the number of phases already done. With 5 phases, offset 4 and engine progress
    // 0.5, the monitor below reports (4 + 0.5) / 5 = 0.9.
    ComparisonEngine& engine = *pass->engine;
    const QFuture<QList<PhotoGroup>> result = m_compare(
        engine, pass->input.photos, settings, pass->input.library, pass->input.thumbnails);

    // Started once compare has reset the engine, so the first sample is of this run.
    auto* monitor = new QTimer(this);
    monitor->setInterval(kMonitorInterval);
    monitor->setTimerType(Qt::PreciseTimer);
    connect(monitor, &QTimer::timeout, this, [this, pass, offset, similarPhase] {
        if (!isLatest(*pass))
            return;
        const ComparisonEngine& e = *pass->engine;
        setProgress((offset + e.progress()) / pass->phases);
        if (!similarPhase) {
            // Until the engine knows its total, the plain text set at the start of the phase
            // stays.
            if (e.totalPhotos() > 0)
                setCurrentPhase(counted(kDuplicatesText, e.photosProcessed(), e.totalPhotos()));
        } else if (e.totalPhotos() >= 1 && !e.currentPhase().isEmpty()) {
            setCurrentPhase(counted(e.currentPhase(), e.photosProcessed(), e.totalPhotos()));
        } else {
            setCurrentPhase(kSimilarText);
        }
    });
    monitor->start();

    auto* watcher = new QFutureWatcher<QList<PhotoGroup>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [watcher, monitor, then = std::move(then)] {
                // Must stop before then is called: then can lead to finish, which resets the
                // engine that the timer's handler dereferences.
                monitor->stop();
                monitor->deleteLater();
                watcher->deleteLater();
                const QFuture<QList<PhotoGroup>> done = watcher->future();
                // A comparison that ended without a result counts as one that found no groups;
                // calling result() on it would not be valid.
                then(done.resultCount() > 0 ? done.result() : QList<PhotoGroup>());
            });
    // Set after connecting, so that the end of a quick comparison is not missed.
    watcher->setFuture(result);
}

void SmartCleanupOrchestrator::runDuplicates(const std::shared_ptr<Pass>& pass)
{
    if (isLatest(*pass))
        setCurrentPhase(kDuplicatesText);
    pass->engine = m_engineFactory();
    ComparisonSettings settings = pass->input.settings;
    settings.mode = ComparisonMode::duplicateFiles;
    runComparison(pass, settings, 0, false, [this, pass](QList<PhotoGroup> groups) {
        // Read before runSimilar uses the same engine for another comparison.
        pass->summary.computedHashes = pass->engine->computedHashes();
        // Reads the groups, so it must come before they are moved into the summary.
        pass->append(CleanupCategory::duplicates, smart_cleanup::removableItems(groups));
        pass->summary.duplicateGroups = std::move(groups);
        if (isLatest(*pass))
            setProgress(1.0 / pass->phases);
        // The summary already holds the duplicates, so a pass cancelled here still delivers them.
        if (pass->isCancelled())
            return finish(pass, false);
        runBlurry(pass);
    });
}

void SmartCleanupOrchestrator::runBlurry(const std::shared_ptr<Pass>& pass)
{
    if (isLatest(*pass))
        setCurrentPhase(kBlurryText);
    // Shared because the callback is a std::function, which may be copied; the copies must keep
    // one common time of the last report.
    auto throttle = std::make_shared<ProgressThrottle>(m_clock, kBlurReportInterval);
    auto box = PostBox::to(this);
    // Reports that pass are posted before the scan returns, so they land before its end.
    BlurDetectionService::ProgressCallback report = [this, pass, throttle,
                                                     box](std::int64_t done, std::int64_t total) {
        if (!throttle->pass(done, total))
            return;
        box->post([this, pass, done, total] {
            // Asked when the posted report runs, not when it is sent, as a newer pass may have
            // started in between.
            if (!isLatest(*pass))
                return;
            // With 5 phases, 50 of 200 photos give (1 + 0.25) / 5 = 0.25. A total of 0 counts as
            // no progress within the phase and avoids dividing by zero.
            setProgress((1 + (total == 0 ? 0.0 : double(done) / double(total))) / pass->phases);
            setCurrentPhase(counted(kBlurryText, done, total));
        });
    };
    QFuture<QHash<QString, double>> scan =
        QtConcurrent::run([scanner = m_blurScan, photos = pass->input.photos,
                           library = pass->input.library, report = std::move(report)] {
            return scanner(photos, library.get(), kBlurWidth, report);
        });
    auto* watcher = new QFutureWatcher<QHash<QString, double>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, pass] {
        watcher->deleteLater();
        const QFuture<QHash<QString, double>> done = watcher->future();
        // Without a result the scores stay empty and the pass goes on.
        if (done.resultCount() > 0)
            pass->summary.blurScores = done.result();
        pass->append(CleanupCategory::blurry,
                     smart_cleanup::blurryItems(pass->input.photos, pass->summary.blurScores));
        if (isLatest(*pass))
            setProgress(2.0 / pass->phases);
        if (pass->isCancelled())
            return finish(pass, false);
        runScreenshotsAndVideos(pass);
    });
    watcher->setFuture(scan);
}

void SmartCleanupOrchestrator::runScreenshotsAndVideos(const std::shared_ptr<Pass>& pass)
{
    // Read once, since the steps here run one after another without returning to the event loop.
    const bool latest = isLatest(*pass);
    if (latest)
        setCurrentPhase(kScreenshotsText);
    pass->append(CleanupCategory::screenshots, m_screenshots(pass->input.photos));
    if (latest)
        setProgress(3.0 / pass->phases);
    if (pass->isCancelled())
        return finish(pass, false);
    // Skipping this leaves a library pass at 3 of 4 phases, just where its similar phase begins.
    if (!pass->input.isLibrarySource) {
        if (latest)
            setCurrentPhase(kLargeVideosText);
        pass->append(CleanupCategory::largeVideos,
                     smart_cleanup::largeVideoItems(pass->input.photos));
        if (latest)
            setProgress(4.0 / pass->phases);
        if (pass->isCancelled())
            return finish(pass, false);
    }
    runSimilar(pass);
}

void SmartCleanupOrchestrator::runSimilar(const std::shared_ptr<Pass>& pass)
{
    if (isLatest(*pass))
        setCurrentPhase(kSimilarText);
    ComparisonSettings settings = pass->input.settings;
    settings.mode = ComparisonMode::similarPhotos;
    // Replaces the level in the comparison settings, which the duplicate phase left as it was.
    settings.matchingLevel = pass->input.similarMatchingLevel;
    // Similar photos are the last phase, so the offset is 3 of 4 or 4 of 5.
    const int offset = pass->phases - 1;
    runComparison(pass, settings, offset, true, [this, pass, offset](QList<PhotoGroup> groups) {
        const bool latest = isLatest(*pass);
        // Kept whether or not the pass was cancelled meanwhile: its groups are used.
        if (latest)
            setLastSimilarEngine(pass->engine);
        pass->append(CleanupCategory::similar, smart_cleanup::removableItems(groups));
        pass->summary.similarGroups = std::move(groups);
        if (latest)
            setProgress(double(offset + 1) / pass->phases);
        // There is no cancel check here: a pass cancelled during this phase is finished as
        // complete.
        finish(pass, true);
    });
}

// Called once per pass, and the last thing done with it, since the summary is moved out and the
// promise closed.
void SmartCleanupOrchestrator::finish(const std::shared_ptr<Pass>& pass, bool complete)
{
    smart_cleanup::settle(pass->summary, complete);
    // Drops the pass's hold on the engine; it lives on only where it was kept, as by
    // setLastSimilarEngine.
    pass->engine.reset();
    pass->promise.addResult(std::move(pass->summary));
    pass->promise.finish();
}

} // namespace orvanta

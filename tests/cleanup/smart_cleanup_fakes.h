/*
 * Lets a test drive a SmartCleanupOrchestrator step by step, with no real comparison or blur scan.
 * ScriptedAnalysis installs its own compare, blur scan, clock and engine factory; each compare is
 * recorded and hands back a pending future. A test waits for a compare to appear, may adjust its
 * engine, then finishes it so the analysis can go on. ShownProgress records the phase texts and
 * progress values the orchestrator signals meanwhile.
 */
#pragma once

#include "cleanup/smart_cleanup_orchestrator.h"
#include "comparison/comparison_engine.h"
#include "state/app_state.h"
#include "state/state_fakes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPromise>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

namespace orvanta::test {

// Keeps events flowing for the whole time, for tests that must show something does not happen;
// there is no condition that could end it early.
inline void spinFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Comparisons, blur scans and a clock an orchestrator runs on, all scripted by the test: each
// compare waits until the test finishes it; the blur scan calls `blur` on its worker.
struct ScriptedAnalysis {
    // Holding the promise keeps the future pending, since a QPromise destroyed unfinished cancels
    // its future. The engine is held too, so a test can still inspect it after the run.
    struct Compare {
        ComparisonEnginePtr engine;
        QList<PhotoItem> photos;
        ComparisonSettings settings;
        std::shared_ptr<QPromise<QList<PhotoGroup>>> promise;
    };
    // Entries are only appended, in the order the compares start, so an index stays valid for
    // finish.
    QList<Compare> compares;
    // Runs on a worker thread, so set it before the analysis starts. The default reports no
    // progress and scores nothing.
    std::function<QHash<QString, double>(const QList<PhotoItem>&,
                                         const BlurDetectionService::ProgressCallback&)>
        blur = [](const QList<PhotoItem>&, const BlurDetectionService::ProgressCallback&) {
            return QHash<QString, double>();
        };
    // Atomic because a blur script may advance it on the worker while the clock is read elsewhere.
    std::atomic<qint64> nowMs = 0;
    QHash<QString, QString> duplicateHashes;

    // Compare receives a bare reference; this list lets it find the shared pointer that owns the
    // engine.
    QList<ComparisonEnginePtr> engines;

    // Runs that outlive the test (their orchestrator still held) find it gone and end at once.
    std::shared_ptr<ScriptedAnalysis*> self = std::make_shared<ScriptedAnalysis*>(this);
    // The installed callbacks hold copies of the outer pointer, so clearing what it points at
    // reaches all of them.
    ~ScriptedAnalysis() { *self = nullptr; }

    void install(SmartCleanupOrchestrator& orchestrator)
    {
        orchestrator.setCompare(
            [self = self](ComparisonEngine& engine, const QList<PhotoItem>& photos,
                          const ComparisonSettings& settings, std::shared_ptr<PhotoLibraryService>,
                          std::shared_ptr<ThumbnailCache>) {
                // Nobody is left to finish a compare, so a ready, empty result keeps the run from
                // waiting forever.
                if (!*self)
                    return QtFuture::makeReadyFuture(QList<PhotoGroup>());
                return (*self)->compare(engine, photos, settings);
            });
        orchestrator.setBlurScan([self = self](const QList<PhotoItem>& photos, PhotoLibraryService*,
                                               int width,
                                               const BlurDetectionService::ProgressCallback& p) {
            if (!*self)
                return QHash<QString, double>();
            (*self)->blurWidth = width;
            return (*self)->blur(photos, p);
        });
        orchestrator.setClock([self = self] {
            return SmartCleanupOrchestrator::Clock::time_point(
                std::chrono::milliseconds(*self ? qint64((*self)->nowMs) : 0));
        });
        orchestrator.setEngineFactory([self = self] {
            auto engine = std::make_shared<ComparisonEngine>();
            if (*self)
                (*self)->engines.append(engine);
            return engine;
        });
    }

    QFuture<QList<PhotoGroup>> compare(ComparisonEngine& engine, const QList<PhotoItem>& photos,
                                       const ComparisonSettings& settings)
    {
        // As compare does at its start.
        engine.setIsRunning(true);
        // One engine can serve several compares, so leftovers of the last run are cleared; its
        // hashes must be read before the next compare starts.
        engine.setProgress(0);
        engine.setPhotosProcessed(0);
        engine.setTotalPhotos(photos.size());
        engine.setComputedHashes({});
        auto promise = std::make_shared<QPromise<QList<PhotoGroup>>>();
        promise->start();
        ComparisonEnginePtr owner;
        for (const ComparisonEnginePtr& made : engines)
            if (made.get() == &engine)
                owner = made;
        compares.append({owner, photos, settings, promise});
        return promise->future();
    }

    // Takes a count, not an index: waitForCompare(1) comes before finish(0).
    bool waitForCompare(qsizetype count)
    {
        return spinUntil([&] { return compares.size() >= count; });
    }

    // Ends compare k with `groups` (and, for a duplicate run, the hashes it computed).
    void finish(qsizetype k, const QList<PhotoGroup>& groups)
    {
        // Engine state is settled before the promise finishes, so code continuing on the future
        // sees the final hashes and flags. The engine must come from the installed factory, or
        // there is no owner to use here.
        Compare& c = compares[k];
        if (c.settings.mode == ComparisonMode::duplicateFiles)
            c.engine->setComputedHashes(duplicateHashes);
        c.engine->setIsRunning(false);
        c.engine->setCurrentPhase(QString());
        c.promise->addResult(groups);
        c.promise->finish();
    }

    std::atomic<int> blurWidth = 0;
};

// What an orchestrator showed, in order.
struct ShownProgress {
    QStringList phases;
    QList<double> progress;

    // The slots write into this object, so it must stay in place and alive while the orchestrator
    // can still signal.
    explicit ShownProgress(SmartCleanupOrchestrator& o)
    {
        QObject::connect(&o, &SmartCleanupOrchestrator::currentPhaseChanged, &o,
                         [this, &o] { phases.append(o.currentPhase()); });
        QObject::connect(&o, &SmartCleanupOrchestrator::progressChanged, &o,
                         [this, &o] { progress.append(o.progress()); });
    }
};

} // namespace orvanta::test

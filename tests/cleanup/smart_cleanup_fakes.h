#pragma once

#include "cleanup/smart_cleanup_orchestrator.h"
#include "comparison/comparison_engine.h"
#include "state/app_state.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPromise>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

namespace orvanta::test {

inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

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
    struct Compare {
        ComparisonEnginePtr engine;
        QList<PhotoItem> photos;
        ComparisonSettings settings;
        std::shared_ptr<QPromise<QList<PhotoGroup>>> promise;
    };
    QList<Compare> compares;
    std::function<QHash<QString, double>(const QList<PhotoItem>&,
                                         const BlurDetectionService::ProgressCallback&)>
        blur = [](const QList<PhotoItem>&, const BlurDetectionService::ProgressCallback&) {
            return QHash<QString, double>();
        };
    std::atomic<qint64> nowMs = 0;
    QHash<QString, QString> duplicateHashes;

    QList<ComparisonEnginePtr> engines;

    void install(SmartCleanupOrchestrator& orchestrator)
    {
        orchestrator.setEngineFactory([this] {
            engines.append(std::make_shared<ComparisonEngine>());
            return engines.back();
        });
        orchestrator.setCompare([this](ComparisonEngine& engine, const QList<PhotoItem>& photos,
                                       const ComparisonSettings& settings,
                                       std::shared_ptr<PhotoLibraryService>,
                                       std::shared_ptr<ThumbnailCache>) {
            // As compare does at its start.
            engine.setIsRunning(true);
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
        });
        orchestrator.setBlurScan([this](const QList<PhotoItem>& photos, PhotoLibraryService*,
                                        int width,
                                        const BlurDetectionService::ProgressCallback& p) {
            blurWidth = width;
            return blur(photos, p);
        });
        orchestrator.setClock([this] {
            return SmartCleanupOrchestrator::Clock::time_point(std::chrono::milliseconds(nowMs));
        });
    }

    bool waitForCompare(qsizetype count)
    {
        return spinUntil([&] { return compares.size() >= count; });
    }

    // Ends compare k with `groups` (and, for a duplicate run, the hashes it computed).
    void finish(qsizetype k, const QList<PhotoGroup>& groups)
    {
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

    explicit ShownProgress(SmartCleanupOrchestrator& o)
    {
        QObject::connect(&o, &SmartCleanupOrchestrator::currentPhaseChanged, &o,
                         [this, &o] { phases.append(o.currentPhase()); });
        QObject::connect(&o, &SmartCleanupOrchestrator::progressChanged, &o,
                         [this, &o] { progress.append(o.progress()); });
    }
};

} // namespace orvanta::test

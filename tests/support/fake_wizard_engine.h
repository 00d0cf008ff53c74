/*
 * Each scan, plan or execution request is stored with its arguments and a started promise, and the
 * caller gets the matching future, which stays open until the test ends it by its index in call
 * order. The finish functions then run the event loop once, so that queued notifications are
 * delivered before they return. Executions can also end by themselves when their stop token fires.
 * Removing empty folders is answered at once and merely recorded.
 */
#pragma once

// An organise wizard engine whose scans and plans the test finishes, fails or cancels by hand.

#include "organizer/organize_wizard_state.h"

#include <QCoreApplication>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace orvanta::test {

class FakeWizardEngine final : public OrganizeWizardEngine {
public:
    struct Scan {
        QUrl folder;
        OrganizationConfig config;
        ProgressHandler progress;
        std::stop_token stop;
        QPromise<ScanOutcome> promise;
    };
    struct Execution {
        std::shared_ptr<const OrganizationPlan> plan;
        QUrl source;
        QUrl destination;
        ExecutionHandler progress;
        std::stop_token stop;
        QPromise<ExecutionOutcome> promise;
        bool finished = false;
        // Declared last so that it is destroyed first: the callback is unregistered while the
        // promise it would finish still exists. It is optional because a stop_callback can be
        // neither moved nor assigned, only built in place.
        std::optional<std::stop_callback<std::function<void()>>> onStop;
    };
    struct Plan {
        std::shared_ptr<const ScanResult> scan;
        OrganizationConfig config;
        QPromise<OrganizationPlan> promise;
    };

    QFuture<ScanOutcome> scan(QUrl folder, OrganizationConfig config, ProgressHandler progress,
                              std::stop_token stop) override
    {
        auto held = std::make_shared<Scan>();
        held->folder = std::move(folder);
        held->config = std::move(config);
        held->progress = std::move(progress);
        held->stop = std::move(stop);
        // Started before the future is handed out, so the caller sees a running operation rather
        // than a pending one.
        held->promise.start();
        scans.push_back(held);
        return held->promise.future();
    }

    QFuture<OrganizationPlan> createPlan(std::shared_ptr<const ScanResult> scan,
                                         OrganizationConfig config) override
    {
        auto held = std::make_shared<Plan>();
        held->scan = std::move(scan);
        held->config = std::move(config);
        held->promise.start();
        plans.push_back(held);
        return held->promise.future();
    }

    QFuture<ExecutionOutcome> execute(std::shared_ptr<const OrganizationPlan> plan, QUrl source,
                                      QUrl destination, ExecutionHandler progress,
                                      std::stop_token stop) override
    {
        auto held = std::make_shared<Execution>();
        held->plan = std::move(plan);
        held->source = std::move(source);
        held->destination = std::move(destination);
        held->progress = std::move(progress);
        // Copied, not moved, because the token is needed again to register the callback below.
        held->stop = stop;
        held->promise.start();
        executions.push_back(held);
        // Like the engine, a stopped run returns what it did (here: nothing), unless the test
        // holds it to look at the stopping state.
        Execution* raw = held.get();
        // If the stop was already requested, the callback runs inside emplace, so the promise has
        // to be started before this point. Otherwise it runs on the thread that requests the stop.
        // It captures a plain pointer because a shared one would make the execution own itself and
        // never be freed.
        held->onStop.emplace(stop, std::function<void()>([this, raw] {
                                 if (finishOnStop)
                                     finish(*raw, ExecutionReport{.cancelled = true});
                             }));
        return held->promise.future();
    }

    QFuture<EmptyFolderRemoval>
    deleteEmptyFolders(QUrl folder, std::shared_ptr<const RollbackManifest> manifest) override
    {
        // Both lists grow by one per call, so the same index in each belongs to the same removal.
        emptyFolderRemovals.append(std::move(folder));
        removalManifests.push_back(std::move(manifest));
        return QtFuture::makeReadyFuture(EmptyFolderRemoval{});
    }

    // Ends execution `index` with `outcome` and lets its answer reach the wizard.
    void finishExecution(std::size_t index, ExecutionOutcome outcome)
    {
        // An index that was not requested yet makes at() throw std::out_of_range.
        finish(*executions.at(index), std::move(outcome));
        QCoreApplication::processEvents();
    }

    // Ends scan `index` with `outcome` and lets its answer reach the wizard.
    void finishScan(std::size_t index, ScanOutcome outcome)
    {
        Scan& held = *scans.at(index);
        held.promise.addResult(std::move(outcome));
        held.promise.finish();
        QCoreApplication::processEvents();
    }
    // Without an argument the answer is a default-constructed plan.
    void finishPlan(std::size_t index, OrganizationPlan plan = {})
    {
        Plan& held = *plans.at(index);
        held.promise.addResult(std::move(plan));
        held.promise.finish();
        QCoreApplication::processEvents();
    }

    std::vector<std::shared_ptr<Scan>> scans;
    std::vector<std::shared_ptr<Plan>> plans;
    std::vector<std::shared_ptr<Execution>> executions;
    QList<QUrl> emptyFolderRemovals;
    std::vector<std::shared_ptr<const RollbackManifest>> removalManifests;
    // Read when the stop arrives, not when the execution starts. While it is false, a stopped
    // execution stays open until finishExecution().
    bool finishOnStop = true;

private:
    static void finish(Execution& held, ExecutionOutcome outcome)
    {
        // The first ending wins: after a stop has closed the execution, a later finishExecution()
        // leaves its cancelled report in place.
        if (held.finished)
            return;
        held.finished = true;
        held.promise.addResult(std::move(outcome));
        held.promise.finish();
    }
};

} // namespace orvanta::test

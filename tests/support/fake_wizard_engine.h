#pragma once

// An organise wizard engine whose scans and plans the test finishes, fails or cancels by hand.

#include "organizer/organize_wizard_state.h"

#include <QCoreApplication>
#include <QPromise>

#include <memory>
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

    // Ends scan `index` with `outcome` and lets its answer reach the wizard.
    void finishScan(std::size_t index, ScanOutcome outcome)
    {
        Scan& held = *scans.at(index);
        held.promise.addResult(std::move(outcome));
        held.promise.finish();
        QCoreApplication::processEvents();
    }
    void finishPlan(std::size_t index, OrganizationPlan plan = {})
    {
        Plan& held = *plans.at(index);
        held.promise.addResult(std::move(plan));
        held.promise.finish();
        QCoreApplication::processEvents();
    }

    std::vector<std::shared_ptr<Scan>> scans;
    std::vector<std::shared_ptr<Plan>> plans;
};

} // namespace orvanta::test

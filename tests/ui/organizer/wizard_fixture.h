#pragma once

// A wizard state over a held engine, with a dialog service that answers at once, and scan results
// built from what a test says about them.

#include "organizer/organize_wizard_state.h"
#include "support/fake_wizard_engine.h"
#include "support/scripted_dialogs.h"
#include "support/widget_events.h"

#include <QUrl>
#include <QUuid>

#include <memory>

namespace orvanta::test {

inline FileAnalysis sampleFile(const QString& path)
{
    FileAnalysis file;
    file.id = QUuid::createUuid();
    file.sourceURL = QUrl::fromLocalFile(path);
    file.filename = file.sourceURL.fileName();
    const qsizetype dot = file.filename.lastIndexOf(u'.');
    file.fileExtension = dot < 0 ? QString() : file.filename.mid(dot + 1).toLower();
    file.fileSize = 4'200'000;
    return file;
}

struct WizardFixture {
    WizardFixture()
        : engine(new FakeWizardEngine)
        , state(std::unique_ptr<OrganizeWizardEngine>(engine))
    {
    }

    // The state shows the results of a scan of `source`.
    void scanned(const QUrl& source, ScanResult result)
    {
        state.setSourceFolder(source);
        state.setOrganizeInPlace(true);
        state.startScan();
        engine->finishScan(engine->scans.size() - 1, std::move(result));
    }

    // The state shows `plan` in the preview (a scan of an empty folder came first).
    void previewed(OrganizationPlan plan)
    {
        const QUrl source = QUrl::fromLocalFile(QStringLiteral("/photos"));
        if (!state.scanResult())
            scanned(source, buildScanResult(source, {}, {}, {}, {}, {}));
        state.generatePreview();
        engine->finishPlan(engine->plans.size() - 1, std::move(plan));
    }

    // The state ran the plan to `report` and shows the completion.
    void ran(ExecutionReport report)
    {
        state.executePlan();
        engine->finishExecution(engine->executions.size() - 1, std::move(report));
        test::waitUntil([&] { return !state.isExecuting(); }, 5000);
    }

    ScriptedDialogs dialogs{0};
    FakeWizardEngine* engine;
    OrganizeWizardState state;
};

} // namespace orvanta::test

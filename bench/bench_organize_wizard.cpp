// The organise wizard's scan of the generated tree of 10,000 camera JPEGs (the organiser scan
// benchmark's tree), started through the wizard with its scan step shown, beside the headless
// scan of the same tree in the same run; the longest gap between shown progress updates and the
// longest GUI-thread stall meanwhile; then how long the summary of a 100,000-file result takes
// to show.
#include "organizer/organize_wizard_state.h"
#include "state/app_state.h"
#include "ui/kit/theme.h"
#include "ui/organizer/organize_view.h"

#include "harness/camera_tree.h"
#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPromise>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orvanta {
namespace {

// Three benchmarks leave their fastest times in file-level variables, and printSummary turns those
// into lines beside their targets. The two scan benchmarks read one tree with one configuration,
// so their times can be divided by each other. The wizard one also builds a real window and waits
// in an event loop until the wizard changes step. The summary benchmark does no scanning: a small
// engine class returns a future, and the benchmark supplies its result once its own clock is
// running.
constexpr int kFiles = 10'000;
constexpr int kSummaryFiles = 100'000;

// Zero means not measured yet; printSummary leaves out a line whose figures are still zero.
double g_headlessSeconds = 0;
double g_wizardSeconds = 0;
double g_longestGapMs = 0;
double g_longestStallMs = 0;
double g_summaryMs = 0;

QString tree()
{
    // Both scan benchmarks ask for the same folder and count here, which keeps the ratio of their
    // times meaningful.
    return bench::cameraTree(bench::scratchFolder("organize-wizard") + QStringLiteral("/tree"),
                             kFiles);
}

// The window's look, as the screens are measured in it.
void applyTheme()
{
    // The static initialiser applies the theme once per process, in whichever benchmark gets here
    // first; the comma operator only supplies the value true. The QApplication must already exist,
    // as qApp is dereferenced.
    static const bool applied = (Theme::apply(*qApp), true);
    (void)applied;
}

OrganizationConfig scanConfig()
{
    OrganizationConfig config;
    config.removeDuplicatesDuringOrganize = false;
    return config;
}

void BM_HeadlessScan10k(benchmark::State& state)
{
    const QUrl root = QUrl::fromLocalFile(tree());
    const OrganizationEngine engine;
    double best = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto result = engine.scan(root, scanConfig());
        const double seconds = timer.nsecsElapsed() / 1e9;
        // The first run replaces the zero and later ones can only lower it: runs of 2.4, 2.1 and
        // 2.3 s leave 2.1.
        best = best == 0 ? seconds : std::min(best, seconds);
        if (!result || result->totalFileCount != kFiles)
            state.SkipWithError("the scan did not analyse every file");
    }
    g_headlessSeconds = best;
}

// The whole wizard of the window: its state with the real engine and its screen, shown.
void BM_WizardScan10k(benchmark::State& state)
{
    applyTheme();
    const QUrl root = QUrl::fromLocalFile(tree());
    double best = 0;
    for (auto _ : state) {
        // The view is built on the wizard and appState, so it is declared after them and destroyed
        // before them. New objects in each iteration keep one scan's state out of the next.
        OrganizeWizardState wizard;
        AppState appState;
        OrganizeView view(wizard, appState);
        view.resize(1280, 900);
        view.show();
        // Handles the events queued by showing the window before the scan starts, so that they do
        // not count as a stall or delay the first update.
        QApplication::processEvents();
        wizard.setConfig(scanConfig());
        wizard.setOrganizeInPlace(true);
        wizard.setSourceFolder(root);

        bench::UpdateGaps gaps;
        QObject::connect(&wizard, &OrganizeWizardState::scanProgressChanged, &wizard,
                         [&gaps] { gaps.mark(); });
        // The GUI thread waits in its event loop, as in the application, rather than spinning
        // beside the scan's workers.
        QEventLoop loop;
        // A return to selectFolder counts as an end too, so a scan that falls back there stops the
        // wait; the check of scanResult below then reports it.
        const auto ended = [&] {
            return wizard.currentStep() == OrganizeStep::results ||
                   wizard.currentStep() == OrganizeStep::selectFolder;
        };
        QObject::connect(&wizard, &OrganizeWizardState::currentStepChanged, &loop, [&] {
            if (ended())
                loop.quit();
        });
        // Reset after the window is up, so the stall figure covers the scan and not the building
        // of the view.
        bench::GuiStalls::reset();
        gaps.start();
        wizard.startScan();
        // If the step has already changed inside startScan, quit() came before exec() and had no
        // effect, so entering the loop now could wait forever.
        if (!ended())
            loop.exec();
        const double seconds = gaps.elapsedSeconds();
        if (!wizard.scanResult() || wizard.scanResult()->totalFileCount != kFiles)
            state.SkipWithError("the wizard's scan did not analyse every file");
        // Gap and stall are taken together with the fastest time, so the printed figures describe
        // one and the same run, not the worst of all three.
        if (best == 0 || seconds < best) {
            best = seconds;
            g_longestGapMs = gaps.longestMs();
            g_longestStallMs = bench::GuiStalls::longestMs();
        }
    }
    g_wizardSeconds = best;
}

// Hands the wizard a finished result the moment it is asked to scan.
class ReadyEngine final : public OrganizeWizardEngine {
public:
    explicit ReadyEngine(std::shared_ptr<QPromise<ScanOutcome>> promise)
        : m_promise(std::move(promise))
    {
    }
    // Ignores its arguments and reports no progress. The future stays unfinished until the
    // benchmark adds a result to the shared promise.
    QFuture<ScanOutcome> scan(QUrl, OrganizationConfig, ProgressHandler, std::stop_token) override
    {
        return m_promise->future();
    }
    // This and the two methods below return default-constructed futures, which Qt treats as
    // cancelled; the summary benchmark stops at the results step and asks for neither plan nor
    // execution.
    QFuture<OrganizationPlan> createPlan(std::shared_ptr<const ScanResult>,
                                         OrganizationConfig) override
    {
        return {};
    }
    QFuture<ExecutionOutcome> execute(std::shared_ptr<const OrganizationPlan>, QUrl, QUrl,
                                      ExecutionHandler, std::stop_token) override
    {
        return {};
    }
    QFuture<EmptyFolderRemoval> deleteEmptyFolders(QUrl,
                                                   std::shared_ptr<const RollbackManifest>) override
    {
        return {};
    }

private:
    std::shared_ptr<QPromise<ScanOutcome>> m_promise;
};

ScanResult largeResult()
{
    const QUrl source = QUrl::fromLocalFile(QStringLiteral("/photos/Everything"));
    QList<FileAnalysis> files;
    files.reserve(kSummaryFiles);
    const QDateTime start(QDate(2012, 1, 1), QTime(9, 0), Qt::UTC);
    const QStringList makes = {"Canon", "Nikon", "Sony", "Apple", "Fujifilm", "Google"};
    const QStringList extensions = {"jpg", "jpg", "jpg", "heic", "cr3", "png", "mov"};
    // The list lengths 7 and 6 share no factor, so extension and make run through all 42 index
    // pairs before repeating. File 4 is a cr3 from Fujifilm, file 6 a mov from Canon.
    for (int i = 0; i < kSummaryFiles; ++i) {
        FileAnalysis file;
        file.id = QUuid::createUuid();
        const QString extension = extensions.at(i % extensions.size());
        file.filename = QStringLiteral("IMG_%1.%2").arg(i).arg(extension);
        file.sourceURL = QUrl::fromLocalFile(source.toLocalFile() + u'/' + file.filename);
        file.fileExtension = extension;
        file.fileSize = 2'000'000 + i % 5'000'000;
        file.isVideo = extension == "mov";
        file.isRAW = extension == "cr3";
        // Every fiftieth file, 2,000 in all, has no capture date. The others lie 50 minutes apart
        // and reach from 2012 into 2021.
        if (i % 50 != 0)
            file.exifDateTimeOriginal = start.addSecs(qint64(i) * 3'000);
        file.cameraMake = makes.at(i % makes.size());
        file.cameraModel = QStringLiteral("Model %1").arg(i % 23);
        if (i % 3 == 0) {
            file.gpsLatitude = 48.1;
            file.gpsLongitude = 11.5;
        }
        files.append(std::move(file));
    }
    return buildScanResult(source, files, {}, {}, {}, {});
}

void BM_Summary100k(benchmark::State& state)
{
    applyTheme();
    const ScanResult result = largeResult();
    double best = 0;
    for (auto _ : state) {
        auto promise = std::make_shared<QPromise<OrganizeWizardEngine::ScanOutcome>>();
        promise->start();
        // The wizard owns the engine, while the promise is shared so that this function can still
        // complete it.
        OrganizeWizardState wizard(std::make_unique<ReadyEngine>(promise));
        AppState appState;
        OrganizeView view(wizard, appState);
        view.resize(1280, 900);
        view.show();
        wizard.setOrganizeInPlace(true);
        wizard.setSourceFolder(result.sourceURL);
        wizard.startScan();
        // Lets the wizard show its scanning state first, so that work is not charged to the
        // summary.
        QApplication::processEvents();
        // From the result's arrival to the painted summary.
        QElapsedTimer timer;
        timer.start();
        promise->addResult(OrganizeWizardEngine::ScanOutcome(result));
        promise->finish();
        // The step changes while events are processed, hence the polling. There is no time limit:
        // the outcome must lead to the results step.
        while (wizard.currentStep() != OrganizeStep::results)
            QApplication::processEvents();
        // repaint() paints before it returns, whereas update() would only queue the painting and
        // leave it out of the time.
        view.repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        best = best == 0 ? ms : std::min(best, ms);
    }
    g_summaryMs = best;
}

// Real time is needed because the GUI thread mostly sleeps in its event loop during a scan, and
// its CPU time would miss the workers.
BENCHMARK(BM_HeadlessScan10k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WizardScan10k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Summary100k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void printSummary()
{
    // Both figures must be present, which also keeps the division from meeting a zero. A wizard
    // time of 2.10 s against 2.00 s prints 1.050x.
    if (g_headlessSeconds > 0 && g_wizardSeconds > 0)
        std::printf("organise wizard scan of %d camera JPEGs with the scan step shown: %.2f s; "
                    "headless OrganizationEngine::scan %.2f s; ratio %.3fx (target at most "
                    "1.05x)\n",
                    kFiles, g_wizardSeconds, g_headlessSeconds,
                    g_wizardSeconds / g_headlessSeconds);
    if (g_wizardSeconds > 0)
        std::printf("longest gap between shown scan updates: %.0f ms (target at most 200 ms); "
                    "longest GUI-thread stall: %.1f ms (target under 16 ms)\n",
                    g_longestGapMs, g_longestStallMs);
    if (g_summaryMs > 0)
        std::printf("summary of a %d-file scan result shown in %.1f ms (target within 16 ms)\n",
                    kSummaryFiles, g_summaryMs);
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    return orvanta::bench::runGuiBenchmarks(argc, argv, orvanta::printSummary);
}

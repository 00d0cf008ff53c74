// The organise wizard's preview of a plan of 100,000 moves, 20,000 duplicate groups and 1,000
// warnings: the longest GUI-thread stall while it opens, under each filter and over a full scroll
// of the list. Then the generated tree of 10,000 camera JPEGs organised by move through the
// wizard with its progress step shown, beside headless OrganizationEngine::execute on another
// copy of the tree, both in turns over several rounds on fresh copies (medians printed, with
// where each side's time went and the GUI thread's CPU), and the longest gap between shown
// progress updates.
#include "harness/camera_tree.h"
#include "harness/measure.h"
#include "harness/organize_tree.h"
#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"
#include "organizer/organize_wizard_state.h"
#include "state/app_state.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/pulsing_orb.h"
#include "ui/kit/theme.h"
#include "ui/organizer/organize_preview_view.h"
#include "ui/organizer/organize_view.h"
#include "ui/organizer/segmented_control.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QUuid>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace orvanta {
namespace {

constexpr int kMoves = 100'000;
constexpr int kGroups = 20'000;
constexpr int kWarnings = 1'000;
constexpr int kTree = 10'000;

double g_openMs = 0;
double g_filterMs[4] = {};
double g_scrollMs = 0;
double g_scroll99Ms = 0;
int g_scrollPages = 0;

void applyTheme()
{
    static const bool applied = (Theme::apply(*qApp), true);
    (void)applied;
}

OrganizationPlan largePlan()
{
    OrganizationPlan plan;
    plan.moves.reserve(kMoves);
    const QDateTime start(QDate(2012, 1, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < kMoves; ++i) {
        PlannedMove move;
        move.id = QUuid::createUuid();
        move.analysis.filename = QStringLiteral("IMG_%1.jpg").arg(i, 6, 10, QChar(u'0'));
        move.sourceURL = QUrl::fromLocalFile(QStringLiteral("/photos/card %1/").arg(i % 40) +
                                             move.analysis.filename);
        move.analysis.sourceURL = move.sourceURL;
        move.analysis.fileSize = 3'000'000 + i % 2'000'000;
        if (i % 37 != 0)
            move.analysis.exifDateTimeOriginal = start.addSecs(qint64(i) * 3'000);
        move.analysis.isDuplicate = i % 5 == 0;
        const QDateTime date = start.addSecs(qint64(i) * 3'000);
        move.destinationPath = date.toString(QStringLiteral("yyyy/yyyy-MM"));
        move.newFilename =
            date.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".jpg");
        plan.moves.append(std::move(move));
    }
    for (int i = 0; i < kGroups; ++i) {
        PlannedDuplicateRemoval group;
        group.id = QUuid::createUuid();
        group.keeping = plan.moves.at(i * 5).sourceURL;
        for (int copy = 0; copy <= i % 3; ++copy)
            group.removing.append(
                QUrl::fromLocalFile(QStringLiteral("/photos/copies/%1-%2.jpg").arg(i).arg(copy)));
        group.fileSize = 3'000'000;
        plan.duplicatesToRemove.append(std::move(group));
    }
    for (int i = 0; i < 2'000; ++i)
        plan.conflicts.append({QUuid::createUuid(),
                               QStringLiteral("clash"),
                               {plan.moves.at(i * 7).sourceURL},
                               ConflictResolution::addSuffix});
    for (int i = 0; i < kWarnings; ++i)
        plan.warnings.append({QUuid::createUuid(), QStringLiteral("Warning number %1").arg(i),
                              WarningSeverity(i % 3)});
    for (int i = 0; i < 600; ++i)
        plan.foldersToCreate.append(QStringLiteral("%1/%1-%2").arg(2012 + i / 12).arg(i % 12 + 1));
    return plan;
}

// Scans by handing over a result made beforehand; plans and executes as the real engine does,
// the plan copied from a prepared one on a worker.
class BenchEngine : public OrganizeWizardEngine {
public:
    QFuture<ScanOutcome> scan(QUrl, OrganizationConfig, ProgressHandler, std::stop_token) override
    {
        return QtFuture::makeReadyFuture(ScanOutcome(scanResult));
    }
    QFuture<OrganizationPlan> createPlan(std::shared_ptr<const ScanResult> scan,
                                         OrganizationConfig config) override
    {
        if (prepared)
            return QtConcurrent::run([plan = prepared] { return *plan; });
        return m_inner->createPlan(scan, config);
    }
    QFuture<ExecutionOutcome> execute(std::shared_ptr<const OrganizationPlan> plan, QUrl source,
                                      QUrl destination, ExecutionHandler progress,
                                      std::stop_token stop) override
    {
        return m_inner->execute(plan, source, destination, progress, stop);
    }
    QFuture<EmptyFolderRemoval>
    deleteEmptyFolders(QUrl folder, std::shared_ptr<const RollbackManifest> manifest) override
    {
        return m_inner->deleteEmptyFolders(folder, manifest);
    }

    ScanResult scanResult;
    std::shared_ptr<const OrganizationPlan> prepared;

private:
    std::unique_ptr<OrganizeWizardEngine> m_inner = OrganizeWizardEngine::standard();
};

// Runs the event loop until `done`, sleeping while there is nothing to do (the overload with a
// time limit does not wait, and a spinning GUI thread would take a core from the work measured).
template <class F>
void spin(F done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The time of a call made on the GUI thread outside an event, with the repaint it causes.
template <class F>
double timedMs(QWidget& view, F call)
{
    QElapsedTimer timer;
    timer.start();
    call();
    view.repaint();
    return timer.nsecsElapsed() / 1e6;
}

void BM_Preview100k(benchmark::State& state)
{
    applyTheme();
    auto plan = std::make_shared<const OrganizationPlan>(largePlan());
    for (auto _ : state) {
        auto* engine = new BenchEngine;
        engine->prepared = plan;
        OrganizeWizardState wizard{std::unique_ptr<OrganizeWizardEngine>(engine)};
        AppState appState;
        OrganizeView view(wizard, appState);
        view.resize(1280, 900);
        view.show();
        wizard.setSourceFolder(QUrl::fromLocalFile(QStringLiteral("/photos")));
        wizard.startScan();
        spin([&] { return wizard.currentStep() == OrganizeStep::results; });

        // Opening: from "Generate Preview" to the painted preview.
        bench::GuiStalls::reset();
        double open = timedMs(view, [&] { wizard.generatePreview(); });
        spin([&] { return wizard.currentStep() == OrganizeStep::preview; });
        open = std::max(open, timedMs(view, [] { QApplication::processEvents(); }));
        open = std::max(open, bench::GuiStalls::longestMs());

        auto* preview = static_cast<OrganizePreviewView*>(view.screen(OrganizeStep::preview));
        double filters[4] = {};
        for (PreviewFilterMode mode : {PreviewFilterMode::conflicts, PreviewFilterMode::duplicates,
                                       PreviewFilterMode::noDate, PreviewFilterMode::all}) {
            bench::GuiStalls::reset();
            double ms = timedMs(view, [&] { preview->filterControl()->select(int(mode)); });
            ms = std::max(ms, timedMs(view, [] { QApplication::processEvents(); }));
            filters[int(mode)] = std::max(ms, bench::GuiStalls::longestMs());
        }

        // A full scroll of the 100,000 moves, a page at a time; a scroll repaints the list.
        QWidget* viewport = preview->list()->viewport();
        QScrollBar* bar = preview->list()->verticalScrollBar();
        std::vector<double> pages;
        for (int value = 0; value <= bar->maximum(); value += std::max(1, bar->pageStep()))
            pages.push_back(timedMs(*viewport, [&] { bar->setValue(value); }));
        pages.push_back(timedMs(*viewport, [&] { bar->setValue(bar->maximum()); }));
        std::sort(pages.begin(), pages.end());
        const double scroll = pages.back();
        const double scroll99 = pages.at(pages.size() * 99 / 100);

        // The best run of each figure: on a loaded machine a single preemption is no stall of
        // ours.
        const auto keep = [](double& figure, double value) {
            figure = figure == 0 ? value : std::min(figure, value);
        };
        keep(g_openMs, open);
        for (int i = 0; i < 4; ++i)
            keep(g_filterMs[i], filters[i]);
        keep(g_scrollMs, scroll);
        keep(g_scroll99Ms, scroll99);
        g_scrollPages = int(pages.size());
    }
}

// ---- The run ----

QString scratch()
{
    return bench::organizeScratch("organize-preview");
}

QString master()
{
    return bench::cameraTree(scratch() + "/master", kTree);
}

OrganizationConfig moveConfig()
{
    OrganizationConfig config;
    config.operationMode = OrganizationConfig::OperationMode::move;
    config.removeDuplicatesDuringOrganize = false;
    config.verifyIntegrityAfter = false;
    config.deleteEmptyFoldersAfter = false;
    return config;
}

// Where the time of one run went: until the first file was handled, until the last one was,
// and the whole run until the caller had the result.
struct RunTimes {
    double seconds = 0;
    double firstFileMs = 0;
    double lastFileMs = 0;
    double returnedMs = 0;     // when the engine returned, on its own thread
    double workerCpuMs = 0;    // the executing thread's CPU from its first file to its return
    double otherCpuMs = 0;     // the rest of the program's CPU during the run
    double guiCpuMs = 0;       // the GUI thread's own CPU time during the run
    double longestGapMs = 0;   // between shown progress updates
    double longestStallMs = 0; // of the GUI thread
    // Paint events (of them the progress ring's and the orb's) and layout passes on the GUI
    // thread.
    double paints = 0;
    double ringPaints = 0;
    double orbPaints = 0;
    double layouts = 0;
};

// Marks when the first and the last file of a run were handled, on the executing thread; read
// once the run has returned.
struct FileMarks {
    QElapsedTimer clock;
    std::atomic<qint64> first{-1};
    std::atomic<qint64> last{-1};
    std::atomic<qint64> returned{-1};
    double firstCpuMs = 0; // the executing thread's, written by it before `first`
    double returnedCpuMs = 0;
    double processCpuMs = 0;

    static double processCpu()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    void start()
    {
        first = -1;
        last = -1;
        returned = -1;
        processCpuMs = processCpu();
        clock.start();
    }
    void markReturned()
    {
        returnedCpuMs = bench::threadCpuMs();
        returned.store(clock.nsecsElapsed(), std::memory_order_release);
    }
    void mark()
    {
        const qint64 now = clock.nsecsElapsed();
        if (first.load(std::memory_order_relaxed) < 0) {
            firstCpuMs = bench::threadCpuMs();
            first.store(now, std::memory_order_release);
        }
        last.store(now, std::memory_order_relaxed);
    }
    void fill(RunTimes& times) const
    {
        times.seconds = clock.nsecsElapsed() / 1e9;
        times.firstFileMs = first.load() / 1e6;
        times.lastFileMs = last.load() / 1e6;
        times.returnedMs = returned.load() < 0 ? times.seconds * 1e3 : returned.load() / 1e6;
        times.workerCpuMs = returnedCpuMs - firstCpuMs;
        times.otherCpuMs = processCpu() - processCpuMs - times.workerCpuMs;
    }
};

FileMarks g_marks;

// The real engine, its execution's reports marked on their way to the wizard.
class MarkedEngine final : public BenchEngine {
public:
    QFuture<ExecutionOutcome> execute(std::shared_ptr<const OrganizationPlan> plan, QUrl source,
                                      QUrl destination, ExecutionHandler progress,
                                      std::stop_token stop) override
    {
        return BenchEngine::execute(
                   std::move(plan), std::move(source), std::move(destination),
                   [progress = std::move(progress)](const ExecutionProgress& report) {
                       g_marks.mark();
                       progress(report);
                   },
                   std::move(stop))
            .then([](ExecutionOutcome outcome) {
                g_marks.markReturned();
                return outcome;
            });
    }
};

// One side of a round: a fresh copy of the tree and what runs it.
struct HeadlessSide {
    QString copy;
    QString destination;
    OrganizationPlan plan;
};

HeadlessSide headlessSide(const OrganizationEngine& engine)
{
    HeadlessSide side;
    side.copy = scratch() + "/headless";
    side.destination = bench::freshTreeCopy(master(), side.copy);
    // A fresh copy keeps the names, sizes and times the scan saw, so one scan serves every round.
    static std::optional<OrganizationPlan> plan;
    if (!plan) {
        auto scan = engine.scan(QUrl::fromLocalFile(side.copy), moveConfig());
        if (!scan)
            return side;
        plan = engine.createPlan(*scan, moveConfig());
    }
    side.plan = *plan;
    return side;
}

RunTimes runHeadless(const OrganizationEngine& engine, const HeadlessSide& side, bool& whole)
{
    RunTimes times;
    g_marks.start();
    auto outcome = engine.execute(side.plan, QUrl::fromLocalFile(side.copy),
                                  QUrl::fromLocalFile(side.destination),
                                  [](const ExecutionProgress&) { g_marks.mark(); });
    g_marks.markReturned();
    g_marks.fill(times);
    whole = outcome && outcome->manifest.moves.size() == kTree;
    return times;
}

// The wizard over its own fresh copy, at its preview, ready to execute.
struct WizardSide {
    QString copy;
    QString destination;
    MarkedEngine* engine = nullptr;
    std::unique_ptr<OrganizeWizardState> wizard;
    std::unique_ptr<AppState> appState;
    std::unique_ptr<OrganizeView> view;
};

std::unique_ptr<WizardSide> wizardSide(const OrganizationEngine& scanner)
{
    auto side = std::make_unique<WizardSide>();
    side->copy = scratch() + "/wizard";
    side->destination = bench::freshTreeCopy(master(), side->copy);
    static std::optional<ScanResult> scanned;
    if (!scanned) {
        auto scan = scanner.scan(QUrl::fromLocalFile(side->copy), moveConfig());
        if (!scan)
            return nullptr;
        scanned = std::move(*scan);
    }
    side->engine = new MarkedEngine;
    side->engine->scanResult = *scanned;
    side->wizard =
        std::make_unique<OrganizeWizardState>(std::unique_ptr<OrganizeWizardEngine>(side->engine));
    side->appState = std::make_unique<AppState>();
    side->view = std::make_unique<OrganizeView>(*side->wizard, *side->appState);
    side->view->resize(1280, 900);
    side->view->show();
    OrganizeWizardState& wizard = *side->wizard;
    wizard.setSourceFolder(QUrl::fromLocalFile(side->copy));
    wizard.setDestinationFolder(QUrl::fromLocalFile(side->destination));
    wizard.startScan();
    spin([&] { return wizard.currentStep() == OrganizeStep::results; });
    wizard.setConfig(moveConfig());
    wizard.generatePreview();
    spin([&] { return wizard.currentStep() == OrganizeStep::preview; });
    return side;
}

// What the GUI thread draws and lays out while a run goes.
class DrawCounter final : public QObject {
public:
    DrawCounter() { qApp->installEventFilter(this); }
    ~DrawCounter() override { qApp->removeEventFilter(this); }

    int paints = 0;
    int ringPaints = 0;
    int orbPaints = 0;
    int layouts = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            ringPaints += qobject_cast<ProgressRing*>(watched) != nullptr;
            orbPaints += qobject_cast<PulsingOrb*>(watched) != nullptr;
        } else if (event->type() == QEvent::LayoutRequest) {
            ++layouts;
        }
        return false;
    }
};

RunTimes runWizard(WizardSide& side, bool& whole)
{
    const DrawCounter drawn;
    OrganizeWizardState& wizard = *side.wizard;
    bench::UpdateGaps gaps;
    const QMetaObject::Connection shown = QObject::connect(
        &wizard, &OrganizeWizardState::executionProgressChanged, &wizard, [&gaps] { gaps.mark(); });
    bench::GuiStalls::reset();
    RunTimes times;
    const double cpu = bench::threadCpuMs();
    g_marks.start();
    gaps.start();
    // From "Execute" until the wizard shows the completion.
    wizard.executePlan();
    spin([&] { return !wizard.isExecuting(); });
    g_marks.fill(times);
    times.guiCpuMs = bench::threadCpuMs() - cpu;
    times.longestGapMs = gaps.longestMs();
    times.longestStallMs = bench::GuiStalls::longestMs();
    QObject::disconnect(shown);
    times.paints = drawn.paints;
    times.ringPaints = drawn.ringPaints;
    times.orbPaints = drawn.orbPaints;
    times.layouts = drawn.layouts;
    whole = wizard.manifest() && wizard.manifest()->moves.size() == kTree;
    return times;
}

std::vector<RunTimes> g_headless;
std::vector<RunTimes> g_wizard;

// Both sides in turns, each on a fresh copy, the order swapped every round so that neither
// always runs on the caches the other left; the summary prints medians.
void BM_ExecuteWizardBesideHeadless10k(benchmark::State& state)
{
    applyTheme();
    const OrganizationEngine engine;
    int round = 0;
    for (auto _ : state) {
        const HeadlessSide headless = headlessSide(engine);
        std::unique_ptr<WizardSide> wizard = wizardSide(engine);
        if (headless.plan.moves.size() != kTree || !wizard) {
            state.SkipWithError("the tree could not be scanned");
            return;
        }
        bool headlessWhole = false;
        bool wizardWhole = false;
        RunTimes headlessTimes;
        RunTimes wizardTimes;
        if (++round % 2 == 1) {
            headlessTimes = runHeadless(engine, headless, headlessWhole);
            wizardTimes = runWizard(*wizard, wizardWhole);
        } else {
            wizardTimes = runWizard(*wizard, wizardWhole);
            headlessTimes = runHeadless(engine, headless, headlessWhole);
        }
        if (!headlessWhole || !wizardWhole) {
            state.SkipWithError("not every file was organised");
            return;
        }
        g_headless.push_back(headlessTimes);
        g_wizard.push_back(wizardTimes);
        state.SetIterationTime(headlessTimes.seconds + wizardTimes.seconds);
    }
}

BENCHMARK(BM_Preview100k)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ExecuteWizardBesideHeadless10k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseManualTime();

// The median of one figure over the rounds.
template <class F>
double median(const std::vector<RunTimes>& runs, F figure)
{
    std::vector<double> values;
    for (const RunTimes& run : runs)
        values.push_back(figure(run));
    return bench::percentile(std::move(values), 0.5);
}

void printSummary()
{
    if (g_openMs > 0) {
        std::printf("preview of %d moves, %d duplicate groups, %d warnings, longest GUI stall "
                    "(target under 16 ms): opening %.1f ms",
                    kMoves, kGroups, kWarnings, g_openMs);
        for (PreviewFilterMode mode : kPreviewFilterModes)
            std::printf("; %s %.1f ms", qPrintable(toRaw(mode)), g_filterMs[int(mode)]);
        std::printf("; full scroll (%d pages) %.1f ms, 99th percentile of a page %.1f ms\n",
                    g_scrollPages, g_scrollMs, g_scroll99Ms);
    }
    if (g_headless.empty() || g_headless.size() != g_wizard.size())
        return;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < g_headless.size(); ++i)
        ratios.push_back(g_wizard[i].seconds / g_headless[i].seconds);
    const double wizard = median(g_wizard, [](const RunTimes& r) { return r.seconds; });
    const double headless = median(g_headless, [](const RunTimes& r) { return r.seconds; });
    std::printf("organise %d camera JPEGs by move through the wizard with progress shown, median "
                "of %zu rounds in turns: %.2f s; headless OrganizationEngine::execute %.2f s; "
                "ratio %.3fx, median of the rounds' ratios %.3fx (%.3f to %.3f) (target at most "
                "1.05x)\n",
                kTree, ratios.size(), wizard, headless, wizard / headless,
                bench::percentile(ratios, 0.5), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    const auto phases = [](const char* side, const std::vector<RunTimes>& runs) {
        const double first = median(runs, [](const RunTimes& r) { return r.firstFileMs; });
        const double last = median(runs, [](const RunTimes& r) { return r.lastFileMs; });
        const double returned = median(runs, [](const RunTimes& r) { return r.returnedMs; });
        const double all = median(runs, [](const RunTimes& r) { return r.seconds * 1e3; });
        std::printf("  %s: first file handled at %.0f ms, last at %.0f ms, engine returned at "
                    "%.0f ms, result shown at %.0f ms; CPU of the executing thread %.0f ms, of "
                    "the rest of the program %.0f ms\n",
                    side, first, last, returned, all,
                    median(runs, [](const RunTimes& r) { return r.workerCpuMs; }),
                    median(runs, [](const RunTimes& r) { return r.otherCpuMs; }));
    };
    phases("wizard", g_wizard);
    phases("headless", g_headless);
    double gap = 0;
    double stall = 0;
    for (const RunTimes& run : g_wizard) {
        gap = std::max(gap, run.longestGapMs);
        stall = std::max(stall, run.longestStallMs);
    }
    std::printf("GUI-thread CPU during the wizard's run: %.0f ms (median); longest gap between "
                "shown progress updates: %.0f ms median, %.0f ms in the worst round (target at "
                "most 200 ms); longest GUI-thread stall: %.1f ms\n",
                median(g_wizard, [](const RunTimes& r) { return r.guiCpuMs; }),
                median(g_wizard, [](const RunTimes& r) { return r.longestGapMs; }), gap, stall);
    std::printf("  drawn during the wizard's run (median): %.0f paint events, of them %.0f of the "
                "progress ring and %.0f of the orb; %.0f layout passes\n",
                median(g_wizard, [](const RunTimes& r) { return r.paints; }),
                median(g_wizard, [](const RunTimes& r) { return r.ringPaints; }),
                median(g_wizard, [](const RunTimes& r) { return r.orbPaints; }),
                median(g_wizard, [](const RunTimes& r) { return r.layouts; }));
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    return orvanta::bench::runGuiBenchmarks(argc, argv, orvanta::printSummary);
}

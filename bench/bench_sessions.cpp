// Saved sessions of 100,000 photos from a generated tree of camera-like JPEGs, in 20,000 groups,
// with 50 folder bookmarks: the GUI thread's part of a save (the snapshot), building, encoding
// and writing the file on the writer, the summary read at launch, and a restore beside
// FileImporter::importItems of the same tree in the same run.
#include "platform/bookmarks.h"
#include "sources/file_importer.h"
#include "sources/security_scoped_access_manager.h"
#include "state/app_state.h"
#include "state/session_file.h"
#include "state/session_manager.h"
#include "state/session_writer.h"
#include "support/file_tree.h"

#include "common/atomic_file.h"
#include "harness/measure.h"
#include "harness/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace orvanta {
namespace {

// Five benchmarks share one fixture, which the first of them to run builds and which stays alive
// until the process ends. Each reads the clock itself, gives the library its seconds through
// SetIterationTime, checks that the work was really done and leaves its figures in g. The lambda
// in main turns g into the printed report. The benchmarks that read a saved session write it
// themselves first, so each can run alone. main has to set the data folders before any of this
// starts, because the fixture and the session path are looked up only on use.
constexpr int kPhotos = 100'000;
constexpr int kGroupSize = 5;
constexpr int kBookmarks = 50;

using Clock = std::chrono::steady_clock;

using bench::threadCpuMs;

// Keeps fractions of a millisecond, which the snapshot needs: a cast to whole milliseconds would
// turn 0.8 ms into 0.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Zero means that the benchmark behind a figure has not run, and main tests for it before
// printing. Bests show the cost with the least disturbance from the machine, worsts what the GUI
// thread may have to bear.
struct Figures {
    double snapshotMs = 0; // median of the runs
    double snapshotWorstMs = 0;
    double writeMs = 0; // best of the runs
    double buildMs = 0;
    double encodeMs = 0;
    double fileMs = 0;
    qint64 fileBytes = 0;
    double summaryMs = 0;
    double importMs = 0;
    double restoreMs = 0;
    double guiCpuMs = 0;          // the GUI thread's CPU time during a whole restore
    double restoreApplyCpuMs = 0; // of which after the last count: applying
    double applyMs = 0;           // worst of the runs, wall time
    double applyCpuMs = 0;        // worst of the runs, the GUI thread's CPU time
};
Figures g;

// environment holds a plain pointer to access, so a Fixture has to stay where it was built.
struct Fixture {
    QString root;
    SecurityScopedAccessManager access{Bookmarks::system()};
    SessionEnvironment environment;
    std::unique_ptr<AppState> state;
};

// The initialiser of the static runs on the first call only, so its slow work falls outside the
// timed parts, and later calls return the same object. It is never deleted, so none of its members
// is destroyed at exit. A tree or an import of the wrong size ends the process, since no figure
// would then be for kPhotos photos.
Fixture& fixture()
{
    static Fixture* f = [] {
        auto* fixture = new Fixture;
        fixture->root = bench::scratchFolder("sessions") + "/tree";
        if (test::writeCameraTree(fixture->root, kPhotos) != kPhotos) {
            std::fprintf(stderr, "could not write the tree\n");
            std::exit(1);
        }
        ImportEnvironment importEnvironment;
        importEnvironment.accessManager = &fixture->access;
        QList<PhotoItem> items = FileImporter::importItems(
            {QUrl::fromLocalFile(fixture->root)}, FilterSettings{}, {}, {}, {}, importEnvironment);
        if (items.size() != kPhotos) {
            std::fprintf(stderr, "imported %lld of %d files\n", qint64(items.size()), kPhotos);
            std::exit(1);
        }
        // The tree's root and 49 of its folders are registered, as after several imports.
        QDirIterator folders(fixture->root, QDir::Dirs | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        // Counts the bookmarks held, not the calls made, so a folder that adds none is passed over
        // and the walk goes on. It stops at kBookmarks or when the folders run out.
        while (folders.hasNext() && fixture->access.allBookmarks().size() < kBookmarks)
            fixture->access.registerBookmark(QUrl::fromLocalFile(folders.next()));

        // Marks 10,000 photos and locks 2,703, with 271 of them both (every 370th), so the saved
        // records differ in their flags. This has to come before the grouping, which copies the
        // items with the flags they have by then.
        for (qsizetype i = 0; i < items.size(); ++i) {
            items[i].isMarked = i % 10 == 0;
            items[i].isLocked = i % 37 == 0;
        }
        QList<PhotoGroup> groups;
        groups.reserve(kPhotos / kGroupSize);
        // Consecutive photos form a group: 0 to 4 the first, 99,995 to 99,999 the last, 20,000 in
        // all. The groups are cut before items is moved into the state below.
        for (qsizetype start = 0; start < items.size(); start += kGroupSize) {
            PhotoGroup group(items.mid(start, kGroupSize), 0.91, ComparisonMode::similarPhotos);
            groups.append(std::move(group));
        }
        fixture->state = std::make_unique<AppState>();
        fixture->state->setPhotos(std::move(items));
        fixture->state->setGroups(std::move(groups));
        fixture->environment.accessManager = &fixture->access;
        return fixture;
    }();
    return *f;
}

// Times only the call to saveSession, which leaves building, encoding and writing to the writer.
// The median describes a usual save, and the worst is kept because one slow save is enough to be
// felt.
void BM_SaveSnapshotOnGuiThread(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        SessionManager::saveSession(*f.state, f.environment);
        const double ms = msSince(start);
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        // Waits for the writer after the time is taken, so the next save does not compete with the
        // one before it and the wait is not counted.
        SessionWriter::shared().drain();
    }
    std::sort(times.begin(), times.end());
    // With 20 sorted runs this is times[10], the upper of the two middle values. The fixed
    // iteration count keeps the list from being empty.
    g.snapshotMs = times[times.size() / 2];
    g.snapshotWorstMs = times.back();
    state.counters["median_ms"] = g.snapshotMs;
    state.counters["worst_ms"] = g.snapshotWorstMs;
}

// Does the writer's three steps directly on this thread, so each can be timed. The snapshot is
// taken once, before the loop, and is not part of the figures.
void BM_SaveBuildEncodeWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto snapshot = SessionSnapshot::take(*f.state, f.access.allBookmarks());
    const QString path = SessionManager::sessionFilePath();
    // Larger than any real run, so the first iteration replaces it.
    double best = 1e300;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The three readings below all count from the same start, and the steps come from
        // subtracting them. Readings of 200, 500 and 600 ms mean 200 to build, 300 to encode and
        // 100 to write.
        const SessionData data = SessionData::build(*snapshot);
        const double built = msSince(start);
        const auto bytes = encodeSession(data);
        const double encoded = msSince(start);
        // If encoding gives nothing, the write is not tried and the run counts as failed.
        const bool written = bytes && writeFileAtomically(path, *bytes).has_value();
        const double total = msSince(start);
        if (!written)
            state.SkipWithError("the session could not be written");
        // The parts are taken together from the fastest run, so they add up to its total. Taking
        // the best of each part separately could give a sum that no run reached.
        if (total < best) {
            best = total;
            g.buildMs = built;
            g.encodeMs = encoded - built;
            g.fileMs = total - encoded;
            // SkipWithError does not leave the loop body, so a failed encoding can get here with
            // no bytes to measure.
            g.fileBytes = bytes ? bytes->size() : 0;
        }
        state.SetIterationTime(total / 1000);
    }
    g.writeMs = best;
    state.counters["best_ms"] = best;
}

void BM_Summary(benchmark::State& state)
{
    Fixture& f = fixture();
    // Waits until the file is written, so the first read already finds a complete session.
    SessionManager::saveSessionAndWait(*f.state, f.environment);
    double best = 1e300;
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto summary = SessionManager::savedSessionSummary(f.environment);
        const double ms = msSince(start);
        // A summary that counts fewer photos has done less work, and its time would not be
        // comparable.
        if (!summary || summary->itemCount != kPhotos)
            state.SkipWithError("no summary of the saved session");
        best = std::min(best, ms);
        state.SetIterationTime(ms / 1000);
    }
    g.summaryMs = best;
    state.counters["best_ms"] = best;
}

// The restore's last step, the only one on the GUI thread besides the progress counts.
void BM_ApplyOnGuiThread(benchmark::State& state)
{
    Fixture& f = fixture();
    // Starts at zero because the largest value is wanted here, not the smallest.
    double worst = 0;
    double worstCpu = 0;
    for (auto _ : state) {
        // The reported time is set by hand below. Pausing keeps the building of the input out of
        // the library's own CPU time.
        state.PauseTiming();
        SessionManager::RestoredSession restored;
        // Records of their own, as loaded from disk, not shared with the fixture's list.
        restored.photos.reserve(f.state->photos().size());
        for (const PhotoItem& item : f.state->photos()) {
            PhotoItem copy = item;
            // Building the string from its characters makes a separate buffer. The plain copy
            // above would still share the id with the fixture's item.
            copy.id = QString(item.id.data(), item.id.size());
            restored.photos.append(std::move(copy));
        }
        // The groups come back with the files, their members copies of the restored records.
        restored.groups.reserve(restored.photos.size() / kGroupSize);
        for (qsizetype start = 0; start < restored.photos.size(); start += kGroupSize)
            restored.groups.append(PhotoGroup(restored.photos.mid(start, kGroupSize), 0.91,
                                              ComparisonMode::similarPhotos));
        restored.autoMarkRules = f.state->autoMarkRules();
        // Every iteration applies to an empty state, so none pays for replacing the photos of the
        // one before.
        auto target = std::make_unique<AppState>();
        state.ResumeTiming();
        const auto start = Clock::now();
        const double cpuAtStart = threadCpuMs();
        const bool applied =
            SessionManager::applyRestoredSession(*target, std::move(restored), false);
        const double ms = msSince(start);
        // Wall time also contains waits for the processor on a busy machine; the thread's CPU time
        // leaves them out, so both are kept.
        worstCpu = std::max(worstCpu, threadCpuMs() - cpuAtStart);
        if (!applied || target->photos().size() != kPhotos ||
            target->groups().size() != kPhotos / kGroupSize)
            state.SkipWithError("the restore was not applied");
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        // Destroying 100,000 photos and their groups is not part of a restore, so it happens while
        // the timer is paused.
        target.reset();
        state.ResumeTiming();
    }
    g.applyMs = worst;
    g.applyCpuMs = worstCpu;
    state.counters["worst_ms"] = worst;
    state.counters["worst_cpu_ms"] = worstCpu;
}

// One import and one restore per iteration, so both see the same state of the machine.
void BM_RestoreBesideImport(benchmark::State& state)
{
    Fixture& f = fixture();
    SessionManager::saveSessionAndWait(*f.state, f.environment);
    double bestImport = 1e300;
    double bestRestore = 1e300;
    double worstGuiCpu = 0;
    double worstApplyCpu = 0;
    for (auto _ : state) {
        // The import and the restore each get an access manager of their own, so neither finds
        // folders already registered by the fixture or by the other.
        SecurityScopedAccessManager importAccess(Bookmarks::system());
        ImportEnvironment importEnvironment;
        importEnvironment.accessManager = &importAccess;
        auto start = Clock::now();
        const QList<PhotoItem> imported = FileImporter::importItems(
            {QUrl::fromLocalFile(f.root)}, FilterSettings{}, {}, {}, {}, importEnvironment);
        const double importMs = msSince(start);
        if (imported.size() != kPhotos)
            state.SkipWithError("not every file was imported");

        SecurityScopedAccessManager restoreAccess(Bookmarks::system());
        SessionEnvironment environment;
        environment.accessManager = &restoreAccess;
        auto target = std::make_unique<AppState>();
        QEventLoop loop;
        bool done = false;
        // The GUI thread's own CPU time over the whole restore: the progress counts and applying,
        // without the waits for the processor that a busy machine adds.
        double guiCpuMs = 0;
        double applyCpuMs = 0;
        const double cpuAtStart = threadCpuMs();
        // Begins at the start value, so if no count arrives the whole restore is taken as
        // applying.
        double cpuAtLastCount = cpuAtStart;
        // Each count overwrites the last, leaving the CPU time at the final one. With 10 ms at the
        // start, 14 at the last count and 34 at the end, the restore used 24 ms, of which applying
        // took 20.
        QObject::connect(target.get(), &AppState::scanLoadedCountChanged,
                         [&] { cpuAtLastCount = threadCpuMs(); });
        start = Clock::now();
        SessionManager::restoreSession(
            *target, false, {},
            [&] {
                done = true;
                const double now = threadCpuMs();
                guiCpuMs = now - cpuAtStart;
                applyCpuMs = now - cpuAtLastCount;
                loop.quit();
            },
            environment);
        // If the callback has already run, its quit came before exec and has no effect on it, so
        // entering the loop would wait for ever.
        if (!done)
            loop.exec();
        const double restoreMs = msSince(start);
        if (target->photos().size() != kPhotos || target->groups().size() != kPhotos / kGroupSize)
            state.SkipWithError("not every photo and group was restored");
        // The two bests may come from different iterations, and the ratio in the report is made
        // from them.
        bestImport = std::min(bestImport, importMs);
        bestRestore = std::min(bestRestore, restoreMs);
        worstGuiCpu = std::max(worstGuiCpu, guiCpuMs);
        worstApplyCpu = std::max(worstApplyCpu, applyCpuMs);
        // The library's time column shows import and restore together; the counters below give
        // them apart.
        state.SetIterationTime((importMs + restoreMs) / 1000);
        state.PauseTiming();
        // Destroyed here, while the locals that its signal handler refers to still exist.
        target.reset();
        state.ResumeTiming();
    }
    g.importMs = bestImport;
    g.restoreMs = bestRestore;
    g.guiCpuMs = worstGuiCpu;
    g.restoreApplyCpuMs = worstApplyCpu;
    state.counters["import_ms"] = bestImport;
    state.counters["restore_ms"] = bestRestore;
    state.counters["gui_cpu_ms"] = worstGuiCpu;
    state.counters["apply_cpu_ms"] = worstApplyCpu;
}

// UseManualTime makes the library report the seconds passed to SetIterationTime. The fixed counts
// stop it from choosing its own number of runs, which are long here.
BENCHMARK(BM_SaveSnapshotOnGuiThread)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();
BENCHMARK(BM_SaveBuildEncodeWrite)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_ApplyOnGuiThread)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RestoreBesideImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    // The session file and the app's data go to the scratch folder, never the user's.
    const QString data = orvanta::bench::scratchFolder("sessions") + "/data";
    // The variables set next replace inherited values (the last argument is 1) and have to be in
    // place before a benchmark asks for the session path.
    QDir().mkpath(data);
    ::setenv("XDG_DATA_HOME", QFile::encodeName(data).constData(), 1);
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(data + "/config").constData(), 1);
    return orvanta::bench::runBenchmarks(argc, argv, [] {
        using orvanta::g;
        // Covers the snapshot's figures too. The size is in decimal megabytes, so 25,000,000 bytes
        // print as 25.0 MB.
        if (g.writeMs > 0)
            std::printf("session of %d photos, %d groups, %d bookmarks (%.1f MB):\n"
                        "  save, GUI-thread snapshot: %.3f ms median, %.3f ms worst "
                        "(target < 2 ms; the first save also starts the writer thread)\n"
                        "  save, build + encode + atomic write on the writer: %.0f ms "
                        "(build %.0f, encode %.0f, write %.0f; target < 1000 ms)\n",
                        orvanta::kPhotos, orvanta::kPhotos / orvanta::kGroupSize,
                        orvanta::kBookmarks, g.fileBytes / 1e6, g.snapshotMs, g.snapshotWorstMs,
                        g.writeMs, g.buildMs, g.encodeMs, g.fileMs);
        if (g.summaryMs > 0)
            std::printf("  summary, counting what can come back (off the GUI thread): %.0f ms "
                        "(target < 300 ms)\n",
                        g.summaryMs);
        if (g.applyMs > 0)
            std::printf("  restore, applying on the GUI thread: %.1f ms worst, %.1f ms of its CPU "
                        "time (target < 100 ms)\n",
                        g.applyMs, g.applyCpuMs);
        // Both figures have to be there, which also keeps the division from having a zero below
        // it. A restore of 960 ms beside an import of 800 ms gives 1.20, just within the target.
        if (g.restoreMs > 0 && g.importMs > 0)
            std::printf("  restore %.0f ms, FileImporter::importItems %.0f ms on the same files: "
                        "ratio %.2f (target <= 1.2)\n"
                        "  GUI-thread CPU time over the whole restore: %.1f ms, of which "
                        "applying %.1f ms\n",
                        g.restoreMs, g.importMs, g.restoreMs / g.importMs, g.guiCpuMs,
                        g.restoreApplyCpuMs);
    });
}

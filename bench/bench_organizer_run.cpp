// Organising a copy of the 10,000-JPEG camera tree by move on one file system (scan, plan,
// journalled execution) beside `exiftool -r '-Directory<DateTimeOriginal' -d <dest>/%Y/%Y-%m`
// on another copy in the same run; the undo of that organisation; pairing of 100,000 files,
// plans of 100,000 files (also with 10,000 of one name) and loading 10 manifests of 10,000
// moves.
#include "organizer/organization_engine.h"

#include "harness/camera_tree.h"
#include "harness/organize_tree.h"
#include "harness/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace orvanta {
namespace {

// Each benchmark times its work with its own QElapsedTimer and keeps the fastest run in a
// file-level variable, which the function given to runBenchmarks in main prints. The move and
// exiftool benchmarks start every iteration from a new copy of one master tree, since both move
// the files out of it. The move benchmark then undoes its own work from the manifest that
// execution returned. Pairing, planning and manifest loading use records built in memory with
// invented paths, so they need no photos on disk.
constexpr int kTree = 10'000;

double g_organise = 0;
double g_exiftool = 0;
double g_undo = 0;
double g_pairing = 0;
double g_plan = 0;
double g_planOneName = 0;
double g_load = 0;

// Zero stands for no measurement yet: best(0, 3.2) gives 3.2, and best(3.2, 2.9) then gives 2.9.
double best(double current, double seconds)
{
    return current == 0 ? seconds : std::min(current, seconds);
}

QString scratch()
{
    return bench::organizeScratch("organizer-run");
}

QString master()
{
    return bench::cameraTree(scratch() + "/master", kTree);
}

// A fresh copy of the tree and an empty destination.
std::pair<QString, QString> freshCopy(const QString& name)
{
    const QString copy = scratch() + "/" + name;
    // The pair is the copy's path first and then the destination that freshTreeCopy returns;
    // callers unpack it in that order.
    return {copy, bench::freshTreeCopy(master(), copy)};
}

std::optional<RollbackManifest> g_lastManifest;

void BM_OrganiseByMove10k(benchmark::State& state)
{
    const OrganizationEngine engine;
    OrganizationConfig config;
    config.operationMode = OrganizationConfig::OperationMode::move;
    config.removeDuplicatesDuringOrganize = false;
    for (auto _ : state) {
        // Copying 10,000 files is set-up, so it stays outside both the benchmark's clock and the
        // timer below.
        state.PauseTiming();
        const auto [copy, destination] = freshCopy("ours");
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        auto scan = engine.scan(QUrl::fromLocalFile(copy), config);
        if (!scan) {
            state.SkipWithError("scan failed");
            return;
        }
        const OrganizationPlan plan = engine.createPlan(*scan, config);
        auto outcome =
            engine.execute(plan, QUrl::fromLocalFile(copy), QUrl::fromLocalFile(destination));
        // Covers scan, plan and execution only. The benchmark's own clock goes on through the
        // undo, so its reported time is longer than this figure.
        g_organise = best(g_organise, timer.nsecsElapsed() / 1e9);
        // The manifest must hold one move per file; a shorter one would make both the time and the
        // undo below cover less work.
        if (!outcome || outcome->manifest.moves.size() != kTree) {
            state.SkipWithError("not every file was organised");
            return;
        }
        g_lastManifest = outcome->manifest;

        // The undo of the same organisation.
        timer.restart();
        auto undone = engine.rollbackService.performRollback(*g_lastManifest);
        g_undo = best(g_undo, timer.nsecsElapsed() / 1e9);
        if (!undone || undone->succeeded != kTree)
            state.SkipWithError("the undo did not bring every file back");
        // Removes the stored manifest once its undo has been timed, so iterations do not pile them
        // up.
        engine.rollbackService.deleteManifest(*g_lastManifest);
    }
    // A plain number, not a rate counter, because the division is done here: a best run of 2.5 s
    // gives 4,000 files per second.
    state.counters["files_per_s"] = kTree / g_organise;
}

void BM_ExiftoolByDirectory10k(benchmark::State& state)
{
    const QString exiftool = QStandardPaths::findExecutable("exiftool");
    // Without the tool g_exiftool stays zero, and main then leaves out the comparison line.
    if (exiftool.isEmpty()) {
        state.SkipWithError("exiftool is missing (make bench installs it)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const auto [copy, destination] = freshCopy("peer");
        state.ResumeTiming();
        QProcess process;
        // Discards the tool's standard output, so no time goes into buffering it in this process.
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        // The arguments go to the program as a list with no shell between, so the < and % signs
        // need no quoting. The time includes starting the process.
        process.start(exiftool,
                      {"-r", "-Directory<DateTimeOriginal", "-d", destination + "/%Y/%Y-%m", copy});
        // Minus one removes the default limit of 30 seconds, which a large tree could exceed.
        process.waitForFinished(-1);
        g_exiftool = best(g_exiftool, timer.nsecsElapsed() / 1e9);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            state.SkipWithError("exiftool failed");
    }
    state.counters["files_per_s"] = kTree / g_exiftool;
}

// Builds a record from the path text alone. The extension is the part after the last dot in lower
// case, so IMG_7.CR2 gives cr2, and the minute sets the capture time counted from the start of
// 2023.
FileAnalysis record(const QString& path, int minute)
{
    FileAnalysis a;
    a.id = QUuid::createUuid();
    a.sourceURL = QUrl::fromLocalFile(path);
    a.filename = a.sourceURL.fileName();
    a.fileExtension = a.filename.section('.', -1).toLower();
    a.fileSize = 1000;
    a.exifDateTimeOriginal =
        QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60 * minute);
    a.cameraMake = "Canon";
    a.cameraModel = "EOS R5";
    return a;
}

void BM_Pairing100k(benchmark::State& state)
{
    QList<FileAnalysis> files;
    for (int i = 0; i < 50'000; ++i) {
        // Spreads the pairs over 100 folders of 500 each: i = 499 is the last in folder 0 and i =
        // 500 the first in folder 1. Both halves of a pair share folder, base name and capture
        // time.
        const QString folder = QString("/photos/%1/").arg(i / 500);
        files.append(record(folder + QString("IMG_%1.CR2").arg(i), i));
        files.append(record(folder + QString("IMG_%1.JPG").arg(i), i));
    }
    const OrganizationEngine engine;
    for (auto _ : state) {
        state.PauseTiming();
        // The scan owns its records: the pairing writes into an unshared list.
        QList<FileAnalysis> copy = files;
        // Copying a QList only shares its data, as files is still alive. Without this the first
        // write would copy 100,000 records inside the timed part.
        copy.detach();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const auto pairs = engine.rawPairService.pairRawAndJpeg(copy);
        g_pairing = best(g_pairing, timer.nsecsElapsed() / 1e9);
        if (pairs.size() != 50'000)
            state.SkipWithError("not every pair was found");
    }
}

double planOf(benchmark::State& state, bool oneName)
{
    ScanResult scan;
    for (int i = 0; i < 100'000; ++i) {
        // With oneName set, i = 0, 10, 20 and so on become same.jpg, 10,000 in all. They also get
        // minute 0, so capture time does not tell them apart either.
        const bool same = oneName && i % 10 == 0;
        scan.files.append(record(QString("/photos/%1/%2.jpg")
                                     .arg(i / 500)
                                     .arg(same ? QString("same") : QString("IMG_%1").arg(i)),
                                 same ? 0 : i));
    }
    OrganizationConfig config;
    // The pattern is the original name alone, so equal source names stay equal when target names
    // are formed and the planner has to deal with the clashes.
    config.fileTemplate.pattern = "{original_name}";
    const OrganizationEngine engine;
    double fastest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const OrganizationPlan plan = engine.createPlan(scan, config);
        fastest = best(fastest, timer.nsecsElapsed() / 1e9);
        // Clashing names must still give one move per file; none may be dropped or merged.
        if (plan.moves.size() != 100'000)
            state.SkipWithError("not every file was planned");
    }
    return fastest;
}

void BM_Plan100k(benchmark::State& state)
{
    g_plan = planOf(state, false);
}

void BM_Plan100kTenThousandOfOneName(benchmark::State& state)
{
    g_planOneName = planOf(state, true);
}

void BM_LoadTenManifestsOf10kMoves(benchmark::State& state)
{
    (void)scratch();
    // The result of scratch() above is discarded, so the call is there for its effect. Keep it
    // ahead of the store, because the next loop deletes every manifest the store can load.
    const RollbackService store;
    // Manifests left by an earlier run or by another benchmark would break the count of exactly
    // ten below.
    for (const auto& m : store.loadManifests())
        store.deleteManifest(m);
    for (int n = 0; n < 10; ++n) {
        RollbackManifest m;
        m.id = QUuid::createUuid();
        // Steps each manifest back one second, so they differ in time as well as in id.
        m.timestamp = QDateTime::currentDateTimeUtc().addSecs(-n);
        m.sourceFolder = QUrl::fromLocalFile("/photos");
        m.destinationFolder = QUrl::fromLocalFile("/organised");
        // The sources fill 40 folders of 250 files, while the destinations all lie in one folder.
        // Ten manifests make 100,000 moves to load.
        for (int i = 0; i < 10'000; ++i)
            m.moves.append(
                {QUrl::fromLocalFile(QString("/photos/%1/IMG_%2.JPG").arg(i / 250).arg(i)),
                 QUrl::fromLocalFile(QString("/organised/2023/2023-05/IMG_%1.jpg").arg(i))});
        if (!store.saveManifest(m)) {
            state.SkipWithError("could not save");
            return;
        }
    }
    // Saving is finished by now, so only the loading is timed, and each iteration reads the same
    // ten manifests.
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto loaded = store.loadManifests();
        g_load = best(g_load, timer.nsecsElapsed() / 1e9);
        if (loaded.size() != 10)
            state.SkipWithError("not every manifest loaded");
    }
}

BENCHMARK(BM_OrganiseByMove10k)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
// Real time matters most here: the work happens in another process, whose CPU time this one's
// clock does not count.
BENCHMARK(BM_ExiftoolByDirectory10k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Pairing100k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Plan100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Plan100kTenThousandOfOneName)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_LoadTenManifestsOf10kMoves)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    // The two ratio lines need both of their figures, which also rules out a division by zero.
    // With 2 s here and 12 s for exiftool the ratio prints as 6.0x.
    return orvanta::bench::runBenchmarks(argc, argv, [] {
        using namespace orvanta;
        if (g_organise > 0 && g_exiftool > 0)
            std::printf("organise %d camera JPEGs by move (scan, plan, journalled execution): "
                        "Orvanta %.2f s, exiftool -Directory<DateTimeOriginal %.2f s, ratio %.1fx "
                        "(target at least 5x)\n",
                        kTree, g_organise, g_exiftool, g_exiftool / g_organise);
        if (g_organise > 0 && g_undo > 0)
            std::printf("undo of that organisation: %.2f s, %.2fx the execution time (target at "
                        "most 1x)\n",
                        g_undo, g_undo / g_organise);
        std::printf("pairing 100,000 files (50,000 pairs): %.1f ms (target under 50 ms)\n",
                    g_pairing * 1e3);
        std::printf("plan of 100,000 files: %.0f ms; with 10,000 of one name: %.0f ms (target "
                    "under 1000 ms)\n",
                    g_plan * 1e3, g_planOneName * 1e3);
        std::printf("loading 10 manifests of 10,000 moves: %.0f ms (target under 500 ms)\n",
                    g_load * 1e3);
    });
}

// The exact-duplicate road as a fresh process, the way a user meets it: the program starts, a
// folder is chosen, it is imported, the exact run goes over what it gave, the program quits.
// This program times that as a process of its own (this same program, started again with
// --road) beside `rmlint --hidden` and `jdupes -r` on the same trees, interleaved in one run,
// each best of N with the page cache warm for all three. Three trees like the users': a phone's
// camera folders dumped beside other devices' videos (907 JPEGs, 30 videos), and two mixed
// collections of about 1,100 and 7,000 files. The road runs twice: with the state and services the
// app makes
// ("services"), and as the whole application with its main window shown offscreen ("app").
// Each road prints where its time went; the summary shows it for the best run.
#include "app/orvanta_app.h"
#include "model/comparison_mode.h"
#include "places/location_scan.h"
#include "platform/image_io.h"
#include "platform/updater.h"
#include "sources/thumbnail_cache.h"
#include "state/app_commands.h"
#include "state/app_state.h"
#include "state/import_routine.h"
#include "state/restore_routine.h"
#include "state/session_manager.h"
#include "state/update_manager.h"

#include "support/noise_files.h"

#include "harness/measure.h"
#include "harness/peer_program.h"
#include "harness/road_tree.h"
#include "harness/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace orvanta {

// Files of the road tree at scale 1.0, to scale it to a wanted count.
constexpr double kFilesAtScaleOne = 4990;

namespace {

using bench::keepBest;
using Clock = std::chrono::steady_clock;

// ---- the road, in the process of its own ------------------------------------------------

// Moments in the road process, in ms since the program was started: the parent passes the
// moment it started it (ORVANTA_ROAD_STARTED, steady-clock nanoseconds), else since main.
struct Phases {
    Clock::time_point start = [] {
        const QByteArray started = qgetenv("ORVANTA_ROAD_STARTED");
        return started.isEmpty()
                   ? Clock::now()
                   : Clock::time_point(std::chrono::nanoseconds(started.toLongLong()));
    }();
    std::vector<std::pair<const char*, double>> marks{{"main", bench::msSince(start)}};
    void mark(const char* what) { marks.emplace_back(what, bench::msSince(start)); }
};

// Chooses `folder`, runs the exact comparison when it is in, quits when the groups are there.
// What the open panel, the "Find Duplicates" command and "Quit" do.
void walkTheRoad(AppState& state, ImportRoutine& imports, const QString& folder, Phases& phases,
                 qsizetype& items, qsizetype& groups)
{
    QObject::connect(&state, &AppState::isComparingChanged, &state, [&] {
        if (state.isComparing())
            return;
        phases.mark("exact run");
        items = state.photos().size();
        groups = state.groups().size();
        QCoreApplication::quit();
    });
    imports.importAndAdd({QUrl::fromLocalFile(folder)}, ImportFinish::panel(0), [&](qsizetype) {
        phases.mark("import");
        state.startComparison(ComparisonMode::duplicateFiles);
    });
}

// The services the application makes at its start (OrvantaApp), without its windows and their
// dialog service: the update wrapper and its updater, the clearing of old thumbnails, the
// state, the import and restore routines, the location scan, the commands.
int servicesRoad(int argc, char** argv, const QString& folder, Phases& phases, qsizetype& items,
                 qsizetype& groups)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvanta"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanta"));
    ImageIo::setThreadsPerDecode(1);
    phases.mark("application");

    UpdateManager updateManager;
    Updater updater(&updateManager);
    updater.startUpdater();
    QTimer::singleShot(0, &app, [] { ThumbnailCache::clearDiskCacheOfOlderVersion(); });
    AppState state;
    ImportRoutine imports(state);
    RestoreRoutine restores(state);
    LocationScan locationScan(state);
    AppCommands commands(state, imports, restores, &updater);
    phases.mark("services");

    walkTheRoad(state, imports, folder, phases, items, groups);
    const int code = QCoreApplication::exec();
    // What quitting does: the session is saved and written.
    restores.cancel();
    imports.cancel();
    SessionManager::saveSessionAndWait(state);
    phases.mark("session saved");
    return code;
}

// The application as main() makes it, its window shown (offscreen).
int appRoad(int argc, char** argv, const QString& folder, Phases& phases, qsizetype& items,
            qsizetype& groups)
{
    QApplication app(argc, argv);
    OrvantaApp::setUpApplication(app);
    phases.mark("application");

    OrvantaApp orvanta;
    orvanta.show();
    phases.mark("services and window");

    walkTheRoad(orvanta.appState(), orvanta.imports(), folder, phases, items, groups);
    const int code = QApplication::exec(); // quitting saves the session
    phases.mark("session saved");
    return code;
}

// The road in this process: `--road <folder> [--window]`. Prints the counts and the moments
// each phase ended.
int road(int argc, char** argv)
{
    Phases phases;
    QString folder;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--road") && i + 1 < argc)
            folder = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--window"))
            window = true;
    }
    qsizetype items = 0, groups = 0;
    const int code = window ? appRoad(argc, argv, folder, phases, items, groups)
                            : servicesRoad(argc, argv, folder, phases, items, groups);
    phases.mark("objects gone");
    std::printf("items %lld groups %lld\n", qlonglong(items), qlonglong(groups));
    for (const auto& [what, ms] : phases.marks)
        std::printf("%s at %.1f ms\n", what, ms);
    std::fflush(stdout);
    return code;
}

// ---- the timing, in the benchmark program -----------------------------------------------

struct Tree {
    int wantedFiles; // 0: the phone dump
    double rmlintTarget, jdupesTarget;
    bench::RoadTree tree;
    QString peerFolder;
};

constexpr int kTrees = 3;

Tree& tree(int which)
{
    static Tree trees[kTrees] = {
        {1131, 1.0, 3.0, {}, {}}, {7014, 0.8, 2.5, {}, {}}, {0, 1.0, 3.0, {}, {}}};
    Tree& t = trees[which];
    if (t.tree.root.isEmpty()) {
        const QString scratch =
            bench::scratchFolder("fresh-road") + QStringLiteral("/%1").arg(which);
        t.tree = t.wantedFiles == 0
                     ? bench::writePhoneDumpTree(scratch + "/Photos", scratch)
                     : bench::writeRoadTree(scratch + "/Photos", scratch,
                                            double(t.wantedFiles) / kFilesAtScaleOne);
        t.peerFolder = scratch + "/peer";
        QDir().mkpath(t.peerFolder);
        std::printf("tree %d: %d files (%d media, %d in hidden folders), %.2f GB\n", which,
                    t.tree.files, t.tree.mediaFiles, t.tree.hiddenFiles,
                    double(t.tree.bytes) / 1e9);
    }
    return t;
}

struct Road {
    std::optional<double> seconds;
    qsizetype items = 0, groups = 0;
    QList<QPair<QString, double>> phases; // (phase, ms since the start) in order
};

// One road in a fresh process over `root`, with its data folders empty (no analysis cache, no
// session, no history): the first scan of a folder.
Road runRoad(const QString& root, bool window)
{
    static int run = 0;
    const QString home = bench::scratchFolder("fresh-road") + QStringLiteral("/home-%1").arg(++run);
    QDir(home).removeRecursively();
    QDir().mkpath(home + "/config/Orvanta");
    // A returning user without a saved session and with no photo library: nothing is asked.
    QFile settings(home + "/config/Orvanta/Orvanta.conf");
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[General]\nhasLaunchedBefore=true\n");
    settings.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_CACHE_HOME", home + "/cache");
    environment.insert("ORVANTA_PHOTOS_LIBRARY", home + "/no-library");
    environment.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments{"--road", root};
    if (window)
        arguments << "--window";
    QElapsedTimer timer;
    timer.start();
    environment.insert("ORVANTA_ROAD_STARTED",
                       QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           Clock::now().time_since_epoch())
                                           .count()));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    const bool ran = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
                     process.exitCode() == 0;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QDir(home).removeRecursively();
    Road result;
    if (!ran)
        return result;
    result.seconds = seconds;
    // "items N groups G", then one "<phase> at <ms> ms" a line.
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    const QList<QByteArray> words = lines.value(0).split(' ');
    if (words.size() >= 4) {
        result.items = words[1].toLongLong();
        result.groups = words[3].toLongLong();
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype at = lines[i].lastIndexOf(" at ");
        if (at > 0)
            result.phases.append({QString::fromUtf8(lines[i].left(at)),
                                  lines[i].mid(at + 4).split(' ').value(0).toDouble()});
    }
    result.phases.append({QStringLiteral("process ended"), seconds * 1000});
    return result;
}

struct Figures {
    double services = 0, app = 0, rmlint = 0, jdupes = 0;
    double loadBefore = 0, loadAfter = 0; // the machine's one-minute load average
    qsizetype items = 0, groups = 0;
    int rounds = 0;
    QList<QPair<QString, double>> servicesPhases, appPhases; // of the best runs
};
Figures g_figures[kTrees];

double loadAverage()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').value(0).toDouble();
}

// One round each of ours (both ways) and the two peers, in an order that turns every round, so
// that all four see the same machine; best of the rounds.
void BM_FreshRoad(benchmark::State& state)
{
    const int which = int(state.range(0));
    Tree& t = tree(which);
    Figures& f = g_figures[which];
    f.loadBefore = loadAverage();
    // Warm: every file read once, and each program run once, before anything is timed.
    QStringList paths;
    QDirIterator it(t.tree.root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    test::warmPageCache(paths);
    const QStringList rmlint{"--hidden", t.tree.root};
    const QStringList jdupes{"-r", "-q", t.tree.root};
    runRoad(t.tree.root, false);
    runRoad(t.tree.root, true);
    bench::peerSeconds("rmlint", rmlint, t.peerFolder);
    bench::peerSeconds("jdupes", jdupes, t.peerFolder);

    for (auto _ : state) {
        const int turn = f.rounds++ % 4;
        for (int k = 0; k < 4; ++k) {
            switch ((turn + k) % 4) {
            case 0:
            case 1: {
                const bool window = (turn + k) % 4 == 1;
                const Road r = runRoad(t.tree.root, window);
                if (!r.seconds) {
                    state.SkipWithError("the road did not end normally");
                    return;
                }
                double& best = window ? f.app : f.services;
                if (best <= 0 || *r.seconds < best)
                    (window ? f.appPhases : f.servicesPhases) = r.phases;
                keepBest(best, *r.seconds);
                f.items = r.items;
                f.groups = r.groups;
                break;
            }
            case 2:
                if (const auto s = bench::peerSeconds("rmlint", rmlint, t.peerFolder))
                    keepBest(f.rmlint, *s);
                break;
            case 3:
                if (const auto s = bench::peerSeconds("jdupes", jdupes, t.peerFolder))
                    keepBest(f.jdupes, *s);
                break;
            }
        }
        state.SetIterationTime(f.services);
    }
    f.loadAfter = loadAverage();
    state.counters["services_s"] = f.services;
    state.counters["app_s"] = f.app;
    state.counters["rmlint_s"] = f.rmlint;
    state.counters["jdupes_s"] = f.jdupes;
}
BENCHMARK(BM_FreshRoad)
    ->Arg(2)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

void printSummary()
{
    std::printf("\n== The exact road as a fresh process (best of each, interleaved, warm page "
                "cache, %d cores)\n",
                QThread::idealThreadCount());
    for (int which = 0; which < kTrees; ++which) {
        const Figures& f = g_figures[which];
        if (f.services <= 0)
            continue;
        const Tree& t = tree(which);
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%d files, %.2f GB (%lld items, %lld groups), best of %d, machine load %.1f "
                    "before and %.1f after:\n",
                    t.tree.files, double(t.tree.bytes) / 1e9, qlonglong(f.items),
                    qlonglong(f.groups), f.rounds, f.loadBefore, f.loadAfter);
        std::printf("  ours, services %.3f s; as the whole app with its window %.3f s\n",
                    f.services, f.app);
        std::printf("  rmlint --hidden %.3f s: ours/rmlint %.2f (app %.2f; target <= %.2f)\n",
                    f.rmlint, ratio(f.services, f.rmlint), ratio(f.app, f.rmlint), t.rmlintTarget);
        std::printf("  jdupes -r %.3f s: ours/jdupes %.2f (app %.2f; target <= %.2f)\n", f.jdupes,
                    ratio(f.services, f.jdupes), ratio(f.app, f.jdupes), t.jdupesTarget);
        for (const auto* phases : {&f.servicesPhases, &f.appPhases}) {
            std::printf("  %s, each phase ended at (ms since the program was started):",
                        phases == &f.servicesPhases ? "services" : "app");
            for (const auto& [phase, ms] : *phases)
                std::printf(" %s %.0f;", qPrintable(phase), ms);
            std::printf("\n");
        }
    }
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--road"))
            return orvanta::road(argc, argv);
    // `--write-tree <folder> <files>`: a tree to walk the road over by hand (with a profiler).
    // `--write-tree <folder> phone`: the phone dump.
    if (argc == 4 && !std::strcmp(argv[1], "--write-tree")) {
        QCoreApplication app(argc, argv);
        const QString root = QString::fromLocal8Bit(argv[2]);
        const orvanta::bench::RoadTree tree =
            !std::strcmp(argv[3], "phone")
                ? orvanta::bench::writePhoneDumpTree(root, root + "-scratch")
                : orvanta::bench::writeRoadTree(root, root + "-scratch",
                                                std::atof(argv[3]) / orvanta::kFilesAtScaleOne);
        QDir(root + "-scratch").removeRecursively();
        std::printf("%d files, %.2f GB\n", tree.files, double(tree.bytes) / 1e9);
        return 0;
    }
    return orvanta::bench::runBenchmarks(argc, argv, [] { orvanta::printSummary(); });
}

// The dashboard and the menu commands under load. Entering the dashboard with 100,000 listed
// photos and three external volumes (built and laid out, without the storage refresh that the
// first showing asks for), beside entering it with an empty list; evaluating every menu
// command's enabling after a mark, with 100,000 photos in 20,000 groups, beside the same with
// 100 photos; and the dashboard's folder road over 10,000 small camera JPEGs (its one-second
// pause left out), beside FileImporter::importItems alone on the same tree in the same run.
#include "sources/file_importer.h"
#include "state/app_commands.h"
#include "state/app_state.h"
#include "state/import_routine.h"
#include "state/restore_routine.h"
#include "state/source_roads.h"
#include "support/file_tree.h"
#include "support/scripted_dialogs.h"
#include "ui/home/dashboard_view.h"

#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLayout>
#include <QScrollArea>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace orvanta {
namespace {

constexpr int kPhotos = 100'000;
constexpr int kSmallList = 100;
constexpr int kGroupSize = 5;
constexpr int kFiles = 10'000;
constexpr int kEntries = 20;
constexpr int kEvaluations = 5'000;
constexpr double kEnterTargetMs = 16;
constexpr double kEnablingTargetUs = 20;
constexpr double kRoadTargetRatio = 1.1;

double g_enterMs = 0;
double g_enterEmptyMs = 0;
double g_enablingUs = 0;
double g_enablingSmallUs = 0;
double g_roadSeconds = 0;
double g_importerSeconds = 0;
int g_round = 0;
double g_roadImportSeconds = 0; // of the fastest road: until the importer's list arrived

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

PhotoList filePhotos(int count)
{
    PhotoList photos;
    photos.reserve(count);
    for (int i = 0; i < count; ++i) {
        PhotoItem item;
        item.id = QStringLiteral("photo-%1").arg(i);
        item.fileName = QStringLiteral("IMG_%1.JPG").arg(i);
        item.fileURL =
            QUrl::fromLocalFile(QStringLiteral("/media/archive/%1/IMG_%2.JPG").arg(i / 500).arg(i));
        item.fileSize = 2'000'000 + i;
        photos.append(item);
    }
    return photos;
}

StorageInfo volume(const QString& name, std::int64_t total, std::int64_t used)
{
    StorageInfo info;
    info.totalSpace = total;
    info.usedSpace = used;
    info.freeSpace = total - used;
    info.volumeName = name;
    return info;
}

// Builds the dashboard as the window does on entry and lays it out at the window's size.
double enterOnce(AppState& state, ImportRoutine& imports, RestoreRoutine& restores)
{
    const auto start = std::chrono::steady_clock::now();
    auto* view = new DashboardView(state, SourceRoads(state, imports, restores));
    view->resize(1224, 868);
    view->layout()->activate();
    if (auto* scroll = view->findChild<QScrollArea*>()) {
        scroll->widget()->resize(scroll->viewport()->width(),
                                 scroll->widget()->heightForWidth(scroll->viewport()->width()));
        scroll->widget()->layout()->activate();
    }
    const double ms = msSince(start);
    delete view;
    return ms;
}

double bestEntry(int photos)
{
    AppState state;
    if (photos > 0)
        state.setPhotos(filePhotos(photos));
    state.setBootStorageInfo(volume(QStringLiteral("Home"), 1'000'000'000'000, 600'000'000'000));
    state.setExternalVolumes(
        {volume(QStringLiteral("Archive"), 4'000'000'000'000, 2'700'000'000'000),
         volume(QStringLiteral("Card"), 128'000'000'000, 41'000'000'000),
         volume(QStringLiteral("Backup"), 2'000'000'000'000, 900'000'000'000)});
    ImportRoutine imports(state);
    RestoreRoutine restores(state);
    enterOnce(state, imports, restores); // fonts and styles warmed up
    double best = 0;
    for (int i = 0; i < kEntries; ++i) {
        const double ms = enterOnce(state, imports, restores);
        best = best == 0 ? ms : std::min(best, ms);
    }
    return best;
}

void BM_EnterDashboard(benchmark::State& state)
{
    for (auto _ : state) {
        g_enterMs = bestEntry(kPhotos);
        g_enterEmptyMs = bestEntry(0);
    }
    state.counters["enter_ms"] = g_enterMs;
    state.counters["target_ms"] = kEnterTargetMs;
}
BENCHMARK(BM_EnterDashboard)->Unit(benchmark::kMillisecond)->Iterations(1);

// Mean time of one evaluation of every command's rule right after a mark changed.
double enablingUs(int photos)
{
    AppState state;
    state.setPhotos(filePhotos(photos));
    GroupList groups;
    for (int g = 0; g < photos / kGroupSize; ++g) {
        PhotoGroup group;
        group.id = QStringLiteral("group-%1").arg(g);
        group.photos = state.photos().mid(g * kGroupSize, kGroupSize);
        groups.append(group);
    }
    state.setGroups(std::move(groups));
    state.setSelectedPhotoIDs({QStringLiteral("photo-3")});
    ImportRoutine imports(state);
    RestoreRoutine restores(state);
    AppCommands commands(state, imports, restores, nullptr);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, photos - 1);
    double total = 0;
    for (int i = 0; i < kEvaluations; ++i) {
        state.toggleMark(QStringLiteral("photo-%1").arg(pick(random)));
        const auto start = std::chrono::steady_clock::now();
        commands.refresh();
        total += msSince(start);
    }
    return total * 1000 / kEvaluations;
}

void BM_Enabling(benchmark::State& state)
{
    for (auto _ : state) {
        g_enablingUs = enablingUs(kPhotos);
        g_enablingSmallUs = enablingUs(kSmallList);
    }
    state.counters["enabling_us"] = g_enablingUs;
    state.counters["target_us"] = kEnablingTargetUs;
}
BENCHMARK(BM_Enabling)->Unit(benchmark::kMillisecond)->Iterations(1);

QString tree()
{
    static const QString root = [] {
        const QString folder = bench::scratchFolder("dashboard") + QStringLiteral("/tree");
        const int written = test::writeCameraTree(folder, kFiles);
        if (written != kFiles) {
            std::fprintf(stderr, "could not write the tree (%d of %d files)\n", written, kFiles);
            std::exit(1);
        }
        return folder;
    }();
    return root;
}

struct RoadTime {
    double total = 0;    // from the chosen folder to leaving the scanning state
    double imported = 0; // until the importer's list arrived
};

// The dashboard's folder road from the chosen folder to the state leaving the scanning state.
RoadTime roadSeconds(const QString& root)
{
    test::ScriptedDialogs dialogs(-1, {root});
    AppState state;
    ImportRoutine imports(state);
    RestoreRoutine restores(state);
    SourceRoadsEnvironment environment;
    environment.pauseScale = 0;
    SourceRoads roads(state, imports, restores, environment);
    bool done = false;
    QElapsedTimer timer;
    double imported = 0;
    // The importer's list has arrived when the road shows its last phase.
    QObject::connect(&state, &AppState::scanPhaseChanged, &state, [&] {
        if (imported == 0 && state.scanPhase() == QStringLiteral("Loading images…"))
            imported = timer.nsecsElapsed() / 1e9;
    });
    timer.start();
    // The GUI thread waits in its event loop, as in the application, rather than spinning.
    QEventLoop loop;
    roads.importFolders([&](qsizetype) {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (state.photos().size() != kFiles)
        std::fprintf(stderr, "the road listed %lld of %d files\n",
                     static_cast<long long>(state.photos().size()), kFiles);
    return {seconds, imported};
}

void BM_FolderRoad(benchmark::State& state)
{
    const QString root = tree();
    double road = 0;
    double importer = 0;
    for (auto _ : state) {
        // Alternated, each first in turn, so that both see the same page cache and load.
        auto importAlone = [&root] {
            QElapsedTimer timer;
            timer.start();
            const auto items =
                FileImporter::importItems({QUrl::fromLocalFile(root)}, FilterSettings());
            benchmark::DoNotOptimize(items.data());
            return timer.nsecsElapsed() / 1e9;
        };
        const bool roadFirst = (++g_round % 2) == 0;
        RoadTime ours = roadFirst ? roadSeconds(root) : RoadTime{};
        // On a worker, as the road and the application run it: on the GUI thread it ran up to
        // twice as slow, which flattered the ratio.
        const double alone = QtConcurrent::run(importAlone).result();
        if (!roadFirst)
            ours = roadSeconds(root);
        if (road == 0 || ours.total < road) {
            road = ours.total;
            g_roadImportSeconds = ours.imported;
        }
        importer = importer == 0 ? alone : std::min(importer, alone);
    }
    g_roadSeconds = road;
    g_importerSeconds = importer;
    state.counters["road_s"] = road;
    state.counters["importer_s"] = importer;
}
BENCHMARK(BM_FolderRoad)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    const QString home = orvanta::bench::scratchFolder("dashboard");
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        ::setenv(name, QFile::encodeName(home).constData(), 1);
    ::setenv("ORVANTA_PHOTOS_LIBRARY", QFile::encodeName(home + "/no-library").constData(), 1);
    return orvanta::bench::runGuiBenchmarks(argc, argv, [] {
        using namespace orvanta;
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("Dashboard and menu commands (release, offscreen):\n");
        std::printf("  entering the dashboard, 100,000 photos, 3 external volumes: ours %.2f ms "
                    "(target < %.0f ms); with an empty list %.2f ms; ratio %.2fx\n",
                    g_enterMs, kEnterTargetMs, g_enterEmptyMs, ratio(g_enterMs, g_enterEmptyMs));
        std::printf("  every command's enabling after a mark, 100,000 photos: ours %.2f us "
                    "(target < %.0f us); with 100 photos %.2f us; ratio %.2fx\n",
                    g_enablingUs, kEnablingTargetUs, g_enablingSmallUs,
                    ratio(g_enablingUs, g_enablingSmallUs));
        std::printf("  folder road over 10,000 small JPEGs, pause left out: ours %.3f s; "
                    "FileImporter::importItems alone %.3f s; ratio %.2fx (target <= %.1fx)\n",
                    g_roadSeconds, g_importerSeconds, ratio(g_roadSeconds, g_importerSeconds),
                    kRoadTargetRatio);
        std::printf("    of which the import on its worker until the list arrived %.3f s, adding, "
                    "figures and session %.3f s\n",
                    g_roadImportSeconds, g_roadSeconds - g_roadImportSeconds);
    });
}

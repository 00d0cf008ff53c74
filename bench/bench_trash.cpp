// Moving marked photos to the Trash, the storage figures and the end of a comparison run, over
// a list of 100,000 photos held in 20,000 groups. Beside the move: `gio trash` of as many
// equal files in the same run, each run into a Trash of its own. Each figure is the best of
// its runs: the machine is shared with other work.
#include "state/app_state.h"

#include "harness/measure.h"
#include "harness/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <time.h>

namespace orvanta {
namespace {

constexpr int kPhotos = 100'000;
constexpr int kGroupSize = 5;
constexpr int kGroups = kPhotos / kGroupSize; // 20,000
constexpr int kMarkedFiles = 5'000;           // every 20th photo is a real, marked file
constexpr int kVolumes = 4;
constexpr double kTrashRatioTarget = 1.3;
constexpr double kGuiTargetMs = 50;
constexpr double kRefreshTargetMs = 10;
constexpr double kFinishTargetMs = 50;

double g_trashMs = 0;
double g_trashGuiMs = 0;
double g_trashGuiCpuMs = 0;
double g_gioMs = 0;
double g_refreshMs = 0;
double g_refreshCpuMs = 0;
double g_finishMs = 0;
double g_finishCpuMs = 0;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using bench::threadCpuMs;

QString scratch()
{
    return bench::scratchFolder("trash");
}

// Each run gets a Trash of its own, so that earlier runs' files do not slow the next one.
void useFreshDataFolder(const QString& name)
{
    const QString folder = scratch() + u'/' + name;
    QDir().mkpath(folder);
    ::setenv("XDG_DATA_HOME", QFile::encodeName(folder).constData(), 1);
}

QStringList writeSmallFiles(const QString& folder, int count)
{
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString dir = folder + QStringLiteral("/d%1").arg(i / 500);
        if (i % 500 == 0)
            QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/IMG_%1.JPG").arg(i, 5, 10, QChar(u'0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("small photo bytes") != 17) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        paths.append(path);
    }
    return paths;
}

// 100,000 photos, neighbours grouped by five; the files of `realFiles` take the places of
// every 20th photo and are marked, the rest point into a folder that does not exist.
void fill(AppState& state, const QStringList& realFiles, const QStringList& roots = {})
{
    PhotoList photos;
    photos.reserve(kPhotos);
    int real = 0;
    for (int i = 0; i < kPhotos; ++i) {
        PhotoItem item;
        item.id = QStringLiteral("photo-%1").arg(i);
        item.mediaType = i % 7 == 0 ? PhotoItem::MediaType::video : PhotoItem::MediaType::image;
        if (i % 20 == 1 && real < realFiles.size()) {
            const QFileInfo info(realFiles[real++]);
            item.fileURL = QUrl::fromLocalFile(info.filePath());
            item.fileSize = info.size();
            item.modificationDate = info.lastModified().toUTC();
            item.isMarked = true;
        } else {
            const QString folder =
                roots.isEmpty() ? scratch() + "/elsewhere" : roots[i % roots.size()];
            item.fileURL = QUrl::fromLocalFile(folder + QStringLiteral("/IMG_%1.JPG").arg(i));
            item.fileSize = 2'000'000 + i;
        }
        photos.append(item);
    }
    state.addPhotos(photos);
    GroupList groups;
    groups.reserve(kGroups);
    for (int g = 0; g < kGroups; ++g) {
        PhotoGroup group;
        group.id = QStringLiteral("group-%1").arg(g);
        group.photos = state.photos().mid(g * kGroupSize, kGroupSize);
        groups.append(group);
    }
    state.setGroups(std::move(groups));
}

// One move of ours: the whole time, the time on the GUI thread (the call, and the turn of the
// event loop that finishes the move; the other turns only wait) and the GUI thread's processor
// time over the whole move, which a busy machine inflates less.
struct OurMove {
    double ms = 0;
    double guiMs = 0;
    double guiCpuMs = 0;
    bool complete = false;
};

OurMove trashOurs(int run)
{
    useFreshDataFolder(QStringLiteral("data-ours-%1").arg(run));
    const QStringList files =
        writeSmallFiles(scratch() + QStringLiteral("/ours-%1").arg(run), kMarkedFiles);
    auto app = std::make_unique<AppState>();
    fill(*app, files);

    OurMove move;
    const double cpuStart = threadCpuMs();
    const auto start = Clock::now();
    QFuture<int> moved = app->trashMarked();
    move.guiMs = msSince(start);
    while (!moved.isFinished()) {
        const auto turn = Clock::now();
        QCoreApplication::processEvents();
        if (moved.isFinished())
            move.guiMs += msSince(turn);
        QThread::usleep(200);
    }
    move.guiCpuMs = threadCpuMs() - cpuStart;
    move.ms = msSince(start);
    move.complete = moved.result() == kMarkedFiles && !QFile::exists(files.first());
    return move;
}

// `gio trash` of as many equal files, in one process; nothing when it failed.
std::optional<double> trashWithGio(int run)
{
    useFreshDataFolder(QStringLiteral("data-gio-%1").arg(run));
    const QStringList files =
        writeSmallFiles(scratch() + QStringLiteral("/gio-%1").arg(run), kMarkedFiles);
    const auto start = Clock::now();
    QProcess gio;
    gio.start(QStringLiteral("gio"), QStringList{QStringLiteral("trash")} + files);
    const bool ran = gio.waitForFinished(120'000) && gio.exitStatus() == QProcess::NormalExit;
    const double elapsed = msSince(start);
    if (!ran || gio.exitCode() != 0 || QFile::exists(files.first()) || QFile::exists(files.last()))
        return std::nullopt;
    return elapsed;
}

// Ours and gio take turns, so that both meet the same state of the machine; best of each.
void BM_TrashMarkedBesideGio(benchmark::State& state)
{
    int run = 0;
    double best = 1e30;
    double bestGui = 1e30;
    double bestGuiCpu = 1e30;
    double bestGio = 1e30;
    for (auto _ : state) {
        const OurMove ours = trashOurs(run);
        if (!ours.complete) {
            state.SkipWithError("not every file was moved");
            return;
        }
        const std::optional<double> gio = trashWithGio(run);
        if (!gio) {
            state.SkipWithError("gio trash failed (make bench installs libglib2.0-bin)");
            return;
        }
        best = std::min(best, ours.ms);
        bestGui = std::min(bestGui, ours.guiMs);
        bestGuiCpu = std::min(bestGuiCpu, ours.guiCpuMs);
        bestGio = std::min(bestGio, *gio);
        ++run;
    }
    g_trashMs = best;
    g_trashGuiMs = bestGui;
    g_trashGuiCpuMs = bestGuiCpu;
    g_gioMs = bestGio;
    state.counters["ours_ms"] = best;
    state.counters["gio_ms"] = bestGio;
    state.counters["gui_ms"] = bestGui;
}
BENCHMARK(BM_TrashMarkedBesideGio)->Unit(benchmark::kMillisecond)->Iterations(5);

// Four plugged-in disks, each a folder of the scratch space.
class FourDisks final : public MountTable {
public:
    FourDisks()
    {
        for (int i = 0; i < kVolumes; ++i) {
            const QString root = scratch() + QStringLiteral("/disk-%1").arg(i);
            QDir().mkpath(root);
            m_mounts.append(MountedVolume{
                root, QStringLiteral("/dev/sdz%1").arg(i + 1), QStringLiteral("exfat"), {}, true});
        }
    }
    QList<MountedVolume> mounts() override { return m_mounts; }
    QStringList roots() const
    {
        QStringList list;
        for (const MountedVolume& m : m_mounts)
            list.append(m.root);
        return list;
    }

private:
    QList<MountedVolume> m_mounts;
};

void BM_RefreshStorageInfo(benchmark::State& state)
{
    auto disks = std::make_shared<FourDisks>();
    AppState app(disks, nullptr);
    // Four in five photos on the disks, the rest in the home folder.
    QStringList roots = disks->roots();
    roots.append(QDir::homePath() + "/Pictures");
    fill(app, {}, roots);
    double best = 1e30;
    double bestCpu = 1e30;
    for (auto _ : state) {
        const double cpuStart = threadCpuMs();
        const auto start = Clock::now();
        app.refreshStorageInfo();
        best = std::min(best, msSince(start));
        bestCpu = std::min(bestCpu, threadCpuMs() - cpuStart);
    }
    if (app.externalVolumes().size() != kVolumes || app.externalVolumes()[0].photoSize == 0)
        state.SkipWithError("the disks were not counted");
    g_refreshMs = best;
    g_refreshCpuMs = bestCpu;
}
BENCHMARK(BM_RefreshStorageInfo)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FinishComparison(benchmark::State& state)
{
    double best = 1e30;
    double bestCpu = 1e30;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<AppState>();
        fill(*app, {});
        // What a run hands back: the groups it made and a hash for every photo. The engine
        // keeps a list of its own, so the state's list is not shared.
        GroupList groups = app->groups();
        app->setGroups({});
        QHash<QString, QString> hashes;
        hashes.reserve(kPhotos);
        for (const PhotoItem& item : app->photos())
            hashes.insert(item.id, QStringLiteral("%1").arg(qHash(item.id), 64, 16, QChar(u'0')));
        state.ResumeTiming();

        const double cpuStart = threadCpuMs();
        const auto start = Clock::now();
        app->finishComparison(std::move(groups), hashes);
        best = std::min(best, msSince(start));
        bestCpu = std::min(bestCpu, threadCpuMs() - cpuStart);

        state.PauseTiming();
        if (app->groups().size() != kGroups || !app->photos().last().sha256)
            state.SkipWithError("the run's result was not stored");
        app.reset();
        state.ResumeTiming();
    }
    g_finishMs = best;
    g_finishCpuMs = bestCpu;
}
BENCHMARK(BM_FinishComparison)->Unit(benchmark::kMillisecond)->Iterations(5);

void printSummary()
{
    std::printf("\n== %d photos in %d groups (best of each)\n", kPhotos, kGroups);
    if (g_trashMs > 0 && g_gioMs > 0)
        std::printf("trashMarked of %d small files: ours %.0f ms   gio trash %.0f ms   ratio %.2f "
                    "(target <= %.1f)\n",
                    kMarkedFiles, g_trashMs, g_gioMs, g_trashMs / g_gioMs, kTrashRatioTarget);
    if (g_trashMs > 0)
        std::printf("  of it on the GUI thread: %.1f ms (target < %.0f ms); its processor time "
                    "over the whole move %.1f ms\n",
                    g_trashGuiMs, kGuiTargetMs, g_trashGuiCpuMs);
    if (g_refreshMs > 0)
        std::printf("refreshStorageInfo over %d mount roots: %.2f ms, GUI thread's processor "
                    "time %.2f ms (target < %.0f ms)\n",
                    kVolumes, g_refreshMs, g_refreshCpuMs, kRefreshTargetMs);
    if (g_finishMs > 0)
        std::printf("finishing a run (hash copy-back, groups): %.1f ms, GUI thread's processor "
                    "time %.1f ms (target < %.0f ms)\n",
                    g_finishMs, g_finishCpuMs, kFinishTargetMs);
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    // Everything the state and gio write stays in the scratch folder.
    const QString home = orvanta::scratch() + "/home";
    QDir().mkpath(home);
    ::setenv("HOME", QFile::encodeName(home).constData(), 1);
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config").constData(), 1);
    ::setenv("XDG_CACHE_HOME", QFile::encodeName(home + "/.cache").constData(), 1);
    orvanta::useFreshDataFolder(QStringLiteral("data"));
    return orvanta::bench::runBenchmarks(argc, argv, [] { orvanta::printSummary(); });
}

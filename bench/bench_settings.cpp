// The settings window: building it and showing each of its five tabs once, on the GUI thread
// (offscreen); and the size of a thumbnail-cache folder of 100,000 files in 1,000 subfolders,
// measured off the GUI thread as the settings do it, beside `du -sb` on the same folder in the
// same run.
#include "common/app_paths.h"
#include "state/app_state.h"
#include "ui/kit/theme.h"
#include "ui/settings/settings_view.h"
#include "ui/settings/thumbnail_cache_jobs.h"

#include "harness/measure.h"
#include "harness/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace orvanta {
namespace {

constexpr int kFolders = 1'000;
constexpr int kFilesPerFolder = 100;

struct Figures {
    std::vector<double> windowMs;
    std::vector<double> windowCpuMs; // the GUI thread's processor time, less disturbed by load
    std::vector<double> sizeMs;
    std::vector<double> duMs;
    long long sizeBytes = -1;
};
Figures g;

using bench::threadCpuMs;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double best(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

QString cacheFolder()
{
    return AppPaths::dataRoot() + "/ThumbnailCache";
}

// 100,000 small files of varied sizes in 1,000 subfolders, written once.
bool writeCacheTree()
{
    static bool written = false;
    if (written)
        return true;
    const QByteArray bytes(4096, 'x');
    for (int f = 0; f < kFolders; ++f) {
        const QByteArray folder = QFile::encodeName(cacheFolder() + QStringLiteral("/%1").arg(f));
        if (!QDir().mkpath(QString::fromLocal8Bit(folder)))
            return false;
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const QByteArray path = folder + "/thumb_" + QByteArray::number(i) + "_256x256";
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0)
                return false;
            const ssize_t size = 200 + (f * 31 + i * 17) % 3800;
            const bool ok = ::write(fd, bytes.constData(), size) == size;
            ::close(fd);
            if (!ok)
                return false;
        }
    }
    written = true;
    return true;
}

void BM_BuildWindowAndShowEveryTab(benchmark::State& state)
{
    AppState appState;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        {
            SettingsView view(appState);
            view.show();
            QApplication::processEvents();
            for (int tab = 1; tab < view.tabs()->count(); ++tab) {
                view.tabs()->setCurrentIndex(tab);
                QApplication::processEvents();
            }
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        g.windowCpuMs.push_back(threadCpuMs() - cpuStart);
        state.SetIterationTime(ms / 1e3);
        g.windowMs.push_back(ms);
        // Let the size measurements the tabs started end before the next window.
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
    }
}

// One measurement as the settings make it: on a worker, the result delivered on this thread.
double measureOnce()
{
    QObject owner;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    thumbnailCacheJobs::measure(&owner, [&](std::int64_t bytes) {
        g.sizeBytes = bytes;
        loop.quit();
    });
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

double duOnce()
{
    QProcess du;
    du.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    du.start(QStringLiteral("du"), {QStringLiteral("-sb"), cacheFolder()});
    du.waitForFinished(-1);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (du.exitStatus() != QProcess::NormalExit || du.exitCode() != 0)
        return -1;
    return ms;
}

void BM_CacheSizeBesideDu(benchmark::State& state)
{
    if (!writeCacheTree()) {
        state.SkipWithError("could not write the cache tree");
        return;
    }
    // One pass each first, so that both start from the same warm directory cache.
    measureOnce();
    duOnce();
    for (auto _ : state) {
        const double ours = measureOnce();
        const double du = duOnce();
        if (du < 0) {
            state.SkipWithError("du failed");
            return;
        }
        g.sizeMs.push_back(ours);
        g.duMs.push_back(du);
        state.SetIterationTime(ours / 1e3);
    }
}

BENCHMARK(BM_BuildWindowAndShowEveryTab)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();
BENCHMARK(BM_CacheSizeBesideDu)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    // The app's data and settings go to the scratch folder, never the user's.
    const QString data = orvanta::bench::scratchFolder("settings") + "/data";
    QDir().mkpath(data);
    ::setenv("XDG_DATA_HOME", QFile::encodeName(data).constData(), 1);
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(data + "/config").constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    orvanta::Theme::apply(app);
    return orvanta::bench::runBenchmarks(argc, argv, [] {
        using orvanta::g;
        if (!g.windowMs.empty())
            std::printf("settings window, built and each of 5 tabs shown once: %.1f ms median, "
                        "%.1f ms first (cold) (target < 100 ms); GUI-thread CPU time %.1f ms "
                        "median, %.1f ms first\n",
                        orvanta::median(g.windowMs), g.windowMs.front(),
                        orvanta::median(g.windowCpuMs), g.windowCpuMs.front());
        if (!g.sizeMs.empty())
            std::printf("cache folder of %d files in %d folders: size off the GUI thread %.1f ms "
                        "median (best %.1f), du -sb %.1f ms median (best %.1f): ratio %.2f "
                        "(target <= 1.5); %lld bytes\n",
                        orvanta::kFolders * orvanta::kFilesPerFolder, orvanta::kFolders,
                        orvanta::median(g.sizeMs), orvanta::best(g.sizeMs), orvanta::median(g.duMs),
                        orvanta::best(g.duMs), orvanta::median(g.sizeMs) / orvanta::median(g.duMs),
                        g.sizeBytes);
    });
}

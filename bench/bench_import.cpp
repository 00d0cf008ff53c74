// Import of a generated tree of camera-like JPEGs with EXIF, beside `exiftool -fast2 -r
// -DateTimeOriginal -ImageSize` over the same tree in the same run.
#include "sources/file_importer.h"
#include "support/file_tree.h"

#include "harness/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orvanta {
namespace {

constexpr int kFileCount = 10'000;

double g_ourRate = 0;
double g_peerRate = 0;

QString tree()
{
    static const QString root = [] {
        const QString folder = bench::scratchFolder("import");
        const int written = test::writeCameraTree(folder, kFileCount);
        if (written != kFileCount) {
            std::fprintf(stderr, "could not write the tree (%d of %d files)\n", written,
                         kFileCount);
            std::exit(1);
        }
        return folder;
    }();
    return root;
}

void BM_Import(benchmark::State& state)
{
    const QString root = tree();
    FilterSettings filter;
    qint64 files = 0;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto items = FileImporter::importItems({QUrl::fromLocalFile(root)}, filter);
        seconds += timer.nsecsElapsed() / 1e9;
        if (items.size() != kFileCount)
            state.SkipWithError("not every file was imported");
        files += items.size();
        benchmark::DoNotOptimize(items.data());
    }
    g_ourRate = files / seconds;
    state.counters["files_per_s"] = g_ourRate;
}

void BM_Exiftool(benchmark::State& state)
{
    const QString root = tree();
    const QString exiftool = QStandardPaths::findExecutable("exiftool");
    if (exiftool.isEmpty()) {
        state.SkipWithError("exiftool is missing (make bench installs it)");
        return;
    }
    qint64 files = 0;
    double seconds = 0;
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(exiftool, {"-fast2", "-r", "-DateTimeOriginal", "-ImageSize", root});
        process.waitForFinished(-1);
        seconds += timer.nsecsElapsed() / 1e9;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            state.SkipWithError("exiftool failed");
        files += kFileCount;
    }
    g_peerRate = files / seconds;
    state.counters["files_per_s"] = g_peerRate;
}

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Exiftool)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    return orvanta::bench::runBenchmarks(argc, argv, [] {
        if (orvanta::g_ourRate > 0 && orvanta::g_peerRate > 0)
            std::printf(
                "import of %d camera JPEGs: Orvanta %.0f files/s, exiftool -fast2 %.0f files/s, "
                "ratio %.1fx (target 10x)\n",
                orvanta::kFileCount, orvanta::g_ourRate, orvanta::g_peerRate,
                orvanta::g_ourRate / orvanta::g_peerRate);
    });
}

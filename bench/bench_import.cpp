// Import of a generated tree of camera-like JPEGs with EXIF, beside `exiftool -fast2 -r
// -DateTimeOriginal -ImageSize` over the same tree in the same run.
#include "sources/file_importer.h"
#include "support/file_tree.h"

#include "harness/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>

namespace orvanta {
namespace {

// Times the importer and exiftool over one generated photo tree and compares their files per
// second. Both benchmarks take the folder from tree() and leave their rate in a global, which the
// callback in main reads for the closing line. A rate still at 0 means that side gave no result,
// and the line is then left out.
constexpr int kFileCount = 10'000;

double g_ourRate = 0;
double g_peerRate = 0;

QString tree()
{
    // The static initialiser runs on the first call only, so both tools read the same files.
    static const QString root = [] {
        const QString folder = bench::scratchFolder("import");
        return bench::checkedTree(folder, test::writeCameraTree(folder, kFileCount), kFileCount);
    }();
    return root;
}

void BM_Import(benchmark::State& state)
{
    // Fetched before the loop so that writing the tree is not timed.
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
    // Total files over total import time: three passes of 10,000 files in 1.5 s give 20,000
    // files/s.
    g_ourRate = files / seconds;
    state.counters["files_per_s"] = g_ourRate;
}

void BM_Exiftool(benchmark::State& state)
{
    const std::vector<double> runs =
        bench::timeExiftool(state, {"-fast2", "-r", "-DateTimeOriginal", "-ImageSize", tree()});
    // Without timings g_peerRate stays 0, which also avoids dividing by an empty sum.
    if (runs.empty())
        return;
    g_peerRate =
        double(kFileCount) * double(runs.size()) / std::accumulate(runs.begin(), runs.end(), 0.0);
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

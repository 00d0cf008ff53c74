// The organiser's scan (duplicates off) of a generated tree of 10,000 camera JPEGs, beside
// `exiftool -fast2 -r -DateTimeOriginal -CreateDate -Make -Model -GPSPosition -ImageSize` over
// the same tree in the same run; then the same scan of 100,000 files for its growth and the
// peak resident memory of the program.
#include "organizer/organization_engine.h"

#include "harness/camera_tree.h"
#include "harness/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orvanta {
namespace {

constexpr int kSmall = 10'000;
constexpr int kLarge = 100'000;

double g_ourRate = 0;
double g_peerRate = 0;
double g_smallSeconds = 0;
double g_largeSeconds = 0;
double g_smallCpu = 0;
double g_largeCpu = 0;

// Processor seconds of every thread of the program so far: unlike the elapsed time it hardly
// changes when other work shares the machine.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
    double seconds = 0;          // best elapsed
    double processorSeconds = 0; // least processor time
};

QString tree(int count)
{
    return bench::cameraTree(
        bench::scratchFolder("organizer-scan") + QStringLiteral("/tree-%1").arg(count), count);
}

// Best of the iterations: the machine is shared, and the best run is the one least disturbed.
Timing scanTree(benchmark::State& state, int count)
{
    const QString root = tree(count);
    const OrganizationEngine engine;
    OrganizationConfig config;
    config.removeDuplicatesDuringOrganize = false;
    Timing best;
    for (auto _ : state) {
        QElapsedTimer timer;
        const double processorStart = processorSeconds();
        timer.start();
        const auto result = engine.scan(QUrl::fromLocalFile(root), config);
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double processor = processorSeconds() - processorStart;
        best.seconds = best.seconds == 0 ? seconds : std::min(best.seconds, seconds);
        best.processorSeconds =
            best.processorSeconds == 0 ? processor : std::min(best.processorSeconds, processor);
        if (!result || result->totalFileCount != count || result->withGPS != count)
            state.SkipWithError("the scan did not analyse every file");
        benchmark::DoNotOptimize(result);
    }
    state.counters["files_per_s"] = count / best.seconds;
    return best;
}

void BM_OrganizerScan10k(benchmark::State& state)
{
    const Timing timing = scanTree(state, kSmall);
    g_smallSeconds = timing.seconds;
    g_smallCpu = timing.processorSeconds;
    g_ourRate = kSmall / g_smallSeconds;
}

void BM_Exiftool10k(benchmark::State& state)
{
    const QString root = tree(kSmall);
    const std::vector<double> runs =
        bench::timeExiftool(state, {"-fast2", "-r", "-DateTimeOriginal", "-CreateDate", "-Make",
                                    "-Model", "-GPSPosition", "-ImageSize", root});
    if (runs.empty())
        return;
    const double best = *std::min_element(runs.begin(), runs.end());
    g_peerRate = kSmall / best;
    state.counters["files_per_s"] = g_peerRate;
}

void BM_OrganizerScan100k(benchmark::State& state)
{
    const Timing timing = scanTree(state, kLarge);
    g_largeSeconds = timing.seconds;
    g_largeCpu = timing.processorSeconds;
}

BENCHMARK(BM_OrganizerScan10k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Exiftool10k)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_OrganizerScan100k)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    return orvanta::bench::runBenchmarks(argc, argv, [] {
        using namespace orvanta;
        if (g_ourRate > 0 && g_peerRate > 0)
            std::printf("organiser scan of %d camera JPEGs: Orvanta %.0f files/s, exiftool -fast2 "
                        "%.0f files/s, ratio %.1fx (target at least 10x)\n",
                        kSmall, g_ourRate, g_peerRate, g_ourRate / g_peerRate);
        if (g_smallSeconds > 0 && g_largeSeconds > 0)
            std::printf("organiser scan of %d files: %.2f s, %.1fx the time of %d (target at most "
                        "12x); processor time %.2f s, %.1fx that of %d\n",
                        kLarge, g_largeSeconds, g_largeSeconds / g_smallSeconds, kSmall, g_largeCpu,
                        g_smallCpu > 0 ? g_largeCpu / g_smallCpu : 0.0, kSmall);
        rusage usage{};
        if (getrusage(RUSAGE_SELF, &usage) == 0)
            std::printf("peak resident memory of the program: %.0f MB (target under 512 MB)\n",
                        usage.ru_maxrss / 1024.0);
    });
}

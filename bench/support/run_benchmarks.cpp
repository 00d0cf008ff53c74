/*
 * Runs the selected benchmarks under a QCoreApplication it makes itself, then the summary;
 * unrecognized arguments return 1 before any benchmark starts.
 */
#include "support/run_benchmarks.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace orvanta::bench {

int runBenchmarks(int argc, char** argv, const std::function<void()>& summary)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (summary)
        summary();
    return 0;
}

} // namespace orvanta::bench

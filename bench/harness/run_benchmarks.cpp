#include "harness/run_benchmarks.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace orvanta::bench {

namespace {
std::unique_ptr<QTemporaryDir> g_scratch;
}

QString scratchFolder(const char* name)
{
    if (!g_scratch) {
        g_scratch = std::make_unique<QTemporaryDir>(
            QDir::tempPath() + QStringLiteral("/orvanta-bench-%1-XXXXXX").arg(QLatin1String(name)));
        if (!g_scratch->isValid()) {
            std::fprintf(stderr, "cannot make a temporary folder\n");
            std::exit(1);
        }
    }
    return g_scratch->path();
}

QString freshTreeCopy(const QString& from, const QString& to)
{
    const QString destination = to + QStringLiteral("-organised");
    QDir(to).removeRecursively();
    QDir(destination).removeRecursively();
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    cp.waitForFinished(-1);
    QDir().mkpath(destination);
    return destination;
}

int runBenchmarks(int argc, char** argv, const std::function<void()>& summary)
{
    // A program that needs widgets makes its QApplication before calling this.
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (summary)
        summary();
    g_scratch.reset();
    return 0;
}

} // namespace orvanta::bench

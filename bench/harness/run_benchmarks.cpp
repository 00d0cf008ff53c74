/*
 * Runs a program's selected benchmarks inside a Qt application and gives them temporary folders,
 * tree copies and a timed exiftool peer. scratchFolder and isolateUserFolders share one
 * process-wide folder, which is made on first use and dropped once the summary has run.
 * scratchFolder and checkedTree end the process on failure, so no benchmark goes on without its
 * data.
 */
#include "harness/run_benchmarks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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
    // Only the first call's name reaches the folder; later calls get the same path whatever they
    // pass.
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
    // The old copy goes first because cp -a into an existing folder would nest the new tree inside
    // it.
    QDir(to).removeRecursively();
    QDir(destination).removeRecursively();
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    cp.waitForFinished(-1);
    QDir().mkpath(destination);
    return destination;
}

QString checkedTree(const QString& root, int written, int wanted)
{
    if (written != wanted) {
        std::fprintf(stderr, "could not write the tree (%d of %d files)\n", written, wanted);
        std::exit(1);
    }
    return root;
}

QString isolateUserFolders(const char* name)
{
    const QString data = scratchFolder(name) + QStringLiteral("/data");
    QDir().mkpath(data);
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(variable, QFile::encodeName(data));
    return data;
}

std::vector<double> timeExiftool(benchmark::State& state, const QStringList& arguments)
{
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (exiftool.isEmpty()) {
        state.SkipWithError("exiftool is missing (make bench installs it)");
        return {};
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(exiftool, arguments);
        // -1 waits without limit, where the default would give up after 30 seconds. The time
        // includes starting the process.
        process.waitForFinished(-1);
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            state.SkipWithError("exiftool failed");
    }
    return seconds;
}

int runBenchmarks(int argc, char** argv, const std::function<void()>& summary)
{
    // A program that needs widgets makes its QApplication before calling this.
    std::optional<QCoreApplication> app;
    // Qt allows one application object, so one the caller made, such as runGuiBenchmarks'
    // TimedApplication, is kept.
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    // Initialize takes its own flags out of argv; whatever is left counts as unrecognized and ends
    // the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (summary)
        summary();
    // Comes after the summary, which can therefore still read files in the folder.
    g_scratch.reset();
    return 0;
}

} // namespace orvanta::bench

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace benchmark {
class State;
}

namespace orvanta::bench {

// The body of every benchmark program: a Qt core application (unless the program made its own
// application object), the benchmarks the command line selects, then `summary` (the figures
// printed beside their peers' and targets).
// Returns the program's exit code.
// The folder is removed when runBenchmarks returns.
int runBenchmarks(int argc, char** argv, const std::function<void()>& summary = {});

// The program's scratch folder, "orvanta-bench-<name>-…" in the temporary folder, made at the
// first call; the program exits when it cannot be made.
QString scratchFolder(const char* name);

// A fresh copy of the tree at `from` in `to` (its own files, not links, times kept) and an empty
// folder `to` + "-organised" beside it, which is returned; whatever was at both before is gone.
QString freshTreeCopy(const QString& from, const QString& to);

// A generated tree the program needs whole: `root` when `written` files of the `wanted` were
// written, else the program ends with a message.
QString checkedTree(const QString& root, int written, int wanted);

// Points the data, cache and configuration folders (XDG) at "data" in the program's scratch
// folder, so that the state and screens it builds never read or write the user's. Returns that
// folder.
QString isolateUserFolders(const char* name);

// The peer of the file scans: `exiftool arguments` once per iteration of `state`, its output
// dropped. Returns the elapsed seconds of each run; none when exiftool is missing. Either that
// or a failed run skips the benchmark with an error.
std::vector<double> timeExiftool(benchmark::State& state, const QStringList& arguments);

} // namespace orvanta::bench

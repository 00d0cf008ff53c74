#pragma once

#include <QString>

#include <functional>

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

} // namespace orvanta::bench

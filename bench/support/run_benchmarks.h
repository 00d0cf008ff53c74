#pragma once

#include <functional>

namespace orvanta::bench {

// The body of every benchmark program: a Qt core application, the benchmarks the command line
// selects, then `summary` (the figures printed beside their peers' and targets).
// Returns the program's exit code.
int runBenchmarks(int argc, char** argv, const std::function<void()>& summary = {});

} // namespace orvanta::bench

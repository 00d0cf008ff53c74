#pragma once

// A deterministic mutation fuzzer for the files the application reads back: inputs are the
// files the product writes, mutated by bit flips, splices, cuts, repeats, random bytes and
// pieces of the format's own grammar. Each input goes through a check that reads it as the
// application does and tests what must hold of the result. The same seed gives the same inputs,
// so a failure found once is found again.

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>

namespace orvanta::test {

// One input format under test.
struct FuzzTarget {
    QString name;                 // "session": the program is fuzz_session
    QList<QByteArray> seeds;      // files the product writes
    QList<QByteArray> dictionary; // delimiters and keywords of the format
    // Reads one input and tests what must hold; an empty text when it holds, else what broke.
    std::function<QString(const QByteArray& input)> check;
    qsizetype maxInput = 1 << 16;
    // What the program prints of the run beside the counts (what the checks saw); may be empty.
    std::function<QString()> summary;
};

struct FuzzOutcome {
    std::int64_t inputs = 0;
    std::int64_t slowestMicros = 0; // the longest single input, in processor time
    QByteArray slowestInput;
    // Inputs that took longer than the hang limit, and the first few of them.
    std::int64_t hangs = 0;
    QList<QByteArray> hangInputs;
    std::optional<QByteArray> failingInput; // an input that broke a property
    QString failure;
};

// One mutated input: a seed changed by one to six steps, at most `maxInput` bytes.
QByteArray mutateInput(const QList<QByteArray>& seeds, const QList<QByteArray>& dictionary,
                       std::mt19937& random, qsizetype maxInput);

// Checks `count` mutated inputs made from `seed`, the seeds themselves first; stops at the first
// failure. `progress` hears of every input done and returns false to stop early. An input that
// takes more processor time than `hangLimit` (when not zero) counts as a hang, and the run goes
// on.
FuzzOutcome runFuzzTarget(const FuzzTarget& target, std::int64_t count, std::uint32_t seed,
                          const std::function<bool(std::int64_t done)>& progress = {},
                          std::chrono::microseconds hangLimit = {});

// The whole of a fuzz program's main():
//   fuzz_<name> [inputs] [seed] [--seconds N] [--hang-ms M]
//   fuzz_<name> --replay FILE
// runs `inputs` inputs (a million by default), or fewer when N seconds pass first; or checks the
// one input in FILE (base64 when its name ends in ".b64"). An input that takes more than M
// milliseconds of processor time (1000 by default) is a hang: it is kept as
// fuzz_<name>-hang-<k>.b64 and the run goes on; one that makes no progress for a long while ends
// the run. The last line says the inputs run, the crashes, the hangs and the slowest input with its
// time. Fails (exit code 1) when an input breaks a property or when resident memory passes the cap,
// and (exit code 2) on a hang; a crash ends it as any crash does, with a line that says after how
// many inputs. The failing input and the slowest one are written to the working folder as base64,
// an input the program died or stuck on as it is ("fuzz_<name>-crash.bin"). `makeTarget` runs once
// the application object and a private set of user folders exist.
int fuzzMain(int argc, char** argv, const std::function<FuzzTarget()>& makeTarget);

} // namespace orvanta::test

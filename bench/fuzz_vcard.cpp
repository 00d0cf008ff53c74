// Fuzzes the vCard reader and writer with mutated fixtures: a million inputs by default.
//   fuzz_vcard [inputs] [seed]
// Fails (exit code 1) when an input breaks a property (writing back must give the same bytes),
// when one input takes longer than the hang limit, or when resident memory passes the cap; a
// crash ends it as any crash does. The failing input and the slowest one are written to the
// working folder as base64.
#include "support/vcard_fuzz.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr double kMemoryCapMb = 1024;
constexpr int kHangSeconds = 20;

double peakResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::int64_t count = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::atoll(argv[2]) : 1);

    // A watchdog: no progress for kHangSeconds is a hang.
    std::atomic<std::int64_t> done{0};
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        std::int64_t seen = -1;
        auto since = std::chrono::steady_clock::now();
        while (!finished) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const std::int64_t now = done;
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since >
                       std::chrono::seconds(kHangSeconds)) {
                std::fprintf(stderr, "fuzz_vcard: no progress for %d s after %lld inputs\n",
                             kHangSeconds, static_cast<long long>(now));
                std::_Exit(2);
            }
        }
    });

    const auto start = std::chrono::steady_clock::now();
    bool overCap = false;
    const orvanta::test::VCardFuzzOutcome outcome =
        orvanta::test::fuzzVCards(count, seed, [&](std::int64_t n) {
            done = n;
            if (n % 10'000 == 0 && peakResidentMb() > kMemoryCapMb)
                overCap = true;
            if (n % 100'000 == 0) {
                std::printf("  %lld inputs, peak memory %.0f MB\n", static_cast<long long>(n),
                            peakResidentMb());
                std::fflush(stdout);
            }
        });
    finished = true;
    watchdog.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("fuzz_vcard: %lld inputs in %.1f s (seed %u): %lld cards read, %lld malformed "
                "skipped; slowest input %.1f ms; peak memory %.0f MB (cap %.0f MB)\n",
                static_cast<long long>(outcome.inputs), seconds, seed,
                static_cast<long long>(outcome.cards),
                static_cast<long long>(outcome.malformedCards), outcome.slowestMicros / 1000.0,
                peakResidentMb(), kMemoryCapMb);
    std::ofstream("fuzz_vcard-slowest.b64") << outcome.slowestInput.toBase64().toStdString();
    if (outcome.failingInput) {
        std::ofstream("fuzz_vcard-failure.b64") << outcome.failingInput->toBase64().toStdString();
        std::fprintf(stderr, "fuzz_vcard: %s (input in fuzz_vcard-failure.b64)\n",
                     qPrintable(outcome.failure));
        return 1;
    }
    if (overCap || peakResidentMb() > kMemoryCapMb) {
        std::fprintf(stderr, "fuzz_vcard: memory over the cap\n");
        return 1;
    }
    return outcome.inputs == count ? 0 : 1;
}

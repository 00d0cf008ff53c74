/*
 * Feeds a check with seed files and random mutations of them, and keeps whichever input fails,
 * hangs, is slowest or kills the program. fuzzMain reads the arguments, moves the user folders to
 * a temporary place, builds the target, installs the crash handlers and then either replays one
 * file or calls runFuzzTarget. During a check g_current points at the input and g_done holds the
 * number finished; the crash handlers and the watchdog thread read both. The exit code is 0 for a
 * clean run, 1 for a failure or too much memory and 2 for hangs.
 */
#include "support/fuzz_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Called by the sanitizers when they end the program; absent from a build without them.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace orvanta::test {

namespace {

// Compared with the peak of the whole process, which never falls again, so a single greedy input
// is enough to end the run.
constexpr double kMemoryCapMb = 1024;
// An input that takes longer than this is a hang (--hang-ms); the first few are kept.
constexpr int kHangMillis = 1000;
constexpr qsizetype kKeptHangs = 10;
// No input done for this long: the run is stuck on one and ends.
constexpr int kStuckSeconds = 20;

// The line reads like "VmHWM:  204800 kB"; stod skips the blanks and stops at the unit, giving 200
// MB. Where the file or the line is absent the result is 0, and the cap then never applies.
double peakResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// User folders of the program's own, so that nothing a check writes reaches the real ones.
void useFoldersIn(const QString& root)
{
    // Has to run before Qt starts and before the target is built, since either may read these
    // variables, and before there are other threads, because setenv is not thread-safe.
    for (const auto& [name, folder] :
         {std::pair{"HOME", "/home"}, std::pair{"XDG_DATA_HOME", "/data"},
          std::pair{"XDG_CONFIG_HOME", "/config"}, std::pair{"XDG_CACHE_HOME", "/cache"},
          std::pair{"ORVANTA_PHOTOS_LIBRARY", "/home/Pictures"},
          std::pair{"ORVANTA_CONTACTS_DIR", "/contacts"}}) {
        const QString path = root + QLatin1String(folder);
        QDir().mkpath(path);
        ::setenv(name, QFile::encodeName(path).constData(), 1);
    }
}

// Counts the time of all threads together, so a check that keeps two threads busy for 0.5 s is
// charged about 1 s.
std::int64_t processMicros()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000;
}

// Base64 makes the kept input plain text; --replay decodes it again when the file name ends in
// .b64.
void writeBase64(const std::string& file, const QByteArray& input)
{
    std::ofstream(file) << input.toBase64().toStdString();
}

// The input being checked, left in "<program>-crash.bin" when the program dies on it, and the
// inputs done before it. Only calls that are safe in a signal handler.
std::atomic<const QByteArray*> g_current{nullptr};
// Set from the progress callback after each passing input and read by the watchdog and the crash
// message. The names below are fixed arrays, filled in advance, because a signal handler must not
// allocate memory.
std::atomic<std::int64_t> g_done{0};
char g_crashFile[256] = {};
char g_program[128] = {};

// A single write may take only part of the data, so it goes on until nothing is left, and gives up
// silently on an error.
void writeAll(int fd, const char* bytes, std::size_t left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n <= 0)
            break;
        bytes += n;
        left -= std::size_t(n);
    }
}

// Writes the raw bytes, not Base64, which would need an allocation. Between checks g_current is
// null and before set-up the file name is empty; in both cases nothing is written. The watchdog
// uses it as well, from its own thread.
void keepCurrentInput()
{
    const QByteArray* input = g_current.load();
    if (!input || !g_crashFile[0])
        return;
    const int fd = ::open(g_crashFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    writeAll(fd, input->constData(), std::size_t(input->size()));
    ::close(fd);
}

// "fuzz_<name>: crashed after N inputs (input in …)", so that a run's record has its count.
void tellCrash()
{
    char digits[24];
    std::size_t n = 0;
    std::uint64_t done = std::uint64_t(g_done.load());
    // Digits come out lowest first, 120 as 0, 2, 1, and are printed backwards below. The do loop
    // makes a count of 0 print one digit, and 24 places are enough for the 20 digits of a 64-bit
    // number.
    do {
        digits[n++] = char('0' + done % 10);
        done /= 10;
    } while (done > 0 && n < sizeof digits);
    char line[512];
    std::size_t at = 0;
    // Stops at the end of the buffer, so an overlong name shortens the message and does not
    // overrun it.
    const auto put = [&](const char* text, std::size_t length) {
        for (std::size_t i = 0; i < length && at < sizeof line; ++i)
            line[at++] = text[i];
    };
    put(g_program, std::strlen(g_program));
    put(": crashed after ", 16);
    while (n > 0)
        put(&digits[--n], 1);
    put(" inputs (input in ", 18);
    put(g_crashFile, std::strlen(g_crashFile));
    put(")\n", 2);
    writeAll(STDERR_FILENO, line, at);
}

// Takes no argument, as the sanitizers' callback requires; the signal handler goes through it too,
// so both ways of dying leave the same traces.
void keepCurrentInputAndTell()
{
    keepCurrentInput();
    tellCrash();
}

void keepCurrentInputAndDie(int signal)
{
    keepCurrentInputAndTell();
    // With the default action restored, raising the signal again ends the process by that same
    // signal, so the parent sees the true cause and a core dump stays possible.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Must be called before the first check, as it fills the names the handlers rely on. The crash
// file has no folder in its name and so lands in the working directory, outside the temporary
// folders.
void keepInputsThatKill(const std::string& program)
{
    std::snprintf(g_crashFile, sizeof g_crashFile, "%s-crash.bin", program.c_str());
    std::snprintf(g_program, sizeof g_program, "%s", program.c_str());
    std::signal(SIGABRT, keepCurrentInputAndDie);
    // The symbol is weak, so its address is null in a build without sanitizers. With them the
    // function returns early, because handlers set for the faults below would replace the
    // sanitizer's own and lose its report.
    if (__sanitizer_set_death_callback) {
        // The sanitizers report a fault themselves and call back before they end the program.
        __sanitizer_set_death_callback(keepCurrentInputAndTell);
        return;
    }
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, keepCurrentInputAndDie);
}

} // namespace

// Starts from a random seed and applies one to six random edits. The list of seeds must not be
// empty, which runFuzzTarget checks. All choices come from the generator passed in, so the same
// start value leads to the same inputs.
QByteArray mutateInput(const QList<QByteArray>& seeds, const QList<QByteArray>& dictionary,
                       std::mt19937& random, qsizetype maxInput)
{
    // Gives 0 to n - 1, and 0 for n = 0, so an empty seed does not cause a division by zero.
    auto pick = [&](std::size_t n) { return n ? random() % n : 0; };
    QByteArray data = seeds[qsizetype(pick(std::size_t(seeds.size())))];
    const int steps = 1 + int(pick(6));
    for (int step = 0; step < steps; ++step) {
        // One more than the size, so that insertions can also happen after the last byte. That
        // position is not valid for reading, which is why the bit flip picks its own index.
        const auto at = qsizetype(pick(std::size_t(data.size()) + 1));
        // Cases 0 to 4 have one chance in seven each; 5 and 6 both fall to the default, so
        // dictionary pieces are inserted twice as often as any other edit is made.
        switch (pick(7)) {
        case 0: // flip a bit
            if (!data.isEmpty()) {
                const auto i = qsizetype(pick(std::size_t(data.size())));
                data[i] = char(data[i] ^ (1 << pick(8)));
            }
            break;
        case 1: { // splice in a piece of another seed
            const QByteArray& other = seeds[qsizetype(pick(std::size_t(seeds.size())))];
            const auto from = qsizetype(pick(std::size_t(other.size())));
            data.insert(at, other.mid(from, qsizetype(pick(400))));
            break;
        }
        case 2: // cut
            data.remove(at, qsizetype(pick(200)));
            break;
        case 3: // repeat a piece
            // Inserts one to four copies of a piece of up to 299 bytes, so one step can add up to
            // 1196.
            data.insert(at, data.mid(at, qsizetype(pick(300))).repeated(1 + int(pick(4))));
            break;
        case 4: // a random byte
            data.insert(at, char(pick(256)));
            break;
        default: // a piece of the grammar
            if (!dictionary.isEmpty())
                data.insert(at, dictionary[qsizetype(pick(std::size_t(dictionary.size())))]);
            break;
        }
        // Cut after every step, not just at the end, so repeated growth stays bounded. Seeds that
        // are checked unchanged do not pass through here and may be longer.
        if (data.size() > maxInput)
            data.truncate(maxInput);
    }
    return data;
}

FuzzOutcome runFuzzTarget(const FuzzTarget& target, std::int64_t count, std::uint32_t seed,
                          const std::function<bool(std::int64_t)>& progress,
                          std::chrono::microseconds hangLimit)
{
    FuzzOutcome outcome;
    // Reported as a failure without a failing input, which fuzzMain prints by a separate branch.
    if (target.seeds.isEmpty()) {
        outcome.failure = QStringLiteral("no seeds for ") + target.name;
        return outcome;
    }
    std::mt19937 random(seed);
    for (std::int64_t i = 0; i < count; ++i) {
        // The product's own files first: they must read back as written.
        const QByteArray input =
            i < target.seeds.size()
                ? target.seeds[qsizetype(i)]
                : mutateInput(target.seeds, target.dictionary, random, target.maxInput);
        // The processor time of the process (the check's threads and the libraries'): on a
        // loaded machine the wall time also counts the waits for a core, which are no hang.
        const std::int64_t start = processMicros();
        // The pointer refers to a variable of this loop pass, so it must be cleared before the
        // pass ends, or a later crash would read a destroyed array.
        g_current = &input;
        const QString failure = target.check(input);
        g_current = nullptr;
        const std::int64_t micros = processMicros() - start;
        if (micros > outcome.slowestMicros) {
            outcome.slowestMicros = micros;
            outcome.slowestInput = input;
        }
        // A limit of zero or less turns hang detection off. Every hang is counted, but only the
        // first kKeptHangs inputs are stored.
        if (hangLimit.count() > 0 && micros > hangLimit.count()) {
            ++outcome.hangs;
            if (outcome.hangInputs.size() < kKeptHangs)
                outcome.hangInputs.append(input);
        }
        // Counted before the failure is looked at, so the failing input is included in the total.
        ++outcome.inputs;
        if (!failure.isEmpty()) {
            outcome.failingInput = input;
            outcome.failure = failure;
            return outcome;
        }
        // The callback can end the run early without making it a failure; it is not called for an
        // input that failed.
        if (progress && !progress(i + 1))
            break;
    }
    return outcome;
}

int fuzzMain(int argc, char** argv, const std::function<FuzzTarget()>& makeTarget)
{
    std::int64_t count = 1'000'000;
    std::uint32_t seed = 1;
    double seconds = 0;
    int hangMillis = kHangMillis;
    const char* replay = nullptr;
    int position = 0;
    // Options may stand anywhere. Of the other arguments the first is the count and any later one
    // the seed, so "5000 7 --seconds 60" means 5000 inputs from seed 7, for at most a minute.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--hang-ms") == 0 && i + 1 < argc) {
            hangMillis = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--replay") == 0 && i + 1 < argc) {
            replay = argv[++i];
        } else if (position++ == 0) {
            count = std::atoll(argv[i]);
        } else {
            seed = static_cast<std::uint32_t>(std::atoll(argv[i]));
        }
    }

    QTemporaryDir folders;
    if (!folders.isValid()) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        return 1;
    }
    useFoldersIn(folders.path());
    QCoreApplication app(argc, argv);
    // The same folder as XDG_CONFIG_HOME above, stated outright so that user settings go there
    // whichever way Qt finds its default.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folders.path() + "/config");
    const FuzzTarget target = makeTarget();
    const std::string name = "fuzz_" + target.name.toStdString();
    keepInputsThatKill(name);

    // A replay runs one input and returns before the watchdog starts, so a hanging input can be
    // watched for as long as needed.
    if (replay) {
        QFile file(QFile::decodeName(replay));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: %s cannot be read\n", name.c_str(), replay);
            return 1;
        }
        QByteArray input = file.readAll();
        // Files kept by writeBase64 are decoded; others, such as the crash file, are taken as raw
        // bytes.
        if (file.fileName().endsWith(QLatin1String(".b64")))
            input = QByteArray::fromBase64(input);
        g_current = &input;
        const QString failure = target.check(input);
        g_current = nullptr;
        std::printf("%s: %s\n", name.c_str(),
                    failure.isEmpty() ? "the input passes" : qPrintable(failure));
        return failure.isEmpty() ? 0 : 1;
    }

    // A watchdog: no input done for kStuckSeconds is a hang that ends the run, with its figures.
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        // A count of -1 cannot occur, so the first look always starts the clock. This one measures
        // wall time, unlike the hang limit, and so also catches a check that sleeps or is
        // deadlocked and uses no processor time.
        std::int64_t seen = -1;
        auto since = std::chrono::steady_clock::now();
        while (!finished) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const std::int64_t now = g_done;
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since >
                       std::chrono::seconds(kStuckSeconds)) {
                // The input the check is stuck on stays in place while it is stuck.
                keepCurrentInput();
                std::printf("%s: %lld inputs, 0 crashes, 1 hang (stuck over %d s on the next "
                            "input, kept in %s)\n",
                            name.c_str(), static_cast<long long>(now), kStuckSeconds, g_crashFile);
                // _Exit does not promise to write out buffered text, hence the flush. An ordinary
                // exit would run destructors while the main thread is still inside the check.
                std::fflush(stdout);
                std::_Exit(2);
            }
        }
    });

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(seconds));
    bool overCap = false;
    const FuzzOutcome outcome = runFuzzTarget(
        target, count, seed,
        [&](std::int64_t n) {
            g_done = n;
            // Reading the peak means parsing a file, so it is done once in 1000 inputs; a run may
            // pass the cap by a little before it stops.
            if (n % 1'000 == 0 && peakResidentMb() > kMemoryCapMb)
                overCap = true;
            if (n % 100'000 == 0) {
                std::printf("  %lld inputs, peak memory %.0f MB\n", static_cast<long long>(n),
                            peakResidentMb());
                std::fflush(stdout);
            }
            return !overCap && (seconds <= 0 || std::chrono::steady_clock::now() < deadline);
        },
        std::chrono::milliseconds(std::max(0, hangMillis)));
    // Must come before the join, or the watchdog would never leave its loop. It notices after its
    // current sleep, within about 200 ms.
    finished = true;
    watchdog.join();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const QString summary = target.summary ? target.summary() : QString();
    std::printf("%s: %lld inputs from %lld files in %.1f s (seed %u)%s%s; slowest input %.1f ms; "
                "peak memory %.0f MB (cap %.0f MB)\n",
                name.c_str(), static_cast<long long>(outcome.inputs),
                static_cast<long long>(target.seeds.size()), elapsed, seed,
                summary.isEmpty() ? "" : ": ", qPrintable(summary), outcome.slowestMicros / 1000.0,
                peakResidentMb(), kMemoryCapMb);
    writeBase64(name + "-slowest.b64", outcome.slowestInput);
    for (qsizetype k = 0; k < outcome.hangInputs.size(); ++k)
        writeBase64(name + "-hang-" + std::to_string(k + 1) + ".b64", outcome.hangInputs.at(k));
    // The figures a run is quoted by, in one line.
    const std::string kept =
        outcome.hangs > 0 ? ", the first kept as " + name + "-hang-<k>.b64" : std::string();
    // Zero crashes can be printed as a constant, because a crash would have ended the process
    // before this point.
    std::printf("%s: %lld inputs, 0 crashes, %lld %s (an input over %d ms)%s, slowest input "
                "%.1f ms (kept as %s-slowest.b64); times are processor time\n",
                name.c_str(), static_cast<long long>(outcome.inputs),
                static_cast<long long>(outcome.hangs), outcome.hangs == 1 ? "hang" : "hangs",
                hangMillis, kept.c_str(), outcome.slowestMicros / 1000.0, name.c_str());
    std::fflush(stdout);
    if (outcome.failingInput) {
        writeBase64(name + "-failure.b64", *outcome.failingInput);
        std::fprintf(stderr, "%s: %s (input in %s-failure.b64)\n", name.c_str(),
                     qPrintable(outcome.failure), name.c_str());
        return 1;
    }
    // Looks at the peak once more, since inputs after the last sample, or a run of fewer than
    // 1000, have not been measured.
    if (overCap || peakResidentMb() > kMemoryCapMb) {
        std::fprintf(stderr, "%s: memory over the cap\n", name.c_str());
        return 1;
    }
    if (!outcome.failure.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), qPrintable(outcome.failure));
        return 1;
    }
    // Hangs alone give 2, the same code the watchdog uses; a failure or too much memory has
    // already returned 1.
    return outcome.hangs > 0 ? 2 : 0;
}

} // namespace orvanta::test

// Pair scoring, group building and the exact-duplicates run, with the peer figures measured in
// the same run: `rmlint` and `jdupes -r` on the same generated tree, and plain hashing of the
// same bytes with 16 tasks.
#include "comparison/comparison_analysis_cache.h"
#include "comparison/comparison_progress.h"
#include "comparison/comparison_run.h"
#include "comparison/dot_kernels.h"
#include "comparison/exact_duplicates.h"
#include "comparison/group_builder.h"
#include "comparison/pair_scoring.h"
#include "sources/hashing_service.h"

#include "support/noise_files.h"

#include "harness/peer_program.h"
#include "harness/run_benchmarks.h"
#include "harness/sha256_reference.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace orvanta {
namespace {

using bench::keepBest;

// With the time window off, 10,000 photos make 10,000 × 9,999 / 2 = 49,995,000 pairs.
constexpr int kFeatureCount = 10'000;
constexpr int kGroupPairs = 1'000'000;
constexpr int kGroupPhotos = 100'000;
constexpr int kTreeFiles = 2000;
// A 64-bit constant, so sizes computed from it are 64-bit as well.
constexpr qint64 kMiB = 1 << 20;

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}
int cores()
{
    return QThread::idealThreadCount();
}

// ---- pair scoring ----------------------------------------------------------------------

struct FeatureSet {
    QList<PhotoItem> photos;
    // Keyed by the photo's id, so each photo in the list has its bytes here.
    FeatureMap features;
};

// Each kind has its own slot, filled on the first request and reused by the later runs, so one
// core and all cores score the same data. An empty photo list marks a slot that is not built yet.
const FeatureSet& features(FeatureKind kind)
{
    static FeatureSet sets[2];
    FeatureSet& set = sets[kind == FeatureKind::bitmap ? 0 : 1];
    if (set.photos.isEmpty()) {
        // Fixed seeds, a different one per kind, give the same features in every run and keep the
        // figures comparable.
        std::mt19937 random(kind == FeatureKind::bitmap ? 1 : 2);
        std::uniform_int_distribution<int> byte(0, 255), centre(0, 31);
        std::uniform_real_distribution<double> width(1.0, 6.0);
        for (int i = 0; i < kFeatureCount; ++i) {
            PhotoItem photo;
            photo.id = QStringLiteral("photo-%1").arg(i);
            QByteArray bytes;
            if (kind == FeatureKind::bitmap) {
                bytes.resize(32 * 32); // a size-32 bitmap
                for (char& b : bytes)
                    b = char(byte(random));
            } else {
                // 32 bins × 3 channels of 4096 pixels, big-endian counts; each channel a bump
                // around its own level, as photographs' histograms mostly are.
                for (int channel = 0; channel < 3; ++channel) {
                    const int c = centre(random);
                    const double w = width(random);
                    double weights[32], sum = 0;
                    // Stores each weight and adds it to the sum in one pass. The weight at the
                    // centre is 1, so the sum is at least 1 and the division below is defined.
                    for (int k = 0; k < 32; ++k)
                        sum += weights[k] = std::exp(-(k - c) * (k - c) / (2 * w * w));
                    for (int k = 0; k < 32; ++k) {
                        // Scales the bump to about 4096 pixels per channel. Each bin is rounded by
                        // itself, so the total can be off by a few.
                        const int count = int(std::lround(4096 * weights[k] / sum));
                        // The high byte goes first: a count of 1,000 becomes 3 and 232. No count
                        // exceeds 4096, so two bytes are enough, and a photo's histogram takes 3 ×
                        // 32 × 2 = 192 bytes.
                        bytes.append(char(count >> 8));
                        bytes.append(char(count & 0xff));
                    }
                }
            }
            set.features.insert(photo.id, bytes);
            set.photos.append(photo);
        }
    }
    return set;
}

// Pairs per second, the best of the iterations; zero means not measured.
double g_pairRate[2][2] = {}; // [kind][one core, all cores]

void BM_PairScoring(benchmark::State& state)
{
    const auto kind = state.range(0) == 0 ? FeatureKind::bitmap : FeatureKind::histogram;
    const int threads = state.range(1) == 0 ? 1 : cores();
    // Fetched before the loop, so generating the features is never timed.
    const FeatureSet& set = features(kind);
    PairScoringOptions options;
    options.kind = kind;
    options.timeGap = 0; // window off: every pair
    options.threads = threads;
    std::int64_t visited = 0, stored = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const PairScoringResult result = scorePairs(set.photos, set.features, options);
        // Read directly after scoring, before the result is unpacked or destroyed.
        const double s = seconds(timer);
        visited = result.visited;
        stored = result.pairs.size();
        state.SetIterationTime(s);
        // The benchmark's arguments double as the indexes, so they must stay 0 or 1.
        double& best = g_pairRate[state.range(0)][state.range(1)];
        best = std::max(best, double(visited) / s);
    }
    state.counters["threads"] = threads;
    state.counters["stored"] = double(stored);
    // The library divides by the summed manual time, so this counter is an average over the
    // iterations, while the summary prints the best one.
    state.counters["pairs/s"] =
        benchmark::Counter(double(visited) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pairs/s/core"] = benchmark::Counter(
        double(visited) * state.iterations() / threads, benchmark::Counter::kIsRate);
    // The label names the dot kernels in use, so that rates from different machines can be told
    // apart.
    state.SetLabel(dotKernels().name);
}
BENCHMARK(BM_PairScoring)
    ->ArgNames({"histograms", "allCores"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    // Best of five: on a shared virtual machine single runs vary by a fifth.
    ->Iterations(5);

// ---- group building --------------------------------------------------------------------

double g_buildGroupsSeconds = 0;

void BM_BuildGroups(benchmark::State& state)
{
    // Built once from a fixed seed, outside the timing, and kept for every iteration.
    static const auto [pairs, photos] = [] {
        std::mt19937 random(3);
        std::uniform_int_distribution<int> index(0, kGroupPhotos - 1);
        std::uniform_real_distribution<double> similarity(0.5, 1.0);
        ScoredPairs p;
        p.reserve(kGroupPairs);
        // A photo drawn against itself is thrown away and drawn again, so the loop runs until
        // there are exactly a million pairs.
        while (p.size() < kGroupPairs) {
            const int a = index(random), b = index(random);
            // The lower index is stored first: drawing 7 and 2 gives the pair 2, 7. The same pair
            // may be drawn more than once.
            if (a != b)
                p.append({std::min(a, b), std::max(a, b), similarity(random)});
        }
        QList<PhotoItem> items;
        for (int i = 0; i < kGroupPhotos; ++i) {
            PhotoItem photo;
            photo.id = QStringLiteral("photo-%1").arg(i);
            items.append(photo);
        }
        return std::pair(p, items);
    }();
    std::size_t groupCount = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QList<PhotoGroup> groups = buildGroups(pairs, photos, ComparisonMode::similarPhotos);
        const double s = seconds(timer);
        groupCount = std::size_t(groups.size());
        state.SetIterationTime(s);
        // Keeps the shortest time. Zero stands for no figure yet, so the first measurement must
        // replace it without a comparison.
        g_buildGroupsSeconds = g_buildGroupsSeconds > 0 ? std::min(g_buildGroupsSeconds, s) : s;
    }
    state.counters["pairs"] = kGroupPairs;
    state.counters["groups"] = double(groupCount);
}
BENCHMARK(BM_BuildGroups)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- exact duplicates ------------------------------------------------------------------

struct Tree {
    QString root;
    QList<PhotoItem> photos;
    QStringList paths;
    qint64 totalBytes = 0;
    int duplicateSets = 0;
};

// 2,000 files of 0.5–1.5 MiB in 20 folders; a third are copies of other files.
const Tree& tree()
{
    static const Tree t = [] {
        Tree made;
        made.root = bench::scratchFolder("duplicates") + "/tree";
        std::mt19937 random(5);
        std::uniform_int_distribution<qint64> size(kMiB / 2, 3 * kMiB / 2);
        // 2,000 - 666 leaves 1,334 files with content of their own; these are written first.
        const int unique = kTreeFiles - kTreeFiles / 3;
        std::vector<qint64> sizes(unique);
        std::vector<int> copies(unique, 0);
        std::uniform_int_distribution<int> original(0, unique - 1);
        for (int i = 0; i < kTreeFiles; ++i) {
            const QString folder =
                QStringLiteral("%1/folder-%2").arg(made.root).arg(i % 20, 2, 10, QChar('0'));
            QDir().mkpath(folder);
            const QString path =
                QStringLiteral("%1/IMG_%2.JPG").arg(folder).arg(i, 4, 10, QChar('0'));
            // The content number says whose bytes a file gets. An original uses its own index; a
            // copy picks an original, whose size is already drawn because all originals come
            // before the copies.
            int content = i;
            if (i < unique) {
                sizes[i] = size(random);
            } else {
                content = original(random);
                // Only the first copy of an original opens a new set. If file 5 is copied three
                // times, the count rises once, since the original and its copies form a single
                // group.
                made.duplicateSets += copies[content]++ == 0;
            }
            // A copy is written with the same size and content number as its original; only the
            // path differs.
            test::writeNoiseFileOrExit(path, sizes[content], content);
            PhotoItem photo;
            photo.id = QStringLiteral("file-%1").arg(i);
            photo.fileURL = QUrl::fromLocalFile(path);
            photo.fileName = QFileInfo(path).fileName();
            photo.fileSize = sizes[content];
            // Read back from the disk after writing, so the item carries the date that the file
            // really has.
            photo.modificationDate = QFileInfo(path).lastModified().toUTC();
            made.photos.append(photo);
            made.paths.append(path);
            made.totalBytes += sizes[content];
        }
        // Reads the files into memory beforehand, so the first program measured does not pay for
        // the disk on behalf of the others.
        test::warmPageCache(made.paths);
        return made;
    }();
    return t;
}

// Best times in seconds; zero means that there is no result, and the summary then leaves that part
// out.
double g_oursSeconds = 0, g_hashOnlySeconds = 0, g_rmlintSeconds = 0, g_jdupesSeconds = 0;

void BM_ExactDuplicates(benchmark::State& state)
{
    const Tree& t = tree();
    const QString cachePath = bench::scratchFolder("duplicates") + "/analysis-cache.plist";
    for (auto _ : state) {
        QFile::remove(cachePath); // every file is hashed in full
        // A new cache object on the removed file gives every iteration the same empty start.
        // Reusing one object would let later iterations find the hashes of the first.
        ComparisonAnalysisCache cache(ComparisonAnalysisCache::kDefaultMaxStoredBytes, cachePath);
        NoComparisonProgress progress;
        ComparisonRunContext run{.progress = progress, .analysisCache = &cache};
        QElapsedTimer timer;
        timer.start();
        const QList<PhotoGroup> groups = findDuplicateFiles(t.photos, run);
        const double s = seconds(timer);
        // Guards the timing against a run that is fast because it found too few groups, or that
        // joined different files.
        if (groups.size() != t.duplicateSets)
            state.SkipWithError("unexpected duplicate groups");
        state.SetIterationTime(s);
        keepBest(g_oursSeconds, s);
    }
    // Counts the bytes of all files, copies included, so the rate is comparable with plain hashing
    // below.
    state.SetBytesProcessed(state.iterations() * t.totalBytes);
    state.counters["files"] = t.photos.size();
}
BENCHMARK(BM_ExactDuplicates)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_HashSameBytes16Tasks(benchmark::State& state)
{
    const Tree& t = tree();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The count must match the number of paths, as a file that failed to hash would make this
        // baseline look faster than it is.
        if (bench::hashAsADuplicateRun(t.paths) != t.paths.size())
            state.SkipWithError("a file was not hashed");
        const double s = seconds(timer);
        state.SetIterationTime(s);
        keepBest(g_hashOnlySeconds, s);
    }
    state.SetBytesProcessed(state.iterations() * t.totalBytes);
}
BENCHMARK(BM_HashSameBytes16Tasks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Times one external program on the shared tree, with the root added as the last argument. The
// caller passes the variable that keeps its best time, which stays zero if the program cannot be
// run.
void runPeer(benchmark::State& state, const QString& program, const QStringList& arguments,
             double& best)
{
    const Tree& t = tree();
    for (auto _ : state) {
        const auto s = bench::peerSeconds(program, arguments + QStringList{t.root},
                                          bench::scratchFolder("duplicates"));
        if (!s) {
            state.SkipWithError(qPrintable(program + " is not installed (make bench installs it)"));
            // Leaves the loop at once, since there is no time to read from the empty result.
            break;
        }
        state.SetIterationTime(*s);
        keepBest(best, *s);
    }
    state.SetBytesProcessed(state.iterations() * t.totalBytes);
}

void BM_Rmlint(benchmark::State& state)
{
    // Limits the search to duplicate files and sends the only output to /dev/null, so no report or
    // script is written into the folder.
    runPeer(state, "rmlint", {"-T", "df", "-o", "fdupes:/dev/null"}, g_rmlintSeconds);
}
BENCHMARK(BM_Rmlint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The floor of the run above: the bytes at the machine's SHA-256 rate on every core.
double g_sha256RateAllCores = 0;

void BM_Sha256CeilingAllCores(benchmark::State& state)
{
    for (auto _ : state) {
        // A rate in bytes per second, measured without reading any files; the summary turns it
        // into a least time for the tree.
        g_sha256RateAllCores = bench::opensslSha256RateAllCores(cores());
        if (g_sha256RateAllCores <= 0) {
            state.SkipWithError("openssl speed gave no figure (make bench installs openssl)");
            break;
        }
        state.counters["GBps_all_cores"] = g_sha256RateAllCores / 1e9;
    }
}
BENCHMARK(BM_Sha256CeilingAllCores)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JdupesRecursive(benchmark::State& state)
{
    // The tree's files lie in subfolders, so jdupes must recurse; -q turns off its progress
    // display.
    runPeer(state, "jdupes", {"-r", "-q"}, g_jdupesSeconds);
}
BENCHMARK(BM_JdupesRecursive)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void printSummary()
{
    std::printf("\n== Comparison summary (best of each)\n");
    const char* names[2] = {"bitmaps (size 32)", "histograms (32 bins)"};
    for (int k = 0; k < 2; ++k) {
        // Scaling needs both rates, so a kind that was measured on one setting only is passed
        // over.
        if (g_pairRate[k][0] <= 0 || g_pairRate[k][1] <= 0)
            continue;
        // Scaling is the gain over one core divided by the number of cores: 2e7 pairs/s on one
        // core and 1.2e8 on eight give 6 / 8 = 0.75.
        std::printf("pair scoring, %s, %d features, window off: one core %.3g pairs/s; "
                    "%d cores %.3g pairs/s = %.3g per core, scaling %.2f x cores "
                    "(targets: bitmaps >= 2e7 per core, scaling >= 0.70)\n",
                    names[k], kFeatureCount, g_pairRate[k][0], cores(), g_pairRate[k][1],
                    g_pairRate[k][1] / cores(), g_pairRate[k][1] / g_pairRate[k][0] / cores());
    }
    if (g_buildGroupsSeconds > 0)
        std::printf("buildGroups over %d pairs: %.3f s on one core (target < 1 s)\n", kGroupPairs,
                    g_buildGroupsSeconds);
    // A time above zero also means that the tree exists already, so calling tree() here does not
    // generate it just for the summary.
    if (g_oursSeconds > 0) {
        std::printf("exact duplicates, %d files, %.2f GB, warm cache: ours %.3f s", kTreeFiles,
                    double(tree().totalBytes) / 1e9, g_oursSeconds);
        // This and the next two parts extend the same output line, each only if its program was
        // measured; a ratio below 1 means that ours took less time.
        if (g_rmlintSeconds > 0)
            std::printf("   rmlint %.3f s (ours/rmlint %.2f, target <= 1.00)", g_rmlintSeconds,
                        g_oursSeconds / g_rmlintSeconds);
        if (g_jdupesSeconds > 0)
            std::printf("   jdupes -r %.3f s (ours/jdupes %.2f, target <= 2.00)", g_jdupesSeconds,
                        g_oursSeconds / g_jdupesSeconds);
        if (g_hashOnlySeconds > 0)
            std::printf("   hashing the same bytes as a run does %.3f s (ours/hashing %.2f, "
                        "target <= 1.10)",
                        g_hashOnlySeconds, g_oursSeconds / g_hashOnlySeconds);
        std::printf("\n");
        // The floor is the tree's bytes divided by the rate: 2 GB at 10 GB/s take 0.2 s, and a run
        // of 0.25 s is then 1.25 times the floor.
        if (g_sha256RateAllCores > 0)
            std::printf("  every byte through SHA-256 on %d cores, without reading (openssl speed "
                        "%.3f GB/s), takes at least %.3f s: ours/that floor %.2f\n",
                        cores(), g_sha256RateAllCores / 1e9,
                        double(tree().totalBytes) / g_sha256RateAllCores,
                        g_oursSeconds / (double(tree().totalBytes) / g_sha256RateAllCores));
    }
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    // The summary is passed as a callback and takes its figures from the globals that the
    // benchmarks have filled.
    return orvanta::bench::runBenchmarks(argc, argv, [] { orvanta::printSummary(); });
}

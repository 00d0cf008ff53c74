// Content hashing, image fingerprints and the analysis cache, with the peer figures measured in
// the same run: `openssl dgst -sha256` on the same file and `cat` to /dev/null on the same files,
// and the SIMD lanes beside OpenSSL on one core without any reading.
#include "comparison/comparison_analysis_cache.h"
#include "platform/sha256_lanes.h"
#include "sources/hashing_service.h"

#include "support/noise_files.h"

#include "harness/run_benchmarks.h"
#include "harness/sha256_reference.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace orvanta {
namespace {

constexpr qint64 kMiB = 1 << 20;
constexpr qint64 kBigFileSize = 1024 * kMiB;
constexpr int kFileCount = 2000;
constexpr int kHashingTasks = 16;

QString dataDir()
{
    return bench::scratchFolder("hashing");
}

const QString& bigFile()
{
    static const QString path = [] {
        const QString p = dataDir() + "/one-gib.bin";
        test::writeNoiseFileOrExit(p, kBigFileSize, -1);
        test::warmPageCache({p});
        return p;
    }();
    return path;
}

struct FileSet {
    QStringList paths;
    qint64 totalBytes = 0;
};

const FileSet& manyFiles()
{
    static const FileSet set = [] {
        FileSet s;
        QDir().mkpath(dataDir() + "/many");
        std::mt19937 random(7);
        std::uniform_int_distribution<qint64> size(kMiB / 2, 8 * kMiB);
        for (int i = 0; i < kFileCount; ++i) {
            const QString path =
                QString("%1/many/photo-%2.jpg").arg(dataDir()).arg(i, 4, 10, QChar('0'));
            const qint64 bytes = size(random);
            test::writeNoiseFileOrExit(path, bytes, i);
            s.paths << path;
            s.totalBytes += bytes;
        }
        test::warmPageCache(s.paths);
        return s;
    }();
    return set;
}

// Best rates in bytes per second, for the summary.
double g_oneFileRate = 0;
double g_opensslRate = 0;
double g_manyFilesRate = 0;
double g_catRate = 0;
double g_parallelCatRate = 0;
double g_opensslSpeedMulti = 0;
double g_oneByOneRate = 0;
double g_rawRate[3] = {}; // OpenSSL, AVX2 lanes, AVX-512 lanes, one core

void recordBest(double& best, double rate)
{
    best = std::max(best, rate);
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_Sha256OneFile(benchmark::State& state)
{
    const QUrl url = QUrl::fromLocalFile(bigFile());
    HashingService service;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto hash = service.sha256OfFile(url);
        const double s = seconds(timer);
        if (!hash)
            state.SkipWithError("hashing failed");
        state.SetIterationTime(s);
        recordBest(g_oneFileRate, double(kBigFileSize) / s);
    }
    state.SetBytesProcessed(state.iterations() * kBigFileSize);
}
BENCHMARK(BM_Sha256OneFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_OpensslDgstOneFile(benchmark::State& state)
{
    const QString path = bigFile();
    for (auto _ : state) {
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        openssl.start("openssl", {"dgst", "-sha256", path});
        const bool ok = openssl.waitForFinished(-1) && openssl.exitCode() == 0;
        const double s = seconds(timer);
        if (!ok) {
            state.SkipWithError("openssl is not installed (make bench installs it)");
            break;
        }
        state.SetIterationTime(s);
        recordBest(g_opensslRate, double(kBigFileSize) / s);
    }
    state.SetBytesProcessed(state.iterations() * kBigFileSize);
}
BENCHMARK(BM_OpensslDgstOneFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Sha256ManyFiles(benchmark::State& state)
{
    const FileSet& set = manyFiles();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype hashed = bench::hashAsADuplicateRun(set.paths);
        const double s = seconds(timer);
        if (hashed != set.paths.size())
            state.SkipWithError("a file was not hashed");
        state.SetIterationTime(s);
        recordBest(g_manyFilesRate, double(set.totalBytes) / s);
    }
    state.SetBytesProcessed(state.iterations() * set.totalBytes);
    state.counters["files"] = double(set.paths.size());
}
BENCHMARK(BM_Sha256ManyFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same files through sha256OfFile, 16 at a time: the road before the lanes.
void BM_Sha256ManyFilesOneByOne(benchmark::State& state)
{
    const FileSet& set = manyFiles();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype hashed = bench::hashOneByOne(set.paths);
        const double s = seconds(timer);
        if (hashed != set.paths.size())
            state.SkipWithError("a file was not hashed");
        state.SetIterationTime(s);
        recordBest(g_oneByOneRate, double(set.totalBytes) / s);
    }
    state.SetBytesProcessed(state.iterations() * set.totalBytes);
}
BENCHMARK(BM_Sha256ManyFilesOneByOne)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// SHA-256 on one core with nothing read: OpenSSL (0), AVX2 lanes (1), AVX-512 lanes (2), each
// message fed in the 64 KiB pieces files are read in, a piece per lane.
void BM_Sha256Raw(benchmark::State& state)
{
    const int which = int(state.range(0));
    constexpr std::size_t kPiece = 64 * 1024;
    const auto kernel = which == 2 ? Sha256Lanes::Kernel::avx512 : Sha256Lanes::Kernel::avx2;
    if (which > 0 && !Sha256Lanes::runs(kernel)) {
        state.SkipWithError("this processor does not run the kernel");
        return;
    }
    const int lanes = which == 0 ? 1 : Sha256Lanes::laneCount(kernel);
    std::vector<QByteArray> pieces;
    for (int l = 0; l < lanes; ++l)
        pieces.push_back(QByteArray(qsizetype(kPiece), char('a' + l)));
    std::optional<Sha256Lanes> laneHasher;
    if (which > 0)
        laneHasher.emplace(kernel);
    Sha256 one;
    std::int64_t bytes = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        if (!laneHasher) {
            one.update(pieces[0]);
            bytes += std::int64_t(kPiece);
            continue;
        }
        for (int l = 0; l < lanes; ++l)
            laneHasher->feed(l, pieces[std::size_t(l)].constData(), kPiece);
        while (true) {
            laneHasher->hash();
            bool hungry = true;
            for (int l = 0; l < lanes; ++l)
                hungry = hungry && laneHasher->hungry(l);
            if (hungry)
                break;
        }
        bytes += std::int64_t(kPiece) * lanes;
    }
    recordBest(g_rawRate[which], double(bytes) / seconds(timer));
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Sha256Raw)->Arg(0)->Arg(1)->Arg(2)->MinTime(1.0);

// `cat` of the same files to /dev/null: one process, then 16 processes on a sixteenth each.
void BM_CatManyFiles(benchmark::State& state)
{
    const FileSet& set = manyFiles();
    const int processes = int(state.range(0));
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> cats;
        QElapsedTimer timer;
        timer.start();
        for (int p = 0; p < processes; ++p) {
            QStringList share;
            for (qsizetype i = p; i < set.paths.size(); i += processes)
                share << set.paths[i];
            auto cat = std::make_unique<QProcess>();
            cat->setStandardOutputFile(QProcess::nullDevice());
            cat->start("cat", share);
            cats.push_back(std::move(cat));
        }
        for (auto& cat : cats)
            cat->waitForFinished(-1);
        const double s = seconds(timer);
        state.SetIterationTime(s);
        recordBest(processes == 1 ? g_catRate : g_parallelCatRate, double(set.totalBytes) / s);
    }
    state.SetBytesProcessed(state.iterations() * set.totalBytes);
}
BENCHMARK(BM_CatManyFiles)
    ->Arg(1)
    ->Arg(kHashingTasks)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The machine's ceiling for SHA-256 on every core, without any file reading: `openssl speed`
// with one process per core. Without SHA instructions hashing, not memory, is the limit.
void BM_OpensslSpeedAllCores(benchmark::State& state)
{
    const int cores = QThread::idealThreadCount();
    for (auto _ : state) {
        const double rate = bench::opensslSha256RateAllCores(cores);
        if (rate <= 0) {
            state.SkipWithError("openssl speed gave no figure (make bench installs openssl)");
            break;
        }
        recordBest(g_opensslSpeedMulti, rate);
        state.counters["GBps_all_cores"] = rate / 1e9;
    }
}
BENCHMARK(BM_OpensslSpeedAllCores)->Unit(benchmark::kMillisecond)->Iterations(1);

std::vector<QImage> thumbnails()
{
    std::vector<QImage> images;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int i = 0; i < 64; ++i) {
        // 96 px on the longer side, landscape and portrait, as thumbnails come.
        QImage image(i % 2 ? QSize(96, 64) : QSize(72, 96), QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, image.width(), image.height());
        gradient.setColorAt(0, QColor(channel(random), channel(random), channel(random)));
        gradient.setColorAt(1, QColor(channel(random), channel(random), channel(random)));
        painter.fillRect(image.rect(), gradient);
        painter.setBrush(QColor(channel(random), channel(random), channel(random)));
        painter.drawEllipse(QRect(10 + i % 20, 10, 40, 30));
        painter.end();
        images.push_back(image);
    }
    return images;
}

void BM_GrayscaleFingerprint(benchmark::State& state)
{
    const auto images = thumbnails();
    const int side = int(state.range(0));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            HashingService::grayscaleFingerprint(images[i++ % images.size()], side));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GrayscaleFingerprint)->Arg(16)->Arg(32)->Arg(64)->Arg(96);

void BM_ColorHistogramFingerprint(benchmark::State& state)
{
    const auto images = thumbnails();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            HashingService::colorHistogramFingerprint(images[i++ % images.size()], 32));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ColorHistogramFingerprint);

constexpr int kCacheEntries = 200'000;

// 200,000 file hashes and 200,000 bitmap features of side 32 (1024 bytes each), with keys in the
// form the comparison uses. With short paths this stays just under the cache's size limit;
// longer ones would pass it and reset the cache.
ComparisonAnalysisCache::Storage fullStorage()
{
    ComparisonAnalysisCache::Storage storage;
    storage.imageFeatures.reserve(kCacheEntries);
    storage.fileHashes.reserve(kCacheEntries);
    std::mt19937 random(11);
    QByteArray feature(1024, Qt::Uninitialized);
    for (int i = 0; i < kCacheEntries; ++i) {
        for (char& c : feature)
            c = char(random());
        const QString path = QString("/p/2023/IMG_%1.JPG").arg(i, 6, 10, QChar('0'));
        storage.imageFeatures.insert(
            QString("image-feature-v2|%1|bitmaps|32|712345678.123|4123456").arg(path),
            QByteArray(feature.constData(), feature.size()));
        storage.fileHashes.insert(
            QString("file-hash-v1|%1|712345678.1|%2").arg(path).arg(4'000'000 + i),
            *HashingService::sha256OfData(feature));
    }
    return storage;
}

QString cacheFile()
{
    return dataDir() + "/comparison-analysis-cache.plist";
}

void BM_AnalysisCacheSave(benchmark::State& state)
{
    ComparisonAnalysisCache cache(ComparisonAnalysisCache::kDefaultMaxStoredBytes, cacheFile());
    const auto storage = fullStorage();
    cache.storeImageFeatures(storage.imageFeatures);
    cache.storeFileHashes(storage.fileHashes);
    int n = 0;
    for (auto _ : state) {
        // Every non-empty store rewrites the whole file.
        cache.storeFileHashes({{QString("extra-%1").arg(n++), QString(64, 'a')}});
    }
    state.counters["file_MB"] = double(QFile(cacheFile()).size()) / 1e6;
    state.counters["estimate_MB"] = double(ComparisonAnalysisCache::estimatedBytes(storage)) / 1e6;
    if (cache.imageFeatures({storage.imageFeatures.begin().key()}).size() != 1)
        state.SkipWithError("the tables were reset: the sample passes the size limit");
}
BENCHMARK(BM_AnalysisCacheSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AnalysisCacheLoad(benchmark::State& state)
{
    if (!QFile::exists(cacheFile())) {
        ComparisonAnalysisCache cache(ComparisonAnalysisCache::kDefaultMaxStoredBytes, cacheFile());
        const auto storage = fullStorage();
        cache.storeImageFeatures(storage.imageFeatures);
        cache.storeFileHashes(storage.fileHashes);
    }
    const QString someKey =
        "image-feature-v2|/p/2023/IMG_000000.JPG|bitmaps|32|712345678.123|4123456";
    for (auto _ : state) {
        ComparisonAnalysisCache cache(ComparisonAnalysisCache::kDefaultMaxStoredBytes, cacheFile());
        if (cache.imageFeatures({someKey}).size() != 1)
            state.SkipWithError("the cache did not load");
    }
}
BENCHMARK(BM_AnalysisCacheLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void printSummary()
{
    const auto gbps = [](double bytesPerSecond) { return bytesPerSecond / 1e9; };
    const int cores = QThread::idealThreadCount();
    std::printf("\n== SHA-256 summary (best of each, GB/s)\n");
    if (g_oneFileRate > 0 && g_opensslRate > 0) {
        std::printf(
            "one 1 GiB file:   ours %.3f   openssl dgst %.3f   ratio %.2f (target >= 0.90)\n",
            gbps(g_oneFileRate), gbps(g_opensslRate), g_oneFileRate / g_opensslRate);
    }
    if (g_manyFilesRate > 0 && g_oneFileRate > 0) {
        const double ideal = 0.7 * cores * g_oneFileRate;
        std::printf("%d files: ours %.3f   0.7 x %d cores x one-file rate %.3f   ratio %.2f\n",
                    kFileCount, gbps(g_manyFilesRate), cores, gbps(ideal), g_manyFilesRate / ideal);
    }
    if (g_oneByOneRate > 0 && g_manyFilesRate > 0)
        std::printf("%d files as a duplicate run hashes them %.3f   one by one through OpenSSL, "
                    "%zu at a time, %.3f   ratio %.2f\n",
                    kFileCount, gbps(g_manyFilesRate), HashingService::kFilesHashedAtOnce,
                    gbps(g_oneByOneRate), g_manyFilesRate / g_oneByOneRate);
    if (g_rawRate[0] > 0)
        std::printf("one core, nothing read: OpenSSL %.3f   AVX2 8 lanes %.3f (%.2f x)   AVX-512 "
                    "16 lanes %.3f (%.2f x)\n",
                    gbps(g_rawRate[0]), gbps(g_rawRate[1]), g_rawRate[1] / g_rawRate[0],
                    gbps(g_rawRate[2]), g_rawRate[2] / g_rawRate[0]);
    if (g_opensslSpeedMulti > 0 && g_manyFilesRate > 0) {
        std::printf(
            "SHA-256 ceiling, openssl speed on %d cores (no reading): %.3f   ours / ceiling %.2f\n",
            cores, gbps(g_opensslSpeedMulti), g_manyFilesRate / g_opensslSpeedMulti);
    }
    if (g_catRate > 0 || g_parallelCatRate > 0) {
        std::printf("same files to /dev/null: cat %.3f   %d cats in parallel %.3f\n",
                    gbps(g_catRate), kHashingTasks, gbps(g_parallelCatRate));
    }
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    return orvanta::bench::runBenchmarks(argc, argv, [] { orvanta::printSummary(); });
}

// Blurry Photos on a set that looks like a real collection, beside ImageMagick's Laplacian on the
// same files:
//  - the set: every photograph the tests install, at its full size, sharp, cut and mirrored,
//    with a shallow depth of field (a sharp subject before a background blurred by σ 8), dark
//    (a sixteenth of the light) and at night (a thirtieth, with sensor noise), and blurred:
//    Gaussian σ 2.5, 3.5 and 5 pixels, motion of 10 pixels (across or down) and 12 (diagonal);
//  - what the default threshold lists in scans whose share of blurred photos is 5 % to 50 %
//    (targets: at least 75 % of the blurred, at most 5 % of the sharp, none of the dark ones);
//  - how well each measure ranks blurred below sharp (area under the ROC curve, target 0.95);
//  - the scan's time over all files on every core against ImageMagick's over the same files
//    (target 3x), best of several runs since the machine is shared.
// The set is written once to ORVANTA_BENCH_BLUR_SET (default: "orvanta-blur-set" in the
// temporary folder) and reused; ORVANTA_BENCH_BLUR_RUNS sets the number of timed runs.
#include "comparison/blur_detection_service.h"
#include "comparison/comparison_analysis_cache.h"
#include "support/blurred_pictures.h"
#include "support/real_photos.h"

#include "harness/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <random>
#include <vector>

namespace orvanta {
namespace {

int countFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

const int kRuns = countFromEnvironment("ORVANTA_BENCH_BLUR_RUNS", 3);

enum class Kind { sharp, dark, blurred };

struct Variant {
    const char* name;
    Kind kind;
};

constexpr std::array<Variant, 10> kVariants = {{
    {"sharp", Kind::sharp},
    {"cut", Kind::sharp},
    {"depth", Kind::sharp},
    {"dark", Kind::dark},
    {"night", Kind::dark},
    {"gauss25", Kind::blurred},
    {"gauss35", Kind::blurred},
    {"gauss50", Kind::blurred},
    {"motion10", Kind::blurred},
    {"motion12", Kind::blurred},
}};

struct SetFile {
    QString path;
    int variant = 0;
    Kind kind = Kind::sharp;
};

// ---- the set ----

QImage variantOf(const QImage& image, int variant, int base)
{
    switch (variant) {
    case 0:
        return image;
    case 1: {
        const int w = image.width();
        const int h = image.height();
        return image.copy(w / 8, h / 4, w * 3 / 4, h * 3 / 4).mirrored(true, false);
    }
    case 2:
        return test::withShallowDepth(image, 8);
    case 3:
        return test::darkened(image, 1.0 / 16);
    case 4:
        return test::darkened(image, 1.0 / 30, 3, unsigned(base + 1));
    case 5:
        return test::gaussianBlurred(image, 2.5);
    case 6:
        return test::gaussianBlurred(image, 3.5);
    case 7:
        return test::gaussianBlurred(image, 5);
    case 8:
        return test::motionBlurred(image, 10, base % 2 ? 90 : 0);
    default:
        return test::motionBlurred(image, 12, base % 2 ? 135 : 45);
    }
}

const QList<SetFile>& blurSet()
{
    static const QList<SetFile> files = [] {
        QString folder = qEnvironmentVariable("ORVANTA_BENCH_BLUR_SET");
        if (folder.isEmpty())
            folder = QDir::tempPath() + "/orvanta-blur-set";
        QDir().mkpath(folder);
        QStringList bases;
        // A smooth gradient with no detail at all: blurring it changes nothing anyone could see.
        for (const QString& path : test::realPhotographs())
            if (!path.contains("umang"))
                bases.append(path);
        if (bases.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(test::missingRealPicturesNote()));
            std::exit(1);
        }
        QList<SetFile> set;
        for (int b = 0; b < bases.size(); ++b) {
            const QString stem = QFileInfo(bases[b]).completeBaseName();
            QImage image;
            for (int v = 0; v < int(kVariants.size()); ++v) {
                const QString path = QStringLiteral("%1/%2_%3.jpg")
                                         .arg(folder, QLatin1String(kVariants[v].name), stem);
                set.append({path, v, kVariants[v].kind});
                if (QFileInfo::exists(path))
                    continue;
                if (image.isNull()) {
                    image = test::loadRealPicture(bases[b], 1 << 16);
                    std::printf("writing the blur set: %s (%dx%d)\n", qPrintable(stem),
                                image.width(), image.height());
                }
                const QString partial = path + ".part";
                if (!variantOf(image, v, b).save(partial, "JPEG", 90) ||
                    !QFile::rename(partial, path)) {
                    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
                    std::exit(1);
                }
            }
        }
        return set;
    }();
    return files;
}

QList<PhotoItem> itemsOf(const QList<SetFile>& files)
{
    QList<PhotoItem> items;
    for (const SetFile& file : files) {
        PhotoItem item;
        item.id = file.path;
        item.fileURL = QUrl::fromLocalFile(file.path);
        item.fileName = QFileInfo(file.path).fileName();
        item.fileSize = QFileInfo(file.path).size();
        item.mediaType = PhotoItem::MediaType::image;
        items.append(item);
    }
    return items;
}

// ---- figures ----

struct Figures {
    double oursSeconds = 0;
    double peerSeconds = 0;
    QHash<QString, double> ours;
    QHash<QString, double> peer;
} g;

// How often a blurred file ranks below a sharp or dark one (ties count half).
double areaUnderCurve(const QHash<QString, double>& measures)
{
    std::vector<double> blurred, other;
    for (const SetFile& file : blurSet()) {
        if (!measures.contains(file.path))
            continue;
        (file.kind == Kind::blurred ? blurred : other).push_back(measures.value(file.path));
    }
    if (blurred.empty() || other.empty())
        return 0;
    double wins = 0;
    for (double b : blurred)
        for (double o : other)
            wins += o > b ? 1.0 : (o == b ? 0.5 : 0.0);
    return wins / double(blurred.size() * other.size());
}

struct Listed {
    double blurred = 0;   // mean share of the blurred files listed
    double sharp = 0;     // mean share of the sharp files listed
    double sharpMost = 0; // the largest share of one draw
    int darkMost = 0;     // the most dark files listed in one draw
    std::array<double, kVariants.size()> byVariant{};
};

// What the default threshold lists in scans of every sharp and dark file and as many blurred
// ones as the share asks (or all blurred files and as many sharp ones, dark ones first, where
// the share asks more blurred files than there are), drawn `draws` times.
Listed listedAtShare(double share, int draws)
{
    QList<SetFile> blurred, dark, sharp;
    for (const SetFile& file : blurSet())
        (file.kind == Kind::blurred ? blurred
         : file.kind == Kind::dark  ? dark
                                    : sharp)
            .append(file);
    Listed listed;
    std::array<int, kVariants.size()> seen{};
    std::mt19937 random(42);
    for (int draw = 0; draw < draws; ++draw) {
        std::shuffle(blurred.begin(), blurred.end(), random);
        std::shuffle(sharp.begin(), sharp.end(), random);
        const qsizetype others = dark.size() + sharp.size();
        qsizetype blurredCount = std::lround(double(others) * share / (1 - share));
        qsizetype sharpCount = sharp.size();
        if (blurredCount > blurred.size()) {
            blurredCount = blurred.size();
            sharpCount = std::max<qsizetype>(
                0, std::lround(double(blurredCount) * (1 - share) / share) - dark.size());
        }
        QList<SetFile> scan = blurred.mid(0, blurredCount) + dark + sharp.mid(0, sharpCount);
        QHash<QString, double> measures;
        for (const SetFile& file : scan)
            measures.insert(file.path, g.ours.value(file.path));
        const QHash<QString, double> scores = BlurDetectionService::normalizeScores(measures);
        int blurredListed = 0, sharpListed = 0, sharpTotal = 0, darkListed = 0;
        for (const SetFile& file : scan) {
            const bool isListed = scores.value(file.path, 100) < 15;
            listed.byVariant[std::size_t(file.variant)] += isListed;
            ++seen[std::size_t(file.variant)];
            if (file.kind == Kind::blurred)
                blurredListed += isListed;
            else if (file.kind == Kind::dark)
                darkListed += isListed;
            else {
                sharpListed += isListed;
                ++sharpTotal;
            }
        }
        listed.blurred += double(blurredListed) / double(blurredCount) / draws;
        listed.sharp += double(sharpListed) / double(sharpTotal) / draws;
        listed.sharpMost = std::max(listed.sharpMost, double(sharpListed) / double(sharpTotal));
        listed.darkMost = std::max(listed.darkMost, darkListed);
    }
    for (std::size_t v = 0; v < kVariants.size(); ++v)
        listed.byVariant[v] = seen[v] ? listed.byVariant[v] / seen[v] : 0;
    return listed;
}

// ---- benchmarks ----

void BM_BlurScan(benchmark::State& state)
{
    const QList<PhotoItem> items = itemsOf(blurSet());
    const int width = QThread::idealThreadCount();
    const QString cacheFile = bench::scratchFolder("blur") + "/cache.plist";
    QStringList keys;
    for (const PhotoItem& item : items)
        keys.append(BlurDetectionService::blurCacheKey(item));
    for (auto _ : state) {
        QFile::remove(cacheFile);
        ComparisonAnalysisCache cache(ComparisonAnalysisCache::kDefaultMaxStoredBytes, cacheFile);
        const BlurDetectionService service(&cache);
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(service.scanBlurScores(items, nullptr, width).size());
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (g.oursSeconds == 0 || seconds < g.oursSeconds)
            g.oursSeconds = seconds;
        const QHash<QString, double> stored = cache.blurVariances(keys);
        g.ours.clear();
        for (const PhotoItem& item : items)
            if (const auto it = stored.constFind(BlurDetectionService::blurCacheKey(item));
                it != stored.cend())
                g.ours.insert(item.id, *it);
    }
    state.counters["files_per_s"] = items.size() / g.oursSeconds;
}

void BM_ImageMagickLaplacian(benchmark::State& state)
{
    const QString convert = QStandardPaths::findExecutable("convert");
    if (convert.isEmpty()) {
        state.SkipWithError("ImageMagick is missing (make bench installs it)");
        return;
    }
    const QList<SetFile>& files = blurSet();
    for (auto _ : state) {
        QHash<QString, double> measures;
        std::mutex mutex;
        QThreadPool pool;
        pool.setMaxThreadCount(QThread::idealThreadCount());
        QElapsedTimer timer;
        timer.start();
        QtConcurrent::blockingMap(&pool, files, [&](const SetFile& file) {
            QProcess process;
            process.start(convert, {file.path, "-resize", "1024x1024", "-define",
                                    "convolve:scale=!", "-morphology", "Convolve", "Laplacian:0",
                                    "-format", "%[fx:standard_deviation]", "info:"});
            process.waitForFinished(-1);
            bool ok = false;
            const double sd = QString::fromUtf8(process.readAllStandardOutput()).toDouble(&ok);
            if (ok) {
                std::lock_guard lock(mutex);
                measures.insert(file.path, sd);
            }
        });
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (g.peerSeconds == 0 || seconds < g.peerSeconds)
            g.peerSeconds = seconds;
        g.peer = measures;
    }
    state.counters["files_per_s"] = files.size() / g.peerSeconds;
}

BENCHMARK(BM_BlurScan)->Unit(benchmark::kSecond)->Iterations(kRuns)->UseRealTime();
BENCHMARK(BM_ImageMagickLaplacian)->Unit(benchmark::kSecond)->Iterations(kRuns)->UseRealTime();

void printSummary()
{
    const QList<SetFile>& set = blurSet();
    if (g.ours.isEmpty())
        return;
    std::printf("blur set: %lld files of %lld photographs at full size, %d variants each\n",
                (long long)set.size(), (long long)set.size() / (long long)kVariants.size(),
                int(kVariants.size()));
    for (const double share : {0.05, 0.10, 0.25, 0.50}) {
        const Listed l = listedAtShare(share, 25);
        std::printf("  %2.0f %% blurred: listed %.0f %% of the blurred (target >= 75 %%), %.1f %% "
                    "of the sharp (most %.1f %%, target <= 5 %%), dark-but-sharp at most %d "
                    "(target 0)\n",
                    share * 100, l.blurred * 100, l.sharp * 100, l.sharpMost * 100, l.darkMost);
        if (share == 0.25) {
            std::printf("     listed by kind:");
            for (std::size_t v = 0; v < kVariants.size(); ++v)
                std::printf(" %s %.0f %%", kVariants[v].name, l.byVariant[v] * 100);
            std::printf("\n");
        }
    }
    std::printf("ranking of blurred below sharp and dark (AUC, target >= 0.95): Orvanta %.3f, "
                "ImageMagick's Laplacian at 1,024 px %.3f\n",
                areaUnderCurve(g.ours), g.peer.isEmpty() ? 0.0 : areaUnderCurve(g.peer));
    if (g.oursSeconds > 0 && g.peerSeconds > 0)
        std::printf("scan of %lld files on %d cores, best of %d: Orvanta %.2f s (%.1f files/s), "
                    "ImageMagick %.2f s (%.1f files/s), ratio %.1fx (target 3x)\n",
                    (long long)set.size(), QThread::idealThreadCount(), kRuns, g.oursSeconds,
                    set.size() / g.oursSeconds, g.peerSeconds, set.size() / g.peerSeconds,
                    g.peerSeconds / g.oursSeconds);
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    return orvanta::bench::runBenchmarks(argc, argv, orvanta::printSummary);
}

// Image features (the feature phase of similar photos) and blur measurements, with the peer
// figure measured in the same run: `vipsthumbnail -s 32` over the same files.
//
// A mixed set as a phone and camera library holds it (12- and 24-megapixel JPEGs, 12-megapixel
// HEICs, PNG screenshots, none with an embedded preview, so every file is decoded) gives three
// figures beside `vipsthumbnail -s 32` run as 8 processes at once on the same files, measured in
// turns, best of ORVANTA_BENCH_ROUNDS rounds (3 unless set): the features of the HEICs alone
// (target at most 1.0 times the peer's time), the whole similar run (at most 1.2 times the
// peer's time to decode every file once) and the run's peak resident memory (at most 400 MB).
#include "comparison/blur_detection_service.h"
#include "comparison/comparison_analysis_cache.h"
#include "comparison/comparison_progress.h"
#include "comparison/image_features.h"
#include "platform/decode_budget.h"
#include "sources/file_importer.h"

#include "support/fixtures.h"
#include "support/real_photos.h"

#include "harness/peer_program.h"
#include "harness/run_benchmarks.h"
#include "harness/similar_run.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace orvanta {
namespace {

// With 10 distinct pictures behind 200 JPEGs, each picture occurs 20 times; with 2 behind 50
// HEICs, 25 times. Encoding is slow at this size, so the distinct counts set how long the
// preparation takes.
constexpr int kJpegCount = 200;
constexpr int kHeicCount = 50;
// Distinct pictures behind each set; the other files are copies of them.
constexpr int kDistinctJpegs = 10;
constexpr int kDistinctHeics = 2;
constexpr QSize kCameraSize(4000, 3000); // 12 megapixels

// Also carries the figures from the benchmarks to printSummary, so a name must be spelled alike
// where it is recorded and where it is looked up.
std::map<std::string, double> g_rates; // name → items per second, best of the iterations

QString dataDir()
{
    return bench::scratchFolder("features");
}

// Ends the process with status 1, so a half-written set is never measured. It is called while a
// set is being built, before the timed part of a benchmark.
void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// A camera-sized picture: a real photograph when the wallpaper packages are installed (their
// detail decodes like a camera's), else a generated pattern.
QImage cameraPicture(int index)
{
    const QStringList photographs = test::realPhotographs();
    QImage picture;
    if (!photographs.isEmpty())
        picture = test::loadRealPicture(photographs[index % photographs.size()], 4000);
    // Covers both ways to have no photograph: none installed, or one that failed to load.
    if (picture.isNull())
        picture = test::patternImage(kCameraSize.width(), kCameraSize.height(), index);
    // Stretching instead of keeping the aspect ratio gives exactly 4000 × 3000 whatever the
    // source, so the pictures of a set have the same number of pixels to decode.
    return picture.scaled(kCameraSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// `count` files of `distinct` pictures written by `write(path, picture)` and copied.
template <class Write>
QStringList makeSet(const QString& name, const QString& extension, int count, int distinct,
                    Write write)
{
    const QString folder = dataDir() + "/" + name;
    QDir().mkpath(folder);
    QStringList paths;
    // The originals come first, so paths[i % distinct] already exists when a copy needs it: with
    // 10 distinct pictures, file 23 is a copy of IMG_0003. QFile::copy does not overwrite, so a
    // file left at the target path ends the run through fail().
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/IMG_%2.%3")
                                 .arg(folder)
                                 .arg(i, 4, 10, QLatin1Char('0'))
                                 .arg(extension);
        if (i < distinct) {
            if (!write(path, cameraPicture(i)))
                fail("cannot write " + path);
        } else if (!QFile::copy(paths[i % distinct], path)) {
            fail("cannot copy to " + path);
        }
        paths.append(path);
    }
    // Read once so that every measurement starts from the page cache.
    for (const QString& path : paths) {
        // Reads 1 MiB at a time until an empty block marks the end; the contents are dropped, as
        // the point is to have the system hold them in memory.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            while (!file.read(1 << 20).isEmpty()) {
            }
    }
    return paths;
}

// The static local builds the set on the first call and hands out the same list afterwards. A
// benchmark that is filtered out therefore costs no encoding, and ours and the peer get identical
// files.
const QStringList& jpegsWithThumbnails()
{
    static const QStringList paths =
        makeSet("with-exif-thumbnail", "JPG", kJpegCount, kDistinctJpegs,
                [](const QString& path, const QImage& picture) {
                    test::ExifFields exif = test::cameraExif();
                    // The embedded thumbnail has the 4:3 shape of the picture. Apart from it the
                    // files are written as in jpegsWithoutThumbnails(), so the two sets differ in
                    // nothing else.
                    exif.thumbnail = test::ExifThumbnail{QSize(160, 120), {}};
                    return test::writeJpeg(path, picture, exif, 92);
                });
    return paths;
}

const QStringList& jpegsWithoutThumbnails()
{
    static const QStringList paths =
        makeSet("without-thumbnail", "JPG", kJpegCount, kDistinctJpegs,
                [](const QString& path, const QImage& picture) {
                    return test::writeJpeg(path, picture, test::cameraExif(), 92);
                });
    return paths;
}

// As phones write them: with a 320-pixel thumbnail item.
const QStringList& heics()
{
    static const QStringList paths = makeSet(
        "heic", "HEIC", kHeicCount, kDistinctHeics, [](const QString& path, const QImage& picture) {
            return test::writeHeic(path, picture, test::cameraExif(), 60, 320);
        });
    return paths;
}

// Fills the items by hand from the paths, without the importer. The path serves as id, so copies
// with identical contents still count as separate photos.
QList<PhotoItem> photosOf(const QStringList& paths)
{
    QList<PhotoItem> photos;
    for (const QString& path : paths) {
        PhotoItem photo;
        photo.id = path;
        photo.fileURL = QUrl::fromLocalFile(path);
        photo.fileSize = QFileInfo(path).size();
        photo.mediaType = PhotoItem::MediaType::image;
        photos.append(photo);
    }
    return photos;
}

// A name seen for the first time starts at 0.0, as the map's operator[] inserts it, so the first
// rate is taken. Rates of 80, 95 and 90 leave 95.
void record(const std::string& name, double rate)
{
    g_rates[name] = std::max(g_rates[name], rate);
}

// The feature phase over the set at size 32 (bitmaps), without the analysis cache.
void runFeatures(benchmark::State& state, const QStringList& paths, const std::string& name)
{
    // Built before the loop, so the file size lookups stay out of the measured time.
    const QList<PhotoItem> photos = photosOf(paths);
    ComparisonSettings settings;
    settings.method = ComparisonMethod::bitmaps;
    settings.bitmapSize = BitmapSize::size32;
    for (auto _ : state) {
        NoComparisonProgress progress;
        ComparisonRunContext run{.progress = progress, .analysisCache = nullptr};
        QElapsedTimer timer;
        timer.start();
        const FeatureMap features = computeFeatures(photos, settings, run, {});
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // The benchmarks are registered with UseManualTime, so the framework knows just the time
        // given here; progress, context and the checks do not count.
        state.SetIterationTime(seconds);
        // One entry per photo is expected. A lower count would mean that less work was done than
        // the rate claims.
        if (features.size() != photos.size())
            state.SkipWithError("a feature is missing");
        record(name, double(photos.size()) / seconds);
    }
    // This is the best iteration, whereas the time that the framework prints is the mean of the
    // iterations, so the two need not agree.
    state.counters["features_per_s"] = g_rates[name];
    state.counters["workers"] = featureWorkerCount(true, QThread::idealThreadCount());
}

// vipsthumbnail makes the same 32-pixel thumbnails of the same files, in one process.
void runVipsthumbnail(benchmark::State& state, const QStringList& paths, const std::string& name)
{
    // The two JPEG sets use the same file names (IMG_0000 and so on), so a folder per name keeps
    // one run from overwriting the thumbnails of another.
    const QString out = dataDir() + "/vips-out-" + QString::fromStdString(name);
    QDir().mkpath(out);
    for (auto _ : state) {
        QProcess vips;
        // Lets the peer's error messages reach the terminal, where they explain a failed run.
        vips.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        // The timer is already running, so starting the process counts towards the peer's time.
        // All files go into one command line, and vipsthumbnail replaces %s by the base name of
        // each input.
        vips.start(QStringLiteral("vipsthumbnail"),
                   QStringList{"-s", "32", "-o", out + "/%s.jpg"} + paths);
        // -1 waits without a time limit. The three tests catch a program that could not be
        // started, one that crashed and one that returned an error code.
        if (!vips.waitForFinished(-1) || vips.exitStatus() != QProcess::NormalExit ||
            vips.exitCode() != 0) {
            state.SkipWithError("vipsthumbnail failed (install libvips-tools: make bench)");
            // Leaves before record(), so a failed run adds no rate; if no iteration succeeded,
            // printSummary drops the row.
            return;
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        record(name, double(paths.size()) / seconds);
    }
    state.counters["files_per_s"] = g_rates[name];
}

// The set is an argument, so it is complete before runFeatures starts its first timer. The
// benchmarks come in pairs, ours and then the peer's over the same set, and their two names are
// the keys of one row in printSummary.
void BM_FeaturesJpegWithExifThumbnail(benchmark::State& state)
{
    runFeatures(state, jpegsWithThumbnails(), "ours-with");
}
void BM_VipsthumbnailJpegWithExifThumbnail(benchmark::State& state)
{
    runVipsthumbnail(state, jpegsWithThumbnails(), "vips-with");
}
void BM_FeaturesJpegWithoutThumbnail(benchmark::State& state)
{
    runFeatures(state, jpegsWithoutThumbnails(), "ours-without");
}
void BM_VipsthumbnailJpegWithoutThumbnail(benchmark::State& state)
{
    runVipsthumbnail(state, jpegsWithoutThumbnails(), "vips-without");
}
void BM_FeaturesHeic(benchmark::State& state)
{
    runFeatures(state, heics(), "ours-heic");
}
void BM_VipsthumbnailHeic(benchmark::State& state)
{
    runVipsthumbnail(state, heics(), "vips-heic");
}
// The fixed count stops the framework from choosing its own number of repetitions, which would be
// costly with a whole set per iteration.
BENCHMARK(BM_FeaturesJpegWithExifThumbnail)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_VipsthumbnailJpegWithExifThumbnail)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_FeaturesJpegWithoutThumbnail)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_VipsthumbnailJpegWithoutThumbnail)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_FeaturesHeic)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_VipsthumbnailHeic)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A whole blur scan of 12-megapixel JPEGs, 8 at a time, with an empty cache each time.
void BM_BlurScan(benchmark::State& state)
{
    const QList<PhotoItem> photos = photosOf(jpegsWithoutThumbnails());
    int round = 0;
    for (auto _ : state) {
        // The cache is made before the timer starts. The round number gives each iteration its own
        // file (blur-cache-0, then -1, then -2), so scores stored by one cannot shorten the next.
        ComparisonAnalysisCache cache(ComparisonAnalysisCache::kDefaultMaxStoredBytes,
                                      dataDir() +
                                          QStringLiteral("/blur-cache-%1.plist").arg(round++));
        // Holds a pointer to the cache, so it is declared after it and destroyed before it.
        const BlurDetectionService service(&cache);
        QElapsedTimer timer;
        timer.start();
        const QHash<QString, double> scores = service.scanBlurScores(photos, nullptr, 8);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (scores.size() != photos.size())
            state.SkipWithError("a score is missing");
        record("blur", double(photos.size()) / seconds);
    }
    state.counters["measurements_per_s"] = g_rates["blur"];
}
BENCHMARK(BM_BlurScan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The measurement alone, on a 256-pixel picture.
void BM_LaplacianVariance(benchmark::State& state)
{
    // Made once outside the loop, so the loop times the measurement alone. DoNotOptimize keeps the
    // compiler from dropping a result that nobody reads.
    const QImage picture = test::patternImage(256, 192, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(BlurDetectionService::laplacianVariance(picture));
    // One item per iteration, so the items per second are calls per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LaplacianVariance);

// The measurement of the grey levels a JPEG decodes into at a reduced scale, as the scan takes
// them from a 12-megapixel photo (a quarter of 4032 × 3024), reduction to 256 pixels included.
void BM_LaplacianVarianceOfGreyPlane(benchmark::State& state)
{
    const QImage picture = test::patternImage(1008, 756, 1);
    GreyPlane plane;
    // The plane has the decoded size and the stored size is four times that on each side: 1008 × 4
    // = 4032 and 756 × 4 = 3024. Change the four values and the picture together.
    plane.width = 1008;
    plane.height = 756;
    plane.storedWidth = 4032;
    plane.storedHeight = 3024;
    // Room for 1008 × 756 = 762,048 values. Widening before the multiplication keeps the product
    // out of int range limits.
    plane.values.reserve(std::size_t(plane.width) * std::size_t(plane.height));
    // Row by row, left to right, with qGray's 0 to 255 scaled to 0 to 1: white becomes 1.0 and a
    // grey of 128 about 0.502.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            plane.values.push_back(float(qGray(picture.pixel(x, y))) / 255.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(BlurDetectionService::laplacianVariance(plane));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LaplacianVarianceOfGreyPlane);

// Making a feature print from a 32-pixel thumbnail, and comparing two.
void BM_FeaturePrint(benchmark::State& state)
{
    const QImage thumbnail = test::patternImage(32, 24, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(visionFeaturePrint(thumbnail));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FeaturePrint);

void BM_FeaturePrintDistance(benchmark::State& state)
{
    // Two different patterns, with both prints made before the loop, so that only the comparison
    // is timed.
    const auto a = visionFeaturePrint(test::patternImage(32, 24, 1));
    const auto b = visionFeaturePrint(test::patternImage(32, 24, 2));
    for (auto _ : state)
        benchmark::DoNotOptimize(a->computeDistance(*b));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FeaturePrintDistance);

// ---- the mixed set beside vipsthumbnail at 8 processes ---------------------------------

constexpr int kPeerProcesses = 8;
constexpr int kMixedDistinct = 6; // distinct pictures of each kind; the other files are copies

// One row of the mixed set. The extension also chooses the encoder in writeMixed and the picture
// source in mixedPicture, and its comparisons are case-sensitive, so "png" and "HEIC" must keep
// this spelling.
struct MixedKind {
    const char* name;
    const char* prefix; // file names differ between kinds, as the peer names its output by them
    const char* extension;
    QSize size;
    int count;
};
// 446 files in total, made from 24 distinct pictures, 6 of each kind. printMixedSummary builds its
// heading from this table, so a changed count shows up there by itself.
constexpr MixedKind kMixedKinds[] = {
    {"12 MP JPEG", "J12", "JPG", {4000, 3000}, 250},
    {"24 MP JPEG", "J24", "JPG", {6000, 4000}, 100},
    {"12 MP HEIC", "H12", "HEIC", {4032, 3024}, 48},
    {"5 MP PNG screenshot", "P05", "png", {2880, 1800}, 48},
};

// An unset variable, text that is not a number, zero and negative values all give 3, so at least
// one round is run.
int mixedRounds()
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("ORVANTA_BENCH_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : 3;
}

// The same files in two forms: paths for the peer and imported items for ours. The heic lists are
// subsets of the full ones, and mixedSet() checks that the counts of both forms agree.
struct MixedSet {
    QString folder;
    QStringList paths, heicPaths;
    QList<PhotoItem> photos, heicPhotos;
};

QImage mixedPicture(const MixedKind& kind, int index)
{
    // Screenshots take rendered artwork and the camera kinds take photographs, as the content
    // decides how well a picture compresses and so how much there is to decode.
    const QStringList sources =
        QString(kind.extension) == "png" ? test::renderedArtwork() : test::realPhotographs();
    QImage picture;
    if (!sources.isEmpty())
        picture = test::loadRealPicture(sources[index % sources.size()], kind.size.width());
    if (picture.isNull())
        picture = test::patternImage(kind.size.width(), kind.size.height(), index);
    // Forces the exact size of the kind, so the megapixels named in the table hold for whichever
    // source was loaded.
    return picture.scaled(kind.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

bool writeMixed(const MixedKind& kind, const QString& path, const QImage& picture)
{
    const QString extension = kind.extension;
    if (extension == "png")
        return test::writePng(path, picture);
    // The last argument is 0 where heics() passes 320: these files get no thumbnail item, so a
    // reader has to decode the full picture.
    if (extension == "HEIC")
        return test::writeHeic(path, picture, test::cameraExif(), 60, 0);
    return test::writeJpeg(path, picture, test::cameraExif(), 92);
}

const MixedSet& mixedSet()
{
    static const MixedSet set = [] {
        MixedSet made;
        made.folder = dataDir() + "/mixed";
        QDir().mkpath(made.folder);
        for (const MixedKind& kind : kMixedKinds) {
            // Starts anew for each kind, because made.paths mixes the kinds and its first six
            // entries are 12-megapixel JPEGs. File 8 of the 24-megapixel kind is a copy of
            // originals[2], J24_0002.JPG.
            QStringList originals;
            for (int i = 0; i < kind.count; ++i) {
                const QString path = QStringLiteral("%1/%2_%3.%4")
                                         .arg(made.folder, kind.prefix)
                                         .arg(i, 4, 10, QLatin1Char('0'))
                                         .arg(kind.extension);
                if (i < kMixedDistinct) {
                    if (!writeMixed(kind, path, mixedPicture(kind, i)))
                        fail("cannot write " + path);
                    originals.append(path);
                } else if (!QFile::copy(originals[i % kMixedDistinct], path)) {
                    fail("cannot copy to " + path);
                }
                made.paths.append(path);
                if (QString(kind.extension) == "HEIC")
                    made.heicPaths.append(path);
            }
        }
        for (const QString& path : made.paths) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                while (!file.read(1 << 20).isEmpty()) {
                }
        }
        // Goes through the importer, as the whole similar run takes imported items. It reads the
        // folder, so a stray file in there could enter the set too.
        made.photos =
            FileImporter::importItems({QUrl::fromLocalFile(made.folder)}, FilterSettings{});
        for (const PhotoItem& photo : made.photos)
            if (photo.fileURL && photo.fileURL->toLocalFile().endsWith(".HEIC"))
                made.heicPhotos.append(photo);
        // If the importer left out or added a file, ours and the peer would work on different
        // numbers of files and the ratios would mean nothing.
        if (made.photos.size() != made.paths.size() ||
            made.heicPhotos.size() != made.heicPaths.size())
            fail("the mixed set did not import whole");
        return made;
    }();
    return set;
}

// Times are in seconds. Zero stands for "not measured", which printMixedSummary relies on.
// beforeMiB belongs to the round that gave peakMiB, so the two can be read together.
struct MixedFigures {
    double oursHeic = 0, peerHeic = 0, oursRun = 0, peerAll = 0;
    double peakMiB = 0, beforeMiB = 0;
    std::int64_t budgetPeak = 0;
    qsizetype groups = 0;
    QString error;
};
MixedFigures g_mixed;

// Has no value when the peer failed, which the caller tests. The output pattern keeps just the
// base name of the input, hence the different prefixes: J12_0000 and H12_0000 would otherwise end
// up as one file, written by two processes.
std::optional<double> vipsthumbnailAtOnce(const QStringList& paths, const QString& out)
{
    return bench::parallelPeerSeconds(QStringLiteral("vipsthumbnail"),
                                      {"-s", "32", "-o", out + "/%s.jpg"}, paths, kPeerProcesses,
                                      mixedSet().folder);
}

// Ours and the peer's in turns, so that both meet the same load; the best of each.
void BM_MixedSetBesideVipsthumbnail(benchmark::State& state)
{
    const MixedSet& set = mixedSet();
    const QString out = dataDir() + "/vips-out-mixed";
    QDir().mkpath(out);
    ComparisonSettings featureSettings;
    featureSettings.method = ComparisonMethod::bitmaps;
    featureSettings.bitmapSize = BitmapSize::size32;
    for (auto _ : state) {
        // The rounds run inside one framework iteration, because separate benchmarks would measure
        // all of ours first and then all of the peer's. A round goes: our HEICs, the peer's HEICs,
        // our whole run, the peer's whole set.
        for (int round = 0; round < mixedRounds(); ++round) {
            {
                // The braces end the life of the features before the peer starts, so their memory
                // is not held during the other measurements of the round.
                NoComparisonProgress progress;
                ComparisonRunContext run{.progress = progress, .analysisCache = nullptr};
                QElapsedTimer timer;
                timer.start();
                const FeatureMap features =
                    computeFeatures(set.heicPhotos, featureSettings, run, {});
                bench::keepBest(g_mixed.oursHeic, double(timer.nsecsElapsed()) / 1e9);
                // Only noted here and reported after the loop, so the remaining rounds still give
                // their figures.
                if (features.size() != set.heicPhotos.size())
                    g_mixed.error = "a HEIC feature is missing";
            }
            const auto peerHeic = vipsthumbnailAtOnce(set.heicPaths, out);
            {
                const bench::MeasuredRun run =
                    bench::measureSimilarRun(set.photos, dataDir() + "/mixed-cache.plist");
                bench::keepBest(g_mixed.oursRun, run.seconds);
                // Times keep the best round but memory keeps the worst, as the limit has to hold
                // in every round: peaks of 350 and 370 MiB give 370.
                if (run.peakMiB > g_mixed.peakMiB) {
                    g_mixed.peakMiB = run.peakMiB;
                    g_mixed.beforeMiB = run.beforeMiB;
                }
                g_mixed.groups = run.groups.size();
            }
            const auto peerAll = vipsthumbnailAtOnce(set.paths, out);
            // Neither peer time is taken unless both exist. If the first round fails, peerAll
            // stays 0 and the summary leaves out the mixed table.
            if (!peerHeic || !peerAll) {
                state.SkipWithError("vipsthumbnail failed (install libvips-tools: make bench)");
                return;
            }
            bench::keepBest(g_mixed.peerHeic, *peerHeic);
            bench::keepBest(g_mixed.peerAll, *peerAll);
        }
        // Reports the best whole run as the iteration's time, not the sum of the rounds.
        state.SetIterationTime(g_mixed.oursRun);
    }
    g_mixed.budgetPeak = decodeMemoryBudget().peakInUse();
    if (!g_mixed.error.isEmpty())
        state.SkipWithError(qPrintable(g_mixed.error));
    state.counters["run_s"] = g_mixed.oursRun;
    state.counters["peer_all_s"] = g_mixed.peerAll;
    state.counters["peak_MiB"] = g_mixed.peakMiB;
}
BENCHMARK(BM_MixedSetBesideVipsthumbnail)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void printMixedSummary()
{
    // Nothing to print when the benchmark was filtered out or its peer failed. The test has to
    // stay ahead of mixedSet(), which would otherwise write the whole set just for the heading.
    if (g_mixed.oursRun <= 0 || g_mixed.peerAll <= 0)
        return;
    // Starts at zero, so a failed getloadavg prints 0.0. The first value is the one-minute
    // average, taken when the summary is printed and not during the rounds.
    double load[3] = {};
    getloadavg(load, 3);
    const MixedSet& set = mixedSet();
    std::printf("\n== Mixed set of %lld files (", qlonglong(set.paths.size()));
    // The address comparison finds the first kind, which gets no comma before it; it works because
    // the loop takes references into the array.
    for (const MixedKind& kind : kMixedKinds)
        std::printf("%s%d %s", &kind == kMixedKinds ? "" : ", ", kind.count, kind.name);
    std::printf("; no embedded previews), best of %d rounds in turns; load average %.1f on %d "
                "cores; %d feature workers; peer: vipsthumbnail -s 32 as %d processes at once\n",
                mixedRounds(), load[0], QThread::idealThreadCount(),
                featureWorkerCount(true, QThread::idealThreadCount()), kPeerProcesses);
    std::printf("%-34s %10s %10s %8s %8s\n", "", "ours", "peer", "ratio", "target");
    // Compares times, so lower is better: 5.5 s against 5.0 s is a ratio of 1.10, which meets 1.2
    // but not 1.0. The verdict uses the unrounded ratio, so 1.204 prints as 1.20 and is still "NOT
    // met" at 1.2.
    const auto row = [](const char* what, double ours, double peer, double target) {
        std::printf("%-34s %9.2fs %9.2fs %8.2f %8s  %s\n", what, ours, peer, ours / peer,
                    qPrintable(QStringLiteral("<= %1").arg(target, 0, 'f', 1)),
                    ours / peer <= target ? "met" : "NOT met");
    };
    row("features of the HEICs alone", g_mixed.oursHeic, g_mixed.peerHeic, 1.0);
    row("whole similar run / decode all", g_mixed.oursRun, g_mixed.peerAll, 1.2);
    // The figures are in MiB and the target in MB, hence the factor 1.048576: 381 MiB is 399.5 MB
    // and meets 400, while 382 MiB is 400.6 MB and does not. The budget figures are divided as
    // integers, so they are rounded down.
    std::printf("%-34s %9.0fMB %10s %8s %8s  %s   (%.0f MB before the run; %lld groups; the "
                "decode budget of %lld MB held at most %lld MB)\n",
                "peak resident memory of the run", g_mixed.peakMiB * 1.048576, "", "", "<= 400",
                g_mixed.peakMiB * 1.048576 <= 400 ? "met" : "NOT met", g_mixed.beforeMiB * 1.048576,
                qlonglong(g_mixed.groups), qlonglong(kDecodeMemoryBudgetBytes / 1'000'000),
                qlonglong(g_mixed.budgetPeak / 1'000'000));
}

void printSummary()
{
    // Looks a name up without inserting it and gives 0.0 for a benchmark that did not run.
    const auto rate = [](const char* name) {
        const auto it = g_rates.find(name);
        return it == g_rates.end() ? 0.0 : it->second;
    };
    std::printf("\n== Features at 32 px (bitmaps), best of each, files per second; %d processors, "
                "%d feature workers; vipsthumbnail in one process\n",
                QThread::idealThreadCount(), featureWorkerCount(true, QThread::idealThreadCount()));
    // These ratios compare files per second, so higher is better, the reverse of the mixed table:
    // 120 against 60 gives 2.00. A target of 0.0 means that the row has none and is printed
    // without a verdict.
    const struct {
        const char* what;
        const char* ours;
        const char* peer;
        double target;
    } rows[] = {
        {"12 MP JPEG with EXIF thumbnail", "ours-with", "vips-with", 10.0},
        {"12 MP JPEG without thumbnail", "ours-without", "vips-without", 1.0},
        {"12 MP HEIC with thumbnail", "ours-heic", "vips-heic", 0.0},
    };
    for (const auto& row : rows) {
        const double ours = rate(row.ours);
        const double peer = rate(row.peer);
        // A row needs both sides; this also keeps a missing peer from becoming a division by zero.
        if (ours <= 0 || peer <= 0)
            continue;
        std::printf("%-32s ours %8.1f   vipsthumbnail -s 32 %7.1f   ratio %6.2f", row.what, ours,
                    peer, ours / peer);
        if (row.target > 0)
            std::printf("   (target >= %.0f: %s)", row.target,
                        ours / peer >= row.target ? "met" : "NOT met");
        std::printf("\n");
    }
    if (rate("blur") > 0)
        std::printf("blur scan of 12 MP JPEGs, 8 at a time: %.1f measurements per second\n",
                    rate("blur"));
    printMixedSummary();
}

} // namespace
} // namespace orvanta

// The summary is handed over as a function, not called here, because g_rates and g_mixed are empty
// until the benchmarks have run.
int main(int argc, char** argv)
{
    return orvanta::bench::runBenchmarks(argc, argv, [] { orvanta::printSummary(); });
}

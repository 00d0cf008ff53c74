// The cleanup screens' hot paths, each beside its peer or its target from the same run:
//  - the blur scan of generated 2-megapixel JPEGs (a third blurred), 8 at a time, against
//    ImageMagick's Laplacian on the same files, 8 processes at a time, with the rank
//    correlation of the two measures, a rescan from the cache, and how the scan's JPEG path
//    agrees with the general decode path on every tenth file;
//  - Live Photo detection over small files (10 % with the maker note's entry 17, 10 % with a
//    movie beside them) against `exiftool -fast -r -ContentIdentifier`;
//  - the screens over 100,000 items: a scroll paint of the blurry grid, a threshold step, and
//    writing back 20,000 found screenshots with the browser and the sidebar connected.
// File counts can be lowered for a quick look: ORVANTA_BENCH_BLUR_FILES, ORVANTA_BENCH_LIVE_FILES.
#include "cleanup/live_photo_scan.h"
#include "comparison/blur_detection_service.h"
#include "comparison/comparison_analysis_cache.h"
#include "platform/photos/photo_library.h"
#include "sources/metadata_service.h"
#include "state/app_state.h"
#include "support/fixtures.h"
#include "support/real_photos.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/cleanup/blurry_photos_view.h"
#include "ui/cleanup/captioned_tile_grid_view.h"

#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"
#include "harness/shown_browser.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numeric>

namespace orvanta {
namespace {

// A value counts only if it parses as an integer above zero. Unset, non-numeric, zero and negative
// settings all take the fallback, so a setting of 0 for the live files still gives 100,000.
int countFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Both counts are read once, during static initialization, so changing the environment later in
// the process has no effect.
const int kBlurFiles = countFromEnvironment("ORVANTA_BENCH_BLUR_FILES", 10'000);
const int kLiveFiles = countFromEnvironment("ORVANTA_BENCH_LIVE_FILES", 100'000);
constexpr int kScreenItems = 100'000;

// Filled by the benchmarks and read by the summary in main. A zero rate or sample means that the
// benchmark did not run or gave nothing, and the summary leaves out the line that would divide by
// it.
struct Figures {
    // The first two are files per second; blurCachedSeconds is a duration for the whole rescan.
    double blurOurs = 0, blurPeer = 0, blurCorrelation = 0, blurCachedSeconds = 0;
    // The scan against the general decode path (decoded thumbnail, then measured) on a sample.
    int generalSample = 0;
    double generalCorrelation = 0, generalLargestScoreGap = 0, generalMedianRatio = 0;
    double liveOurs = 0, livePeer = 0;
    double scrollPaintMs = 0, thresholdStepMs = 0, writeBackMs = 0, stallMs = 0;
    int guiDecodes = 0;
} g;

// ---- blur ----

QStringList blurFiles()
{
    // Generated once, on the first call, and then shared, so both blur benchmarks measure the same
    // files. They call this before their timed loops, which keeps the generation out of the
    // figures.
    static const QStringList files = [] {
        const QString folder = bench::scratchFolder("cleanup") + "/blur";
        QDir().mkpath(folder);
        QList<QImage> bases;
        for (const QString& path : test::realPhotographs()) {
            // At most 16 pictures are decoded and held in memory; the files cycle through them.
            bases.append(test::loadRealPicture(path, 1800));
            if (bases.size() == 16)
                break;
        }
        // Without real photographs one generated pattern serves as the base. An empty list would
        // make the modulo by bases.size() below divide by zero.
        if (bases.isEmpty())
            bases.append(test::patternImage(1800, 1200, 3));
        QList<int> indexes(kBlurFiles);
        std::iota(indexes.begin(), indexes.end(), 0);
        // Each index writes a file name of its own, so the workers need no lock, and the call
        // returns only when the last file is written.
        QtConcurrent::blockingMap(indexes, [&](int i) {
            // 1632 × 1224 ≈ 2 megapixels, cut at a different place for every file.
            const QImage& base = bases[i % bases.size()];
            // The scaled picture covers at least 1800 × 1350. The largest offsets are 159 and 119,
            // and 1632 + 159 = 1791 and 1224 + 119 = 1343 still fit, so the cut never runs over
            // the edge. File 7 is cut at (99, 11).
            QImage picture = base.scaled(1800, 1350, Qt::KeepAspectRatioByExpanding)
                                 .copy((i * 37) % 160, (i * 53) % 120, 1632, 1224);
            if (i % 3 == 0) {
                // Since i is a multiple of 3 here, i % 6 is 0 or 3 and the factor is 4 or 7. File
                // 3 shrinks to 233 × 175.
                const int shrink = 4 + i % 6;
                // The pixels dropped in shrinking cannot come back. The smooth enlargement to the
                // old size spreads what is left, which gives a blurred picture with the same
                // dimensions as a sharp one.
                picture = picture.scaled(picture.size() / shrink)
                              .scaled(1632, 1224, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            picture.save(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QChar('0')), "JPEG",
                         88);
        });
        QStringList paths;
        // The list is built in index order after the parallel part, so its order does not depend
        // on which worker finished first.
        for (int i = 0; i < kBlurFiles; ++i)
            paths.append(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QChar('0')));
        return paths;
    }();
    return files;
}

// The path serves as the item's id. Scores keyed by id can then be matched directly with
// ImageMagick's measures, which are keyed by file path.
QList<PhotoItem> itemsOf(const QStringList& paths)
{
    QList<PhotoItem> items;
    for (const QString& path : paths) {
        PhotoItem item;
        item.id = path;
        item.fileURL = QUrl::fromLocalFile(path);
        item.fileName = QFileInfo(path).fileName();
        item.fileSize = QFileInfo(path).size();
        item.mediaType = PhotoItem::MediaType::image;
        items.append(item);
    }
    return items;
}

// Written by BM_BlurScan and joined with the peer's map by key when the summary is printed.
QHash<QString, double> g_ourScores;
// Holds standard deviations. Only their ranks are compared with our scores, so the two measures
// need not share a scale.
QHash<QString, double> g_peerMeasures;

// Declared ahead of its definition because compareWithGeneralPath needs it first.
double spearman(const QHash<QString, double>& first, const QHash<QString, double>& second);

// Every tenth file measured through the general path too, the one the scan takes for what is
// no JPEG: the two must agree, since a scan mixes them and the cache keeps both.
void compareWithGeneralPath(const QList<PhotoItem>& items)
{
    QList<PhotoItem> sample;
    // Steps of 10 share no factor with the blurred files' steps of 3, so about a third of the
    // sample is blurred too: of files 0, 10 and 20 only file 0 is.
    for (qsizetype i = 0; i < items.size(); i += 10)
        sample.append(items[i]);
    QHash<QString, double> general, fast;
    std::mutex mutex;
    // A cache file of its own keeps this comparison apart from the one that the timed scan fills.
    ComparisonAnalysisCache cache(ComparisonAnalysisCache::kDefaultMaxStoredBytes,
                                  bench::scratchFolder("cleanup") + "/general-cache.json");
    const BlurDetectionService service(&cache);
    // The same worker takes both measures of an item, one after the other, so a pair always
    // belongs to one file.
    QtConcurrent::blockingMap(sample, [&](const PhotoItem& item) {
        const auto viaThumbnail =
            BlurDetectionService::laplacianVariance(MetadataService::decodedThumbnail(
                item.fileURL->toLocalFile(), BlurDetectionService::kMeasuredPixelSize));
        const auto viaScan = service.blurScore(item, nullptr);
        // An item enters both maps or neither, so each key of one map can be looked up in the
        // other below. The lock covers only the inserts, because QHash must not be changed from
        // several threads, and the measuring stays parallel.
        if (viaThumbnail && viaScan) {
            std::lock_guard lock(mutex);
            general.insert(item.id, *viaThumbnail);
            fast.insert(item.id, *viaScan);
        }
    });
    g.generalSample = int(general.size());
    g.generalCorrelation = spearman(general, fast);
    // Each map is normalized over its own sample before the scores are compared, so the gap below
    // is in score units and not in raw variance.
    const auto generalScores = BlurDetectionService::normalizeScores(general);
    const auto fastScores = BlurDetectionService::normalizeScores(fast);
    std::vector<double> ratios;
    for (auto it = general.cbegin(); it != general.cend(); ++it) {
        g.generalLargestScoreGap =
            std::max(g.generalLargestScoreGap,
                     std::abs(generalScores.value(it.key()) - fastScores.value(it.key())));
        // A measure of zero has no ratio and is left out; dividing by it would put infinity or NaN
        // among the values to be ordered.
        if (*it > 0)
            ratios.push_back(fast.value(it.key()) / *it);
    }
    if (!ratios.empty()) {
        // Finding the median needs only its own position sorted. With an even count this is the
        // upper of the two middle values: of 0.9, 1.0, 1.1 and 1.2 it takes 1.1.
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        g.generalMedianRatio = ratios[ratios.size() / 2];
    }
}

void BM_BlurScan(benchmark::State& state)
{
    const QList<PhotoItem> items = itemsOf(blurFiles());
    for (auto _ : state) {
        const QString cacheFile = bench::scratchFolder("cleanup") + "/blur-cache.json";
        // This must come before the cache is constructed on the same path, or scores kept from an
        // earlier run could spare the first scan its work.
        QFile::remove(cacheFile);
        ComparisonAnalysisCache cache(ComparisonAnalysisCache::kDefaultMaxStoredBytes, cacheFile);
        const BlurDetectionService service(&cache);
        QElapsedTimer timer;
        timer.start();
        // The scan gets eight at a time, the same limit as the thread pool that starts the
        // ImageMagick processes.
        g_ourScores = service.scanBlurScores(items, nullptr, 8);
        const double seconds = timer.nsecsElapsed() / 1e9;
        g.blurOurs = items.size() / seconds;
        timer.restart();
        // The same service and cache are used again, so this second pass shows what a rescan costs
        // once the scores are stored.
        const auto again = service.scanBlurScores(items, nullptr, 8);
        g.blurCachedSeconds = timer.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(again.size());
    }
    // Runs after the loop, so neither the scan's timer nor the benchmark's own time includes it.
    compareWithGeneralPath(items);
    state.counters["files_per_s"] = g.blurOurs;
}

void BM_ImageMagickLaplacian(benchmark::State& state)
{
    const QString convert = QStandardPaths::findExecutable("convert");
    // Returning here leaves blurPeer at zero, and the summary then drops the whole blur comparison
    // line.
    if (convert.isEmpty()) {
        state.SkipWithError("ImageMagick is missing (make bench installs it)");
        return;
    }
    const QStringList files = blurFiles();
    for (auto _ : state) {
        QHash<QString, double> measures;
        std::mutex mutex;
        // Each pool thread blocks on one process, so eight threads mean at most eight processes at
        // once. The global pool would follow the number of cores instead.
        QThreadPool pool;
        pool.setMaxThreadCount(8);
        QElapsedTimer timer;
        timer.start();
        QtConcurrent::blockingMap(&pool, files, [&](const QString& file) {
            QProcess process;
            // The size hint precedes the file name because it must be set before the JPEG is read.
            // The > in the resize shrinks larger pictures only. The kernel sums to zero and gives
            // negative responses, so the 50 % bias moves zero to mid-grey, where they are not
            // clipped.
            process.start(convert, {"-define", "jpeg:size=512x512", file, "-auto-orient",
                                    "-colorspace", "Gray", "-resize", "256x256>", "-define",
                                    "convolve:scale=1", "-define", "convolve:bias=50%",
                                    "-morphology", "Convolve", "3x3: 0,1,0 1,-4,1 0,1,0", "-format",
                                    "%[fx:standard_deviation]", "info:"});
            // No timeout: a slow process is waited for, since the output is read right after.
            process.waitForFinished(-1);
            bool ok = false;
            const double sd = QString::fromUtf8(process.readAllStandardOutput()).toDouble(&ok);
            // Output that is not a number adds no entry, and spearman later passes over a file
            // that only one map has.
            if (ok) {
                std::lock_guard lock(mutex);
                measures.insert(file, sd);
            }
        });
        g.blurPeer = files.size() / (timer.nsecsElapsed() / 1e9);
        g_peerMeasures = measures;
    }
    state.counters["files_per_s"] = g.blurPeer;
}

// Gives each value its position in ascending order, counted from 0, with equal values sharing the
// mean of their positions. For 5, 3, 5 the result is 1.5, 0, 1.5, so the arbitrary order in which
// the sort leaves equal values has no effect.
std::vector<double> ranks(const std::vector<double>& values)
{
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return values[a] < values[b]; });
    std::vector<double> rank(values.size());
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        // Moves j to the last position that holds the same value, so i to j is one run of ties.
        while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]])
            ++j;
        for (std::size_t k = i; k <= j; ++k)
            rank[order[k]] = (i + j) / 2.0;
        // Continues after the run; a value without ties is a run of length one.
        i = j + 1;
    }
    return rank;
}

// The Pearson correlation of the ranks, taken over the keys that both maps have. It lies between
// -1 and 1, and any rescaling that keeps the order of the values leaves it unchanged.
double spearman(const QHash<QString, double>& first, const QHash<QString, double>& second)
{
    std::vector<double> ours, peer;
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        if (second.contains(it.key())) {
            // Both values are appended together, so the same index in the two vectors means the
            // same file.
            ours.push_back(*it);
            peer.push_back(second.value(it.key()));
        }
    // With fewer than three shared files the result is 0, which also covers an empty map.
    if (ours.size() < 3)
        return 0;
    const auto a = ranks(ours), b = ranks(peer);
    const double n = double(a.size());
    // Ranks run from 0 to n - 1, and sharing ranks among ties keeps their sum, so this is the mean
    // of both lists. Four values give 1.5.
    const double mean = (n - 1) / 2;
    double num = 0, da = 0, db = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        num += (a[i] - mean) * (b[i] - mean);
        da += (a[i] - mean) * (a[i] - mean);
        db += (b[i] - mean) * (b[i] - mean);
    }
    return num / std::sqrt(da * db);
}

// ---- Live Photos ----

QString liveFolder()
{
    // Built once and shared by both Live Photo benchmarks, so they read the same tree.
    static const QString root = [] {
        const QString folder = bench::scratchFolder("cleanup") + "/live";
        const QString templates = bench::scratchFolder("cleanup") + "/templates";
        QDir().mkpath(templates);
        QImage small(24, 16, QImage::Format_RGB32);
        small.fill(Qt::darkGreen);
        test::ExifFields marked;
        marked.make = "Apple";
        marked.appleContentIdentifier = "4A1C27B5-7E5D-4C44-9B0F-0A7D1E55C0DE";
        // Every photo below is a copy of one of these two templates, so a failure ends the program
        // rather than leaving a tree without usable files.
        if (!test::writeJpeg(templates + "/plain.jpg", small) ||
            !test::writeJpeg(templates + "/marked.jpg", small, marked)) {
            std::fprintf(stderr, "could not write the templates\n");
            std::exit(1);
        }
        // The templates are read into memory once, and the many files are then written as plain
        // bytes without encoding each one.
        const auto bytesOf = [](const QString& path) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        };
        const QByteArray plain = bytesOf(templates + "/plain.jpg");
        const QByteArray withMarker = bytesOf(templates + "/marked.jpg");
        // A thousand photos go into each folder, and the extra folder takes the remainder: 2,500
        // files need three folders, the last with 500. With 100,000 the extra one stays empty.
        QList<int> folders(kLiveFiles / 1000 + 1);
        std::iota(folders.begin(), folders.end(), 0);
        QtConcurrent::blockingMap(folders, [&](int f) {
            const QString dir = folder + QStringLiteral("/%1").arg(f, 3, 10, QChar('0'));
            QDir().mkpath(dir);
            // The index runs on across folders, so names are unique in the whole tree, and each
            // task writes only inside its own folder.
            for (int i = f * 1000; i < std::min(kLiveFiles, (f + 1) * 1000); ++i) {
                const QString stem = dir + QStringLiteral("/IMG_%1").arg(i, 6, 10, QChar('0'));
                QFile out(stem + ".JPG");
                out.open(QIODevice::WriteOnly);
                // Indexes ending in 0 carry the marker and those ending in 1 get a movie. No photo
                // has both, so the expected count in BM_LivePhotoDetection is a plain sum.
                out.write(i % 10 == 0 ? withMarker : plain);
                if (i % 10 == 1) {
                    QFile movie(stem + ".MOV");
                    movie.open(QIODevice::WriteOnly);
                    movie.write("moov");
                }
            }
        });
        return folder;
    }();
    return root;
}

LivePhotoCandidates liveCandidates()
{
    LivePhotoCandidates candidates;
    // The name filter keeps the movies out of the candidates; detection has to come upon them
    // beside the photos.
    QDirIterator it(liveFolder(), {"*.JPG"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        candidates.files.append({path, path});
    }
    candidates.total = int(candidates.files.size());
    return candidates;
}

// A photo library that denies access and holds no assets, so detection has only the files to go by
// and the benchmark needs no real library.
class NoLibrary final : public PhotoLibrary {
public:
    PhotoAuthorizationStatus authorizationStatus() const override
    {
        return PhotoAuthorizationStatus::denied;
    }
    void requestAuthorization(std::function<void(PhotoAuthorizationStatus)> h) override
    {
        // The answer comes inside the call itself, without waiting for an event loop.
        h(PhotoAuthorizationStatus::denied);
    }
    QList<PhotoAsset> fetchAssets(PhotoAssetMediaType, const PhotoFetchOptions&) override
    {
        return {};
    }
    QList<PhotoAsset> fetchAssets(const QStringList&, const PhotoFetchOptions&) override
    {
        return {};
    }
    QList<PhotoAssetCollection> fetchAssetCollections(PhotoAssetCollectionType) override
    {
        return {};
    }
    QList<PhotoAssetCollection> fetchAssetCollections(const QStringList&) override { return {}; }
    QList<PhotoAsset> fetchAssets(const PhotoAssetCollection&, const PhotoFetchOptions&) override
    {
        return {};
    }
    std::expected<void, PhotoLibraryError> deleteAssets(const QList<PhotoAsset>&) override
    {
        return {};
    }
};

void BM_LivePhotoDetection(benchmark::State& state)
{
    // The folder walk is done here, ahead of the timer, so our figure covers detection over a
    // ready list.
    const LivePhotoCandidates candidates = liveCandidates();
    NoLibrary library;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QStringList found = detectLivePhotos(library, candidates, {});
        g.liveOurs = candidates.files.size() / (timer.nsecsElapsed() / 1e9);
        // The two terms count the indexes ending in 0 and those ending in 1, each rounded up. For
        // 12 files they give 2 + 2: photos 0 and 10 with the marker, 1 and 11 with a movie.
        if (found.size() != (kLiveFiles + 9) / 10 + (kLiveFiles + 8) / 10)
            state.SkipWithError("unexpected number of Live Photos");
    }
    state.counters["files_per_s"] = g.liveOurs;
}

void BM_ExiftoolContentIdentifier(benchmark::State& state)
{
    const QString exiftool = QStandardPaths::findExecutable("exiftool");
    if (exiftool.isEmpty()) {
        state.SkipWithError("exiftool is missing (make bench installs it)");
        return;
    }
    const QString root = liveFolder();
    for (auto _ : state) {
        QProcess process;
        // Discarding the output means that no pipe has to be drained while the process runs.
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(exiftool, {"-fast", "-r", "-ContentIdentifier", root});
        process.waitForFinished(-1);
        // The rate counts the photos alone, as ours does, though the folder holds movies as well.
        g.livePeer = kLiveFiles / (timer.nsecsElapsed() / 1e9);
    }
    state.counters["files_per_s"] = g.livePeer;
}

// ---- screens ----

class CountingThumbnails final : public ThumbnailSource {
public:
    std::optional<QImage> quickImage(const ThumbnailSubject&, int, std::stop_token) override
    {
        // The application object lives on the GUI thread, so a match means that the caller blocked
        // painting and input for this request.
        if (QThread::currentThread() == qApp->thread())
            ++guiThreadDecodes;
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGray);
        return image;
    }
    std::optional<QImage> highQualityImage(const QString&, int, std::stop_token) override
    {
        return std::nullopt;
    }
    // Atomic because requests may come from several threads.
    std::atomic<int> guiThreadDecodes = 0;
};

void BM_BlurryScreen(benchmark::State& state)
{
    AppState appState;
    QList<PhotoItem> photos;
    QHash<QString, double> scores;
    for (int i = 0; i < kScreenItems; ++i) {
        PhotoItem item;
        item.id = QStringLiteral("p%1").arg(i);
        item.fileName = QStringLiteral("IMG_%1.JPG").arg(i);
        // No such files exist; the pictures come from the counting source.
        item.fileURL = QUrl::fromLocalFile("/nowhere/" + item.fileName);
        item.mediaType = PhotoItem::MediaType::image;
        item.pixelWidth = 4032;
        item.pixelHeight = 3024;
        photos.append(item);
        // Scores run from 0.0 to 99.9 and neighbours lie far apart: items 1 and 2 get 91.9 and
        // 83.8. As 7919 and 1000 share no factor, every 1,000 items in a row hold each score once,
        // so one whole threshold step spans 1,000 of the 100,000 items. The largest product still
        // fits an int.
        scores.insert(item.id, (i * 7919) % 1000 / 10.0);
    }
    appState.setPhotos(photos);
    appState.setBlurScores(scores);
    // The benchmark keeps its own shared pointer to read the counter after the loop.
    auto thumbnails = std::make_shared<CountingThumbnails>();
    BlurryPhotosView view(appState, {thumbnails, {}, {}});
    view.resize(1280, 900);
    view.show();
    // Every score lies below 100, so the timed steps start from above the highest one.
    view.setThreshold(100);
    QApplication::processEvents();
    QScrollBar* bar = view.grid()->verticalScrollBar();
    // Reset only after the view has been built and shown, so that setup does not count as a stall.
    bench::GuiStalls::reset();
    double paint = 0, step = 0;
    int paints = 0, steps = 0;
    // Under load the longest step is often a pause of the process; the median shows the work.
    std::vector<double> stepTimes;
    for (auto _ : state) {
        for (int k = 0; k < 20; ++k) {
            // The 20 stops are spread evenly and touch neither end: a maximum of 2,100 gives 100,
            // 200 and so on up to 2,000.
            bar->setValue((bar->maximum() / 21) * (k + 1));
            QElapsedTimer timer;
            timer.start();
            // Unlike update(), repaint() paints before it returns, so the timer holds the complete
            // paint.
            view.grid()->viewport()->repaint();
            paint = std::max(paint, timer.nsecsElapsed() / 1e6);
            ++paints;
            // Pending events are handled between paints, outside the timer, so they do not pile up
            // into the next one.
            QApplication::processEvents();
        }
        for (int t = 99; t >= 80; --t) {
            QElapsedTimer timer;
            timer.start();
            view.setThreshold(t);
            // Inside the timer, because work that the new threshold has queued belongs to the
            // step.
            QApplication::processEvents();
            step = std::max(step, timer.nsecsElapsed() / 1e6);
            stepTimes.push_back(timer.nsecsElapsed() / 1e6);
            ++steps;
        }
        // Restores the starting threshold, so another iteration would take the same 20 steps.
        view.setThreshold(100);
    }
    g.scrollPaintMs = paint;
    g.thresholdStepMs = step;
    // Covers the whole loop, including the event handling between paints that the paint timer
    // leaves out.
    g.stallMs = bench::GuiStalls::longestMs();
    g.guiDecodes = thumbnails->guiThreadDecodes;
    state.counters["longest_paint_ms"] = paint;
    state.counters["longest_step_ms"] = step;
    if (!stepTimes.empty()) {
        std::nth_element(stepTimes.begin(), stepTimes.begin() + stepTimes.size() / 2,
                         stepTimes.end());
        state.counters["median_step_ms"] = stepTimes[stepTimes.size() / 2];
    }
}

void BM_ScreenshotWriteBack(benchmark::State& state)
{
    for (auto _ : state) {
        // Building the items and showing the widgets is setup, and is kept out of the benchmark's
        // time.
        state.PauseTiming();
        AppState appState;
        QList<PhotoItem> photos;
        QList<QString> found;
        for (int i = 0; i < kScreenItems; ++i) {
            PhotoItem item;
            item.id = QStringLiteral("p%1").arg(i);
            item.fileName = QStringLiteral("Screenshot %1.png").arg(i);
            item.mediaType = PhotoItem::MediaType::image;
            item.isMarked = i % 7 == 0; // the sidebar counts marks
            photos.append(item);
            // One item in five makes 20,000 of the 100,000.
            if (i % 5 == 0)
                found.append(item.id);
        }
        appState.setPhotos(photos);
        // Must live through the change below, so that connected widgets have to react to it. It is
        // declared after appState and therefore destroyed before it.
        const bench::ShownBrowserAndSidebar shown(appState);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        appState.modifyPhotosWithIDs(found, [](PhotoItem& item) {
            item.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
        });
        // Updates that the widgets have queued are part of the cost, so they are handled before
        // the timer is read.
        QApplication::processEvents();
        // Keeps the slowest of the iterations. This timer stops before the widgets are torn down.
        g.writeBackMs = std::max(g.writeBackMs, timer.nsecsElapsed() / 1e6);
    }
    state.counters["write_back_ms"] = g.writeBackMs;
}

// Real time is used throughout because most of the work happens in worker threads or other
// processes, which the CPU time of the main thread would miss. The counts are fixed so that the
// library does not repeat the long runs on its own.
BENCHMARK(BM_BlurScan)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ImageMagickLaplacian)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LivePhotoDetection)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ExiftoolContentIdentifier)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BlurryScreen)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ScreenshotWriteBack)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    using orvanta::g;
    return orvanta::bench::runGuiBenchmarks(argc, argv, [] {
        // Both rates are needed, as the line prints their ratio; the correlation is computed only
        // here, when both maps are filled.
        if (g.blurOurs > 0 && g.blurPeer > 0)
            std::printf("blur scan of %d 2-MP JPEGs (8 at a time): Orvanta %.0f files/s, "
                        "ImageMagick %.0f files/s, ratio %.1fx (target 3x); rank correlation "
                        "%.3f; cached rescan %.2f s (target < 1 s)\n",
                        orvanta::kBlurFiles, g.blurOurs, g.blurPeer, g.blurOurs / g.blurPeer,
                        orvanta::spearman(orvanta::g_ourScores, orvanta::g_peerMeasures),
                        g.blurCachedSeconds);
        if (g.generalSample > 0)
            std::printf("blur scan against the general decode path on %d of the files: rank "
                        "correlation %.4f, median variance ratio %.3f, largest score gap %.1f\n",
                        g.generalSample, g.generalCorrelation, g.generalMedianRatio,
                        g.generalLargestScoreGap);
        if (g.liveOurs > 0 && g.livePeer > 0)
            std::printf("Live Photo detection over %d files: Orvanta %.0f files/s, exiftool -fast "
                        "%.0f files/s, ratio %.1fx (target 5x)\n",
                        orvanta::kLiveFiles, g.liveOurs, g.livePeer, g.liveOurs / g.livePeer);
        // Printed even if the screen benchmarks were filtered out; their figures are then zero.
        std::printf("screens over %d items: longest scroll paint %.1f ms, threshold step %.1f "
                    "ms, longest GUI stall %.1f ms (targets < 16 ms), decodes on the GUI thread "
                    "%d; write-back of 20,000 screenshots %.1f ms (target < 50 ms)\n",
                    orvanta::kScreenItems, g.scrollPaintMs, g.thresholdStepMs, g.stallMs,
                    g.guiDecodes, g.writeBackMs);
    });
}

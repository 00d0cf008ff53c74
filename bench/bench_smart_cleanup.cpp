// Smart Cleanup over a generated library: the whole analysis beside the three runs it contains,
// each timed alone on the same list with fresh caches; the GUI thread's longest stall meanwhile.
// The analysis decodes every photo, so it runs over a smaller library (2,000 photos unless
// ORVANTA_BENCH_SMART_PHOTOS says otherwise); its figure is a ratio, which holds at any size.
// The GUI figures run over a synthetic state built in memory: storing a result of 100,000 hashes
// and 20,000 groups; Clean All over 100,000 items with the sidebar and the browser refreshing;
// and the category review over 100,000 items (a page of scrolling, decodes on the GUI thread,
// Collapse/Expand All).
#include "cleanup/smart_cleanup_controller.h"
#include "cleanup/smart_cleanup_marking.h"
#include "cleanup/smart_cleanup_orchestrator.h"
#include "cleanup/smart_cleanup_rules.h"
#include "comparison/blur_detection_service.h"
#include "comparison/comparison_analysis_cache.h"
#include "comparison/comparison_engine.h"
#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"
#include "harness/shown_browser.h"
#include "sources/thumbnail_cache.h"
#include "state/app_state.h"
#include "ui/browse/sectioned_photo_grid_view.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/cleanup/category_review_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace orvanta {
namespace {

using Clock = std::chrono::steady_clock;

// Relies on the steady clock, so an adjustment of the system time cannot distort a figure.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Keeps the event loop turning while work goes on elsewhere, so queued signals are delivered and
// stalls of the GUI thread can show up. Blocking on the future instead would itself be one long
// stall. The condition is checked again after at most about 5 ms of events, unless a single event
// takes longer.
void waitFor(const std::function<bool()>& done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

int libraryCount()
{
    // Text that is not a number reads as 0 and is raised to 100, like any smaller count. A hundred
    // photos make one full block of kinds, so each kind occurs at least once.
    if (const char* asked = std::getenv("ORVANTA_BENCH_SMART_PHOTOS"))
        return std::max(100, std::atoi(asked));
    return 2'000;
}

// ---- The generated library ----

struct Library {
    QList<PhotoItem> photos;
};

// Small JPEGs: 10 % exact copies, 10 % near copies (re-encoded and brightened), 5 % blurred,
// 2 % named and flagged as screenshots, and a few sparse videos above 50 MB. Taken 10 s apart,
// so the similar run compares each photo with its neighbours in time only.
Library makeLibrary(int count)
{
    const QString folder = bench::scratchFolder("smart-cleanup") + "/library";
    QDir().mkpath(folder);
    Library library;
    // Sized up front so that each worker fills a slot of its own. The list is not shared or grown
    // during the parallel part, so the slots stay where they are.
    library.photos.resize(count);
    const QDateTime start(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    QList<int> indexes(count);
    std::iota(indexes.begin(), indexes.end(), 0);
    QtConcurrent::blockingMap(indexes, [&](int i) {
        // The position within a block of 100 decides what a photo is: 0-9 exact copy, 10-19 near
        // copy, 20-24 blurred, 98-99 screenshot, the rest plain.
        const int kind = i % 100;
        // Copies take their picture from positions 50 to 69 of the same block, which are plain
        // photos. Photo 203 has kind 3 and base 253.
        const int base = (i / 100) * 100 + 50 + (kind % 50); // an original photo to copy
        QString name = QStringLiteral("IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
        if (kind >= 98)
            name = QStringLiteral("Screenshot %1.jpg").arg(i);
        const QString path = folder + u'/' + name;
        QImage image(160, 120, QImage::Format_RGB32);
        // A copy draws the pattern of its base, so photo 203 is generated exactly like photo 253.
        // With equal quality the two files have the same bytes, without either having to wait for
        // the other to be written.
        const int seed = kind < 20 ? base : i;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y,
                               qRgb((x * 7 + seed * 13) % 256, (y * 5 + seed * 29) % 256,
                                    ((x ^ y) + seed * 3) % 256));
        int quality = 90;
        // Photo 212 repeats the pattern of photo 262, but the lower quality and the white dots
        // down its left edge make its bytes differ, so it is no exact copy.
        if (kind >= 10 && kind < 20) { // near copies
            quality = 70;
            image = image.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < image.height(); y += 7)
                image.setPixel(0, y, qRgb(255, 255, 255));
        } else if (kind >= 20 && kind < 25) { // blurred
            // Shrinking each side to an eighth and enlarging it again removes the fine detail
            // while the dimensions stay 160 by 120.
            image = image.scaled(20, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        // Has to come before the size and the modification date are read from the file below.
        image.save(path, "JPG", quality);
        PhotoItem& item = library.photos[i];
        item.id = QStringLiteral("p%1").arg(i);
        item.fileURL = QUrl::fromLocalFile(path);
        item.fileName = name;
        item.fileSize = QFileInfo(path).size();
        item.pixelWidth = 160;
        item.pixelHeight = 120;
        item.mediaType = PhotoItem::MediaType::image;
        // A copy also takes the date of its base: photos 203 and 253 are both dated 2,530 seconds
        // after the start. The similar run looks at neighbours in time, so a copy dated by its own
        // number could fall out of reach of its original.
        item.creationDate = start.addSecs(qint64(kind < 20 ? base : i) * 10);
        item.modificationDate = QFileInfo(path).lastModified().toUTC();
        if (kind >= 98)
            item.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
    });
    // A few sparse videos above 50 MB.
    for (int v = 0; v < 4; ++v) {
        const QString path = folder + QStringLiteral("/MOV_%1.mov").arg(v);
        QFile file(path);
        // Extending an empty file sets its length without writing data, so on file systems with
        // sparse files these videos take almost no space.
        if (file.open(QIODevice::WriteOnly))
            file.resize(60'000'000 + v * 1'000'000);
        PhotoItem item;
        item.id = QStringLiteral("v%1").arg(v);
        item.fileURL = QUrl::fromLocalFile(path);
        item.fileName = QFileInfo(path).fileName();
        item.fileSize = 60'000'000 + v * 1'000'000;
        item.mediaType = PhotoItem::MediaType::video;
        item.creationDate = start;
        library.photos.append(item);
    }
    return library;
}

// One library serves the runs alone and the analysis, so their times refer to the same files and
// the ratio between them has a meaning.
Library& library()
{
    static Library made = makeLibrary(libraryCount());
    return made;
}

// The clock's tick count in the file name gives each call a path of its own, so one run does not
// find the results of another. The caller owns the cache and must keep it until the run is over,
// because engines receive a bare pointer to it.
std::unique_ptr<ComparisonAnalysisCache> freshCache(const char* name)
{
    const QString path =
        bench::scratchFolder("smart-cleanup") + QStringLiteral("/%1-%2.plist")
                                                    .arg(QLatin1String(name))
                                                    .arg(Clock::now().time_since_epoch().count());
    return std::make_unique<ComparisonAnalysisCache>(
        ComparisonAnalysisCache::kDefaultMaxStoredBytes, path);
}

// ---- The analysis beside its runs ----

double g_duplicateAlone = 0, g_blurAlone = 0, g_similarAlone = 0;
// Phase times within the whole analysis, to be set beside the times alone above. All these figures
// stay 0 until their benchmark has run, which is how the summary knows what to print.
double g_duplicatePhase = 0, g_blurPhase = 0, g_similarPhase = 0, g_analysis = 0;
double g_analysisStall = 0;
int g_found = 0;

// Runs one comparison to its end and returns its groups. The cache is declared before the engine
// and so is destroyed after it, and the wait keeps both alive until the run has finished with
// them.
QList<PhotoGroup> compareAlone(ComparisonMode mode, double level)
{
    auto cache = freshCache("alone");
    ComparisonEngine engine;
    engine.setAnalysisCache(cache.get());
    ComparisonSettings settings;
    settings.mode = mode;
    settings.matchingLevel = level;
    QFuture<QList<PhotoGroup>> run =
        engine.compare(library().photos, settings, {}, std::make_shared<ThumbnailCache>());
    waitFor([&] { return run.isFinished(); });
    return run.result();
}

void BM_RunsAlone(benchmark::State& bench)
{
    for (auto _ : bench) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(compareAlone(ComparisonMode::duplicateFiles, 85));
        g_duplicateAlone = msSince(start);

        auto cache = freshCache("blur");
        start = Clock::now();
        // Sent to a pool thread because the scan is a plain blocking call, while this thread has
        // to go on handling events. The references it captures stay valid since the wait below
        // ends before the cache goes out of scope.
        QFuture<QHash<QString, double>> scan = QtConcurrent::run([&] {
            return BlurDetectionService(cache.get()).scanBlurScores(library().photos, nullptr, 8);
        });
        waitFor([&] { return scan.isFinished(); });
        g_blurAlone = msSince(start);

        start = Clock::now();
        benchmark::DoNotOptimize(compareAlone(ComparisonMode::similarPhotos, 92));
        g_similarAlone = msSince(start);
    }
}
BENCHMARK(BM_RunsAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Analysis(benchmark::State& bench)
{
    for (auto _ : bench) {
        // One cache for the entire analysis: the engines and the blur scan below all use it. It is
        // declared before the orchestrator so that it outlives it.
        auto cache = freshCache("analysis");
        SmartCleanupOrchestrator orchestrator;
        // Makes a new engine whenever the orchestrator asks for one, all of them attached to the
        // same cache.
        orchestrator.setEngineFactory([&] {
            auto engine = std::make_shared<ComparisonEngine>();
            engine->setAnalysisCache(cache.get());
            return engine;
        });
        orchestrator.setBlurScan([&](const QList<PhotoItem>& photos, PhotoLibraryService* lib,
                                     int width, const BlurDetectionService::ProgressCallback& p) {
            return BlurDetectionService(cache.get()).scanBlurScores(photos, lib, width, p);
        });
        // When each phase begins, by its first text.
        QHash<QString, Clock::time_point> began;
        QObject::connect(&orchestrator, &SmartCleanupOrchestrator::currentPhaseChanged, [&] {
            // Only the part before the ellipsis names the phase; what follows it may change as the
            // phase advances. Without the cut each new text would count as a new phase.
            const QString phase = orchestrator.currentPhase().section(u'…', 0, 0);
            // Later texts of the same phase must not move its beginning.
            if (!began.contains(phase))
                began.insert(phase, Clock::now());
        });
        SmartCleanupInput input;
        input.photos = library().photos;
        input.thumbnails = std::make_shared<ThumbnailCache>();
        // Cleared right before the start, so stalls from setting up do not count against the
        // analysis.
        bench::GuiStalls::reset();
        const auto start = Clock::now();
        QFuture<CleanupSummary> run = orchestrator.analyze(input, std::make_shared<TaskHandle>());
        waitFor([&] { return run.isFinished(); });
        const auto end = Clock::now();
        g_analysisStall = bench::GuiStalls::longestMs();
        g_analysis = std::chrono::duration<double, std::milli>(end - start).count();
        // A text that was never seen yields a default time point, which would make the spans
        // meaningless. The names below must therefore match the orchestrator's phase texts up to
        // the ellipsis.
        const auto at = [&](const char* text) { return began.value(QString::fromUtf8(text)); };
        const auto span = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        // Duplicates are timed from the start of the analysis to the first sign of the blur scan,
        // so any preparation is included.
        g_duplicatePhase = span(start, at("Detecting blurry photos"));
        g_blurPhase = span(at("Detecting blurry photos"), at("Finding screenshots"));
        // The similar phase runs to the end of the analysis. The time between the start of the
        // screenshots and this phase appears in no phase figure, but it is part of the whole.
        g_similarPhase = span(at("Finding similar photos"), end);
        g_found = run.result().totalItemCount();
    }
}
BENCHMARK(BM_Analysis)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Storing, marking and reviewing 100,000 items ----

constexpr int kItems = 100'000;
// Each group takes three photos, so three times this number must not exceed kItems: 60,000 of
// 100,000 here.
constexpr int kGroups = 20'000;

struct BigResult {
    QList<PhotoItem> photos;
    CleanupSummary summary;
};

// Builds photos and a finished summary purely in memory, so the GUI benchmarks need no analysis
// first.
BigResult bigResult()
{
    BigResult r;
    r.photos.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        PhotoItem item;
        item.id = QStringLiteral("photo-%1").arg(i);
        item.fileName = QStringLiteral("IMG_%1.jpg").arg(i);
        item.fileURL = QUrl::fromLocalFile(QStringLiteral("/nonexistent/IMG_%1.jpg").arg(i));
        // Spreads the sizes between 1,000,000 and 3,999,999 bytes: photo 1 gets 1,007,919 and
        // photo 500 gets 1,959,500. The product stays within an int for 100,000 items.
        item.fileSize = 1'000'000 + (i * 7919) % 3'000'000;
        item.pixelWidth = 4032;
        item.pixelHeight = 3024;
        r.photos.append(item);
        // The index in hexadecimal, padded to 64 digits, gives each photo a distinct hash of
        // realistic length. Photo 255 gets 62 zeros followed by ff.
        r.summary.computedHashes.insert(item.id, QStringLiteral("%1").arg(i, 64, 16, QChar('0')));
    }
    // 20,000 groups over the first 60,000 photos: half duplicates, half similar; the other
    // 40,000 are blurry photos and screenshots.
    int next = 0;
    // Groups take consecutive photos: group 0 holds photos 0 to 2 and goes to the duplicates,
    // group 1 holds 3 to 5 and goes to the similar ones, making 10,000 of each.
    for (int g = 0; g < kGroups; ++g) {
        PhotoGroup group;
        group.id = QStringLiteral("group-%1").arg(g);
        for (int m = 0; m < 3; ++m)
            group.photos.append(r.photos.at(next++));
        (g % 2 ? r.summary.similarGroups : r.summary.duplicateGroups).append(group);
    }
    using namespace smart_cleanup;
    // The entries are dereferenced without a check, so the constants above have to leave photos
    // for all four categories.
    r.summary.categories.append(
        *entryOf(CleanupCategory::duplicates, removableItems(r.summary.duplicateGroups)));
    // By now next is 60,000, so photos 60,000 to 79,999 become the blurry ones and the entry after
    // this takes the remaining 20,000 as screenshots.
    r.summary.categories.append(
        *entryOf(CleanupCategory::blurry, r.photos.mid(next, (kItems - next) / 2)));
    r.summary.categories.append(
        *entryOf(CleanupCategory::screenshots, r.photos.mid(next + (kItems - next) / 2)));
    r.summary.categories.append(
        *entryOf(CleanupCategory::similar, removableItems(r.summary.similarGroups)));
    settle(r.summary, true);
    return r;
}

// The list as the state holds it after an import: storage of its own, shared with nobody.
QList<PhotoItem> ownCopy(const QList<PhotoItem>& photos)
{
    QList<PhotoItem> copy = photos;
    // A QList copy shares its storage until somebody writes to it. Without this the state's first
    // change would copy 100,000 items inside the measured time.
    copy.detach();
    return copy;
}

double g_applyMs = 0, g_cleanAllMs = 0;
qsizetype g_cleanAllMarked = 0;
double g_scrollMedianMs = 0, g_scrollWorstMs = 0, g_toggleMs = 0;
int g_guiDecodes = 0;

void BM_ApplySummary(benchmark::State& bench)
{
    const BigResult r = bigResult();
    double total = 0;
    for (auto _ : bench) {
        // A new state for each pass, so no pass finds hashes or groups that an earlier one stored.
        AppState state;
        state.setPhotos(ownCopy(r.photos));
        SmartCleanupOrchestrator orchestrator;
        const auto start = Clock::now();
        SmartCleanupController::applySummary(state, r.summary, orchestrator);
        total += msSince(start);
    }
    // Averages the time taken around applySummary alone. The benchmark's own figure also contains
    // the setup of the state in each pass.
    g_applyMs = total / double(bench.iterations());
}
BENCHMARK(BM_ApplySummary)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CleanAllWithRefresh(benchmark::State& bench)
{
    const BigResult r = bigResult();
    double total = 0;
    for (auto _ : bench) {
        AppState state;
        state.setPhotos(ownCopy(r.photos));
        SmartCleanupOrchestrator orchestrator;
        // Stores the summary that the marking below reads back from the state, so it has to come
        // first.
        SmartCleanupController::applySummary(state, r.summary, orchestrator);
        // Shown before the clock starts: the figure is about refreshing an existing sidebar and
        // browser, not about creating them.
        const bench::ShownBrowserAndSidebar shown(state);
        const auto start = Clock::now();
        g_cleanAllMarked =
            SmartCleanupController::markAllRecommended(state, *state.cleanupSummary()).size();
        // Belongs to the measured time, because refreshes and repaints that were merely queued by
        // the marking are carried out here.
        QApplication::processEvents();
        total += msSince(start);
    }
    g_cleanAllMs = total / double(bench.iterations());
}
BENCHMARK(BM_CleanAllWithRefresh)->Unit(benchmark::kMillisecond)->Iterations(3);

// Counts the decodes asked of it on the GUI thread (there should be none) and answers with a
// flat picture.
class CountingThumbnails final : public ThumbnailSource {
public:
    std::optional<QImage> quickImage(const ThumbnailSubject&, int pixels, std::stop_token) override
    {
        // The application object lives on the GUI thread, so comparing with its thread tells
        // whether the caller is blocking the interface.
        if (QThread::currentThread() == qApp->thread())
            ++onGuiThread;
        QImage image(pixels, pixels * 3 / 4, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
    std::optional<QImage> highQualityImage(const QString&, int, std::stop_token) override
    {
        // No better image is offered, so the quick answer is all the view gets from this source.
        return std::nullopt;
    }
    // Atomic because images may be asked for from several threads at once.
    std::atomic<int> onGuiThread = 0;
};

void BM_CategoryReview(benchmark::State& bench)
{
    const BigResult r = bigResult();
    AppState state;
    state.setPhotos(ownCopy(r.photos));
    state.setCleanupSummary(r.summary);
    // Kept here as well as handed to the view, so that its counter can be read at the end.
    auto source = std::make_shared<CountingThumbnails>();
    CategoryReviewView view(state, {source, {}});
    view.resize(1280, 900);
    view.show();
    // Lets the showing and layout take effect before the viewport's size and the scroll range are
    // used.
    QApplication::processEvents();
    SectionedPhotoGridView* grid = view.grid();
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    int page = 0;
    for (auto _ : bench) {
        const auto start = Clock::now();
        // Large steps with a wraparound land on distant places, so pages are seldom reused from
        // the previous paint. With a maximum of 100,000, page 1 is at 7,919 and page 13 at 2,947.
        // The content must be taller than the viewport, as the remainder needs a maximum above
        // zero.
        grid->verticalScrollBar()->setValue((page++ * 7919) % grid->verticalScrollBar()->maximum());
        // Paints at once into the image, so the time covers the drawing itself instead of a
        // repaint that is only scheduled.
        grid->viewport()->render(&image);
        times.push_back(msSince(start));
        // Outside the measured time: pending work, such as thumbnails that have arrived, is
        // handled between two pages.
        QApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    // With 60 samples this is the 31st in ascending order, the upper of the two middle values.
    g_scrollMedianMs = times[times.size() / 2];
    g_scrollWorstMs = times.back();

    double worst = 0;
    // The slowest of four switches counts, each including the repaint that makes it visible.
    for (int i = 0; i < 4; ++i) {
        const auto start = Clock::now();
        view.toggleAll();
        grid->viewport()->render(&image);
        worst = std::max(worst, msSince(start));
    }
    g_toggleMs = worst;
    // Read last, so decodes caused by the switches count as well as those from scrolling.
    g_guiDecodes = source->onGuiThread;
}
// The number of iterations is also the number of scroll samples behind the median and the worst
// value.
BENCHMARK(BM_CategoryReview)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    const QString home = QDir::tempPath() + "/orvanta-bench-smart-cleanup-home";
    // Removes what an interrupted run may have left behind. The folder then stands in for the data
    // and cache homes, set before the application starts so that the paths looked up later fall
    // inside it.
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    ::setenv("XDG_DATA_HOME", QFile::encodeName(home).constData(), 1);
    ::setenv("XDG_CACHE_HOME", QFile::encodeName(home).constData(), 1);
    const int result = orvanta::bench::runGuiBenchmarks(argc, argv, [] {
        using namespace orvanta;
        // Nothing is printed for an analysis that was filtered out.
        if (g_analysis > 0) {
            std::printf("analysis of %d generated photos (%d items found):\n", libraryCount(),
                        g_found);
            std::printf("  duplicates: phase %.0f ms, alone %.0f ms\n", g_duplicatePhase,
                        g_duplicateAlone);
            std::printf("  blur scan:  phase %.0f ms, alone %.0f ms\n", g_blurPhase, g_blurAlone);
            std::printf("  similar:    phase %.0f ms, alone %.0f ms\n", g_similarPhase,
                        g_similarAlone);
            const double alone = g_duplicateAlone + g_blurAlone + g_similarAlone;
            // The ratio needs the runs alone as well; if they were filtered out their sum is 0 and
            // the division is skipped.
            if (alone > 0)
                std::printf("  whole analysis %.0f ms, sum of the runs alone %.0f ms, ratio %.2f "
                            "(target <= 1.10)\n",
                            g_analysis, alone, g_analysis / alone);
            std::printf("  longest GUI stall during the analysis %.1f ms (target < 16 ms)\n",
                        g_analysisStall);
        }
        std::printf("synthetic state of %d photos and %d groups:\n", kItems, kGroups);
        if (g_applyMs > 0)
            std::printf("  applySummary of %d hashes and %d groups: %.1f ms (target < 50 ms)\n",
                        kItems, kGroups, g_applyMs);
        if (g_cleanAllMs > 0)
            std::printf("  Clean All over %d items (%lld marked) with sidebar and browser "
                        "refresh: %.1f ms (target < 200 ms)\n",
                        kItems, static_cast<long long>(g_cleanAllMarked), g_cleanAllMs);
        if (g_scrollWorstMs > 0)
            std::printf("  category review of %d items: scroll paint median %.2f ms, worst %.2f "
                        "ms (target < 16 ms); decodes on the GUI thread %d (target 0); "
                        "Collapse/Expand All worst %.2f ms (target < 16 ms)\n",
                        kItems, g_scrollMedianMs, g_scrollWorstMs, g_guiDecodes, g_toggleMs);
    });
    // The result is held back until the temporary home is gone, then becomes the exit code.
    QDir(home).removeRecursively();
    return result;
}

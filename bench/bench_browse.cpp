// The photo browser over 100,000 photos (records over 300 generated JPEGs, as a restored session
// lists them), grid at 120 points in a 1280 × 900 window, offscreen: the paint of the visible
// page while the whole list scrolls by, half a page per 16 ms frame; the longest time the GUI
// thread spent on one event meanwhile; decodes made on the GUI thread; the memory the scroll
// left behind; and filter keystrokes over the 100,000 names. Then an import of 446 photos of
// their own files, listed in batches while the browser shows: how soon the first screen of
// thumbnails fills, and how soon a page reached by a jump fills while the rest still loads.
#include "harness/counting_thumbnails.h"
#include "harness/measure.h"
#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"
#include "platform/image_io.h"
#include "sources/thumbnail_cache.h"
#include "state/app_state.h"
#include "support/fixtures.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/photo_browser_view.h"
#include "ui/browse/photo_filter_proxy.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/browse/thumbnail_source.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace orvanta {
namespace {

using bench::msSince;
using bench::percentile;
using bench::residentMiB;
using bench::threadCpuMs;

// The summary prints this count as fixed text ("100,000"), so a change here needs the same change
// there.
constexpr int kPhotos = 100'000;
// Each file stands behind many photos: photo i shows file i % 300, so 100,000 photos give 333 or
// 334 to a file, each photo with an id of its own.
constexpr int kFiles = 300;
constexpr double kFrameMs = 16;
constexpr double kPaintTargetMs = 16;
constexpr double kStallTargetMs = 16;
constexpr double kFilterTargetMs = 50;
constexpr int kImported = 446;
constexpr int kImportBatch = 50;
constexpr double kFirstPageTargetMs = 1000;

// The benchmarks write their results here and printSummary reads them at the end. A count still at
// zero (frames, loadedTiles, keystrokes, firstPageTiles) means that its benchmark did not run, and
// its part of the summary is left out.
struct Figures {
    int frames = 0;
    double paintMedianMs = 0;
    double paintP99Ms = 0;
    double paintMaxMs = 0;
    double longestStallMs = 0;
    long decodes = 0;
    long guiThreadDecodes = 0;
    double growthMiB = 0;
    double growthBoundMiB = 0;
    double filterMedianMs = 0;
    double filterMaxMs = 0;
    int keystrokes = 0;
    double loadedPaintMedianMs = 0;
    double loadedPaintCpuMs = 0;
    double loadedPaintCpuMinMs = 0;
    double paintCpuMedianMs = 0;
    double paintCpuP99Ms = 0;
    double filterCpuMedianMs = 0;
    double filterCpuMaxMs = 0;
    int loadedTiles = 0;
    double importListedMs = 0;
    double firstPageMs = 0;
    double jumpPageMs = 0;
    int firstPageTiles = 0;
    long firstPageDecodes = 0;
    long jumpPageDecodes = 0;
    int jumpPageTiles = 0;
} g;

// Built on the first call and then shared, so the cost of writing 300 JPEGs and 100,000 records is
// paid once per process, by whichever benchmark asks first.
const PhotoList& photos()
{
    static const PhotoList list = [] {
        const QString folder = bench::scratchFolder("browse");
        const QSize shapes[] = {{1200, 900}, {900, 1200}, {1000, 1000}, {1600, 600}, {675, 1200}};
        QStringList paths;
        for (int i = 0; i < kFiles; ++i) {
            const QSize shape = shapes[i % std::size(shapes)];
            const QString path = folder + QStringLiteral("/source_%1.jpg").arg(i);
            if (!test::writeJpeg(path, test::patternImage(shape.width(), shape.height(), i), {},
                                 85)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                std::exit(1);
            }
            paths.append(path);
        }
        PhotoList result;
        result.reserve(kPhotos);
        const QDateTime start(QDate(2015, 1, 1), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < kPhotos; ++i) {
            const int file = i % kFiles;
            // Has to pick the shape by the same rule as the loop that wrote the files, or a
            // record's proportions would no longer match its picture. Photo 301 shows file 1,
            // which is 900 x 1200, and is recorded as 3600 x 4800.
            const QSize shape = shapes[file % std::size(shapes)];
            PhotoItem item;
            item.id = QStringLiteral("photo-%1").arg(i);
            // Three naming styles give the filter something to tell apart: of every five photos
            // three are IMG_, one DSC_ and one PXL_. Photo 3 becomes DSC_00003.JPG, photo 4
            // PXL_20240004_000004.jpg and photo 12 IMG_00012.jpg. Five digits suffice because the
            // last index is 99,999.
            if (i % 5 == 3)
                item.fileName = QStringLiteral("DSC_%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
            else if (i % 5 == 4)
                item.fileName = QStringLiteral("PXL_2024%1_%2.jpg")
                                    .arg(i % 1231, 4, 10, QLatin1Char('0'))
                                    .arg(i, 6, 10, QLatin1Char('0'));
            else
                item.fileName = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
            item.fileURL = QUrl::fromLocalFile(paths[file]);
            item.mediaType = PhotoItem::MediaType::image;
            // The record claims four times the file's width and height, as a camera's photo would
            // have, while the file stays small and quick to write. 1200 x 900 is listed as 4800 x
            // 3600, with the proportions kept.
            item.pixelWidth = shape.width() * 4;
            item.pixelHeight = shape.height() * 4;
            item.fileSize = 2'000'000 + (i % 997) * 3'000;
            // Photos lie 25 minutes apart, so the list spans about 1,736 days and its dates rise
            // with the index.
            item.creationDate = start.addSecs(static_cast<qint64>(i) * 1500);
            result.append(item);
        }
        return result;
    }();
    return list;
}

// 446 photos of 446 files of a few megapixels each, as a camera folder holds them.
const PhotoList& importedPhotos()
{
    static const PhotoList list = [] {
        const QString folder = bench::scratchFolder("browse-import");
        PhotoList result;
        const QDateTime start(QDate(2023, 6, 1), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < kImported; ++i) {
            // Every fourth photo, from the second on (1, 5, 9 and so forth), is upright.
            const QSize shape = i % 4 == 1 ? QSize(1800, 2400) : QSize(2400, 1800);
            const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(5000 + i);
            // A file that already exists is kept as it is, so a change to the shapes, the pattern
            // or the quality shows only after the old files are deleted.
            if (!QFile::exists(path) &&
                !test::writeJpeg(path, test::patternImage(shape.width(), shape.height(), i), {},
                                 85)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                std::exit(1);
            }
            PhotoItem item;
            item.id = QStringLiteral("import-%1").arg(i);
            item.fileName = QFileInfo(path).fileName();
            item.fileURL = QUrl::fromLocalFile(path);
            item.mediaType = PhotoItem::MediaType::image;
            item.pixelWidth = shape.width();
            item.pixelHeight = shape.height();
            item.fileSize = QFileInfo(path).size();
            item.creationDate = start.addSecs(static_cast<qint64>(i) * 90);
            result.append(item);
        }
        return result;
    }();
    return list;
}

// One browser window with a state and a counting thumbnail source of its own, so decode counts
// start at zero with each instance. The thumbnail cache and the requester's pool are shared by the
// whole process; a benchmark that needs a cold start clears the cache before it makes one of
// these.
struct BrowserUnderTest {
    explicit BrowserUnderTest(const PhotoList& list = photos())
    {
        // The list goes in before the browser exists, so the view opens on the full list and does
        // not have to take it in as a later change.
        state.setPhotos(list);
        PhotoBrowserServices services;
        services.tileThumbnails = source;
        browser = std::make_unique<PhotoBrowserView>(state, services);
        browser->resize(1280, 900);
        browser->show();
        QApplication::processEvents();
    }
    ~BrowserUnderTest()
    {
        // The order matters: the view goes first so that it asks for nothing more, then the
        // running decodes finish, then the events they posted are handled while state and source
        // still exist. Otherwise leftover work would run into the next benchmark's figures.
        browser.reset();
        ThumbnailRequester::pool().waitForDone();
        QApplication::processEvents();
    }

    // Lets the event loop run for `ms`, sleeping while there is nothing to do (a loop of
    // processEvents would spin and take a core from the decoders).
    void runFor(double ms)
    {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Until every tile in view shows its thumbnail (30 s at most; false then).
    bool waitForPage(int stepMs = 20)
    {
        // Returns true once one check finds an image for every visible row. The first check comes
        // after a full step, so a measured wait is never shorter than stepMs and is only as fine
        // as it; the timed callers therefore pass 5. With no visible rows it returns true after
        // the first step.
        MasonryPhotoView* grid = browser->grid();
        const QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired()) {
            runFor(stepMs);
            bool loaded = true;
            // The visible rows are asked for anew at each check, since the layout may change while
            // the event loop runs.
            for (int row : grid->visibleRows())
                loaded &= !browser->tileRequester()->image(grid->idOfRow(row)).isNull();
            if (loaded)
                return true;
        }
        return false;
    }

    AppState state;
    std::shared_ptr<bench::CountingThumbnailSource> source =
        std::make_shared<bench::CountingThumbnailSource>();
    std::unique_ptr<PhotoBrowserView> browser;
};

// Starts from an empty cache, loads the first page, takes the baselines, scrolls to the end, then
// lets everything come to rest before it reads the memory again.
void BM_ScrollTheWholeGrid(benchmark::State& run)
{
    for (auto _ : run) {
        ThumbnailCache::shared().clearAll();
        BrowserUnderTest screen;
        MasonryPhotoView* grid = screen.browser->grid();
        // The first page as the user sees it, all loaded.
        screen.waitForPage();
        // Read after the first page has loaded, so the growth holds what the scroll added and not
        // the cost of opening the window.
        const double before = residentMiB();
        const long decodesBefore = screen.source->decodes;
        // Stalls count from here, which leaves out building the window over the full list. The
        // longest one is read right after the last frame, before the waiting begins.
        bench::GuiStalls::reset();

        std::vector<double> paints;
        std::vector<double> paintCpu;
        QScrollBar* bar = grid->verticalScrollBar();
        // At least 1, or a viewport of no height would keep the loop at the same value for ever.
        const int step = std::max(1, grid->viewport()->height() / 2);
        // The step is cut off at the maximum, so the last frame lands exactly on the end and the
        // test below can stop the loop. With a step of 400 and a maximum of 1000 the frames are at
        // 0, 400, 800 and 1000. A list that fits on one page gives a single frame.
        for (int value = 0;; value = std::min(value + step, bar->maximum())) {
            bar->setValue(value);
            const auto start = std::chrono::steady_clock::now();
            const double cpu = threadCpuMs();
            // repaint() paints before it returns, where update() would only queue the paint and
            // the clock would miss it. Wall time and the thread's CPU time are both kept, because
            // on a busy machine the first also holds waits for a core.
            grid->viewport()->repaint();
            paints.push_back(msSince(start));
            paintCpu.push_back(threadCpuMs() - cpu);
            // Gives the event loop its turn, so finished thumbnails arrive during the scroll. The
            // pause comes on top of the paint: a paint of 3 ms makes a frame of about 19 ms.
            screen.runFor(kFrameMs);
            if (value == bar->maximum())
                break;
        }
        g.longestStallMs = bench::GuiStalls::longestMs();
        // The scroll has stopped: what is left once the last page has loaded and loads rested.
        screen.waitForPage();
        // Waits half a second beyond the requester's trim delay, and then for the global pool, so
        // the reading below is of memory at rest.
        screen.runFor(ThumbnailRequester::trimDelay.count() + 500);
        QThreadPool::globalInstance()->waitForDone();
        const double after = residentMiB();

        g.frames = static_cast<int>(paints.size());
        g.paintMedianMs = percentile(paints, 0.5);
        g.paintP99Ms = percentile(paints, 0.99);
        g.paintMaxMs = percentile(paints, 1.0);
        g.paintCpuMedianMs = percentile(paintCpu, 0.5);
        g.paintCpuP99Ms = percentile(paintCpu, 0.99);
        g.decodes = screen.source->decodes - decodesBefore;
        g.guiThreadDecodes = screen.source->guiThreadDecodes;
        g.growthMiB = after - before;
        const int pixels = grid->requestPixels();
        // Counts each ticket as a square of requestPixels a side at 4 bytes a pixel. For example,
        // 100 tickets at 240 pixels make 100 x 240 x 240 x 4 bytes, or 22.0 MiB, which is added to
        // the cache's own limit. The conversion to double comes first, so the product cannot
        // overflow an int.
        const double page = screen.browser->tileRequester()->ticketCount() * double(pixels) *
                            pixels * 4 / (1024.0 * 1024.0);
        g.growthBoundMiB = ThumbnailCache::maxMemoryBytes / (1024.0 * 1024.0) + page;
    }
    run.counters["paint_median_ms"] = g.paintMedianMs;
    run.counters["paint_p99_ms"] = g.paintP99Ms;
    run.counters["longest_stall_ms"] = g.longestStallMs;
    run.counters["gui_thread_decodes"] = static_cast<double>(g.guiThreadDecodes);
    run.counters["growth_MiB"] = g.growthMiB;
}
// A single pass, as it covers the whole list. Each pass assigns g afresh, so with more of them
// only the last would be reported.
BENCHMARK(BM_ScrollTheWholeGrid)->Unit(benchmark::kSecond)->Iterations(1);

// The paint alone: the first page with every thumbnail loaded, painted again and again.
void BM_PaintALoadedPage(benchmark::State& run)
{
    // Made once, outside the loop. No event loop runs between the paints, so nothing but the
    // repaint falls into the figures.
    BrowserUnderTest screen;
    MasonryPhotoView* grid = screen.browser->grid();
    screen.waitForPage();
    std::vector<double> paints;
    std::vector<double> cpu;
    for (auto _ : run) {
        const auto start = std::chrono::steady_clock::now();
        const double began = threadCpuMs();
        grid->viewport()->repaint();
        paints.push_back(msSince(start));
        cpu.push_back(threadCpuMs() - began);
    }
    g.loadedPaintMedianMs = percentile(paints, 0.5);
    g.loadedPaintCpuMs = percentile(cpu, 0.5);
    // The least CPU time is the paint with the least disturbance. min_element needs at least one
    // sample, which the fixed iteration count provides.
    g.loadedPaintCpuMinMs = *std::min_element(cpu.begin(), cpu.end());
    g.loadedTiles = static_cast<int>(grid->visibleRows().size());
    run.counters["paint_median_ms"] = g.loadedPaintMedianMs;
}
BENCHMARK(BM_PaintALoadedPage)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_FilterKeystrokes(benchmark::State& run)
{
    // Typing narrows the list, deleting widens it again, and the empty text brings back all the
    // names. The names that begin with the typed text go from 60,000 for IMG_ to 6,000 for IMG_0,
    // 600 for IMG_01 and 60 for IMG_012. 23 texts in 3 passes make 69 keystrokes.
    const QStringList typed = {"I",        "IM",     "IMG",   "IMG_", "IMG_0", "IMG_01",
                               "IMG_012",  "IMG_01", "IMG_0", "IMG_", "IMG",   "IM",
                               "I",        "",       "p",     "px",   "pxl",   "pxl_",
                               "pxl_2024", "pxl",    "",      ".jpg", ""};
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (auto _ : run) {
        // A new window for each pass, with 200 ms to settle. The time the harness reports for an
        // iteration includes this and the pauses between keys; the keystroke's own cost is in the
        // counters.
        BrowserUnderTest screen;
        screen.runFor(200);
        MasonryPhotoView* grid = screen.browser->grid();
        for (const QString& text : typed) {
            const auto start = std::chrono::steady_clock::now();
            const double cpu = threadCpuMs();
            screen.browser->setFilterText(text);
            // Inside the timing, so the figure runs from the key to the painted result.
            grid->viewport()->repaint();
            times.push_back(msSince(start));
            cpuTimes.push_back(threadCpuMs() - cpu);
            screen.runFor(kFrameMs);
        }
    }
    g.keystrokes = static_cast<int>(times.size());
    g.filterMedianMs = percentile(times, 0.5);
    g.filterMaxMs = percentile(times, 1.0);
    g.filterCpuMedianMs = percentile(cpuTimes, 0.5);
    g.filterCpuMaxMs = percentile(cpuTimes, 1.0);
    run.counters["keystroke_median_ms"] = g.filterMedianMs;
    run.counters["keystroke_max_ms"] = g.filterMaxMs;
}
BENCHMARK(BM_FilterKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(3);

// An import as the user sees it: the browser shows while the photos are listed in batches, the
// first screen of thumbnails fills; then a jump to the middle of the list before the tiles
// around the first screen have all loaded.
void BM_FirstPageAfterImport(benchmark::State& run)
{
    // Fetched before the loop, so writing the files is not part of any measured time.
    const PhotoList& imported = importedPhotos();
    for (auto _ : run) {
        ThumbnailCache::shared().clearAll();
        // The explicit empty list is needed, as the default argument would load all 100,000
        // photos. The braces matter too: with PhotoList() the line would declare a function.
        BrowserUnderTest screen(PhotoList{});
        MasonryPhotoView* grid = screen.browser->grid();
        const auto start = std::chrono::steady_clock::now();
        // 446 photos make nine batches, the last of 46, since mid() stops at the end of the list.
        // With 40 ms of event loop after each, the listing takes at least 360 ms, during which
        // thumbnails can already load.
        for (qsizetype i = 0; i < imported.size(); i += kImportBatch) {
            screen.state.addPhotos(imported.mid(i, kImportBatch));
            screen.runFor(40);
        }
        g.importListedMs = msSince(start);
        // The first page is timed from the end of the listing, so whatever loaded between the
        // batches shortens this figure.
        const auto listed = std::chrono::steady_clock::now();
        if (!screen.waitForPage(5))
            run.SkipWithError("the first page never filled");
        g.firstPageMs = msSince(listed);
        // The source is new with this screen, so this is every decode since the window opened,
        // including those for tiles out of view and those made while listing.
        g.firstPageDecodes = screen.source->decodes;
        g.firstPageTiles = static_cast<int>(grid->visibleRows().size());

        QScrollBar* bar = grid->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const auto jumped = std::chrono::steady_clock::now();
        if (!screen.waitForPage(5))
            run.SkipWithError("the page after the jump never filled");
        g.jumpPageMs = msSince(jumped);
        g.jumpPageDecodes = screen.source->decodes - g.firstPageDecodes;
        g.jumpPageTiles = static_cast<int>(grid->visibleRows().size());
    }
    run.counters["first_page_ms"] = g.firstPageMs;
    run.counters["jump_page_ms"] = g.jumpPageMs;
}
// Three passes, each from a cleared cache; g keeps the last one, as the summary says.
BENCHMARK(BM_FirstPageAfterImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void printSummary()
{
    if (g.frames > 0) {
        std::printf("scroll through 100,000 photos, grid at 120 pt in 1280 x 900, %d frames:\n",
                    g.frames);
        // The ratio is target over measured: a median of 4 ms against 16 gives 4.0x, and a value
        // below 1 means the target was missed. The floor of 1e-6 keeps a zero time from dividing
        // by zero.
        std::printf("  paint of the visible page: median %.2f ms, p99 %.2f ms, max %.2f ms "
                    "(target < %.0f ms; median %.1fx, p99 %.1fx under it)\n",
                    g.paintMedianMs, g.paintP99Ms, g.paintMaxMs, kPaintTargetMs,
                    kPaintTargetMs / std::max(g.paintMedianMs, 1e-6),
                    kPaintTargetMs / std::max(g.paintP99Ms, 1e-6));
        std::printf("  the same in CPU time of the GUI thread: median %.2f ms, p99 %.2f ms\n",
                    g.paintCpuMedianMs, g.paintCpuP99Ms);
        std::printf("  longest GUI-thread stall: %.2f ms (target < %.0f ms, %.1fx under it)\n",
                    g.longestStallMs, kStallTargetMs,
                    kStallTargetMs / std::max(g.longestStallMs, 1e-6));
        std::printf("  decodes on the GUI thread: %ld of %ld (target 0)\n", g.guiThreadDecodes,
                    g.decodes);
        // The 128 MiB is fixed text while the bound is computed from maxMemoryBytes, so the
        // wording has to follow if that constant changes.
        std::printf("  memory growth after the scroll: %.1f MiB (bound %.1f MiB: the cache's "
                    "128 MiB plus the visible page)\n",
                    g.growthMiB, g.growthBoundMiB);
    }
    if (g.loadedTiles > 0)
        std::printf("paint of a page of %d loaded tiles, repeated: median %.2f ms (target < %.0f "
                    "ms, %.1fx under it)\n",
                    g.loadedTiles, g.loadedPaintMedianMs, kPaintTargetMs,
                    kPaintTargetMs / std::max(g.loadedPaintMedianMs, 1e-6));
    if (g.loadedTiles > 0)
        std::printf("  in CPU time: median %.2f ms, least %.2f ms\n", g.loadedPaintCpuMs,
                    g.loadedPaintCpuMinMs);
    if (g.keystrokes > 0)
        std::printf("filter keystroke over 100,000 names (filter, layout, paint), %d keystrokes: "
                    "median %.2f ms, max %.2f ms (target < %.0f ms, max %.1fx under it)\n",
                    g.keystrokes, g.filterMedianMs, g.filterMaxMs, kFilterTargetMs,
                    kFilterTargetMs / std::max(g.filterMaxMs, 1e-6));
    if (g.keystrokes > 0)
        std::printf("  in CPU time: median %.2f ms, max %.2f ms\n", g.filterCpuMedianMs,
                    g.filterCpuMaxMs);
    if (g.firstPageTiles > 0) {
        std::printf("import of %d photos listed in batches of %d over %.0f ms, grid at 120 pt in "
                    "1280 x 900 (last of 3 runs):\n",
                    kImported, kImportBatch, g.importListedMs);
        // The first page is the figure a busy machine moves most: say how busy it was.
        double load[3] = {0, 0, 0};
        // getloadavg returns how many averages it filled in, or -1 on failure. The line is printed
        // only when all three came back, though it shows just the first.
        if (getloadavg(load, 3) == 3)
            std::printf("  machine load meanwhile: %.1f over the last minute on %d cores\n",
                        load[0], QThread::idealThreadCount());
        std::printf("  first screen of %d thumbnails filled %.0f ms after the last batch "
                    "(target < %.0f ms), after %ld decodes\n",
                    g.firstPageTiles, g.firstPageMs, kFirstPageTargetMs, g.firstPageDecodes);
        std::printf("  a jump to the middle: its screen of %d thumbnails filled in %.0f ms, after "
                    "%ld more decodes\n",
                    g.jumpPageTiles, g.jumpPageMs, g.jumpPageDecodes);
    }
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    // The state reads its history from the data folder: keep the benchmark away from the user's.
    orvanta::bench::isolateUserFolders("browse");
    // As the application runs its decoders: one thread each, side by side on the pools.
    orvanta::ImageIo::setThreadsPerDecode(1);
    // Both calls above have to come before this one, which runs the benchmarks: every AppState is
    // created and every decode started from in there. The summary is passed along to be printed
    // from the figures the benchmarks leave in g.
    return orvanta::bench::runGuiBenchmarks(argc, argv, orvanta::printSummary);
}

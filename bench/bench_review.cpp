// The one-by-one, face-to-face and swipe reviews over 50,000 photos in 20,000 groups whose files
// are generated 12-megapixel JPEGs: a key held down across 200 photos in each mode (handling and
// repaint of every press, loads running at once, memory growth), and a swipe Keep onto a card
// whose picture was loaded ahead. The reviews have no peer tool; the figures stand beside their
// targets.
#include "harness/measure.h"
#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"
#include "platform/image_io.h"
#include "state/app_state.h"
#include "support/fixtures.h"
#include "ui/kit/animations.h"
#include "ui/review/face_to_face_view.h"
#include "ui/review/one_by_one_view.h"
#include "ui/review/preview_loader.h"
#include "ui/review/swipe_mode_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QThread>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace orvanta {
namespace {

using bench::residentMiB;
using bench::threadCpuMs;

constexpr int kPhotos = 50'000;
constexpr int kGroups = 20'000;
// The 50,000 photos share these six files: photo i shows file i % 6. Group members are consecutive
// photos, at most three, so no group shows the same file twice.
constexpr int kFiles = 6;
constexpr int kPresses = 200;
constexpr int kRepeatMs = 33; // a held key repeats about 30 times a second

// Atomic because the fetcher may run on loader threads as well as on the GUI thread. Both add up
// over all modes, warm-up presses included.
std::atomic<int> g_decodes{0};
std::atomic<int> g_guiDecodes{0};

// The plain times are wall clock and the cpu ones count only the GUI thread's own work, so a gap
// between them means the thread was waiting or was not scheduled. The growth can be negative when
// memory shrinks during the run.
struct HoldFigures {
    double medianMs = 0;
    double maxMs = 0;
    double cpuMedianMs = 0;
    double cpuMaxMs = 0;
    int peakRunning = 0;
    bool moreThanOneWaiting = false;
    double growthMiB = 0;
    double longestStallMs = 0;
};
HoldFigures g_oneByOne, g_faceToFace, g_swipe;
double g_keepStallMs = 0, g_keepPaintMs = 0, g_keepCpuMs = 0;
bool g_keepHit = false;

// Runs the event loop for about the given time. At least one pass is made even for 0 ms, and the
// clock is read only after a pass, so it may overrun a little. The 1 ms sleep leaves the processor
// to the loading threads instead of spinning.
void pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    } while (timer.elapsed() < ms);
}

// The condition is tested before pumping, so one that already holds costs no time. The limit keeps
// a load that never ends from hanging the run, and the last call tells whether the condition held
// in the end.
bool pumpUntil(const std::function<bool()>& done, int ms = 60'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        pump(5);
    return done();
}

// The real loading of a mode, counting decodes and those made on the GUI thread.
PreviewFetcher countingFetcher(PhotoLibraryService& library)
{
    // The library is captured by reference and must outlive the fetcher. The count goes up before
    // the fetch, so loads that are stopped midway are counted too. The stop token is passed on so
    // that a load can still be cancelled.
    return [&library](const PreviewJob& job, std::stop_token stop) {
        ++g_decodes;
        if (QThread::currentThread() == qApp->thread())
            ++g_guiDecodes;
        return PreviewLoader::fetch(job, library, stop);
    };
}

const QStringList& files()
{
    // The static is filled on the first call, and later calls return the same list. That first
    // call comes from load(), before anything is timed, so writing the JPEGs does not touch the
    // figures.
    static const QStringList paths = [] {
        QStringList made;
        const QString folder = bench::scratchFolder("review");
        for (int f = 0; f < kFiles; ++f) {
            const QString path = folder + QStringLiteral("/IMG_%1.JPG").arg(f);
            test::ExifFields exif = test::cameraExif();
            // Gives the files ISO values from 100 to 600, so their metadata differs as well as
            // their pictures.
            exif.isoSpeedRatings = {100 * (f + 1)};
            if (!test::writeJpeg(path, test::patternImage(4000, 3000, f), exif, 85))
                std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            // The path is added even after a failed write: load() indexes the list by i % kFiles
            // and relies on six entries.
            made.append(path);
        }
        return made;
    }();
    return paths;
}

// 20,000 groups over the 50,000 photos: 10,000 of two and 10,000 of three.
void load(AppState& state)
{
    PhotoList photos;
    photos.reserve(kPhotos);
    for (int i = 0; i < kPhotos; ++i) {
        PhotoItem item;
        item.id = QStringLiteral("photo-%1").arg(i);
        item.fileURL = QUrl::fromLocalFile(files().at(i % kFiles));
        item.fileName = QStringLiteral("IMG_%1.JPG").arg(i);
        // Sizes from 4,000,000 to 6,999,999 bytes, stated on the item and not read from the file;
        // photo 1 gets 4,007,919. The pixel size below does match the generated images.
        item.fileSize = 4'000'000 + (i * 7919) % 3'000'000;
        item.pixelWidth = 4000;
        item.pixelHeight = 3000;
        item.mediaType = PhotoItem::MediaType::image;
        photos.append(item);
    }
    state.addPhotos(photos);
    GroupList groups;
    groups.reserve(kGroups);
    int next = 0;
    for (int g = 0; g < kGroups; ++g) {
        PhotoGroup group;
        group.id = QStringLiteral("group-%1").arg(g);
        group.similarityScore = 0.85 + (g % 15) / 100.0;
        const int size = g % 2 == 0 ? 2 : 3;
        for (int m = 0; m < size; ++m)
            group.photos.append(photos.at(next++));
        // Every group has at least two photos, so first() has something to return.
        group.bestPhotoID = group.photos.first().id;
        groups.append(group);
    }
    state.setGroups(groups);
}

// Holds `key` down over 200 presses: each press is handled and the window repainted at once,
// while the loads of earlier presses go on between the repeats.
HoldFigures hold(QWidget& view, int key, const std::function<bool()>& idle,
                 const std::function<bool()>& moreThanOneWaiting)
{
    HoldFigures figures;
    // A few presses first, so that fonts, pools and decoders are warm before anything counts.
    for (int i = 0; i < 20; ++i) {
        // The last argument marks the press as an auto-repeat, as from a key held down.
        // sendEvent() delivers it to the view directly and returns once it is handled, so no
        // keyboard focus is needed.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&view, &press);
        pump(kRepeatMs);
    }
    // The baseline is taken with no load running, and the same wait comes before the second
    // reading, so the two can be compared.
    pumpUntil(idle);
    // Returns freed heap memory to the system, so that the resident size follows what is still in
    // use and not what the allocator holds back.
    malloc_trim(0);
    const double before = residentMiB();
    // Both records are cleared after the warm-up, so the peak and the longest stall belong to the
    // counted presses.
    PreviewLoader::resetPeak();
    bench::GuiStalls::reset();
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (int i = 0; i < kPresses; ++i) {
        const double cpuStart = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&view, &press);
        // repaint() paints before it returns, whereas update() would only queue a paint that falls
        // outside the timed span.
        view.window()->repaint();
        times.push_back(bench::msSince(start));
        cpuTimes.push_back(threadCpuMs() - cpuStart);
        // Both times are already stored here, so the optional trace does not add to the press it
        // reports.
        if (qEnvironmentVariableIsSet("ORVANTA_BENCH_TRACE") && cpuTimes.back() > 16)
            std::fprintf(stderr, "press %d: %.1f ms CPU\n", i, cpuTimes.back());
        figures.moreThanOneWaiting = figures.moreThanOneWaiting || moreThanOneWaiting();
        // Pictures that finish loading are taken in here, between presses. That work is left out
        // of the press times but is covered by the stall figure.
        pump(kRepeatMs);
    }
    // Read before the final wait, so the settling afterwards counts neither as a stall nor towards
    // the peak.
    figures.longestStallMs = bench::GuiStalls::longestMs();
    figures.peakRunning = PreviewLoader::peakRunningFetches();
    pumpUntil(idle);
    // Gives work still queued after the last load time to run before memory is read.
    pump(300);
    malloc_trim(0);
    figures.growthMiB = residentMiB() - before;
    std::sort(times.begin(), times.end());
    // With 200 presses this is the 101st smallest time.
    figures.medianMs = times.at(times.size() / 2);
    figures.maxMs = times.back();
    std::sort(cpuTimes.begin(), cpuTimes.end());
    figures.cpuMedianMs = cpuTimes.at(cpuTimes.size() / 2);
    figures.cpuMaxMs = cpuTimes.back();
    return figures;
}

void BM_HoldDownInOneByOne(benchmark::State& st)
{
    for (auto _ : st) {
        AppState state;
        load(state);
        OneByOneView view(state, nullptr, countingFetcher(reviewServices::oneByOneLibrary()));
        view.resize(1280, 900);
        view.show();
        // Waits for the first picture, so the hold starts on a view that is fully shown.
        pumpUntil([&] { return view.isPreviewReady(); });
        g_oneByOne = hold(
            view, Qt::Key_Down, [&] { return !view.previewLoader()->isRunning(); },
            [] { return false; });
    }
}
BENCHMARK(BM_HoldDownInOneByOne)->Unit(benchmark::kSecond)->Iterations(1);

void BM_HoldDownInFaceToFace(benchmark::State& st)
{
    using Side = FaceToFaceView::Side;
    for (auto _ : st) {
        AppState state;
        load(state);
        FaceToFaceView view(state, nullptr, countingFetcher(reviewServices::faceToFaceLibrary()));
        view.resize(1280, 900);
        view.show();
        pumpUntil(
            [&] { return view.isPreviewReady(Side::left) && view.isPreviewReady(Side::right); });
        g_faceToFace = hold(
            view, Qt::Key_Down,
            [&] {
                // Each side has its own loader, and the view is idle only when both are. The peak
                // comes from PreviewLoader as a whole, so it covers the two together.
                return !view.previewLoader(Side::left)->isRunning() &&
                       !view.previewLoader(Side::right)->isRunning();
            },
            [] { return false; });
    }
}
BENCHMARK(BM_HoldDownInFaceToFace)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SwipeSkipsAndAKeepOntoAPreloadedCard(benchmark::State& st)
{
    for (auto _ : st) {
        AppState state;
        load(state);
        SwipeModeView view(state, nullptr, countingFetcher(reviewServices::cardImageLibrary()));
        view.resize(1280, 900);
        view.show();
        pumpUntil([&] { return view.hasCardImage(); });
        const auto idle = [&] {
            // Both the loader of the visible card and the one that works ahead must be at rest;
            // otherwise loads for coming cards would still move the memory reading.
            return !view.cardLoader()->isRunning() && !view.preloader()->isRunning();
        };
        g_swipe = hold(view, Qt::Key_Down, idle, [] { return false; });

        // The next card's picture is in the card cache: Keep, and time the advance onto it.
        pumpUntil([&] { return idle() && view.hasCardImage(); });
        pump(600);
        // Remembered before the Keep, so that the step can be recognised by the index going up by
        // exactly one.
        const qsizetype from = view.flatIndex();
        // Without the flight's frames the window below holds the step onto the card alone.
        Animations::setSpeedFactor(0);
        view.keep();
        // The card flies off for 0.25 s; what counts is the step onto the next card.
        pump(200);
        bench::GuiStalls::reset();
        const double cpuStart = threadCpuMs();
        pumpUntil([&] { return view.flatIndex() == from + 1; });
        // Read straight after the step with no events handled in between, so a picture that
        // arrives later does not pass for one loaded ahead.
        g_keepHit = view.hasCardImage();
        const auto start = std::chrono::steady_clock::now();
        view.window()->repaint();
        g_keepPaintMs = bench::msSince(start);
        // Covers the wait for the step, its polling and the repaint, so it can exceed the time of
        // the paint alone.
        g_keepCpuMs = threadCpuMs() - cpuStart;
        // The factor is set on the class and not on this view, so it is put back for whatever runs
        // next.
        Animations::setSpeedFactor(1);
        g_keepStallMs = bench::GuiStalls::longestMs();
    }
}
BENCHMARK(BM_SwipeSkipsAndAKeepOntoAPreloadedCard)->Unit(benchmark::kSecond)->Iterations(1);

void printHold(const char* mode, const char* key, const HoldFigures& f)
{
    std::printf("%s, %s held across %d photos (50,000 photos, 20,000 groups, 12-MP JPEGs):\n", mode,
                key, kPresses);
    // The factor is the target over the worst press: 8 ms prints 2.0x, and 32 ms prints 0.5x, a
    // miss. The lower bound of 0.001 avoids dividing by zero when the mode has not run.
    std::printf("  key handled and repainted: median %.2f ms, max %.2f ms (target < 16 ms, "
                "%.1fx under it)\n",
                f.medianMs, f.maxMs, 16.0 / std::max(f.maxMs, 0.001));
    std::printf("  the same in CPU time of the GUI thread: median %.2f ms, max %.2f ms\n",
                f.cpuMedianMs, f.cpuMaxMs);
    std::printf("  longest GUI-thread stall while held (pictures arriving included): %.2f ms\n",
                f.longestStallMs);
    std::printf("  loads running at once, all panes: peak %d (target <= 3)\n", f.peakRunning);
    std::printf("  memory growth once settled: %.1f MiB (target < 64 MiB)\n", f.growthMiB);
}

void printSummary()
{
    printHold("one by one", "Down", g_oneByOne);
    printHold("face to face", "Down", g_faceToFace);
    printHold("swipe", "Down (skip)", g_swipe);
    std::printf("swipe Keep onto the next card: picture from the card cache: %s; repaint %.2f ms; "
                "longest GUI-thread event of the step %.2f ms; GUI-thread CPU of the step and its "
                "paint %.2f ms (target < 16 ms)\n",
                g_keepHit ? "yes" : "no", g_keepPaintMs, g_keepStallMs, g_keepCpuMs);
    // These totals span the three benchmarks, with first pictures, warm-up presses and loads made
    // ahead included, so they exceed what the counted presses alone caused.
    std::printf("decodes: %d, on the GUI thread: %d (target 0); each pane keeps at most one load "
                "waiting by construction\n",
                g_decodes.load(), g_guiDecodes.load());
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    orvanta::bench::isolateUserFolders("review");
    // Set before the benchmarks start, so the same setting holds for every load they measure.
    orvanta::ImageIo::setThreadsPerDecode(1);
    return orvanta::bench::runGuiBenchmarks(argc, argv, orvanta::printSummary);
}

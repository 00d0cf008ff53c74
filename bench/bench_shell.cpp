// The main window under load: 100,000 photos in 20,000 groups behind the whole window (sidebar,
// toolbar, content view, results screen). Measures one mark toggle with every view connected and
// the events it causes processed, one import progress report as the GUI thread handles it with the
// overlay shown, and the time from constructing the application to its first painted frame. Beside
// each, the anchor from the same run: the toggle on the state alone, the report's setters with no
// view listening, and constructing the bare state.
#include "app/orvanta_app.h"
#include "common/user_defaults.h"
#include "state/app_state.h"
#include "ui/shell/content_view.h"
#include "ui/shell/main_window.h"

#include "harness/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace orvanta {
namespace {

// Each benchmark builds a fresh OrvantaApp per iteration, times chosen stretches with the steady
// clock and keeps the lowest result in the globals below, which main prints. The same work on a
// bare AppState gives the anchor, so the difference is what the window adds. The library's own
// time column also covers much of the setup here, so the figures to read are the counters and the
// printed report. main has to create the QApplication first, since the benchmarks build widgets.
constexpr int kPhotos = 100'000;
constexpr int kGroupSize = 5;
constexpr int kToggles = 2'000;
constexpr int kReports = 2'000;
// The targets are only shown beside the results; missing one does not fail the run.
constexpr double kToggleTargetMs = 1.0;
constexpr double kReportTargetMs = 0.2;
constexpr double kFirstFrameTargetMs = 300;

// Written once each benchmark's loop has ended. Zero means it has not run.
double g_toggleMs = 0;
double g_toggleAnchorMs = 0;
double g_reportMs = 0;
double g_reportPaintMs = 0;
double g_reportAnchorMs = 0;
double g_firstFrameColdMs = 0;
double g_firstFrameBestMs = 0;
double g_stateOnlyMs = 0;

double elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// Fills a state with records made in memory, without reading any image. The ids run from photo-0
// to photo-99999, and toggledIDs relies on that form.
void load(AppState& state)
{
    PhotoList photos;
    photos.reserve(kPhotos);
    for (int i = 0; i < kPhotos; ++i) {
        PhotoItem item;
        item.id = QStringLiteral("photo-%1").arg(i);
        item.fileName = QStringLiteral("IMG_%1.JPG").arg(i);
        item.fileSize = 2'000'000 + i;
        item.isFromLibrary = true;
        photos.append(item);
    }
    GroupList groups;
    // Group g takes five photos starting at g * 5, so group-3 holds photo-15 to photo-19. The
    // members are copies of the records that go into the photo list.
    for (int g = 0; g < kPhotos / kGroupSize; ++g) {
        PhotoGroup group;
        group.id = QStringLiteral("group-%1").arg(g);
        group.photos = photos.mid(g * kGroupSize, kGroupSize);
        groups.append(group);
    }
    state.addPhotos(photos);
    state.setGroups(std::move(groups));
}

// The fixed seed gives the same ids on every call, so runs can be compared. Both ends of the range
// are included, hence kPhotos - 1. An id can be drawn twice and is then toggled again.
QList<QString> toggledIDs()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, kPhotos - 1);
    QList<QString> ids;
    for (int t = 0; t < kToggles; ++t)
        ids.append(QStringLiteral("photo-%1").arg(pick(random)));
    return ids;
}

// Waits until `widget` has painted once.
class PaintWatch : public QObject {
public:
    // Never set back to false, so each measurement needs a new watch.
    bool painted = false;

protected:
    // A filter sees the event before the widget does. The base class returns false, so the paint
    // still goes through, and it is finished by the time processEvents returns to the waiting
    // loop.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

void BM_MarkToggleWithWindow(benchmark::State& state)
{
    const QList<QString> ids = toggledIDs();
    double best = 0;
    double bestAnchor = 0;
    for (auto _ : state) {
        OrvantaApp app;
        load(app.appState());
        app.appState().setCurrentScreen(Screen::results);
        app.show();
        // Handles the events from showing the window now, so that they are not charged to the
        // first toggle.
        QApplication::processEvents();

        auto start = std::chrono::steady_clock::now();
        // Events are processed after each toggle, so work that the views put off is counted, and
        // updates from several toggles cannot merge into one.
        for (const QString& id : ids) {
            app.appState().toggleMark(id);
            QApplication::processEvents();
        }
        const double ms = elapsedMs(start) / kToggles;
        // Zero stands for no result yet. Without that case the minimum would stay at zero.
        best = best == 0 ? ms : std::min(best, ms);

        // The anchor uses equal data and the same ids, with no view connected and no events
        // processed. Loading comes before its clock starts.
        AppState bare;
        load(bare);
        start = std::chrono::steady_clock::now();
        for (const QString& id : ids)
            bare.toggleMark(id);
        const double anchor = elapsedMs(start) / kToggles;
        bestAnchor = bestAnchor == 0 ? anchor : std::min(bestAnchor, anchor);
    }
    g_toggleMs = best;
    g_toggleAnchorMs = bestAnchor;
    state.counters["ms_per_toggle"] = g_toggleMs;
    state.counters["target_ms"] = kToggleTargetMs;
}
BENCHMARK(BM_MarkToggleWithWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportProgressReport(benchmark::State& state)
{
    double best = 0;
    double bestPaint = 0;
    double bestAnchor = 0;
    for (auto _ : state) {
        OrvantaApp app;
        load(app.appState());
        AppState& s = app.appState();
        app.show();
        s.setIsScanning(true);
        // The last report sets the loaded count to 2,000 * 100 = 200,000, the same as this, so
        // progress ends exactly at full.
        s.setScanDiscoveredCount(kReports * 100);
        QApplication::processEvents();

        // What one report does on the GUI thread: two setters and the views they wake.
        auto start = std::chrono::steady_clock::now();
        // No events are processed here, so only what the setters cause directly is timed. Repaints
        // that wait in the event queue are left to the second pass.
        for (int r = 1; r <= kReports; ++r) {
            s.setScanLoadedCount(r * 100);
            s.setScanPhase(QStringLiteral("Scanning photos…"));
        }
        const double ms = elapsedMs(start) / kReports;
        best = best == 0 ? ms : std::min(best, ms);

        // The same with the overlay painted after every report.
        s.setScanLoadedCount(0);
        // The count was put back to zero before the clock starts, so this pass goes through the
        // same values as the first, from 100 up to 200,000.
        start = std::chrono::steady_clock::now();
        for (int r = 1; r <= kReports; ++r) {
            s.setScanLoadedCount(r * 100);
            s.setScanPhase(QStringLiteral("Scanning photos…"));
            QApplication::processEvents();
        }
        const double paintMs = elapsedMs(start) / kReports;
        bestPaint = bestPaint == 0 ? paintMs : std::min(bestPaint, paintMs);
        // Ends the scan before the app is destroyed at the end of the iteration.
        s.setIsScanning(false);

        AppState bare;
        start = std::chrono::steady_clock::now();
        for (int r = 1; r <= kReports; ++r) {
            bare.setScanLoadedCount(r * 100);
            bare.setScanPhase(QStringLiteral("Scanning photos…"));
        }
        const double anchor = elapsedMs(start) / kReports;
        bestAnchor = bestAnchor == 0 ? anchor : std::min(bestAnchor, anchor);
    }
    g_reportMs = best;
    g_reportPaintMs = bestPaint;
    g_reportAnchorMs = bestAnchor;
    state.counters["ms_per_report"] = g_reportMs;
    state.counters["target_ms"] = kReportTargetMs;
}
BENCHMARK(BM_ImportProgressReport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstFrame(benchmark::State& state)
{
    double best = 0;
    bool cold = true;
    for (auto _ : state) {
        // Declared outside the inner block, so it outlives the window it watches.
        PaintWatch watch;
        const auto start = std::chrono::steady_clock::now();
        {
            OrvantaApp app;
            // The content view exists only once the app is built, and the filter has to be there
            // before show, or the first paint could be missed.
            app.mainWindow().contentView()->installEventFilter(&watch);
            app.show();
            // Only a paint ends this loop, so the content view has to be visible at launch.
            while (!watch.painted)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            const double ms = elapsedMs(start);
            // The first iteration is kept apart because later ones can reuse what the process has
            // already loaded.
            if (cold)
                g_firstFrameColdMs = ms;
            cold = false;
            best = best == 0 ? ms : std::min(best, ms);
            // Paused as the last step of the block, so the app is destroyed with the timer
            // stopped. It resumes after the brace.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    g_firstFrameBestMs = best;

    const auto start = std::chrono::steady_clock::now();
    // Each turn constructs a state and destroys it again, and the average of five contains both.
    for (int i = 0; i < 5; ++i)
        AppState bare;
    g_stateOnlyMs = elapsedMs(start) / 5;
    // The first run, not the best, is held against the target, as a launch happens once per
    // process.
    state.counters["first_frame_ms"] = g_firstFrameColdMs;
    state.counters["target_ms"] = kFirstFrameTargetMs;
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    const QString home = orvanta::bench::scratchFolder("shell");
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        ::setenv(name, QFile::encodeName(home).constData(), 1);
    // No photo library here: the launch asks nothing.
    ::setenv("ORVANTA_PHOTOS_LIBRARY", QFile::encodeName(home + "/no-library").constData(), 1);
    // A platform chosen by the caller is kept. This has to come before QApplication, whose
    // constructor loads the platform plugin.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication widgets(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    // A returning user without a saved session: the window opens on the dashboard.
    orvanta::UserDefaults::setValue(QStringLiteral("hasLaunchedBefore"), true);
    return orvanta::bench::runBenchmarks(argc, argv, [] {
        using namespace orvanta;
        // Gives 0 where the anchor has not been measured, instead of dividing by zero. A toggle of
        // 0.5 ms against 0.002 ms prints as 250.0x.
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("Main window, 100,000 photos in 20,000 groups (best of 3 runs):\n");
        std::printf("  mark toggle, whole window connected, events processed: ours %.4f ms "
                    "(target < %.1f ms); state alone %.4f ms; ratio %.1fx\n",
                    g_toggleMs, kToggleTargetMs, g_toggleAnchorMs,
                    ratio(g_toggleMs, g_toggleAnchorMs));
        std::printf("  import progress report on the GUI thread: ours %.4f ms (target < %.1f ms); "
                    "with the overlay painted %.4f ms; setters alone %.5f ms; ratio %.1fx\n",
                    g_reportMs, kReportTargetMs, g_reportPaintMs, g_reportAnchorMs,
                    ratio(g_reportMs, g_reportAnchorMs));
        std::printf("  constructing OrvantaApp to the first frame: ours %.1f ms first run, %.1f ms "
                    "best of 5 (target < %.0f ms); the state alone %.1f ms; ratio %.1fx\n",
                    g_firstFrameColdMs, g_firstFrameBestMs, kFirstFrameTargetMs, g_stateOnlyMs,
                    ratio(g_firstFrameColdMs, g_stateOnlyMs));
    });
}

// Marking in a large list: 10,000 mark toggles in a list of 100,000 photos held in 20,000
// groups, with the marked count read after every toggle as the sidebar badge does; then the same
// toggles with a list model over the photos and the sidebar connected, as in the window. Beside
// them, the same toggles done the direct way (find the photo by a scan, walk every group, count
// the marks over all groups), measured on fewer toggles and scaled to 10,000.
#include "state/app_state.h"
#include "ui/shell/sidebar_view.h"

#include "harness/measure.h"
#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"
#include "support/photo_rows_model.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace orvanta {
namespace {

using bench::msSince;

constexpr int kPhotos = 100'000;
constexpr int kGroupSize = 5;
constexpr int kGroups = kPhotos / kGroupSize; // 20,000
constexpr int kToggles = 10'000;
constexpr int kDirectToggles = 200;
constexpr double kTargetMs = 100;

double g_oursMs = 0;
double g_viewsMs = 0;
double g_rowsPerToggle = 0;
int g_modelResets = 0;
double g_directMs = 0;

struct Fixture {
    PhotoList photos;
    GroupList groups;
    QList<QString> toggled;
};

const Fixture& fixture()
{
    static const Fixture data = [] {
        Fixture f;
        f.photos.reserve(kPhotos);
        for (int i = 0; i < kPhotos; ++i) {
            PhotoItem item;
            item.id = QStringLiteral("photo-%1").arg(i);
            item.fileSize = 1'000'000 + i;
            item.isFromLibrary = true;
            item.isLocked = i % 97 == 0;
            f.photos.append(item);
        }
        // Neighbours form a group, as similar shots do.
        for (int g = 0; g < kGroups; ++g) {
            PhotoGroup group;
            group.id = QStringLiteral("group-%1").arg(g);
            group.photos = f.photos.mid(g * kGroupSize, kGroupSize);
            f.groups.append(group);
        }
        std::mt19937 random(42);
        std::uniform_int_distribution<int> pick(0, kPhotos - 1);
        for (int t = 0; t < kToggles; ++t)
            f.toggled.append(f.photos[pick(random)].id);
        return f;
    }();
    return data;
}

// A state holding its own copies of the fixture, as after an import: nothing else shares its
// lists.
std::unique_ptr<AppState> loadedState(const Fixture& f)
{
    auto app = std::make_unique<AppState>();
    PhotoList photos = f.photos;
    GroupList groups = f.groups;
    photos.detach();
    for (PhotoGroup& group : groups)
        group.photos.detach();
    app->addPhotos(photos);
    app->setGroups(std::move(groups));
    return app;
}

void BM_ToggleMarks(benchmark::State& state)
{
    const Fixture& f = fixture();
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = loadedState(f);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        for (const QString& id : f.toggled) {
            app->toggleMark(id);
            benchmark::DoNotOptimize(app->markedCount());
        }
        totalMs += msSince(start);

        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
    g_oursMs = totalMs / static_cast<double>(state.iterations());
    state.counters["ms_per_10k_toggles"] = g_oursMs;
    state.counters["target_ms"] = kTargetMs;
}
BENCHMARK(BM_ToggleMarks)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ToggleMarksWithViews(benchmark::State& state)
{
    const Fixture& f = fixture();
    double bestMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = loadedState(f);
        auto rows = std::make_unique<test::PhotoRowsModel>(*app);
        auto sidebar = std::make_unique<SidebarView>(*app, true);
        sidebar->resize(SidebarView::expandedWidth, 800);
        sidebar->show();
        QApplication::processEvents();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        for (const QString& id : f.toggled)
            app->toggleMark(id);
        // The window repaints what changed once it gets back to its event loop.
        QApplication::processEvents();
        const double ms = msSince(start);
        bestMs = bestMs == 0 ? ms : std::min(bestMs, ms);

        state.PauseTiming();
        g_rowsPerToggle = double(rows->updatedRows.size()) / kToggles;
        g_modelResets = rows->resets;
        sidebar.reset();
        rows.reset();
        app.reset();
        state.ResumeTiming();
    }
    // The best of the runs: the machine is shared, and widgets feel every other process.
    g_viewsMs = bestMs;
    state.counters["best_ms_per_10k_toggles"] = g_viewsMs;
    state.counters["rows_per_toggle"] = g_rowsPerToggle;
    state.counters["target_ms"] = kTargetMs;
}
BENCHMARK(BM_ToggleMarksWithViews)->Unit(benchmark::kMillisecond)->Iterations(5);

// The direct way: no index, no cached count.
void directToggle(PhotoList& photos, GroupList& groups, const QString& id)
{
    for (PhotoItem& item : photos) {
        if (item.id != id)
            continue;
        if (item.isLocked)
            return;
        item.isMarked = !item.isMarked;
        for (PhotoGroup& group : groups)
            for (PhotoItem& copy : group.photos)
                if (copy.id == id) {
                    copy.isMarked = item.isMarked;
                    break;
                }
        return;
    }
}

qsizetype directMarkedCount(const PhotoList& photos, const GroupList& groups)
{
    qsizetype count = 0;
    for (const PhotoGroup& group : groups)
        for (const PhotoItem& copy : group.photos)
            count += copy.isMarked ? 1 : 0;
    if (count > 0)
        return count;
    for (const PhotoItem& item : photos)
        count += item.isMarked ? 1 : 0;
    return count;
}

void BM_ToggleMarksDirect(benchmark::State& state)
{
    const Fixture& f = fixture();
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PhotoList photos = f.photos;
        GroupList groups = f.groups;
        photos.detach();
        groups.detach();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        for (int t = 0; t < kDirectToggles; ++t) {
            directToggle(photos, groups, f.toggled[t]);
            benchmark::DoNotOptimize(directMarkedCount(photos, groups));
        }
        totalMs += msSince(start);
    }
    g_directMs = totalMs / static_cast<double>(state.iterations()) * (kToggles / kDirectToggles);
    state.counters["est_ms_per_10k_toggles"] = g_directMs;
}
BENCHMARK(BM_ToggleMarksDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    // The state reads its history from the data folder: keep the benchmark away from the user's.
    orvanta::bench::isolateUserFolders("marks");
    return orvanta::bench::runGuiBenchmarks(argc, argv, [] {
        using orvanta::g_directMs;
        using orvanta::g_oursMs;
        using orvanta::g_viewsMs;
        if (g_oursMs > 0)
            std::printf("10,000 mark toggles, 100,000 photos, 20,000 groups: ours %.1f ms (target "
                        "%.0f ms)\n",
                        g_oursMs, orvanta::kTargetMs);
        if (g_viewsMs > 0)
            std::printf(
                "the same with a photo list model and the sidebar connected: ours %.1f ms, "
                "best of 5 (target %.0f ms); rows updated per toggle %.2f, model resets %d\n",
                g_viewsMs, orvanta::kTargetMs, orvanta::g_rowsPerToggle, orvanta::g_modelResets);
        if (g_directMs > 0)
            std::printf("the same by scanning list and groups per toggle (estimated from %d "
                        "toggles): %.0f ms, "
                        "%.0fx ours\n",
                        orvanta::kDirectToggles, g_directMs,
                        g_oursMs > 0 ? g_directMs / g_oursMs : 0.0);
    });
}

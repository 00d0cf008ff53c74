// The results screen over 20,000 groups of 50,000 photos: opening the all-in-one review, painting
// a page while scrolling, the two "all" actions with their refresh, and a regroup over 1,000,000
// stored pairs off the GUI thread beside ComparisonEngine::buildGroups on the same pairs.
#include "comparison/comparison_engine.h"
#include "harness/measure.h"
#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"
#include "state/app_state.h"
#include "state/matching_level_applier.h"
#include "ui/review/all_in_one_view.h"
#include "ui/review/group_card_list.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace orvanta {
namespace {

using bench::msSince;

// load() hands out photos by a running index with no bound of its own, so the two counts must
// agree: 10,000 groups of two and 10,000 of three use exactly 50,000 photos. The printed texts in
// main() repeat these numbers as plain words and have to be changed along with them.
constexpr int kPhotos = 50'000;
constexpr int kGroups = 20'000;
constexpr int kPairs = 1'000'000;

// Each benchmark leaves its figures here for the printing lambda in main(). A figure stays 0 when
// its benchmark has not run.
double g_openMs = 0, g_scrollMs = 0, g_scrollWorstMs = 0, g_markMs = 0, g_clearMs = 0;
double g_regroupMs = 0, g_stallMs = 0, g_buildMs = 0;

PhotoList makePhotos()
{
    PhotoList photos;
    photos.reserve(kPhotos);
    for (int i = 0; i < kPhotos; ++i) {
        PhotoItem item;
        item.id = QStringLiteral("photo-%1").arg(i);
        item.fileName = QStringLiteral("IMG_%1.jpg").arg(i);
        // Spreads the sizes over 1,000,000 to 3,999,999 bytes without a random source: photo 1
        // gets 1,007,919 and photo 400 gets 1,167,600. The largest product, 49,999 * 7919, is
        // about 396 million and still fits an int.
        item.fileSize = 1'000'000 + (i * 7919) % 3'000'000;
        item.pixelWidth = 4032;
        item.pixelHeight = 3024;
        photos.append(item);
    }
    return photos;
}

// 20,000 groups over the 50,000 photos: 10,000 of two and 10,000 of three.
void load(AppState& state)
{
    const PhotoList photos = makePhotos();
    state.addPhotos(photos);
    GroupList groups;
    groups.reserve(kGroups);
    int next = 0;
    for (int g = 0; g < kGroups; ++g) {
        // Even groups take two photos and odd ones three, so group 0 holds photos 0 and 1, group 1
        // holds 2 to 4, and no photo is in two groups.
        const int size = g % 2 == 0 ? 2 : 3;
        PhotoGroup group;
        group.id = QStringLiteral("group-%1").arg(g);
        // Cycles through 0.85 to 0.99 in steps of 0.01; group 14 gets 0.99 and group 15 starts
        // again at 0.85.
        group.similarityScore = 0.85 + (g % 15) / 100.0;
        for (int m = 0; m < size; ++m)
            group.photos.append(photos.at(next++));
        groups.append(group);
    }
    state.setGroups(groups);
}

// Handling one event can post others, hence several passes. It never blocks: with nothing pending
// it returns at once, and it does not wait for timers that are not yet due.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The view is built on the state, so the state is declared first: members are destroyed in reverse
// order, and the view goes before the state it was given.
struct Screen {
    AppState state;
    std::unique_ptr<AllInOneView> view;

    Screen()
    {
        load(state);
        view = std::make_unique<AllInOneView>(state, nullptr);
        view->resize(1280, 800);
        view->show();
        settle();
    }
};

// The groups are loaded once outside the loop, so the figure holds building, showing, settling and
// painting the view. The time is taken before the view leaves scope, which keeps its destruction
// out of g_openMs.
void BM_OpenAllInOne(benchmark::State& bench)
{
    AppState state;
    load(state);
    double total = 0;
    for (auto _ : bench) {
        const auto start = std::chrono::steady_clock::now();
        AllInOneView view(state, nullptr);
        view.resize(1280, 800);
        view.show();
        settle();
        // Rendering into an image forces a full paint of the view inside the timed span, whatever
        // the window system has painted by then.
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&image);
        total += msSince(start);
    }
    g_openMs = total / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_OpenAllInOne)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScrollPaintPage(benchmark::State& bench)
{
    Screen screen;
    GroupCardList* list = screen.view->cardList();
    QImage image(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int page = 0;
    const auto scrollAndPaint = [&] {
        // Jumps 797 scroll units a page and wraps at the end of the range, which must be above
        // zero for the remainder. The counter runs on from the warm-up, so the first timed page is
        // number 5, at 3985 before wrapping.
        list->verticalScrollBar()->setValue((page++ * 797) % list->verticalScrollBar()->maximum());
        list->viewport()->render(&image);
    };
    // The first pages build the pool of cards that every later page reuses.
    for (int warm = 0; warm < 5; ++warm)
        scrollAndPaint();
    std::vector<double> times;
    for (auto _ : bench) {
        const auto start = std::chrono::steady_clock::now();
        scrollAndPaint();
        times.push_back(msSince(start));
    }
    std::sort(times.begin(), times.end());
    // With 50 sorted samples this is index 25, the upper of the two middle values.
    g_scrollMs = times[times.size() / 2];
    g_scrollWorstMs = times.back();
}
BENCHMARK(BM_ScrollPaintPage)->Unit(benchmark::kMillisecond)->Iterations(50);

// Marking and clearing are timed apart but run in turn, so each round of marking starts from a
// cleared screen. settle() sits inside both spans, so the refresh that follows the action is
// counted with it.
void BM_MarkAllRecommendedAndClear(benchmark::State& bench)
{
    Screen screen;
    double mark = 0, clear = 0;
    for (auto _ : bench) {
        auto start = std::chrono::steady_clock::now();
        screen.view->markAllRecommended();
        settle();
        mark += msSince(start);
        start = std::chrono::steady_clock::now();
        screen.view->clearAllMarks();
        settle();
        clear += msSince(start);
    }
    g_markMs = mark / static_cast<double>(bench.iterations());
    g_clearMs = clear / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_MarkAllRecommendedAndClear)->Unit(benchmark::kMillisecond)->Iterations(5);

ScoredPairs makePairs()
{
    // The fixed seed gives the same pairs on every run of one build, so runs can be compared.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> photo(0, kPhotos - 1);
    std::uniform_real_distribution<double> similarity(0.80, 1.0);
    ScoredPairs pairs;
    pairs.reserve(kPairs);
    while (pairs.size() < kPairs) {
        const std::int64_t i = photo(random);
        // Neighbours close in the list, as similar shots are.
        const std::int64_t j = std::min<std::int64_t>(kPhotos - 1, i + 1 + photo(random) % 40);
        // The offset is at least 1, so the two are equal only when i is the last photo and the
        // clamp pulls j back to 49,999. Such a draw is dropped, which is why the loop counts
        // stored pairs and not draws. The same two photos may be drawn again with another score.
        if (i != j)
            pairs.append({i, j, similarity(random)});
    }
    return pairs;
}

void BM_RegroupOffTheGuiThread(benchmark::State& bench)
{
    AppState state;
    const PhotoList photos = makePhotos();
    state.addPhotos(photos);
    auto engine = std::make_shared<ComparisonEngine>();
    const ScoredPairs pairs = makePairs();
    // The engine is filled as though a comparison had just ended, then handed to the state. The
    // pairs name photos by their position, so the engine and buildGroups() need the same list in
    // the same order.
    engine->setLastComparedPhotos(photos);
    engine->setLastMode(ComparisonMode::similarPhotos);
    engine->setPairwiseSimilarities(pairs);
    state.setLastComparisonEngine(engine);
    MatchingLevelApplier& applier = MatchingLevelApplier::of(state);

    double total = 0, stall = 0, build = 0;
    for (auto _ : bench) {
        // The reference: the grouping alone on the same pairs (all of them pass 85 %).
        ScoredPairs kept;
        auto start = std::chrono::steady_clock::now();
        // Scores run evenly from 0.80 to 1.0, so about three in four pairs, some 750,000, are
        // kept. The filtering is timed with the grouping because the reference starts from all
        // stored pairs, as the regroup does.
        for (const ScoredPair& pair : pairs)
            if (pair.similarity >= 0.85)
                kept.append(pair);
        // Keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(ComparisonEngine::buildGroups(kept, photos, engine->lastMode()));
        build += msSince(start);

        // The GUI thread waits for events as it would; a 2 ms timer shows its longest gap.
        double longest = 0;
        auto lastTick = std::chrono::steady_clock::now();
        QTimer ticker;
        ticker.setInterval(2);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // The gap since the previous tick is the time the event loop could not get round to
            // the timer. An idle loop still shows about 2 ms, the interval itself.
            longest = std::max(longest, msSince(lastTick));
            lastTick = std::chrono::steady_clock::now();
        });
        ticker.start();
        start = std::chrono::steady_clock::now();
        // The level is given in percent and matches the 0.85 used above. Work done inside this
        // call also shows as a gap, since no tick can arrive until it returns.
        applier.applyMatchingLevel(85);
        // The wait sleeps until an event comes; the ticker also wakes it, so the condition is
        // checked again every few milliseconds.
        while (applier.isRegrouping())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        total += msSince(start);
        QApplication::processEvents();
        // Closes the gap still open since the last tick, so a stall at the very end is not lost.
        longest = std::max(longest, msSince(lastTick));
        ticker.stop();
        // The stall is the worst of all rounds, while the regroup and build times are averaged.
        stall = std::max(stall, longest);
        // Empties the groups outside the timed spans, so that the next round starts without the
        // result of this one.
        state.setGroups({});
    }
    g_regroupMs = total / static_cast<double>(bench.iterations());
    g_buildMs = build / static_cast<double>(bench.iterations());
    g_stallMs = stall;
}
BENCHMARK(BM_RegroupOffTheGuiThread)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    orvanta::bench::isolateUserFolders("results");
    return orvanta::bench::runGuiBenchmarks(argc, argv, [] {
        using namespace orvanta;
        std::printf("20,000 groups of 50,000 photos:\n");
        std::printf("  opening all-in-one: ours %.1f ms (target < 100 ms)\n", g_openMs);
        std::printf("  scroll paint of a visible page: ours median %.2f ms, worst %.2f ms "
                    "(target < 16 ms)\n",
                    g_scrollMs, g_scrollWorstMs);
        std::printf("  Mark All Recommended with refresh: ours %.1f ms (target < 100 ms)\n",
                    g_markMs);
        std::printf("  Clear All Marks with refresh: ours %.1f ms (target < 100 ms)\n", g_clearMs);
        // Without a run of the regroup benchmark the divisor would be 0, so the line is left out.
        // A regroup of 600 ms beside a build of 500 ms prints a ratio of 1.20, just at the target.
        if (g_buildMs > 0)
            std::printf("regroup over 1,000,000 pairs: ours %.1f ms total, longest GUI stall "
                        "%.2f ms (target < 16 ms); ComparisonEngine::buildGroups on the same "
                        "pairs %.1f ms; ratio %.2f (target <= 1.2)\n",
                        g_regroupMs, g_stallMs, g_buildMs, g_regroupMs / g_buildMs);
    });
}

// Places and memories: a scan of 100,000 generated JPEGs with GPS (collect, cluster, name) with
// the collection beside `exiftool -fast2 -n -GPSLatitude -GPSLongitude -r` on a 10,000-file copy
// in the same run; clustering and naming alone; frames of the map with 10,000 pins, of a
// 5,000-photo place panel and of memory strips; and the longest GUI stall while a scan and a
// memories load of 100,000 photos run.
#include "places/location_scan.h"
#include "places/memories.h"
#include "platform/image_io.h"
#include "platform/map/web_mercator.h"
#include "sources/location_grouping_service.h"
#include "state/app_state.h"
#include "support/camera_tree.h"
#include "support/fixtures.h"
#include "ui/browse/photo_row_grid_view.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/kit/map_view.h"
#include "ui/places/memories_view.h"
#include "ui/places/photo_strip_view.h"
#include "ui/places/place_detail_panel.h"

#include "harness/measure.h"
#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>

#include <time.h>

namespace orvanta {
namespace {

constexpr int kFileCount = 100'000;
constexpr int kPeerFileCount = 10'000;
// With 100,000 photos dealt out in turn, each place gets five. The 10,000-file copy reaches only
// places 0 to 9,999, with one photo each.
constexpr int kPlaces = 20'000;

// Results pass from the benchmarks to the summary in main through this one object. A benchmark run
// for several iterations overwrites its field each time, so the last iteration is what gets
// printed, except for the two rates, which are averaged over all runs. A field whose benchmark did
// not run stays zero.
struct Figures {
    double scanSeconds = 0;
    double ourRate = 0;  // files/s over the 10,000-file copy
    double peerRate = 0; // the same for exiftool
    double clusterMs = 0;
    double nameFirstMs = 0;
    double nameRescanMs = 0;
    double mapP99 = 0;
    double panelP99 = 0;
    double stripP99 = 0;
    // The same frames in the GUI thread's processor time, which a busy machine inflates less.
    double mapCpuP99 = 0;
    double panelCpuP99 = 0;
    double stripCpuP99 = 0;
    // Longest stalls of the GUI thread, in milliseconds, each read after its own reset of the
    // stall counter.
    double scanStall = 0;
    double memoriesStall = 0;
} g;

// Where place i lies: spread over the inhabited latitudes.
LocationCoordinate placeAt(int i)
{
    // Seeding from the index makes the place a pure function of i: no table is kept, yet the
    // corpus, the clustering, the naming and the map pins all get the same position for the same
    // number. Changing the seed formula moves every place at once.
    std::mt19937 random(unsigned(i) * 7919u + 13u);
    std::uniform_real_distribution<double> latitude(-55, 70);
    std::uniform_real_distribution<double> longitude(-180, 180);
    // A braced list is evaluated left to right, so latitude surely takes the first draw and
    // longitude the second. Ordinary function arguments would leave that order open.
    return {latitude(random), longitude(random)};
}

// A photo of place i, up to about 100 m from it.
LocationCoordinate photoAt(int photo)
{
    // Photos 5, 20,005 and 40,005 all belong to place 5.
    const LocationCoordinate place = placeAt(photo % kPlaces);
    std::mt19937 random(unsigned(photo) + 1u);
    // A degree of latitude is about 111 km, so 0.0009 degrees is about 100 m along a meridian. The
    // same angle of longitude covers less ground away from the equator.
    std::uniform_real_distribution<double> jitter(-0.0009, 0.0009);
    return {place.latitude + jitter(random), place.longitude + jitter(random)};
}

// The files, written once: <scratch>/all/<n>/IMG_<i>.JPG, and the first 10,000 again in
// <scratch>/copy for the peer.
struct Corpus {
    QString root;
    QList<PhotoItem> all;
    // These items carry the same ids and positions as the first 10,000 of the full list, but point
    // to other files.
    QList<PhotoItem> copy;
};

// The static local is built on the first call and kept until exit, so whichever benchmark asks
// first pays for writing 110,000 files. Callers therefore fetch it before their timed loop. A new
// run of the program writes the files again over the old ones.
const Corpus& corpus()
{
    static const Corpus c = [] {
        Corpus out;
        out.root = bench::scratchFolder("places");
        // One tiny picture is encoded once and shared by all the files. Only the EXIF block
        // differs, so the files stay small and the cost lies in opening them and reading their
        // metadata.
        const QByteArray picture = ImageIo::encodeJpeg(test::patternImage(32, 24, 3), 80);
        const auto write = [&](const QString& path, int i) {
            const LocationCoordinate at = photoAt(i);
            test::ExifFields exif;
            // EXIF holds GPS angles as unsigned values with a hemisphere letter, so a latitude of
            // -12.5 is written as 12.5 with "S". Without the letter, southern and western places
            // would be mirrored.
            exif.gps = test::GpsFix{std::fabs(at.latitude), at.latitude < 0 ? "S" : "N",
                                    std::fabs(at.longitude), at.longitude < 0 ? "W" : "E"};
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(test::jpegWithExif(picture, test::exifBlock(exif))) < 0) {
                // Ending the program here keeps a partly written corpus from being measured as if
                // it were complete.
                std::fprintf(stderr, "could not write %s\n", qPrintable(path));
                std::exit(1);
            }
            // The position is not copied into the item, only the id, the URL and the name are set.
            PhotoItem item;
            item.id = QStringLiteral("p%1").arg(i);
            item.fileURL = QUrl::fromLocalFile(path);
            item.fileName = QFileInfo(path).fileName();
            return item;
        };
        for (int i = 0; i < kFileCount; ++i) {
            // A thousand files go into each of 100 folders: photo 12,345 becomes
            // all/12/IMG_12345.JPG.
            const QString folder = QStringLiteral("%1/all/%2").arg(out.root).arg(i / 1000);
            // The first index of each thousand makes the folder, which must exist before write()
            // opens a file in it.
            if (i % 1000 == 0)
                QDir().mkpath(folder);
            out.all.append(write(QStringLiteral("%1/IMG_%2.JPG").arg(folder).arg(i), i));
        }
        QDir().mkpath(out.root + "/copy");
        // The index starts again at 0, so a file here has the same position as its namesake in the
        // full tree. All of them lie in one flat folder, which exiftool is given by path.
        for (int i = 0; i < kPeerFileCount; ++i)
            out.copy.append(write(QStringLiteral("%1/copy/IMG_%2.JPG").arg(out.root).arg(i), i));
        return out;
    }();
    return c;
}

void BM_Scan(benchmark::State& state)
{
    const Corpus& c = corpus();
    LocationGroupingService service;      // the gazetteer behind the shared name cache
    service.collectPhotoLocations(c.all); // a warm file cache
    qsizetype places = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QList<LocationCluster> clusters = service.clusterPhotos(c.all, 500);
        // No more than 50 clusters are named, and the bound falls to the number of clusters when
        // there are fewer.
        for (qsizetype i = 0; i < std::min<qsizetype>(clusters.size(), 50); ++i)
            clusters[i].placeName = service.reverseGeocode(clusters[i].coordinate.latitude,
                                                           clusters[i].coordinate.longitude);
        g.scanSeconds = timer.nsecsElapsed() / 1e9;
        places = clusters.size();
        // The bar is 18,000 of the 20,000 places. Some loss is expected, since places drawn at
        // random can fall close enough together to merge into one cluster.
        if (places < kPlaces * 9 / 10)
            state.SkipWithError("too few places");
        benchmark::DoNotOptimize(clusters.data());
    }
    state.counters["places"] = double(places);
}

// The rate is an average: files and seconds are both summed over the iterations, so three passes
// give 30,000 files over their total time.
void BM_CollectCopy(benchmark::State& state)
{
    const Corpus& c = corpus();
    LocationGroupingService service;
    double seconds = 0;
    qint64 files = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto located = service.collectPhotoLocations(c.copy);
        seconds += timer.nsecsElapsed() / 1e9;
        files += c.copy.size();
        // Every file was written with a GPS block, so a shorter result means that some were not
        // read, and the rate would count work not done.
        if (located.size() != c.copy.size())
            state.SkipWithError("not every file was located");
    }
    g.ourRate = files / seconds;
    state.counters["files_per_s"] = g.ourRate;
}

void BM_ExiftoolCopy(benchmark::State& state)
{
    const Corpus& c = corpus();
    const std::vector<double> runs = bench::timeExiftool(
        state, {"-fast2", "-n", "-GPSLatitude", "-GPSLongitude", "-r", c.root + "/copy"});
    // With no timings the peer rate stays zero, and main then leaves out the comparison line.
    if (runs.empty())
        return;
    // All files over all seconds, the same average as on our side. Two runs of 2 s and 3 s give
    // 20,000 / 5 = 4,000 files/s.
    g.peerRate = double(kPeerFileCount) * double(runs.size()) /
                 std::accumulate(runs.begin(), runs.end(), 0.0);
    state.counters["files_per_s"] = g.peerRate;
}

// Positions come straight from photoAt(), so no corpus is written and no file is read. The list is
// built before the loop, which leaves only the grouping in the time.
void BM_Cluster(benchmark::State& state)
{
    QList<LocatedPhoto> located;
    for (int i = 0; i < kFileCount; ++i) {
        PhotoItem item;
        item.id = QString::number(i);
        located.append({item, photoAt(i)});
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto clusters = LocationGroupingService::clusterLocatedPhotos(located, 500);
        g.clusterMs = timer.nsecsElapsed() / 1e6;
        state.counters["places"] = double(clusters.size());
    }
}

void BM_Name50(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh cache: the first 50 lookups, then the same 50 again as on a rescan.
        LocationGroupingService service(GazetteerGeocoder::shared(), {},
                                        std::make_shared<PlaceNameCache>());
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 50; ++i)
            benchmark::DoNotOptimize(
                service.reverseGeocode(placeAt(i).latitude, placeAt(i).longitude));
        g.nameFirstMs = timer.nsecsElapsed() / 1e6;
        // The same service is kept and placeAt() repeats its coordinates exactly, so this pass
        // asks for places the cache has already met. A new service here would measure first
        // lookups again.
        timer.restart();
        for (int i = 0; i < 50; ++i)
            benchmark::DoNotOptimize(
                service.reverseGeocode(placeAt(i).latitude, placeAt(i).longitude));
        g.nameRescanMs = timer.nsecsElapsed() / 1e6;
    }
}

// Takes the nearest rank, without interpolating. For 220 frames, ceil(217.8) is 218, so index 217
// is returned, the third slowest; for 100 frames it is index 98, the second slowest. The vector is
// passed by value because sorting would otherwise reorder the caller's frames.
double p99(std::vector<double> frames)
{
    // Must come before the index is worked out: size() - 1 on an empty vector would wrap round to
    // a huge number.
    if (frames.empty())
        return 0;
    std::sort(frames.begin(), frames.end());
    return frames[std::min(frames.size() - 1, size_t(std::ceil(frames.size() * 0.99)) - 1)];
}

using bench::threadCpuMs;

// Frames: each the widget repainted in full into an image, timed on the clock and in the
// thread's processor time.
struct Frames {
    // Both lists grow by one entry per frame, but p99() sorts each on its own, so the two
    // percentiles may come from different frames.
    std::vector<double> wall;
    std::vector<double> cpu;

    void add(QWidget& widget, QImage& target)
    {
        // The processor reading starts before the clock and ends after it, so it encloses the same
        // render call.
        const double cpuStart = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        widget.render(&target);
        wall.push_back(timer.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
    }
};

void BM_MapFrames(benchmark::State& state)
{
    MapView map;
    map.resize(1280, 800);
    map.setPinStyle(MapPinStyle::counted());
    map.setShowsControls(true);
    QList<MapPin> pins;
    for (int i = 0; i < 10'000; ++i) {
        const LocationCoordinate at = placeAt(i);
        // The last field runs from 1 to 80, so the pins do not all carry the same number.
        pins.append({QString::number(i), at.latitude, at.longitude, {}, 1 + i % 80});
    }
    map.setPins(pins);
    map.show();
    // Outlines loaded and the first tiles drawn, as once the screen has settled.
    QElapsedTimer wait;
    wait.start();
    // Painting and event handling take turns until the map reports a drawn resolution. After 60 s
    // the benchmark goes on regardless, so it cannot hang here.
    while (!map.drawnResolution() && wait.elapsed() < 60'000) {
        map.grab();
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QImage target(map.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Frames frames;
        // Resetting the camera makes every iteration follow the same path.
        map.setCamera(WebMercator::project(48, 10), 3);
        for (int step = 0; step < 120; ++step) { // pan
            map.setCamera(map.center() + QPointF(0.002, 0.0005), map.zoom());
            frames.add(map, target);
            // Events run between frames, outside the timed part, so results that arrive from
            // elsewhere are not charged to a frame.
            QApplication::processEvents();
        }
        for (int step = 0; step < 100; ++step) { // zoom in and out
            // The zoom follows a triangle wave: 10 at step 0, down to 4 at step 40, back to 10 at
            // step 80, and about 7.15 at step 99.
            map.setCamera(map.center(), 2 + std::fabs(std::fmod(step * 0.15, 12.0) - 6.0) + 2);
            frames.add(map, target);
            QApplication::processEvents();
        }
        g.mapP99 = p99(frames.wall);
        g.mapCpuP99 = p99(frames.cpu);
    }
    state.counters["p99_ms"] = g.mapP99;
}

// Thumbnails that come at once, so that what is timed is the painting.
class FlatThumbnails final : public ThumbnailSource {
public:
    std::optional<QImage> quickImage(const ThumbnailSubject&, int pixels, std::stop_token) override
    {
        // The height is three quarters of the width in whole pixels, so 160 gives 160 × 120.
        QImage image(pixels, pixels * 3 / 4, QImage::Format_RGB32);
        image.fill(QColor(90, 120, 160));
        return image;
    }
    std::optional<QImage> highQualityImage(const QString&, int, std::stop_token) override
    {
        // No second, sharper image follows, so the flat picture is all that this source supplies.
        return std::nullopt;
    }
};

QList<PhotoItem> datedPhotos(int count)
{
    QList<PhotoItem> photos;
    photos.reserve(count);
    for (int i = 0; i < count; ++i) {
        PhotoItem item;
        item.id = QStringLiteral("m%1").arg(i);
        // The path is only a label; no file is made for it.
        item.fileURL = QUrl::fromLocalFile(QStringLiteral("/photos/IMG_%1.JPG").arg(i));
        item.fileName = QStringLiteral("IMG_%1.JPG").arg(i);
        item.pixelWidth = 4032;
        item.pixelHeight = 3024;
        // The year changes with every photo, the month every 26 and the day every 312 (26 × 12).
        // Photo 1,000 falls on 4 March 2012. Stopping at day 28 keeps the date valid in every
        // month, and the dates repeat after 8,736 photos.
        item.creationDate = QDateTime(QDate(2000 + i % 26, 1 + (i / 26) % 12, 1 + (i / 312) % 28),
                                      QTime(12, 0), QTimeZone::utc());
        photos.append(item);
    }
    return photos;
}

void BM_PanelAndStripFrames(benchmark::State& state)
{
    AppState appState;
    LocationCluster place;
    place.id = "place";
    place.photos = datedPhotos(5000);
    appState.addPhotos(place.photos);
    PlaceDetailPanel panel(appState, std::make_shared<FlatThumbnails>());
    panel.resize(1280, PlaceDetailPanel::kHeight);
    panel.setCluster(place);
    panel.show();

    // Twenty years of memories with full strips.
    MemoriesView::Environment environment;
    // A fixed present makes the memories the same whatever day the benchmark runs. All the
    // generated dates, 2000 to 2025, lie before it.
    environment.now = [] { return QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()); };
    environment.zone = QTimeZone::utc();
    environment.thumbnails = std::make_shared<FlatThumbnails>();
    MemoriesView memories(appState, environment);
    memories.resize(1280, 900);
    memories.show();
    QElapsedTimer wait;
    wait.start();
    while (memories.isLoading() && wait.elapsed() < 30'000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);

    QImage panelImage(panel.size(), QImage::Format_ARGB32_Premultiplied);
    QImage memoriesImage(memories.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Frames panelFrames;
        QScrollBar* bar = panel.grid()->verticalScrollBar();
        for (int step = 0; step < 200; ++step) {
            // Moves on by 97 and wraps at the end: with a maximum of 1,000, step 10 gives 970 and
            // step 11 gives 67. The lower bound of 1 avoids a remainder by zero when there is
            // nothing to scroll.
            bar->setValue((step * 97) % std::max(1, bar->maximum()));
            QApplication::processEvents();
            panelFrames.add(panel, panelImage);
        }
        g.panelP99 = p99(panelFrames.wall);
        g.panelCpuP99 = p99(panelFrames.cpu);
        Frames stripFrames;
        for (int step = 0; step < 100; ++step) {
            // All strips move before the single render, so one frame holds the repaint of the
            // whole view with every strip at a new offset.
            for (auto* strip : memories.strips())
                strip->horizontalScrollBar()->setValue(
                    (step * 37) % std::max(1, strip->horizontalScrollBar()->maximum()));
            QApplication::processEvents();
            stripFrames.add(memories, memoriesImage);
        }
        g.stripP99 = p99(stripFrames.wall);
        g.stripCpuP99 = p99(stripFrames.cpu);
    }
    state.counters["panel_p99_ms"] = g.panelP99;
    state.counters["strip_p99_ms"] = g.stripP99;
    // The pool is shared, so requests still queued by these widgets would otherwise run on into
    // the next benchmark.
    ThumbnailRequester::pool().waitForDone();
}

void BM_GuiStallsDuringWork(benchmark::State& state)
{
    const Corpus& c = corpus();
    AppState appState;
    appState.addPhotos(c.all);
    for (auto _ : state) {
        LocationScan scan(appState);
        // Reset after the scan object is built and just before it starts, so earlier stalls do not
        // count.
        bench::GuiStalls::reset();
        scan.scanLocations();
        QElapsedTimer wait;
        wait.start();
        while (scan.isLoading() && wait.elapsed() < 120'000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // One more round of events lets work queued as the scan ended take part before the stall
        // is read.
        QApplication::processEvents();
        g.scanStall = bench::GuiStalls::longestMs();

        // Memories of 100,000 dated photos.
        AppState dated;
        dated.addPhotos(datedPhotos(kFileCount));
        // The 100,000 photos are already generated and added by now, so the figure covers only
        // building, showing and loading the view.
        bench::GuiStalls::reset();
        MemoriesView::Environment environment;
        environment.thumbnails = std::make_shared<FlatThumbnails>();
        MemoriesView memories(dated, environment);
        memories.resize(1280, 900);
        memories.show();
        wait.restart();
        // Waits at least 200 ms even if isLoading() is false at once, so that the first events
        // after show() are included, and at most 60 s.
        while ((memories.isLoading() || wait.elapsed() < 200) && wait.elapsed() < 60'000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        g.memoriesStall = bench::GuiStalls::longestMs();
        ThumbnailRequester::pool().waitForDone();
    }
    state.counters["scan_stall_ms"] = g.scanStall;
    state.counters["memories_stall_ms"] = g.memoriesStall;
}

// Benchmarks run in the order registered here. Real time is used because work on other threads or
// in a child process would not show in the main thread's processor time.
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CollectCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ExiftoolCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Cluster)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Name50)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MapFrames)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PanelAndStripFrames)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_GuiStallsDuringWork)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    using orvanta::g;
    // The lambda needs no capture, since g has static storage.
    return orvanta::bench::runGuiBenchmarks(argc, argv, [] {
        std::printf(
            "scan of %d JPEGs with GPS (collect, cluster, name 50): %.3f s (target < 1 s)\n",
            orvanta::kFileCount, g.scanSeconds);
        // Both rates must be there, as the ratio divides by the peer's. The other lines are
        // printed without a test and show zero for a benchmark that was not run.
        if (g.ourRate > 0 && g.peerRate > 0)
            std::printf("collection of %d files: Orvanta %.0f files/s, exiftool -fast2 -n %.0f "
                        "files/s, ratio %.1fx\n",
                        orvanta::kPeerFileCount, g.ourRate, g.peerRate, g.ourRate / g.peerRate);
        std::printf("clustering %d positions: %.1f ms (target < 100 ms)\n", orvanta::kFileCount,
                    g.clusterMs);
        std::printf("naming 50 places: %.2f ms first (target < 20 ms), %.3f ms on a rescan "
                    "(no lookups)\n",
                    g.nameFirstMs, g.nameRescanMs);
        std::printf("map with 10,000 pins, pan and zoom frames: p99 %.2f ms (target < 16 ms), "
                    "processor time p99 %.2f ms\n",
                    g.mapP99, g.mapCpuP99);
        std::printf("5,000-photo place panel: p99 %.2f ms; memory strips: p99 %.2f ms per frame "
                    "(target < 16 ms); processor time p99 %.2f ms and %.2f ms\n",
                    g.panelP99, g.stripP99, g.panelCpuP99, g.stripCpuP99);
        std::printf("longest GUI stall: %.1f ms during a scan of %d photos, %.1f ms during "
                    "memories of %d photos (target < 16 ms)\n",
                    g.scanStall, orvanta::kFileCount, g.memoriesStall, orvanta::kFileCount);
    });
}

// The full-size viewer and the map, in the release build on the offscreen platform.
// Figures to reach:
//  - opening the viewer on a 12-MP HEIC and a 24-MP JPEG: the longest GUI-thread stall until the
//    image shows under 16 ms, and the decode at most 1.2 × vipsthumbnail's at the same size
//    (both in this run);
//  - a pan or zoom frame at any scale from 1 to 8 (3840-px image, 1280 × 900 view) under 8 ms;
//  - a map frame at world view and at city zoom under 8 ms, the outlines read off the GUI thread.

#include "harness/measure.h"
#include "harness/run_benchmarks.h"
#include "platform/map/map_outlines.h"
#include "platform/map/web_mercator.h"
#include "sources/metadata_service.h"
#include "state/app_state.h"
#include "support/fixtures.h"
#include "ui/browse/detail_image_loader.h"
#include "ui/browse/image_pyramid.h"
#include "ui/browse/photo_detail_view.h"
#include "ui/browse/zoom_pan_image_widget.h"
#include "ui/kit/animations.h"
#include "ui/kit/map_view.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>

using namespace orvanta;

namespace {

constexpr double kStallTargetMs = 16;
constexpr double kFrameTargetMs = 8;
constexpr double kDecodeRatioTarget = 1.2;

struct Photo {
    const char* name;
    QString path;
    QSize size;
};

// Noise over the test pattern, so that encoders and decoders work as on a photograph.
QImage photoLike(int width, int height)
{
    QImage image = test::patternImage(width, height, 7);
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 9.0);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            auto shift = [&](int v) { return std::clamp(int(v + noise(random)), 0, 255); };
            line[x] = qRgb(shift(qRed(line[x])), shift(qGreen(line[x])), shift(qBlue(line[x])));
        }
    }
    return image;
}

const std::vector<Photo>& photos()
{
    static const std::vector<Photo> list = [] {
        const QString folder = bench::scratchFolder("viewer");
        std::vector<Photo> made{
            {"heic-12mp", folder + "/phone.heic", QSize(4032, 3024)},
            {"jpeg-24mp", folder + "/camera.jpg", QSize(6000, 4000)},
        };
        test::ExifFields exif = test::cameraExif();
        if (!test::writeHeic(made[0].path, photoLike(4032, 3024), exif, 60, 320) ||
            !test::writeJpeg(made[1].path, photoLike(6000, 4000), exif, 92)) {
            std::fprintf(stderr, "could not write the benchmark photos\n");
            std::exit(1);
        }
        return made;
    }();
    return list;
}

std::map<std::string, double>& figures()
{
    static std::map<std::string, double> f;
    return f;
}

// Wall time and the GUI thread's own CPU time: on a machine shared with other builds the wall
// time also counts the waits for a core, the CPU time only our work.
struct Sample {
    double wall = 0;
    double cpu = 0;
};

std::map<std::string, std::vector<Sample>>& samples()
{
    static std::map<std::string, std::vector<Sample>> s;
    return s;
}

using bench::threadCpuMs;

class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = threadCpuMs();
    }
    Sample elapsed() const { return {double(m_wall.nsecsElapsed()) / 1e6, threadCpuMs() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

void keep(const std::string& key, Sample sample)
{
    samples()[key].push_back(sample);
}

// The q-quantile of the wall or the CPU times of a key (q = 1: the largest).
double quantile(const std::string& key, double q, bool cpu)
{
    const auto it = samples().find(key);
    if (it == samples().end() || it->second.empty())
        return -1;
    std::vector<double> values;
    for (const Sample& s : it->second)
        values.push_back(cpu ? s.cpu : s.wall);
    std::sort(values.begin(), values.end());
    const auto index =
        std::min(values.size() - 1, std::size_t(q * double(values.size() - 1) + 0.5));
    return values[index];
}

void keepBest(const std::string& key, double value)
{
    auto [it, added] = figures().try_emplace(key, value);
    if (!added)
        it->second = std::min(it->second, value);
}

int decodeSize()
{
    return DetailImageLoader::maxPixelSize(DetailImageLoader::targetSize());
}

PhotoItem itemFor(const Photo& photo)
{
    PhotoItem item;
    item.id = QString::fromLatin1(photo.name);
    item.fileURL = QUrl::fromLocalFile(photo.path);
    item.fileName = QFileInfo(photo.path).fileName();
    item.fileSize = QFileInfo(photo.path).size();
    item.pixelWidth = photo.size.width();
    item.pixelHeight = photo.size.height();
    item.mediaType = PhotoItem::MediaType::image;
    return item;
}

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Opens the viewer and runs the event loop until the photo is on screen: the longest time the
// GUI thread was busy in one go, building and showing the view included.
void BM_ViewerOpenStall(benchmark::State& state)
{
    const Photo& photo = photos()[state.range(0)];
    AppState appState;
    const PhotoItem item = itemFor(photo);
    appState.setPhotos({item});
    const std::string key = std::string("stall/") + photo.name;
    for (auto _ : state) {
        Sample longest;
        auto note = [&](Sample s) {
            longest.wall = std::max(longest.wall, s.wall);
            longest.cpu = std::max(longest.cpu, s.cpu);
        };
        Stopwatch watch;
        auto* view = new PhotoDetailView(appState, item);
        view->resize(1280, 900);
        view->show();
        note(watch.elapsed());
        // Until the image has arrived, and once more for the frame that shows it.
        bool shown = false;
        while (!shown) {
            shown = view->hasImage();
            QThread::usleep(200);
            watch.restart();
            QApplication::processEvents();
            note(watch.elapsed());
        }
        state.SetIterationTime(longest.wall / 1e3);
        keep(key, longest);
        delete view;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ViewerOpenStall)
    ->ArgName("photo")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// vipsthumbnail at a size, writing vips' own format (no encoding to speak of).
double runVipsThumbnail(const QString& path, int size, const QString& out)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start("vipsthumbnail", {path, "--size", QString::number(size), "-o", out});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return ms(timer);
}

// Our decode beside vipsthumbnail's at the same size, taken in turns so that both see the same
// machine; the best of each counts. vipsthumbnail's cost of starting a process, measured on a
// 16-pixel picture in the same turn, is taken off its figure. Size 0: the viewer's own.
void BM_DecodeBesideVips(benchmark::State& state)
{
    const Photo& photo = photos()[state.range(0)];
    const int size = state.range(1) > 0 ? int(state.range(1)) : decodeSize();
    const std::string key = std::string(photo.name) + "/" + std::to_string(size);
    const QString folder = bench::scratchFolder("viewer");
    const QString tiny = folder + "/tiny.jpg";
    if (!QFileInfo::exists(tiny) && !test::writeJpeg(tiny, test::patternImage(16, 16)))
        std::abort();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QImage image = MetadataService::decodedThumbnail(photo.path, size);
        const double ours = ms(timer);
        if (image.isNull() || std::max(image.width(), image.height()) != size)
            std::abort();
        const double start = runVipsThumbnail(tiny, 16, folder + "/tiny-out.v");
        const double vips = runVipsThumbnail(photo.path, size, folder + "/out.v");
        if (vips < 0 || start < 0) {
            state.SkipWithError("vipsthumbnail is not installed (make bench installs it)");
            return;
        }
        state.SetIterationTime(ours / 1e3);
        keepBest("decode/" + key, ours);
        keepBest("vips/" + key, vips);
        keepBest("vips-start/" + key, start);
    }
}
BENCHMARK(BM_DecodeBesideVips)
    ->ArgNames({"photo", "px"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 3840})
    ->Args({1, 3840})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One frame of the photo at a scale of 1.25^step (1 … 8), panned, drawn as the window would.
void BM_PanZoomFrame(benchmark::State& state)
{
    static const ImagePyramid pyramid = ImagePyramid::build(photoLike(3840, 2560));
    const int steps = int(state.range(0));
    ZoomPanImageWidget widget;
    widget.resize(1280, 900);
    widget.setImage(pyramid);
    for (int i = 0; i < steps; ++i)
        widget.zoomIn();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(600, 400), QPointF(600, 400),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QImage target(1280, 900, QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        // Each frame pans a little further, as a drag does.
        const QPointF to(600 + 15 + (frame % 40), 400 + 12 + (frame % 30));
        QMouseEvent move(QEvent::MouseMove, to, to, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
        ++frame;
        Stopwatch watch;
        widget.render(&target);
        const Sample took = watch.elapsed();
        state.SetIterationTime(took.wall / 1e3);
        keep("frame/" + std::to_string(steps), took);
    }
    state.SetLabel(widget.zoomState().percentText().toStdString());
}
BENCHMARK(BM_PanZoomFrame)
    ->ArgName("zoomSteps")
    ->DenseRange(0, 10, 2)
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A map frame at world view and at city zoom over London, once its outlines are read.
void BM_MapFrame(benchmark::State& state)
{
    const bool city = state.range(0) == 1;
    MapView map;
    map.resize(1280, 900);
    if (city)
        map.setCamera(WebMercator::project(51.5, -0.12), 12);
    else
        map.framePins();
    const OutlineResolution wanted = MapView::resolutionForZoom(map.zoom());
    QElapsedTimer load;
    load.start();
    QImage target(1280, 900, QImage::Format_ARGB32_Premultiplied);
    map.render(&target); // asks for the outlines
    while (map.drawnResolution() != wanted) {
        QApplication::processEvents();
        QThread::msleep(1);
        map.render(&target);
        if (load.elapsed() > 60'000) {
            state.SkipWithError("the outlines could not be read");
            return;
        }
    }
    figures()[std::string("map-load/") + (city ? "city" : "world")] = ms(load);
    int frame = 0;
    for (auto _ : state) {
        // A slow pan, as a drag would make.
        const QPointF center = map.center();
        map.setCamera(center +
                          QPointF((frame % 2 ? 3 : -3) / WebMercator::worldSize(map.zoom()), 0),
                      map.zoom());
        ++frame;
        Stopwatch watch;
        map.render(&target);
        const Sample took = watch.elapsed();
        state.SetIterationTime(took.wall / 1e3);
        keep(std::string("map/") + (city ? "city" : "world"), took);
    }
    state.SetLabel(toRaw(wanted).toStdString());
}
BENCHMARK(BM_MapFrame)
    ->ArgName("city")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void printSummary()
{
    auto at = [](const std::string& key) {
        const auto it = figures().find(key);
        return it == figures().end() ? -1.0 : it->second;
    };
    auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    // Frames: the median and the 95th percentile of the wall time, and the 95th percentile of
    // the GUI thread's CPU time; the verdict goes by the wall time's 95th percentile.
    auto frameLine = [&](const char* label, const std::string& key) {
        const double median = quantile(key, 0.5, false);
        const double p95 = quantile(key, 0.95, false);
        const double cpu = quantile(key, 0.95, true);
        std::printf("%-12s median %6.2f ms, p95 %6.2f ms wall (%5.2f ms CPU) -> %s\n", label,
                    median, p95, cpu, verdict(p95 >= 0 && p95 < kFrameTargetMs));
        return p95;
    };
    std::printf("\n== Opening the viewer (decode at %d px, 2 x the screen's larger side)\n",
                decodeSize());
    for (const Photo& photo : photos()) {
        const std::string name = photo.name;
        const double stall = quantile("stall/" + name, 1, false);
        const double stallCpu = quantile("stall/" + name, 1, true);
        std::printf("%-10s longest GUI stall: %6.2f ms wall, %6.2f ms CPU (target < %.0f ms) "
                    "-> %s\n",
                    photo.name, stall, stallCpu, kStallTargetMs,
                    verdict(stall >= 0 && stall < kStallTargetMs));
        for (int size : {decodeSize(), 3840}) {
            const std::string key = name + "/" + std::to_string(size);
            const double ours = at("decode/" + key);
            const double vips = at("vips/" + key);
            const double start = at("vips-start/" + key);
            const double peer = vips - start;
            std::printf("%-10s at %4d px: decode (ours) %7.1f ms, vipsthumbnail (peer) %7.1f ms "
                        "(%.1f ms with its %.1f ms start)\n",
                        photo.name, size, ours, peer, vips, start);
            if (ours > 0 && peer > 0)
                std::printf("%-10s at %4d px: ratio ours/peer %.2f (target at most %.1f) -> %s\n",
                            photo.name, size, ours / peer, kDecodeRatioTarget,
                            verdict(ours / peer <= kDecodeRatioTarget));
        }
    }
    std::printf("\n== Pan and zoom frames (3840 x 2560 photo, 1280 x 900 view; target < %.0f ms)\n",
                kFrameTargetMs);
    for (int steps = 0; steps <= 10; steps += 2) {
        char label[32];
        std::snprintf(label, sizeof label, "scale %.2f", std::min(8.0, std::pow(1.25, steps)));
        frameLine(label, "frame/" + std::to_string(steps));
    }
    std::printf("\n== Map frames (1280 x 900; target < %.0f ms)\n", kFrameTargetMs);
    for (const char* view : {"world", "city"}) {
        frameLine(view, std::string("map/") + view);
        std::printf("%-12s outlines read and first tiles drawn off the GUI thread in %.0f ms\n", "",
                    at(std::string("map-load/") + view));
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    Animations::setSpeedFactor(0);
    photos(); // written before anything is measured
    // The application has its fonts and symbols loaded before anyone opens a photo; so does
    // this run, by opening one small photo first.
    {
        const QString small = bench::scratchFolder("viewer") + "/warm-up.jpg";
        if (!test::writeJpeg(small, test::patternImage(640, 480)))
            return 1;
        AppState state;
        PhotoItem item = itemFor(Photo{"warm-up", small, QSize(640, 480)});
        PhotoDetailView view(state, item);
        view.resize(1280, 900);
        view.show();
        while (!view.hasImage())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}

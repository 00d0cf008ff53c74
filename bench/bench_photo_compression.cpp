// Photo compression throughput and output size beside the vips command line on the same photos.
//
// Targets: on all cores, each method at quality 0.7 (downscale to 2048) compresses at least as
// many photos per second as `vips` run by `xargs -P <cores>` (jpegsave --Q 70, thumbnail to 2048
// at Q 70, heifsave --Q 70), and writes within 2 % of the peer's bytes.
//
// The screen: 10,000 images in a photo list of 100,000 (the rest videos), 1280 × 900, offscreen:
// no thumbnail decoded on the GUI thread, and the paint of the grid while scrolling and a click
// that selects a photo each under 16 ms.
//
// The photos: 12-MP JPEGs made from the installed wallpaper photographs, with camera EXIF, GPS, a
// maker note and a colour profile; ORVANTA_BENCH_PHOTOS sets how many (1,000 unless set). A few
// distinct pictures are hard-linked under many names, so the set costs little disk. Each decode
// runs on one thread, as in the application. Beside the wall-clock rates, the CPU time per photo
// of both sides is printed: it holds still while other programs load the machine.
//
// The image library's vector paths stay on only while every compile and free of their code is
// locked: ORVANTA_BENCH_CHURN small downscales (200,000 unless set) on all cores in this one
// process must all succeed (liborc's unlocked free crashed such a loop within 40,000).

#include "compression/photo_compression_batch.h"
#include "compression/photo_compression_service.h"
#include "harness/counting_thumbnails.h"
#include "harness/measure.h"
#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"
#include "platform/image_encode.h"
#include "platform/image_io.h"
#include "platform/vector_code_lock.h"
#include "state/app_state.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"
#include "support/real_photos.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/compression/compression_photo_grid.h"
#include "ui/compression/photo_compression_view.h"

#include <QApplication>
#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace orvanta;

namespace {

using bench::msSince;
using bench::threadCpuMs;

constexpr int kDistinctPictures = 12;

int photoCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("ORVANTA_BENCH_PHOTOS", &ok);
    return ok && count > 0 ? count : 1000;
}

struct Figures {
    double ourSeconds = 0;
    double peerSeconds = 0;
    double ourCpuSeconds = 0;
    double peerCpuSeconds = 0;
    qint64 ourBytes = 0;
    qint64 peerBytes = 0;
    int ourCopies = 0;
    int peerCopies = 0;
    int compared = 0;                // photos both wrote a copy of; the bytes are compared on these
    QHash<QString, qint64> ourSizes; // original path → our copy's bytes
    QString peerError;
};

// User and system CPU seconds used so far by this process, or by its waited-for children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::map<CompressionMethod, Figures>& figures()
{
    static std::map<CompressionMethod, Figures> table;
    return table;
}

// A 12-MP picture (4032 × 3024) from a photograph, with camera metadata and a Display P3 profile.
QImage twelveMegapixels(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    picture = picture.scaled(4032, 3024, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
    picture = picture.copy((picture.width() - 4032) / 2, (picture.height() - 3024) / 2, 4032, 3024);
    picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    return picture;
}

const QList<PhotoItem>& benchPhotos()
{
    static const QList<PhotoItem> photos = [] {
        QList<PhotoItem> list;
        const QString folder = bench::scratchFolder("photo-compression") + "/in";
        QDir().mkpath(folder);
        const QStringList pictures = test::realPhotographs();
        if (pictures.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(test::missingRealPicturesNote()));
            return list;
        }
        QStringList originals;
        for (int i = 0; i < kDistinctPictures; ++i) {
            test::ExifFields exif = test::cameraExif();
            exif.gps = test::GpsFix{46.5 + i * 0.01, "N", 7.9 + i * 0.01, "E", 1200.0};
            exif.appleContentIdentifier = QStringLiteral("BENCH-%1").arg(i);
            const QString path = folder + QStringLiteral("/original_%1.jpg").arg(i);
            if (!test::writeJpeg(path, twelveMegapixels(pictures[i % pictures.size()]), exif, 92)) {
                std::fprintf(stderr, "could not write the benchmark photos\n");
                return list;
            }
            originals.append(path);
        }
        for (int i = 0; i < photoCount(); ++i) {
            const QString path =
                folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            ::link(QFile::encodeName(originals[i % originals.size()]).constData(),
                   QFile::encodeName(path).constData());
            list.append(test::filePhoto(QStringLiteral("p%1").arg(i), path));
        }
        return list;
    }();
    return photos;
}

void removeCopies(const QString& folder)
{
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        if (file.fileName().contains("_compressed") || file.fileName().contains("_peer"))
            QFile::remove(file.filePath());
}

void BM_Ours(benchmark::State& state, CompressionMethod method)
{
    const QList<PhotoItem>& photos = benchPhotos();
    if (photos.isEmpty()) {
        state.SkipWithError("no benchmark photos");
        return;
    }
    const QString folder = QFileInfo(photos.first().fileURL->toLocalFile()).absolutePath();
    PhotoCompressionService service;
    Figures& f = figures()[method];
    for (auto _ : state) {
        removeCopies(folder);
        PhotoCompressionRequest request;
        request.photos = photos;
        request.method = method;
        request.quality = 0.7;
        if (method == CompressionMethod::resolutionDownscale)
            request.maxDimension = 2048;
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuSeconds(RUSAGE_SELF);
        const QList<PhotoCompressionResult> results =
            PhotoCompressionBatch::run(service, request, QThread::idealThreadCount(), {}, {});
        f.ourSeconds = timer.nsecsElapsed() / 1e9;
        f.ourCpuSeconds = cpuSeconds(RUSAGE_SELF) - cpu;
        f.ourCopies = 0;
        f.ourSizes.clear();
        for (const PhotoCompressionResult& result : results)
            if (result.isSuccess()) {
                f.ourSizes.insert(result.item.fileURL->toLocalFile(), result.compressedSize);
                ++f.ourCopies;
            }
    }
    state.counters["photos/s"] = photos.size() / std::max(f.ourSeconds, 1e-9);
    removeCopies(folder);
}

// The peer: one `vips` per photo, as many at once as there are cores.
void BM_Peer(benchmark::State& state, CompressionMethod method)
{
    const QList<PhotoItem>& photos = benchPhotos();
    if (photos.isEmpty()) {
        state.SkipWithError("no benchmark photos");
        return;
    }
    const QString folder = QFileInfo(photos.first().fileURL->toLocalFile()).absolutePath();
    QStringList arguments = {"-0", "-P", QString::number(QThread::idealThreadCount()), "-I{}",
                             "vips"};
    QString suffix = "_peer.jpg";
    switch (method) {
    case CompressionMethod::qualityReduction:
        arguments << "jpegsave"
                  << "{}"
                  << "{}_peer.jpg"
                  << "--Q"
                  << "70";
        break;
    case CompressionMethod::resolutionDownscale:
        arguments << "thumbnail"
                  << "{}"
                  << "{}_peer.jpg[Q=70]"
                  << "2048";
        break;
    case CompressionMethod::heifConversion:
        arguments << "heifsave"
                  << "{}"
                  << "{}_peer.heic"
                  << "--Q"
                  << "70";
        suffix = "_peer.heic";
        break;
    }
    QByteArray input;
    for (const PhotoItem& photo : photos)
        input += QFile::encodeName(photo.fileURL->toLocalFile()) + '\0';
    Figures& f = figures()[method];
    for (auto _ : state) {
        removeCopies(folder);
        QProcess xargs;
        xargs.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuSeconds(RUSAGE_CHILDREN);
        xargs.start("xargs", arguments);
        if (!xargs.waitForStarted()) {
            f.peerError = "xargs could not start";
            state.SkipWithError("xargs could not start");
            return;
        }
        xargs.write(input);
        xargs.closeWriteChannel();
        xargs.waitForFinished(-1);
        f.peerSeconds = timer.nsecsElapsed() / 1e9;
        f.peerCpuSeconds = cpuSeconds(RUSAGE_CHILDREN) - cpu;
        if (xargs.exitStatus() != QProcess::NormalExit || xargs.exitCode() != 0) {
            f.peerError = "vips failed (make bench installs libvips-tools)";
            state.SkipWithError("vips failed");
        }
    }
    // Bytes are compared on the photos both wrote: a copy that would not be smaller than its
    // original is not written here, while the peer writes every one.
    f.peerBytes = 0;
    f.ourBytes = 0;
    f.peerCopies = 0;
    f.compared = 0;
    for (const PhotoItem& photo : photos) {
        const QString original = photo.fileURL->toLocalFile();
        const QFileInfo copy(original + suffix);
        if (!copy.exists())
            continue;
        ++f.peerCopies;
        if (const auto ours = f.ourSizes.constFind(original); ours != f.ourSizes.cend()) {
            f.peerBytes += copy.size();
            f.ourBytes += *ours;
            ++f.compared;
        }
    }
    state.counters["photos/s"] = photos.size() / std::max(f.peerSeconds, 1e-9);
    removeCopies(folder);
}

struct ChurnFigures {
    long runs = 0;
    long failures = 0;
    bool vectorLocked = false;
    double seconds = 0;
};

ChurnFigures& churnFigures()
{
    static ChurnFigures f;
    return f;
}

long churnCount()
{
    bool ok = false;
    const long count = qEnvironmentVariable("ORVANTA_BENCH_CHURN").toLong(&ok);
    return ok && count >= 0 ? count : 200'000;
}

// Many small downscales at once: each builds and drops the image library's run-time compiled
// resize code, the work whose unlocked free in liborc used to crash a long run.
void BM_VectorCodeChurn(benchmark::State& state)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!test::patternImage(160, 120, 3).save(&buffer, "JPEG", 90)) {
        state.SkipWithError("could not encode the picture");
        return;
    }
    ChurnFigures& f = churnFigures();
    f.vectorLocked = vectorCodeIsLocked();
    const long total = churnCount();
    const int threads = std::max(1, QThread::idealThreadCount());
    for (auto _ : state) {
        std::atomic<long> failures{0};
        f.seconds = bench::spread(total, threads, [&](qsizetype i) {
            CopyRequest request;
            request.maxDimension = 40 + int(i % 61); // new resize kernels each time
            if (!encodePhotoCopy(jpeg, nullptr, request))
                ++failures;
        });
        f.runs = total;
        f.failures = failures;
    }
    state.counters["downscales/s"] = double(f.runs) / std::max(f.seconds, 1e-9);
}

struct ScreenFigures {
    double paintMaxMs = 0;
    double paintP99Ms = 0;
    double paintCpuMaxMs = 0; // the GUI thread's own time, which other programs do not disturb
    double clickMaxMs = 0;
    double clickCpuMaxMs = 0;
    long decodes = 0;
    long guiThreadDecodes = 0;
    double longestStallMs = 0;
};

ScreenFigures& screenFigures()
{
    static ScreenFigures f;
    return f;
}

void runFor(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_Screen(benchmark::State& state)
{
    const QString folder = bench::scratchFolder("photo-compression") + "/screen";
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < 16; ++i) {
        const QString path = folder + QStringLiteral("/tile_%1.jpg").arg(i);
        if (!test::writeJpeg(path, test::patternImage(1200, 900, i), {}, 85)) {
            state.SkipWithError("could not write the tiles");
            return;
        }
        files.append(path);
    }
    QList<PhotoItem> photos;
    photos.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) {
        PhotoItem item;
        item.id = QStringLiteral("photo-%1").arg(i);
        const QString path = files[i % files.size()];
        item.fileURL = QUrl::fromLocalFile(path);
        item.fileName = QStringLiteral("IMG_%1.JPG").arg(i);
        item.mediaType = i % 10 == 0 ? PhotoItem::MediaType::image : PhotoItem::MediaType::video;
        item.pixelWidth = 1200;
        item.pixelHeight = 900;
        item.fileSize = 2'000'000 + i;
        photos.append(item);
    }
    ScreenFigures& f = screenFigures();
    for (auto _ : state) {
        AppState appState;
        appState.setPhotos(photos);
        auto source = std::make_shared<bench::CountingThumbnailSource>();
        PhotoCompressionView::Environment environment;
        environment.thumbnails = source;
        PhotoCompressionView view(appState, environment);
        view.resize(1280, 900);
        view.show();
        runFor(500);
        bench::GuiStalls::reset();
        CompressionPhotoGrid* grid = view.grid();
        QScrollBar* bar = grid->verticalScrollBar();
        std::vector<double> paints;
        double paintCpuMax = 0;
        const int step = std::max(1, bar->maximum() / 60);
        for (int value = 0; value <= bar->maximum(); value += step) {
            bar->setValue(value);
            const auto start = std::chrono::steady_clock::now();
            const double cpu = threadCpuMs();
            grid->viewport()->repaint();
            paints.push_back(msSince(start));
            paintCpuMax = std::max(paintCpuMax, threadCpuMs() - cpu);
            runFor(16);
        }
        // Clicks that select and unselect photos in view.
        double clickMax = 0;
        double clickCpuMax = 0;
        for (int i = 0; i < 20; ++i) {
            const QPoint at(60 + (i % 8) * 96, 50);
            const auto start = std::chrono::steady_clock::now();
            const double cpu = threadCpuMs();
            QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &release);
            view.repaint();
            clickMax = std::max(clickMax, msSince(start));
            clickCpuMax = std::max(clickCpuMax, threadCpuMs() - cpu);
            runFor(16);
        }
        std::sort(paints.begin(), paints.end());
        f.paintMaxMs = paints.empty() ? 0 : paints.back();
        f.paintP99Ms = paints.empty() ? 0 : paints[size_t(0.99 * double(paints.size() - 1))];
        f.clickMaxMs = clickMax;
        f.paintCpuMaxMs = paintCpuMax;
        f.clickCpuMaxMs = clickCpuMax;
        f.decodes = source->decodes;
        f.guiThreadDecodes = source->guiThreadDecodes;
        f.longestStallMs = bench::GuiStalls::longestMs();
        if (view.selectedIDs().isEmpty() && clickMax > 0)
            state.SkipWithError("the clicks selected nothing");
    }
}

void summary()
{
    const ScreenFigures& s = screenFigures();
    std::printf(
        "\n== Photo compression screen, 10,000 images in a list of 100,000 (target < 16 ms, "
        "no decode on the GUI thread)\n");
    std::printf("grid paint while scrolling: max %.2f ms wall, p99 %.2f ms wall, max %.2f ms "
                "GUI-thread CPU -> %s\n",
                s.paintMaxMs, s.paintP99Ms, s.paintCpuMaxMs, s.paintMaxMs < 16 ? "met" : "NOT met");
    std::printf("click that selects a photo (with the screen's repaint): max %.2f ms wall, "
                "%.2f ms GUI-thread CPU -> %s\n",
                s.clickMaxMs, s.clickCpuMaxMs, s.clickMaxMs < 16 ? "met" : "NOT met");
    std::printf("thumbnail decodes %ld, on the GUI thread %ld -> %s; longest GUI stall %.2f ms\n",
                s.decodes, s.guiThreadDecodes, s.guiThreadDecodes == 0 ? "met" : "NOT met",
                s.longestStallMs);

    const int count = int(benchPhotos().size());
    std::printf("\n== Photo compression of %d 12-MP JPEGs at quality 0.7 on %d cores "
                "(targets: speed ratio ours/peer >= 1, bytes within 2 %%)\n",
                count, QThread::idealThreadCount());
    for (const auto& [method, f] : figures()) {
        const char* name = method == CompressionMethod::heifConversion     ? "HEIF"
                           : method == CompressionMethod::qualityReduction ? "Quality"
                                                                           : "Downscale";
        if (!f.peerError.isEmpty() || f.ourSeconds <= 0 || f.peerSeconds <= 0) {
            std::printf("%-10s incomplete: %s\n", name, qPrintable(f.peerError));
            continue;
        }
        const double ours = count / f.ourSeconds, peer = count / f.peerSeconds;
        const double bytes = f.peerBytes > 0 ? double(f.ourBytes) / f.peerBytes : 0;
        std::printf("%-10s ours %7.2f photos/s (%d copies), peer %7.2f photos/s (%d copies): "
                    "ratio %.2f -> %s\n",
                    name, ours, f.ourCopies, peer, f.peerCopies, ours / peer,
                    ours >= peer ? "met" : "NOT met");
        std::printf("%-10s CPU per photo ours %.1f ms, peer %.1f ms: ratio peer/ours %.2f\n", name,
                    f.ourCpuSeconds * 1e3 / count, f.peerCpuSeconds * 1e3 / count,
                    f.peerCpuSeconds / std::max(f.ourCpuSeconds, 1e-9));
        std::printf("%-10s bytes ours %lld, peer %lld: ratio %.4f (%+.2f %%) -> %s\n", name,
                    static_cast<long long>(f.ourBytes), static_cast<long long>(f.peerBytes), bytes,
                    (bytes - 1) * 100, std::abs(bytes - 1) <= 0.02 ? "met" : "NOT met");
    }

    const ChurnFigures& c = churnFigures();
    if (c.runs > 0)
        std::printf("\n== %ld small downscales on %d threads in one process, vector paths %s: "
                    "%ld failed, %.0f s -> %s\n",
                    c.runs, QThread::idealThreadCount(), c.vectorLocked ? "on (locked)" : "off",
                    c.failures, c.seconds, c.failures == 0 ? "survived" : "NOT met");
}

} // namespace

BENCHMARK(BM_Screen)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, quality, CompressionMethod::qualityReduction)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Peer, quality, CompressionMethod::qualityReduction)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Ours, downscale, CompressionMethod::resolutionDownscale)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Peer, downscale, CompressionMethod::resolutionDownscale)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Ours, heif, CompressionMethod::heifConversion)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Peer, heif, CompressionMethod::heifConversion)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// Last: the photo figures come first.
BENCHMARK(BM_VectorCodeChurn)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // As the application runs its decodes: side by side, one thread each.
    ImageIo::setThreadsPerDecode(1);
    return bench::runGuiBenchmarks(argc, argv, summary);
}

// The video compression screen over 1,000 videos, 1280 × 900, offscreen, with the real video
// service reading real clips.
//
// Targets: the screen opens (built, laid out and first painted) in under 100 ms; the list's paint
// while scrolling stays under 16 ms; no frame decode, codec probe or file check runs on the GUI
// thread; at most three frame decodes run at once.

#include "compression/video_compression_backend.h"
#include "harness/measure.h"
#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"
#include "state/app_state.h"
#include "support/fixtures.h"
#include "ui/compression/video_compression_view.h"
#include "ui/compression/video_row_list.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace orvanta;

namespace {

// The rows share a few files: row i uses clip i % 8, so video-0 and video-8 both read clip_0.mp4.
// This keeps the setup short while the list still has its full length.
constexpr int kVideos = 1000;
constexpr int kDistinctClips = 8;

// The system's backend, counting how many stills are decoded at once.
class CountingBackend final : public VideoCompressionBackend {
public:
    std::expected<VideoExport, VideoCompressionFailure>
    compress(const PhotoItem& item, CompressionPreset preset,
             const VideoCompressionService::Options& options) override
    {
        return m_inner->compress(item, preset, options);
    }
    QList<CompressionResult>
    compressBatch(const QList<PhotoItem>& items, CompressionPreset preset,
                  const std::function<void(int, int)>& progress,
                  const VideoCompressionService::BatchOptions& options) override
    {
        return m_inner->compressBatch(items, preset, progress, options);
    }
    std::optional<QString> videoCodec(const PhotoItem& item) override
    {
        return m_inner->videoCodec(item);
    }
    std::optional<QImage> thumbnail(const PhotoItem& item) override
    {
        // The new value includes this call, so it is the number of decodes running at this moment.
        // The counters are atomic because calls may come from several threads.
        const int now = ++m_decoding;
        int seen = maxConcurrentDecodes.load();
        // Raises the recorded peak without a lock. A failed exchange reloads seen, so a thread
        // holding 2 stops once another has stored 3, and the peak never goes down.
        while (now > seen && !maxConcurrentDecodes.compare_exchange_weak(seen, now)) {
        }
        auto image = m_inner->thumbnail(item);
        --m_decoding;
        return image;
    }
    bool fileExists(const QString& path) override { return m_inner->fileExists(path); }

    // Read by the benchmark after the scrolling, through the shared pointer it keeps to the
    // backend.
    std::atomic<int> maxConcurrentDecodes = 0;

private:
    std::shared_ptr<VideoCompressionBackend> m_inner = VideoCompressionBackend::system();
    std::atomic<int> m_decoding = 0;
};

struct Figures {
    double openMs = 0;
    double openCpuMs = 0;
    double paintMaxMs = 0;
    double paintP99Ms = 0;
    double paintCpuMaxMs = 0;
    qint64 decodes = 0, probes = 0, checks = 0;
    qint64 guiDecodes = 0, guiProbes = 0, guiChecks = 0;
    int maxConcurrentDecodes = 0;
    double longestStallMs = 0;
    // Set as the last step of a complete run; it stays false if the clips could not be written,
    // and summary() then prints nothing.
    bool ran = false;
};

Figures& figures()
{
    static Figures f;
    return f;
}

using bench::threadCpuMs;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Keeps the GUI thread's event loop turning for at least this long, so results from other threads
// can arrive. It may run over, since a handler that has started is not interrupted.
void runFor(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_VideoScreen(benchmark::State& state)
{
    const QString folder = bench::scratchFolder("video-screen");
    QDir().mkpath(folder);
    QStringList clips;
    for (int i = 0; i < kDistinctClips; ++i) {
        const QString path = folder + QStringLiteral("/clip_%1.mp4").arg(i);
        test::VideoFields fields;
        // The files are tiny, but the items below claim 3840 x 2160; the rows' figures are made up
        // and independent of the clips.
        fields.width = 320;
        fields.height = 180;
        fields.seconds = 2;
        if (!test::writeVideo(path, fields)) {
            state.SkipWithError("could not write the clips (is ffmpeg installed?)");
            return;
        }
        clips.append(path);
    }
    QList<PhotoItem> photos;
    photos.reserve(kVideos);
    for (int i = 0; i < kVideos; ++i) {
        PhotoItem item;
        item.id = QStringLiteral("video-%1").arg(i);
        item.fileURL = QUrl::fromLocalFile(clips[i % clips.size()]);
        item.fileName = QStringLiteral("IMG_%1.MOV").arg(i);
        item.mediaType = PhotoItem::MediaType::video;
        item.pixelWidth = 3840;
        item.pixelHeight = 2160;
        item.duration = 30 + i % 300;
        // The product is taken before the remainder: row 1 gets 50,997,001 bytes and row 999 gets
        // 1,046,003,999. The remainder only takes effect from row 2007 on, so with 1,000 rows each
        // size is different.
        item.fileSize = 50'000'000 + qint64(i) * 997'001 % 2'000'000'000;
        photos.append(item);
    }
    Figures& f = figures();
    for (auto _ : state) {
        AppState appState;
        appState.setPhotos(photos);
        auto backend = std::make_shared<CountingBackend>();
        VideoCompressionView::Environment environment;
        environment.backend = backend;
        // Reset before the view is built, so the counts include the work that opening starts.
        VideoScreenWork::reset();

        const auto openStart = std::chrono::steady_clock::now();
        const double openCpu = threadCpuMs();
        VideoCompressionView view(appState, environment);
        view.resize(1280, 900);
        view.show();
        QApplication::processEvents();
        // repaint() draws at once instead of queuing a paint, so the first paint is certain to
        // fall inside the measured time.
        view.repaint();
        f.openMs = msSince(openStart);
        f.openCpuMs = threadCpuMs() - openCpu;

        // Lets the work started by opening settle. The stall record is cleared only afterwards, so
        // the longest stall covers the scrolling and not the opening.
        runFor(1500);
        bench::GuiStalls::reset();
        VideoRowList* list = view.list();
        QScrollBar* bar = list->verticalScrollBar();
        std::vector<double> paints;
        double paintCpuMax = 0;
        // Gives about 80 stops over the whole list: a maximum of 64,000 means steps of 800 and 81
        // paints. Without the lower bound of 1, a range under 80 would give a step of 0 and the
        // loop would never end.
        const int step = std::max(1, bar->maximum() / 80);
        for (int value = 0; value <= bar->maximum(); value += step) {
            bar->setValue(value);
            // The clock starts after the scroll bar has moved, so only the painting is timed and
            // not the handling of the scroll.
            const auto start = std::chrono::steady_clock::now();
            const double cpu = threadCpuMs();
            list->viewport()->repaint();
            paints.push_back(msSince(start));
            paintCpuMax = std::max(paintCpuMax, threadCpuMs() - cpu);
            // About one frame's pause between stops, in which thumbnails and probe results can be
            // delivered as they would during a real scroll.
            runFor(16);
        }
        // Gives work requested at the last stops time to finish before the totals are read.
        runFor(500);
        std::sort(paints.begin(), paints.end());
        f.paintMaxMs = paints.empty() ? 0 : paints.back();
        // The index is rounded down: with 81 paints, 0.99 x 80 = 79.2 picks index 79, the second
        // slowest.
        f.paintP99Ms = paints.empty() ? 0 : paints[size_t(0.99 * double(paints.size() - 1))];
        f.paintCpuMaxMs = paintCpuMax;
        using Kind = VideoScreenWork::Kind;
        f.decodes = VideoScreenWork::total(Kind::frameDecode);
        f.probes = VideoScreenWork::total(Kind::codecProbe);
        f.checks = VideoScreenWork::total(Kind::fileCheck);
        f.guiDecodes = VideoScreenWork::onGuiThread(Kind::frameDecode);
        f.guiProbes = VideoScreenWork::onGuiThread(Kind::codecProbe);
        f.guiChecks = VideoScreenWork::onGuiThread(Kind::fileCheck);
        f.maxConcurrentDecodes = backend->maxConcurrentDecodes;
        f.longestStallMs = bench::GuiStalls::longestMs();
        f.ran = true;
    }
}
// A single iteration, because Figures holds one run and a further one would overwrite it.
BENCHMARK(BM_VideoScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

void summary()
{
    const Figures& f = figures();
    if (!f.ran)
        return;
    std::printf("\n== Video compression screen, %d videos, 1280 x 900\n", kVideos);
    // The verdict goes by wall time. The CPU time beside it helps to tell our own work from
    // waiting on a busy machine.
    std::printf("open (built, laid out, first paint): %.2f ms wall, %.2f ms GUI-thread CPU, "
                "target < 100 ms -> %s\n",
                f.openMs, f.openCpuMs, f.openMs < 100 ? "met" : "NOT met");
    std::printf("list paint while scrolling: max %.2f ms wall, p99 %.2f ms wall, max %.2f ms "
                "GUI-thread CPU, target < 16 ms -> %s\n",
                f.paintMaxMs, f.paintP99Ms, f.paintCpuMaxMs, f.paintMaxMs < 16 ? "met" : "NOT met");
    // The three GUI-thread counts are added up, so a single decode, probe or file check there is
    // enough to miss the target.
    std::printf("frame decodes %lld (GUI thread %lld), codec probes %lld (GUI thread %lld), file "
                "checks %lld (GUI thread %lld), target 0 on the GUI thread -> %s\n",
                f.decodes, f.guiDecodes, f.probes, f.guiProbes, f.checks, f.guiChecks,
                f.guiDecodes + f.guiProbes + f.guiChecks == 0 ? "met" : "NOT met");
    std::printf("frame decodes at once: at most %d, target <= 3 -> %s; longest GUI stall %.2f ms\n",
                f.maxConcurrentDecodes, f.maxConcurrentDecodes <= 3 ? "met" : "NOT met",
                f.longestStallMs);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runGuiBenchmarks(argc, argv, summary);
}

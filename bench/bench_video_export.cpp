// Exporting a phone-like 1080p minute at the HEVC and 720p presets, against the ffmpeg
// command with the same encoder, size, CRF, encoder preset and sound handling.

#include "compression/video_compression_service.h"
#include "harness/run_benchmarks.h"
#include "model/photo_item.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using namespace orvanta;

// A minute, as a phone records it; ORVANTA_BENCH_VIDEO_SECONDS makes it shorter on a busy machine.
int clipSeconds()
{
    // Read once, so the clip made in source() and the length printed in the summary always agree.
    // An unset, non-numeric, zero or negative value falls back to 60.
    static const int seconds = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("ORVANTA_BENCH_VIDEO_SECONDS", &ok);
        return ok && value > 0 ? value : 60;
    }();
    return seconds;
}

QString ffmpeg()
{
    // Looked up on the PATH once. An empty string means the program was not found, which source()
    // tests before it makes the clip.
    static const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return program;
}

// Blocks until ffmpeg ends and returns true only for a normal exit with code 0. The added flags
// overwrite an existing output without asking and keep ffmpeg from reading the console; its error
// messages go to this program's own error stream.
bool run(const QStringList& args)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList all{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                    QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y")};
    process.start(ffmpeg(), all + args);
    // -1 waits without a time limit, since an encode can take minutes. waitForFinished also
    // returns false if the process never started, so the exit status and code are looked at only
    // after a real run.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The source: a noisy test pattern with a tone, stored as a phone stores video (H.264, AAC).
const QString& source()
{
    // The first call encodes the clip and later calls return the same path. Failure ends the
    // program, so callers can use the path without checking it.
    static const QString path = [] {
        if (ffmpeg().isEmpty()) {
            std::fprintf(stderr, "the ffmpeg command is needed to make the clip\n");
            std::exit(1);
        }
        const QString file = QDir(bench::scratchFolder("video-export")).filePath("source.mp4");
        const QString seconds = QString::number(clipSeconds());
        // The noise is temporal (allf=t): it changes from frame to frame, so the encoders cannot
        // treat still areas of the pattern as unchanged.
        if (!run({"-f",
                  "lavfi",
                  "-i",
                  "testsrc2=size=1920x1080:rate=30:duration=" + seconds + ",noise=alls=6:allf=t",
                  "-f",
                  "lavfi",
                  "-i",
                  "sine=frequency=440:sample_rate=48000:duration=" + seconds,
                  "-c:v",
                  "libx264",
                  "-preset",
                  "veryfast",
                  "-crf",
                  "18",
                  "-pix_fmt",
                  "yuv420p",
                  "-c:a",
                  "aac",
                  "-b:a",
                  "128k",
                  "-shortest",
                  file})) {
            std::fprintf(stderr, "could not make the clip\n");
            std::exit(1);
        }
        return file;
    }();
    return path;
}

// The last run of one preset by one side. Seconds stays 0 for a preset that was not run, which is
// how printSummary knows to leave its row out.
struct Figure {
    double seconds = 0;
    std::int64_t bytes = 0;
};
// Keyed by side and preset, such as "ours/hevc" or "ffmpeg/medium". A std::map keeps its entries
// in place when others are added, so the benchmarks can hold a reference to theirs.
std::map<std::string, Figure>& figures()
{
    static std::map<std::string, Figure> m;
    return m;
}

// These words form the second half of the figures() keys and must match the list in printSummary.
const char* presetName(int which)
{
    return which == 0 ? "hevc" : "medium";
}

void BM_Ours(benchmark::State& state)
{
    const int which = int(state.range(0));
    const CompressionPreset preset =
        which == 0 ? CompressionPreset::hevc : CompressionPreset::medium;
    // Filled in by hand; the width and height have to match the size given to testsrc2 in
    // source().
    PhotoItem item;
    item.id = QStringLiteral("clip");
    item.fileURL = QUrl::fromLocalFile(source());
    item.fileName = QFileInfo(source()).fileName();
    item.fileSize = QFileInfo(source()).size();
    item.pixelWidth = 1920;
    item.pixelHeight = 1080;
    item.mediaType = PhotoItem::MediaType::video;
    const VideoCompressionService service;
    const QString copy = QDir(bench::scratchFolder("video-export")).filePath("ours.mp4");
    Figure& figure = figures()[std::string("ours/") + presetName(which)];
    for (auto _ : state) {
        // The old output is deleted before the clock starts, so the deletion is not part of the
        // figure.
        QFile::remove(copy);
        const auto start = std::chrono::steady_clock::now();
        VideoCompressionService::Options options;
        options.outputPath = copy;
        const auto exported = service.compress(item, preset, options);
        figure.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!exported) {
            state.SkipWithError(exported.error().description().toUtf8().constData());
            return;
        }
        figure.bytes = exported->compressedSize;
    }
}
// Real time is used because encoding done in other threads or processes does not show in this
// thread's CPU time. One iteration is enough, as each encodes the whole clip.
BENCHMARK(BM_Ours)->ArgName("preset")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kSecond);

void BM_Ffmpeg(benchmark::State& state)
{
    const int which = int(state.range(0));
    const QString copy = QDir(bench::scratchFolder("video-export")).filePath("peer.mp4");
    // source() is called here, ahead of the timed loop, so making the clip is never counted. Only
    // the first video and the first audio stream are taken.
    QStringList args{"-i", source(), "-map", "0:v:0", "-map", "0:a:0"};
    if (which == 0)
        args << "-c:v"
             << "libx265"
             << "-crf"
             << "26"
             << "-preset"
             << "fast"
             << "-x265-params"
             << "log-level=error"
             << "-pix_fmt"
             << "yuv420p"
             << "-tag:v"
             << "hvc1";
    else
        args << "-vf"
             << "scale=1280:720:flags=bicubic"
             << "-c:v"
             << "libx264"
             << "-crf"
             << "23"
             << "-preset"
             << "fast"
             << "-pix_fmt"
             << "yuv420p";
    // The sound is copied, not encoded again. The output path must come last, because ffmpeg
    // applies output options to the file that follows them.
    args << "-c:a"
         << "copy"
         << "-movflags"
         << "+faststart+use_metadata_tags" << copy;
    Figure& figure = figures()[std::string("ffmpeg/") + presetName(which)];
    for (auto _ : state) {
        QFile::remove(copy);
        const auto start = std::chrono::steady_clock::now();
        // On failure the figure keeps its zeros and the summary skips this preset.
        if (!run(args)) {
            state.SkipWithError("the ffmpeg command failed");
            return;
        }
        figure.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        figure.bytes = QFileInfo(copy).size();
    }
}
BENCHMARK(BM_Ffmpeg)->ArgName("preset")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kSecond);

void printSummary()
{
    const std::int64_t sourceBytes = QFileInfo(source()).size();
    std::printf("\n== 1080p, %d s, noisy test pattern with AAC sound: %.1f MB\n", clipSeconds(),
                double(sourceBytes) / 1e6);
    for (const char* preset : {"hevc", "medium"}) {
        const Figure ours = figures()[std::string("ours/") + preset];
        const Figure peer = figures()[std::string("ffmpeg/") + preset];
        // Looking up a preset that did not run yields a Figure of zeros, so this also prevents a
        // division by zero below.
        if (ours.seconds <= 0 || peer.seconds <= 0)
            continue;
        // Below 1 means our export was faster: 31.5 s against 30 s gives 1.05 and meets the
        // target, 36 s against 30 s gives 1.20 and does not.
        const double ratio = ours.seconds / peer.seconds;
        std::printf("%-6s ours %7.2f s %8.2f MB | ffmpeg (anchor) %7.2f s %8.2f MB | time ratio "
                    "%.3f (target: at most 1.10) -> %s | size ratio %.3f\n",
                    preset, ours.seconds, double(ours.bytes) / 1e6, peer.seconds,
                    double(peer.bytes) / 1e6, ratio, ratio <= 1.10 ? "met" : "NOT met",
                    double(ours.bytes) / double(peer.bytes));
    }
}

} // namespace

int main(int argc, char** argv)
{
    return orvanta::bench::runBenchmarks(argc, argv, [] { printSummary(); });
}

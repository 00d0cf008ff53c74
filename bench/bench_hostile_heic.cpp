// HEIC files made to stall a reader, beside the largest ones a photo is read with and a phone's
// ordinary photo. The figures to reach, on one core (run it under `taskset -c 0`): any HEIC of
// at most 50 MB gives its 256-px thumbnail within 2 s and its properties within 0.2 s. The
// summary prints ours beside vipsthumbnail's thumbnail of the same file from the same run
// (stopped after 30 s).

#include "platform/heif_items.h"
#include "platform/image_io.h"
#include "support/fixtures.h"
#include "support/heif_grid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "harness/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace orvanta;
using namespace orvanta::test;

namespace {

constexpr int kThumbnailSide = 256;
constexpr double kPeerSeconds = 30;

struct Sample {
    std::string name;
    QString path;
};

struct Files {
    QTemporaryDir dir;
    std::vector<Sample> samples;
};

const Files& files()
{
    static Files* f = [] {
        auto* made = new Files;
        const auto add = [&](const std::string& name, const QByteArray& bytes) {
            const QString path = made->dir.filePath(QString::fromStdString(name) + ".heic");
            if (bytes.isEmpty() || !writeBytes(path, bytes)) {
                std::fprintf(stderr, "could not write %s\n", name.c_str());
                std::exit(1);
            }
            made->samples.push_back({name, path});
        };
        ExifFields exif = cameraExif();
        exif.orientation = 6;
        add("phone photo 12 MP",
            ImageIo::encodeHeic(patternImage(4032, 3024, 5), 60, exifBlock(exif), 320));
        add("grid 10,000 tiles of 64 px", gridHeic(patternImage(64, 64, 1), 100, 100));
        add("grid 1,023 tiles of 64 px", gridHeic(patternImage(64, 64, 2), 31, 33));
        add("grid 256 tiles of 64 px", gridHeic(patternImage(64, 64, 3), 16, 16));
        add("grid 192 tiles of 504 px", gridHeic(patternImage(504, 504, 4), 16, 12));
        return made;
    }();
    return *f;
}

std::map<std::string, double>& means()
{
    static std::map<std::string, double> m;
    return m;
}

template <class F>
void measure(benchmark::State& state, const std::string& key, F&& body)
{
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        body();
        total += double(timer.nsecsElapsed()) / 1e9;
    }
    means()[key] = total / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_Thumbnail(benchmark::State& state)
{
    const Sample& sample = files().samples[std::size_t(state.range(0))];
    state.SetLabel(sample.name);
    measure(state, "thumbnail " + sample.name,
            [&] { benchmark::DoNotOptimize(ImageIo::thumbnail(sample.path, kThumbnailSide)); });
}
BENCHMARK(BM_Thumbnail)->DenseRange(0, 4)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_Properties(benchmark::State& state)
{
    const Sample& sample = files().samples[std::size_t(state.range(0))];
    state.SetLabel(sample.name);
    measure(state, "properties " + sample.name,
            [&] { benchmark::DoNotOptimize(ImageIo::properties(sample.path)); });
}
BENCHMARK(BM_Properties)->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kMillisecond);

// vipsthumbnail's thumbnail of the same file, or nothing when it is not installed, failed or
// ran past the limit (then `stopped` is set).
std::optional<double> peerThumbnail(const QString& path, bool& stopped)
{
    QProcess peer;
    peer.setStandardOutputFile(QProcess::nullDevice());
    peer.setStandardErrorFile(QProcess::nullDevice());
    const QString out = QFileInfo(path).dir().filePath(QStringLiteral("peer.v"));
    QElapsedTimer timer;
    timer.start();
    peer.start(QStringLiteral("vipsthumbnail"),
               {path, QStringLiteral("--size"), QString::number(kThumbnailSide),
                QStringLiteral("-o"), out});
    stopped = false;
    if (!peer.waitForFinished(int(kPeerSeconds * 1000))) {
        stopped = peer.state() != QProcess::NotRunning;
        peer.kill();
        peer.waitForFinished();
        return std::nullopt;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
        return std::nullopt;
    return seconds;
}

void printSummary()
{
    std::printf("\nOn one core (taskset -c 0), the limits of a photo's container: %lld items, "
                "%lld tiles.\n",
                static_cast<long long>(kMaxHeifItems), static_cast<long long>(kMaxHeifGridTiles));
    std::printf("%-28s %9s %14s %11s %13s\n", "file", "size", "thumbnail", "properties",
                "vipsthumbnail");
    for (const Sample& sample : files().samples) {
        bool stopped = false;
        const std::optional<double> peer = peerThumbnail(sample.path, stopped);
        const QString peerText = peer      ? QStringLiteral("%1 s").arg(*peer, 0, 'f', 3)
                                 : stopped ? QStringLiteral("> %1 s").arg(kPeerSeconds)
                                           : QStringLiteral("failed");
        std::printf("%-28s %6lld KB %11.3f s %9.3f s %13s\n", sample.name.c_str(),
                    static_cast<long long>(QFileInfo(sample.path).size() / 1024),
                    means()["thumbnail " + sample.name], means()["properties " + sample.name],
                    qPrintable(peerText));
    }
    std::printf("Targets: a thumbnail within 2 s, properties within 0.2 s, for every file.\n");
}

} // namespace

int main(int argc, char** argv)
{
    ImageIo::setThreadsPerDecode(1);
    return orvanta::bench::runBenchmarks(argc, argv, [] { printSummary(); });
}

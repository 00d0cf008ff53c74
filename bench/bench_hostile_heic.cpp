// HEIC files made to stall a reader, beside the largest ones a photo is read with and a phone's
// ordinary photo. The figures to reach, on one core (run it under `taskset -c 0`): any HEIC of
// at most 50 MB gives its 256-px thumbnail within 2 s and its properties within 0.2 s. The
// summary prints each figure beside its target and the ordinary photo's, and beside
// vipsthumbnail's thumbnail of the same file from the same run (stopped after 30 s); then a
// similar-photos run (import and comparison) over a folder of four hostile grids and a JPEG
// beside one over four ordinary HEICs and the same JPEG.

#include "harness/similar_run.h"
#include "platform/heif_items.h"
#include "platform/image_io.h"
#include "sources/file_importer.h"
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
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace orvanta;
using namespace orvanta::test;

namespace {

constexpr int kThumbnailSide = 256;
constexpr double kPeerSeconds = 30;
constexpr double kThumbnailTarget = 2.0;
constexpr double kPropertiesTarget = 0.2;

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
        add("grid 380 tiles of 64 px", gridHeic(patternImage(64, 64, 2), 19, 20));
        add("grid 64 tiles of 392 px", gridHeic(patternImage(392, 392, 3), 8, 8));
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

// The processor time of the whole process, every thread of it: on a loaded machine the wall
// time also counts the waits for the core, this only the work.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The mean wall time under `key`, the mean processor time under "cpu " + `key`.
template <class F>
void measure(benchmark::State& state, const std::string& key, F&& body)
{
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = processSeconds();
        body();
        cpu += processSeconds() - cpuStart;
        total += double(timer.nsecsElapsed()) / 1e9;
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    means()[key] = total / n;
    means()["cpu " + key] = cpu / n;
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

// A similar-photos run as the application makes one over a folder: its import, then the
// comparison with the default settings.
struct FolderRun {
    int photos = 0;
    double importSeconds = 0;
    double compareSeconds = 0;
    qsizetype groups = 0;
};

FolderRun similarRunOver(const QString& folder)
{
    FolderRun run;
    QElapsedTimer timer;
    timer.start();
    const QList<PhotoItem> photos =
        FileImporter::importItems({QUrl::fromLocalFile(folder)}, FilterSettings{});
    run.importSeconds = double(timer.nsecsElapsed()) / 1e9;
    run.photos = int(photos.size());
    const bench::MeasuredRun measured =
        bench::measureSimilarRun(photos, folder + QStringLiteral("-cache.plist"));
    run.compareSeconds = measured.seconds;
    run.groups = measured.groups.size();
    return run;
}

// Four hostile grids and a JPEG, and four ordinary HEICs and the same JPEG, each in a folder of
// its own.
void printFolderRuns()
{
    const QString root = bench::scratchFolder("hostile-heic");
    const QString hostile = root + QStringLiteral("/hostile");
    const QString ordinary = root + QStringLiteral("/ordinary");
    QDir().mkpath(hostile);
    QDir().mkpath(ordinary);
    bool written = true;
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("/IMG_%1.HEIC").arg(100 + i);
        written =
            written &&
            writeBytes(hostile + name, gridHeic(patternImage(64, 64, 10 + i), 100, 100)) &&
            writeHeic(ordinary + name, patternImage(4032, 3024, 20 + i), cameraExif(), 60, 320);
    }
    for (const QString& folder : {hostile, ordinary})
        written = written && writeJpeg(folder + QStringLiteral("/IMG_200.JPG"),
                                       patternImage(4032, 3024, 30), cameraExif());
    if (!written) {
        std::printf("The folders of the similar-photos run could not be written.\n");
        return;
    }
    const FolderRun hostileRun = similarRunOver(hostile);
    const FolderRun ordinaryRun = similarRunOver(ordinary);
    std::printf("\nA similar-photos run over a folder, on one core:\n");
    std::printf("%-44s %7s %9s %10s %8s\n", "folder", "photos", "import", "comparison", "groups");
    for (const auto& [name, run] :
         {std::pair{"four grids of 10,000 tiles and a JPEG", hostileRun},
          std::pair{"four ordinary HEICs (12 MP) and a JPEG", ordinaryRun}})
        std::printf("%-44s %7d %7.3f s %8.3f s %8lld\n", name, run.photos, run.importSeconds,
                    run.compareSeconds, static_cast<long long>(run.groups));
    const double hostileTotal = hostileRun.importSeconds + hostileRun.compareSeconds;
    const double ordinaryTotal = ordinaryRun.importSeconds + ordinaryRun.compareSeconds;
    std::printf("Hostile folder %.3f s in all, ordinary %.3f s (%.1f×).\n", hostileTotal,
                ordinaryTotal, ordinaryTotal > 0 ? hostileTotal / ordinaryTotal : 0.0);
}

void printSummary()
{
    std::printf("\nOn one core (taskset -c 0), the limits of a photo's container: %lld items, "
                "%lld tiles.\n",
                static_cast<long long>(kMaxHeifItems), static_cast<long long>(kMaxHeifGridTiles));
    // The first file is the ordinary photo every other is set beside.
    const std::string ordinary = files().samples.front().name;
    const double ordinaryThumbnail = means()["thumbnail " + ordinary];
    const double ordinaryProperties = means()["properties " + ordinary];
    std::printf("Wall time, and in brackets the processor time of the process (the work alone, "
                "whatever else the core runs).\n");
    std::printf("%-28s %9s %20s %8s %6s %20s %8s %6s %13s\n", "file", "size", "thumbnail", "target",
                "× ord.", "properties", "target", "× ord.", "vipsthumbnail");
    int missed = 0;
    for (const Sample& sample : files().samples) {
        bool stopped = false;
        const std::optional<double> peer = peerThumbnail(sample.path, stopped);
        const QString peerText = peer      ? QStringLiteral("%1 s").arg(*peer, 0, 'f', 3)
                                 : stopped ? QStringLiteral("> %1 s").arg(kPeerSeconds)
                                           : QStringLiteral("failed");
        const double thumbnail = means()["thumbnail " + sample.name];
        const double properties = means()["properties " + sample.name];
        const bool thumbnailMet = thumbnail <= kThumbnailTarget;
        const bool propertiesMet = properties <= kPropertiesTarget;
        missed += (thumbnailMet ? 0 : 1) + (propertiesMet ? 0 : 1);
        std::printf(
            "%-28s %6lld KB %7.3f s (%7.3f s) %8s %6.1f %7.3f s (%7.3f s) %8s %6.1f %13s\n",
            sample.name.c_str(), static_cast<long long>(QFileInfo(sample.path).size() / 1024),
            thumbnail, means()["cpu thumbnail " + sample.name], thumbnailMet ? "≤ 2 s" : "MISSED",
            ordinaryThumbnail > 0 ? thumbnail / ordinaryThumbnail : 0.0, properties,
            means()["cpu properties " + sample.name], propertiesMet ? "≤ 0.2 s" : "MISSED",
            ordinaryProperties > 0 ? properties / ordinaryProperties : 0.0, qPrintable(peerText));
    }
    std::printf("Targets: a thumbnail within %.0f s, properties within %.1f s, for every file: "
                "%s.\n",
                kThumbnailTarget, kPropertiesTarget,
                missed == 0 ? "all met" : qPrintable(QStringLiteral("%1 missed").arg(missed)));
    std::fflush(stdout);
    printFolderRuns();
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // The import and comparison of the folder runs keep their caches away from the user's.
    orvanta::bench::isolateUserFolders("hostile-heic");
    ImageIo::setThreadsPerDecode(1);
    return orvanta::bench::runBenchmarks(argc, argv, [] { printSummary(); });
}

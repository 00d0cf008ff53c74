// Thumbnails, full decodes and metadata reads of 12-megapixel camera files.
// The figure to reach: the 32-px thumbnail of a camera JPEG (one with an EXIF thumbnail) costs
// at most a tenth of a full decode of the same file; both are printed at the end of the run.

#include "platform/image_io.h"
#include "sources/metadata_service.h"
#include "sources/photo_item_from_file.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "harness/run_benchmarks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Writes one noisy 12-megapixel picture as three files, then times thumbnails, full decodes,
// metadata reads and item loading on them. Each benchmark picks its file by number (0, 1 or 2) and
// runs its work through measure(), which stores the mean seconds in a shared map under a text key.
// printSummary() finds the figures by spelling the same keys, so a key changed in one place must
// be changed in the other.
constexpr int kWidth = 4032;
constexpr int kHeight = 3024;

// A picture with the fine detail of a photograph: the test pattern with sensor-like noise.
QImage photoLikeImage()
{
    QImage image = patternImage(kWidth, kHeight, 5);
    // The fixed seed makes the noise repeat from run to run, which keeps the file sizes and decode
    // costs comparable.
    std::mt19937 random(42);
    std::normal_distribution<double> noise(0.0, 10.0);
    for (int y = 0; y < image.height(); ++y) {
        // The cast treats each pixel as one 32-bit QRgb, so the pattern image must be in a 32-bit
        // format.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Each channel draws its own noise value, and the clamp keeps the sum within a byte:
            // 250 + 9.7 becomes 259 and then 255, while 2 - 5.5 becomes -3 and then 0.
            auto shift = [&](int v) { return std::clamp(int(v + noise(random)), 0, 255); };
            line[x] = qRgb(shift(qRed(line[x])), shift(qGreen(line[x])), shift(qBlue(line[x])));
        }
    }
    return image;
}

struct Files {
    // QTemporaryDir removes its folder when destroyed, so the paths below hold only as long as
    // this object lives.
    QTemporaryDir dir;
    QString cameraJpeg; // with an EXIF thumbnail, as cameras write them
    QString plainJpeg;  // the same picture without one
    QString heic;       // with a HEIF thumbnail, as phones write them
};

const Files& files()
{
    // Built on the first call and shared by every benchmark, since making the picture and encoding
    // it three times is slow.
    static Files* f = [] {
        auto* files = new Files;
        const QImage image = photoLikeImage();
        ExifFields exif = cameraExif();
        exif.orientation = 6;
        exif.gps = GpsFix{48.8584, QStringLiteral("N"), 2.2945, QStringLiteral("E"), 35.0};
        // Copied once orientation and GPS are set, so the two JPEGs differ in their EXIF fields
        // only by the thumbnail. With the same picture and quality as well, a gap between their
        // timings comes from that thumbnail.
        ExifFields withThumbnail = exif;
        withThumbnail.thumbnail = ExifThumbnail{QSize(160, 120), std::nullopt};
        files->cameraJpeg = files->dir.filePath("camera.jpg");
        files->plainJpeg = files->dir.filePath("plain.jpg");
        files->heic = files->dir.filePath("phone.heic");
        // The first failed write ends the process, so no benchmark runs against a missing file.
        if (!writeJpeg(files->cameraJpeg, image, withThumbnail, 92) ||
            !writeJpeg(files->plainJpeg, image, exif, 92) ||
            !writeHeic(files->heic, image, exif, 60, 320)) {
            std::fprintf(stderr, "could not write the benchmark files\n");
            std::exit(1);
        }
        return files;
    }();
    return *f;
}

// Mean seconds per iteration of each benchmark, for the summary.
std::map<std::string, double>& means()
{
    static std::map<std::string, double> m;
    return m;
}

// Times only body(), leaving out the benchmark loop's own overhead. Google Benchmark may call the
// same benchmark several times while it settles on an iteration count; each call overwrites the
// entry, so the mean of the last one remains.
template <class F>
void measure(benchmark::State& state, const std::string& name, F&& body)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (state.iterations() > 0)
        means()[name] = total / double(state.iterations());
}

// Any number other than 0 or 1 selects the HEIC. kindName() must keep the same order, or times
// would be stored under another file's name.
QString fileFor(int which)
{
    const Files& f = files();
    return which == 0 ? f.cameraJpeg : which == 1 ? f.plainJpeg : f.heic;
}

const char* kindName(int which)
{
    return which == 0 ? "camera-jpeg" : which == 1 ? "plain-jpeg" : "heic";
}

// The path is resolved before measure(), so creating the files on first use is not timed.
// Arguments 0 and 32 store their mean under "thumbnail/camera-jpeg/32". A null image aborts the
// run, because a quick failure would otherwise pass for a fast thumbnail.
void BM_Thumbnail(benchmark::State& state)
{
    const QString path = fileFor(int(state.range(0)));
    const int size = int(state.range(1));
    measure(state,
            std::string("thumbnail/") + kindName(int(state.range(0))) + "/" + std::to_string(size),
            [&] {
                const QImage image = ImageIo::thumbnail(path, size);
                if (image.isNull())
                    std::abort();
                benchmark::DoNotOptimize(image.constBits());
            });
}
// The summary needs the 32-px runs of files 0 and 1; the other pairs appear only in the
// benchmark's own table.
BENCHMARK(BM_Thumbnail)
    ->ArgNames({"file", "px"})
    ->Args({0, 32})
    ->Args({0, 256})
    ->Args({1, 32})
    ->Args({1, 256})
    ->Args({2, 32})
    ->Args({2, 256})
    ->Unit(benchmark::kMillisecond);

void BM_DecodedThumbnail(benchmark::State& state)
{
    const QString path = fileFor(int(state.range(0)));
    const int size = int(state.range(1));
    measure(state,
            std::string("decodedThumbnail/") + kindName(int(state.range(0))) + "/" +
                std::to_string(size),
            [&] {
                const QImage image = ImageIo::decodedThumbnail(path, size);
                if (image.isNull())
                    std::abort();
                benchmark::DoNotOptimize(image.constBits());
            });
}
BENCHMARK(BM_DecodedThumbnail)
    ->ArgNames({"file", "px"})
    ->Args({0, 256})
    ->Args({2, 256})
    ->Unit(benchmark::kMillisecond);

// The camera JPEG's mean from here is the divisor of both ratios in the summary.
void BM_FullDecode(benchmark::State& state)
{
    const QString path = fileFor(int(state.range(0)));
    measure(state, std::string("decode/") + kindName(int(state.range(0))), [&] {
        const QImage image = ImageIo::decode(path);
        if (image.isNull())
            std::abort();
        benchmark::DoNotOptimize(image.constBits());
    });
}
BENCHMARK(BM_FullDecode)->ArgName("file")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The service is built once outside the timed body, so only the read is measured. A result without
// a width counts as a failed read and aborts.
void BM_ReadMetadata(benchmark::State& state)
{
    const QUrl url = QUrl::fromLocalFile(fileFor(int(state.range(0))));
    const MetadataService service;
    measure(state, std::string("readMetadata/") + kindName(int(state.range(0))), [&] {
        const ImageMetadata m = service.readMetadata(url);
        if (!m.width)
            std::abort();
        benchmark::DoNotOptimize(m);
    });
}
BENCHMARK(BM_ReadMetadata)->ArgName("file")->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_PhotoItemLoad(benchmark::State& state)
{
    const QUrl url = QUrl::fromLocalFile(fileFor(int(state.range(0))));
    measure(state, std::string("photoItem/") + kindName(int(state.range(0))), [&] {
        const auto item = PhotoItemFromFile::load(url);
        if (!item)
            std::abort();
        benchmark::DoNotOptimize(item->pixelWidth);
    });
}
BENCHMARK(BM_PhotoItemLoad)->ArgName("file")->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void printSummary()
{
    const auto& m = means();
    // Returns -1 for a benchmark that did not run, for instance when a filter left it out; the
    // checks for values above 0 then skip the ratios.
    auto at = [&](const char* key) {
        const auto it = m.find(key);
        return it == m.end() ? -1.0 : it->second;
    };
    const double thumb = at("thumbnail/camera-jpeg/32");
    const double decode = at("decode/camera-jpeg");
    std::printf("\n== 12-megapixel camera JPEG (%dx%d)\n", kWidth, kHeight);
    std::printf("thumbnail 32 px (ours): %9.3f ms\n", thumb * 1e3);
    std::printf("full decode (anchor):   %9.3f ms\n", decode * 1e3);
    // A 3 ms thumbnail against a 60 ms decode gives 0.05, which meets the target; 9 ms would give
    // 0.15 and miss it.
    if (thumb > 0 && decode > 0)
        std::printf("ratio: %.4f (target: at most 0.10) -> %s\n", thumb / decode,
                    thumb / decode <= 0.10 ? "met" : "NOT met");
    // Divided by the camera JPEG's decode, as the plain file has no decode benchmark of its own;
    // both hold the same picture at the same quality. This ratio has no target.
    const double plainThumb = at("thumbnail/plain-jpeg/32");
    if (plainThumb > 0 && decode > 0)
        std::printf("without an EXIF thumbnail: 32 px %.3f ms, ratio %.4f to the full decode\n",
                    plainThumb * 1e3, plainThumb / decode);
}

} // namespace

int main(int argc, char** argv)
{
    return orvanta::bench::runBenchmarks(argc, argv, [] { printSummary(); });
}

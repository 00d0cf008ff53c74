// A similar-photos run over a library of 100,000 photos (ORVANTA_BENCH_SIMILAR_PHOTOS sets
// another count): its time and its peak resident memory, target at most 1 GB. The photos are
// generated small JPEGs of several sizes (a few KB each, one a minute apart, so each is compared
// with its neighbours in time), with a 12-megapixel HEIC and a 24-megapixel JPEG every 1,000
// photos so that the largest images pass through the run too. The memory is shown as what the
// run holds per photo and what the largest decodes held at once.
//
// Generating the library takes a while, so it is kept in the temporary folder between runs
// ("orvanta-bench-similar-v2-<count>"); delete it to make it again.
#include "platform/decode_budget.h"
#include "platform/image_io.h"

#include "support/fixtures.h"
#include "support/real_photos.h"

#include "harness/run_benchmarks.h"
#include "harness/similar_run.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <numeric>
#include <unistd.h>

namespace orvanta {
namespace {

// The last index of each thousand is a large photo: 999, 1999, 2999 and so on, so a library of
// fewer than 1,000 photos has none. The same remainder test picks the file name, the writing
// branch and the listed size, and the three must agree.
constexpr int kLargeEvery = 1000;
// Indexed by photo number modulo five, both when a file is written and when it is listed. The kept
// folder's name carries only a version and the count, so a change here needs a new version in that
// name, or old files would be listed with wrong sizes.
constexpr QSize kSmallSizes[] = {{64, 48}, {120, 90}, {160, 120}, {240, 180}, {180, 240}};

int photoCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("ORVANTA_BENCH_SIMILAR_PHOTOS", &ok);
    // An unset, non-numeric, zero or negative value falls back to the full 100,000.
    return ok && count > 0 ? count : 100'000;
}

// Ends the whole process, so callers need no path for a failed library. While the library is being
// written this comes before its marker exists, and the next run therefore starts it afresh.
[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// A small picture of its own: smooth light that shifts with the seed and a square placed by it.
QImage smallPicture(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    // Each offset is below 128 and each gradient adds at most 126, so the channels stay within a
    // byte. Seed 10 gives 114, 14 and 18.
    const int a = seed * 37 % 128, b = seed * 91 % 128, c = seed * 53 % 128;
    // The remainder keeps the corner inside the picture. The square may still reach past the right
    // or bottom edge, where it is simply cut off, because the loops visit the picture's own
    // pixels.
    const QRect square((seed * 7) % size.width(), (seed * 13) % size.height(), size.width() / 4,
                       size.height() / 4);
    for (int y = 0; y < size.height(); ++y) {
        // Writing through the row pointer relies on the 32-bit format above, in which one pixel is
        // one QRgb.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = square.contains(x, y)
                         ? qRgb(255 - a, 255 - b, 255 - c)
                         : qRgb(a + x * 127 / size.width(), b + y * 127 / size.height(), c);
    }
    return image;
}

QImage largePicture(QSize size, int index)
{
    const QStringList photographs = test::realPhotographs();
    QImage picture;
    // The check also keeps the remainder below from dividing by zero.
    if (!photographs.isEmpty())
        picture = test::loadRealPicture(photographs[index % photographs.size()], size.width());
    // Covers both an empty list of photographs and one that could not be loaded, so the benchmark
    // works without the real pictures.
    if (picture.isNull())
        picture = test::patternImage(size.width(), size.height(), index);
    // The aspect ratio is given up to reach exactly the asked size, because the library lists
    // large photos by fixed dimensions and does not read them back.
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

struct Library {
    QString folder;
    QList<PhotoItem> photos;
    // Sum of the sizes seen under each name. Large photos are hard links, so their shared data is
    // counted once per link and the sum exceeds the space used on disk.
    qint64 bytes = 0;
    int large = 0;
};

QString photoPath(const QString& folder, int i)
{
    const bool large = i % kLargeEvery == kLargeEvery - 1;
    // Large photos alternate by thousand: 999 is a JPG, 1999 a HEIC, 2999 a JPG. Photo 1999 thus
    // becomes 001/IMG_001999.HEIC.
    const char* extension = !large ? "JPG" : (i / kLargeEvery) % 2 ? "HEIC" : "JPG";
    return QStringLiteral("%1/%2/IMG_%3.%4")
        .arg(folder)
        .arg(i / 1000, 3, 10, QLatin1Char('0'))
        .arg(i, 6, 10, QLatin1Char('0'))
        .arg(QLatin1String(extension));
}

// Writes the library once; later runs find it complete and only list it.
Library& library()
{
    // Built on the first call and kept for the life of the process, so the benchmark and the
    // summary see the same list.
    static Library made = [] {
        Library l;
        const int count = photoCount();
        l.folder = QDir::tempPath() + QStringLiteral("/orvanta-bench-similar-v2-%1").arg(count);
        // This marker is written after all photos, so an interrupted or failed run leaves none and
        // its folder is not taken for a finished library.
        const QString complete = l.folder + "/complete";
        if (!QFile::exists(complete)) {
            std::fprintf(stderr, "writing %d photos into %s (kept for later runs)…\n", count,
                         qPrintable(l.folder));
            // Leftovers must go first, since link() fails when the new name already exists.
            QDir(l.folder).removeRecursively();
            // The folders are made before the parallel part because opening a file does not create
            // its folder. The last one is (count - 1) / 1000: 99 for 100,000 photos, 1 for 1,001.
            for (int folder = 0; folder <= (count - 1) / 1000; ++folder)
                QDir().mkpath(
                    QStringLiteral("%1/%2").arg(l.folder).arg(folder, 3, 10, QLatin1Char('0')));
            // Two large originals of each kind, linked under the names of the large photos.
            QStringList heics, jpegs;
            for (int v = 0; v < 2; ++v) {
                const QString heic = l.folder + QStringLiteral("/large-%1.HEIC").arg(v);
                const QString jpeg = l.folder + QStringLiteral("/large-%1.JPG").arg(v);
                if (!test::writeHeic(heic, largePicture({4032, 3024}, v), test::cameraExif(), 60,
                                     0) ||
                    !test::writeJpeg(jpeg, largePicture({6000, 4000}, v + 2), test::cameraExif(),
                                     90))
                    fail("cannot write the large photos");
                heics.append(heic);
                jpegs.append(jpeg);
            }
            QList<int> indexes(count);
            std::iota(indexes.begin(), indexes.end(), 0);
            // Workers only count their failures. The process is ended from the calling thread,
            // once blockingMap has returned and no worker is still writing.
            std::atomic<int> failed{0};
            QtConcurrent::blockingMap(indexes, [&](int i) {
                const QString path = photoPath(l.folder, i);
                if (i % kLargeEvery == kLargeEvery - 1) {
                    const QStringList& from = path.endsWith(".HEIC") ? heics : jpegs;
                    // Halving the thousand before taking the remainder lets both originals of a
                    // kind be used: 1999 links to HEIC 0, 3999 to HEIC 1, 5999 to HEIC 0 again.
                    // Without it the parity that chose the kind would also choose the original,
                    // and one of each pair would stay unused.
                    if (::link(QFile::encodeName(from[(i / kLargeEvery / 2) % 2]).constData(),
                               QFile::encodeName(path).constData()) != 0)
                        ++failed;
                    return;
                }
                const QSize size = kSmallSizes[i % std::size(kSmallSizes)];
                QFile out(path);
                // A result of zero counts as a failure too, which catches an empty encoding as
                // well as a write error.
                if (!out.open(QIODevice::WriteOnly) ||
                    out.write(ImageIo::encodeJpeg(smallPicture(size, i), 80)) <= 0)
                    ++failed;
            });
            if (failed > 0)
                fail(QStringLiteral("could not write %1 photos").arg(failed.load()));
            QFile mark(complete);
            if (!mark.open(QIODevice::WriteOnly))
                fail("cannot mark the library complete");
        }
        // A fixed start in UTC keeps the dates the same on any machine and day. Photo 1440 falls
        // exactly one day after photo 0.
        const QDateTime start(QDate(2022, 1, 1), QTime(8, 0), Qt::UTC);
        l.photos.reserve(count);
        for (int i = 0; i < count; ++i) {
            const QString path = photoPath(l.folder, i);
            const QFileInfo info(path);
            // The marker may outlast some of the files in a temporary folder, so each one is
            // checked; a gap stops the benchmark instead of shrinking the run.
            if (!info.exists())
                fail("the kept library is incomplete; delete " + l.folder);
            const bool large = i % kLargeEvery == kLargeEvery - 1;
            // The size follows from the index and the extension, which avoids opening 100,000
            // images just to list them.
            const QSize size = !large                   ? kSmallSizes[i % std::size(kSmallSizes)]
                               : path.endsWith(".HEIC") ? QSize(4032, 3024)
                                                        : QSize(6000, 4000);
            PhotoItem photo;
            photo.id = QStringLiteral("photo-%1").arg(i);
            photo.fileURL = QUrl::fromLocalFile(path);
            photo.fileName = info.fileName();
            photo.fileSize = info.size();
            photo.pixelWidth = size.width();
            photo.pixelHeight = size.height();
            photo.mediaType = PhotoItem::MediaType::image;
            photo.creationDate = start.addSecs(qint64(i) * 60);
            photo.modificationDate = info.lastModified().toUTC();
            l.photos.append(photo);
            l.bytes += info.size();
            l.large += large;
        }
        return l;
    }();
    return made;
}

// Filled by the benchmark and read by the summary. Zero seconds means that the benchmark did not
// run.
struct Figures {
    double seconds = 0, peakMiB = 0, beforeMiB = 0;
    std::int64_t budgetPeak = 0;
    qsizetype groups = 0;
};
Figures g_figures;

void BM_SimilarRunOverALargeLibrary(benchmark::State& state)
{
    // Fetched before the loop, so writing or listing the library is not part of the measured run.
    const Library& lib = library();
    for (auto _ : state) {
        const bench::MeasuredRun run = bench::measureSimilarRun(
            lib.photos, bench::scratchFolder("similar-scale") + "/analysis-cache.plist");
        g_figures.seconds = run.seconds;
        g_figures.beforeMiB = run.beforeMiB;
        g_figures.peakMiB = run.peakMiB;
        g_figures.groups = run.groups.size();
        // Goes with UseManualTime below: the reported time is the one measured around the run,
        // without the harness's own work.
        state.SetIterationTime(run.seconds);
    }
    g_figures.budgetPeak = decodeMemoryBudget().peakInUse();
    state.counters["peak_MiB"] = g_figures.peakMiB;
    state.counters["photos_per_s"] = double(lib.photos.size()) / g_figures.seconds;
}
BENCHMARK(BM_SimilarRunOverALargeLibrary)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void printSummary()
{
    // A filter may have left the benchmark out. Returning here also avoids generating a whole
    // library just to print its size.
    if (g_figures.seconds <= 0)
        return;
    const Library& lib = library();
    double load[3] = {};
    getloadavg(load, 3);
    // The target is in MB while the measurements are in MiB; 1000 MB is about 953.7 MiB.
    const double mb = 1.048576; // MB per MiB
    // What the run added to the process. With 200 MiB before and a peak of 700 MiB it is 524.3 MB;
    // if decodes held 124.3 MB at once, the remaining 400 MB over 100,000 photos are printed as
    // 4.0 KB a photo. A decode peak above the held memory is shown as zero, not as a negative
    // figure.
    const double held = (g_figures.peakMiB - g_figures.beforeMiB) * mb;
    const double largest = double(g_figures.budgetPeak) / 1e6;
    std::printf(
        "\n== Similar run over %lld photos (%.0f MB of files; %d of them 12 MP HEICs and 24 "
        "MP JPEGs), %d cores, load average %.1f\n",
        qlonglong(lib.photos.size()), double(lib.bytes) / 1e6, lib.large,
        QThread::idealThreadCount(), load[0]);
    std::printf("  %.1f s (%.0f photos/s), %lld groups\n", g_figures.seconds,
                double(lib.photos.size()) / g_figures.seconds, qlonglong(g_figures.groups));
    std::printf("  peak resident %.0f MB (target <= 1000 MB: %s): %.0f MB before the run + %.0f "
                "MB the run held = %.1f KB a photo, the largest decodes in flight among them "
                "(at most %.0f MB at once, within a decode budget of %.0f MB)\n",
                g_figures.peakMiB * mb, g_figures.peakMiB * mb <= 1000 ? "met" : "NOT met",
                g_figures.beforeMiB * mb, held,
                std::max(0.0, held - largest) * 1000 / double(lib.photos.size()), largest,
                double(kDecodeMemoryBudgetBytes) / 1e6);
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    return orvanta::bench::runBenchmarks(argc, argv, [] { orvanta::printSummary(); });
}

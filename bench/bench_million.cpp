// A collection of a million photos (ORVANTA_BENCH_MILLION_PHOTOS sets another count) taken
// through every step a user takes with it, each timed with the peak resident memory it reached:
// the import (warm: the files' metadata already in the system's cache), a similar-photos run at
// the default settings beside its floor (every photo decoded once by the same JPEG decoder at
// the same reduced scale, on all cores), saving the session and restoring it beside the import,
// marking what the rules recommend with the count read back, the Marked Photos screen built over
// those marks, and the browser's grid scrolled through the whole list (paint time per frame).
//
// The photos are small distinct JPEGs (a few KB each) with a capture date in their EXIF, taken
// 20 s apart so that each is compared with its neighbours in time. Writing them takes a while,
// so they are kept in "orvanta-million-<count>" in the temporary folder (ORVANTA_BENCH_MILLION_DIR
// names another parent folder); delete it to write them again.
#include "comparison/auto_mark_engine.h"
#include "platform/image_io.h"
#include "platform/jpeg_grey_decode.h"
#include "sources/file_importer.h"
#include "sources/security_scoped_access_manager.h"
#include "state/app_state.h"
#include "state/session_manager.h"
#include "support/fixtures.h"
#include "ui/browse/marked_photos_view.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/photo_browser_view.h"
#include "ui/browse/thumbnail_requester.h"

#include "harness/measure.h"
#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"
#include "harness/similar_run.h"

#include "platform/bookmarks.h"
#include "platform/heap_trim.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace orvanta {
namespace {

using bench::msSince;
using Clock = std::chrono::steady_clock;

constexpr int kPerFolder = 1000;
constexpr int kSecondsApart = 20;
constexpr QSize kSizes[] = {{160, 120}, {120, 160}, {200, 150}, {144, 108}};
constexpr double kFrameMs = 16;
constexpr int kScrollFrames = 300; // half a page each, from the top
constexpr int kJumpFrames = 300;   // then the scroll bar dragged across the whole list

int photoCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("ORVANTA_BENCH_MILLION_PHOTOS", &ok);
    return ok && count > 0 ? count : 1'000'000;
}

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// Smooth light that shifts with the seed, with a square placed by it: no two alike.
QImage pictureOf(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    const int a = seed * 37 % 200, b = seed * 91 % 200, c = (seed / 7) * 53 % 200;
    const QRect square((seed * 7) % size.width(), (seed / 3 * 13) % size.height(), size.width() / 3,
                       size.height() / 3);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = square.contains(x, y) ? qRgb(255 - a, 255 - b, 255 - c)
                                           : qRgb(a + x * 55 / size.width(),
                                                  b + y * 55 / size.height(), c + (x ^ y) % 32);
    }
    return image;
}

QString folderOf(int count)
{
    const QString parent = qEnvironmentVariableIsSet("ORVANTA_BENCH_MILLION_DIR")
                               ? qEnvironmentVariable("ORVANTA_BENCH_MILLION_DIR")
                               : QDir::tempPath();
    return parent + QStringLiteral("/orvanta-million-%1").arg(count);
}

QString pathOf(const QString& root, int i)
{
    return QStringLiteral("%1/%2/IMG_%3.JPG")
        .arg(root)
        .arg(i / kPerFolder, 4, 10, QLatin1Char('0'))
        .arg(i, 7, 10, QLatin1Char('0'));
}

// Writes the photos once, on every core; later runs find the folder complete.
QString library()
{
    static const QString root = [] {
        const int count = photoCount();
        const QString folder = folderOf(count);
        const QString complete = folder + QStringLiteral("/complete");
        if (QFile::exists(complete))
            return folder;
        std::fprintf(stderr, "writing %d photos into %s (kept for later runs)…\n", count,
                     qPrintable(folder));
        QDir(folder).removeRecursively();
        for (int f = 0; f <= (count - 1) / kPerFolder; ++f)
            QDir().mkpath(QStringLiteral("%1/%2").arg(folder).arg(f, 4, 10, QLatin1Char('0')));
        const QDateTime start(QDate(2019, 3, 1), QTime(7, 0), Qt::UTC);
        QList<int> indexes(count);
        std::iota(indexes.begin(), indexes.end(), 0);
        std::atomic<int> failed{0};
        QtConcurrent::blockingMap(indexes, [&](int i) {
            test::ExifFields exif;
            exif.dateTimeOriginal =
                start.addSecs(qint64(i) * kSecondsApart).toString(u"yyyy:MM:dd HH:mm:ss");
            exif.make = QStringLiteral("Orvanta");
            exif.model = QStringLiteral("Bench");
            QFile out(pathOf(folder, i));
            const QByteArray bytes = ImageIo::encodeJpeg(
                pictureOf(kSizes[i % std::size(kSizes)], i), 80, test::exifBlock(exif));
            if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) <= 0)
                ++failed;
        });
        if (failed > 0)
            fail(QStringLiteral("could not write %1 photos").arg(failed.load()));
        QFile mark(complete);
        if (!mark.open(QIODevice::WriteOnly))
            fail("cannot mark the photos complete");
        return folder;
    }();
    return root;
}

// The time and the peak resident memory of one phase.
struct Phase {
    double seconds = 0;
    double peakMiB = 0;
    double beforeMiB = 0;
};

template <class Work>
Phase measure(Work&& work)
{
    returnFreeHeapMemory();
    bench::restartPeakResident();
    Phase phase;
    phase.beforeMiB = double(bench::statusKiB("VmRSS:")) / 1024;
    const auto start = Clock::now();
    work();
    phase.seconds = msSince(start) / 1000;
    phase.peakMiB = double(bench::statusKiB("VmHWM:")) / 1024;
    return phase;
}

void runFor(double ms)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void report(const char* what, const Phase& phase, const QString& beside)
{
    std::printf("  %-28s %8.2f s  peak %7.0f MiB (%+.0f MiB)  %s\n", what, phase.seconds,
                phase.peakMiB, phase.peakMiB - phase.beforeMiB, qPrintable(beside));
    std::fflush(stdout);
}

void BM_AMillionPhotos(benchmark::State& state)
{
    const QString root = library();
    const int count = photoCount();
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("\n== %d photos in %s, %d cores, load average %.1f\n", count, qPrintable(root),
                QThread::idealThreadCount(), load[0]);
    for (auto _ : state) {
        SecurityScopedAccessManager access(Bookmarks::system());
        ImportEnvironment environment;
        environment.accessManager = &access;
        const QList<QUrl> urls{QUrl::fromLocalFile(root)};

        // Import: the first pass warms the system's cache, the second is the one measured.
        const double emptyMiB = double(bench::statusKiB("VmRSS:")) / 1024;
        QList<PhotoItem> photos =
            FileImporter::importItems(urls, FilterSettings{}, {}, {}, {}, environment);
        returnFreeHeapMemory();
        const double listMiB = double(bench::statusKiB("VmRSS:")) / 1024 - emptyMiB;
        photos.clear();
        const Phase import = measure([&] {
            photos = FileImporter::importItems(urls, FilterSettings{}, {}, {}, {}, environment);
        });
        if (photos.size() != count)
            fail(QStringLiteral("imported %1 of %2 photos").arg(photos.size()).arg(count));
        report(
            "import (warm)", import,
            QStringLiteral("target <= 60 s; the list holds %1 MiB = %2 bytes a photo (%3 of them "
                           "the record itself)")
                .arg(listMiB, 0, 'f', 0)
                .arg(listMiB * 1048576 / count, 0, 'f', 0)
                .arg(sizeof(PhotoItem)));

        // What one photo costs on one thread, the decode alone beside the run's thumbnail.
        {
            const qsizetype sample = std::min<qsizetype>(photos.size(), 2000);
            double greyCpu = bench::threadCpuMs();
            for (qsizetype i = 0; i < sample; ++i)
                benchmark::DoNotOptimize(
                    decodeJpegGreyReduced(photos[i].fileURL->toLocalFile(), 32));
            greyCpu = bench::threadCpuMs() - greyCpu;
            double thumbCpu = bench::threadCpuMs();
            for (qsizetype i = 0; i < sample; ++i)
                benchmark::DoNotOptimize(ImageIo::thumbnail(photos[i].fileURL->toLocalFile(), 32));
            thumbCpu = bench::threadCpuMs() - thumbCpu;
            std::printf("  one photo on one thread: decode %.3f ms, the run's thumbnail %.3f ms\n",
                        greyCpu / double(sample), thumbCpu / double(sample));
        }

        // The floor: every photo decoded once at the reduced scale the run needs, on all cores.
        std::atomic<int> undecoded{0};
        const Phase floor = measure([&] {
            QtConcurrent::blockingMap(photos, [&](const PhotoItem& photo) {
                if (!decodeJpegGreyReduced(photo.fileURL->toLocalFile(), 32))
                    ++undecoded;
            });
        });
        report("decode floor", floor, QStringLiteral("%1 undecoded").arg(undecoded.load()));

        bench::MeasuredRun similar;
        const Phase similarPhase = measure([&] {
            similar = bench::measureSimilarRun(photos, bench::scratchFolder("million") +
                                                           "/analysis-cache.plist");
        });
        report("similar run (defaults)", similarPhase,
               QStringLiteral("%1x the floor (target <= 1.2x); peak target <= 2048 MiB; %2 groups")
                   .arg(similarPhase.seconds / floor.seconds, 0, 'f', 2)
                   .arg(similar.groups.size()));

        AppState appState;
        appState.setPhotos(std::move(photos));
        appState.setGroups(std::move(similar.groups));

        const Phase marks = measure([&] {
            const AutoMarkRuleList rules = appState.autoMarkRules();
            appState.modifyGroups(
                [&rules](GroupList& groups) { AutoMarkEngine::applyRules(groups, rules); });
        });
        report("mark all recommended", marks,
               QStringLiteral("%1 marked").arg(appState.markedCount()));

        const Phase markedScreen = measure([&] {
            MarkedPhotosView view(appState);
            view.resize(1280, 900);
            view.show();
            QApplication::processEvents();
        });
        report("Marked Photos screen", markedScreen, {});

        SessionEnvironment sessions;
        sessions.accessManager = &access;
        const Phase save = measure([&] { SessionManager::saveSessionAndWait(appState, sessions); });
        report(
            "session save", save,
            QStringLiteral("target <= 3 s; %1 MB")
                .arg(double(QFileInfo(SessionManager::sessionFilePath()).size()) / 1e6, 0, 'f', 0));

        SecurityScopedAccessManager restoreAccess(Bookmarks::system());
        SessionEnvironment restoreEnvironment;
        restoreEnvironment.accessManager = &restoreAccess;
        auto restored = std::make_unique<AppState>();
        const Phase restore = measure([&] {
            QEventLoop loop;
            bool done = false;
            SessionManager::restoreSession(
                *restored, false, {},
                [&] {
                    done = true;
                    loop.quit();
                },
                restoreEnvironment);
            if (!done)
                loop.exec();
        });
        report("session restore", restore,
               QStringLiteral("%1x the import (target <= 1.2x); %2 photos")
                   .arg(restore.seconds / import.seconds, 0, 'f', 2)
                   .arg(restored->photos().size()));
        restored.reset();

        // The grid, scrolled half a page a frame from the top, then dragged across the list.
        std::vector<double> paints;
        std::vector<double> paintCpu;
        const Phase scroll = measure([&] {
            PhotoBrowserView browser(appState);
            browser.resize(1280, 900);
            browser.show();
            QApplication::processEvents();
            MasonryPhotoView* grid = browser.grid();
            QScrollBar* bar = grid->verticalScrollBar();
            const int step = std::max(1, grid->viewport()->height() / 2);
            auto frame = [&](int value) {
                bar->setValue(value);
                const auto start = Clock::now();
                const double cpu = bench::threadCpuMs();
                grid->viewport()->repaint();
                paints.push_back(msSince(start));
                paintCpu.push_back(bench::threadCpuMs() - cpu);
                runFor(kFrameMs);
            };
            for (int f = 0; f < kScrollFrames; ++f)
                frame(std::min(f * step, bar->maximum()));
            for (int f = 0; f <= kJumpFrames; ++f)
                frame(int(qint64(bar->maximum()) * f / kJumpFrames));
            ThumbnailRequester::pool().waitForDone();
            QApplication::processEvents();
        });
        report("grid scroll", scroll,
               QStringLiteral("%1 frames, paint p50 %2 ms, p99 %3 ms (target < 16 ms), max %4 ms; "
                              "the GUI thread's CPU per paint p50 %5 ms, p99 %6 ms")
                   .arg(paints.size())
                   .arg(bench::percentile(paints, 0.5), 0, 'f', 2)
                   .arg(bench::percentile(paints, 0.99), 0, 'f', 2)
                   .arg(bench::percentile(paints, 1.0), 0, 'f', 2)
                   .arg(bench::percentile(paintCpu, 0.5), 0, 'f', 2)
                   .arg(bench::percentile(paintCpu, 0.99), 0, 'f', 2));
        state.SetIterationTime(import.seconds + similarPhase.seconds);
    }
}
BENCHMARK(BM_AMillionPhotos)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    orvanta::bench::isolateUserFolders("million");
    // "--write-only" writes the photos for a later run and stops.
    if (argc > 1 && std::strcmp(argv[argc - 1], "--write-only") == 0) {
        QCoreApplication application(argc, argv);
        orvanta::library();
        return 0;
    }
    return orvanta::bench::runGuiBenchmarks(argc, argv);
}

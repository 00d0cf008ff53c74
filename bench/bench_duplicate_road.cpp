// The duplicate road as a user walks it: a folder imported with the default filter, then an
// exact-duplicate run over what it gave, beside `rmlint --hidden` and `jdupes -r` on the same
// tree in the same run; with a profile of where the import's time goes. Also the import rate
// over 100,000 small JPEGs and the peak resident memory of a similar-photos run over 500 mixed
// photos; and the tree chosen as its 20 folders, which load side by side. Each tree is generated
// once per process, when a selected benchmark first needs it.
#include "comparison/comparison_analysis_cache.h"
#include "comparison/comparison_progress.h"
#include "comparison/comparison_run.h"
#include "comparison/exact_duplicates.h"
#include "platform/image_io.h"
#include "platform/video_io.h"
#include "sources/file_importer.h"
#include "sources/folder_enumerator.h"
#include "sources/folder_listings.h"
#include "sources/paired_movie.h"
#include "sources/photo_item_from_file.h"

#include "support/file_tree.h"
#include "support/fixtures.h"
#include "support/noise_files.h"

#include "harness/measure.h"
#include "harness/peer_program.h"
#include "harness/road_tree.h"
#include "harness/run_benchmarks.h"
#include "harness/similar_run.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace orvanta {
namespace {

using bench::keepBest;
using bench::readOrExit;
using bench::writeOrExit;

// Reading does not stop the timer, so road() can take the import time and then the total from the
// same start.
double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// ---- the user-like tree ----------------------------------------------------------------

using bench::roadFolders;

// Adds the working folder of the compared programs to the generated tree's facts.
struct RoadTree : bench::RoadTree {
    QString peerFolder;
};

// About 5,000 media files (1.5–2 GB) in 20 folders (bench::writeRoadTree), in the page cache.
const RoadTree& roadTree()
{
    // The lambda runs once, on the first call; later benchmarks get the same tree. A run that
    // selects none of the benchmarks needing it never generates it.
    static const RoadTree tree = [] {
        RoadTree made;
        const QString scratch = bench::scratchFolder("road");
        // Assigns the base part alone: the inherited fields are filled in and peerFolder is set on
        // the next line.
        static_cast<bench::RoadTree&>(made) = bench::writeRoadTree(scratch + "/Photos", scratch);
        // Lies beside Photos, not inside it, so what a peer program writes there does not become
        // part of the tree being searched.
        made.peerFolder = scratch + "/peer";
        QDir().mkpath(made.peerFolder);
        QStringList paths;
        // Hidden files are asked for explicitly, as the iterator would otherwise leave them out
        // and they would stay unread by the warm-up.
        QDirIterator it(made.root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(it.next());
        // With the files read beforehand, whichever program is measured first does not pay for the
        // disk reads alone.
        test::warmPageCache(paths);
        std::printf("road tree: %d files (%d media, %d in hidden folders), %.2f GB in %lld "
                    "folders\n",
                    made.files, made.mediaFiles, made.hiddenFiles, double(made.bytes) / 1e9,
                    qlonglong(roadFolders().size()));
        return made;
    }();
    return tree;
}

// The root is passed as a single chosen folder with the default filter, the same call for all the
// whole-tree measurements.
QList<PhotoItem> importFolder(const QString& root)
{
    return FileImporter::importItems({QUrl::fromLocalFile(root)}, FilterSettings{});
}

// Best times in seconds, where 0 means not measured; printSummary() leaves out the rows whose
// figure is still 0.
double g_road = 0, g_roadCached = 0, g_import = 0, g_rmlint = 0, g_jdupes = 0;
qsizetype g_roadItems = 0, g_roadGroups = 0;

// Import, then the exact run over the imported items, as the app chains them. `cachedHashes`
// keeps the analysis cache of the previous iteration, as a second run over the same folder.
void road(benchmark::State& state, bool cachedHashes, double& best)
{
    const RoadTree& tree = roadTree();
    const QString cachePath = bench::scratchFolder("road") + "/analysis-cache.plist";
    // Both variants begin without a cache file, so nothing from an earlier benchmark or process
    // counts.
    QFile::remove(cachePath);
    // One untimed import and exact run fills the cache. The block ends the life of this cache
    // object before the loop opens another on the same path.
    if (cachedHashes) {
        ComparisonAnalysisCache cache(ComparisonAnalysisCache::kDefaultMaxStoredBytes, cachePath);
        NoComparisonProgress progress;
        ComparisonRunContext run{.progress = progress, .analysisCache = &cache};
        findDuplicateFiles(importFolder(tree.root), run);
    }
    for (auto _ : state) {
        // Without this, the second iteration would find the hashes of the first and no longer
        // measure the full work.
        if (!cachedHashes)
            QFile::remove(cachePath);
        ComparisonAnalysisCache cache(ComparisonAnalysisCache::kDefaultMaxStoredBytes, cachePath);
        NoComparisonProgress progress;
        ComparisonRunContext run{.progress = progress, .analysisCache = &cache};
        // Started after the cache is opened, so removing and opening the cache file is not part of
        // the result.
        QElapsedTimer timer;
        timer.start();
        const QList<PhotoItem> items = importFolder(tree.root);
        // A split time: if the import ends at 1.2 s and the whole at 1.9 s, the exact run took 0.7
        // s.
        const double imported = seconds(timer);
        const QList<PhotoGroup> groups = findDuplicateFiles(items, run);
        const double s = seconds(timer);
        state.SetIterationTime(s);
        keepBest(best, s);
        // The import figure is taken from the uncached road, as it is printed beside g_road. Both
        // keep their own best, so they may come from different iterations.
        if (!cachedHashes)
            keepBest(g_import, imported);
        g_roadItems = items.size();
        g_roadGroups = groups.size();
    }
    state.counters["items"] = double(g_roadItems);
    state.counters["groups"] = double(g_roadGroups);
}

void BM_Road(benchmark::State& state)
{
    road(state, false, g_road);
}
// Manual time makes the library report the value given to SetIterationTime instead of its own
// clock, which would include the cache handling.
BENCHMARK(BM_Road)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_RoadCachedHashes(benchmark::State& state)
{
    road(state, true, g_roadCached);
}
// The first, filling pass runs before the loop, so all three iterations here start with a filled
// cache.
BENCHMARK(BM_RoadCachedHashes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- the tree chosen as its separate folders -------------------------------------------

double g_chosenSideBySide = 0, g_chosenOneAfterAnother = 0, g_chosenOneRoot = 0;
// Item count of the side-by-side import, printed with its time.
qsizetype g_chosenItems = 0;

// The 20 folders chosen at once, which load side by side, beside the same folders imported one
// after another (one import each, the way a pass without overlap handles them) and beside the
// whole tree chosen as one folder.
void BM_ImportChosenFolders(benchmark::State& state)
{
    const RoadTree& tree = roadTree();
    QList<QUrl> chosen;
    // The folder names are relative to the root, so they are joined to it before they become URLs.
    for (const QString& folder : roadFolders())
        chosen.append(QUrl::fromLocalFile(tree.root + '/' + folder));
    int round = 0;
    for (auto _ : state) {
        auto sideBySide = [&] {
            QElapsedTimer timer;
            timer.start();
            // All the folders go into one call; the importer itself decides how they are loaded.
            g_chosenItems = FileImporter::importItems(chosen, FilterSettings{}).size();
            keepBest(g_chosenSideBySide, seconds(timer));
        };
        auto oneAfterAnother = [&] {
            QElapsedTimer timer;
            timer.start();
            qsizetype items = 0;
            // One call per folder, so the next folder starts when the previous one has been fully
            // imported.
            for (const QUrl& folder : chosen)
                items += FileImporter::importItems({folder}, FilterSettings{}).size();
            // Keeps the compiler from treating the sum as unused.
            benchmark::DoNotOptimize(items);
            keepBest(g_chosenOneAfterAnother, seconds(timer));
        };
        // Each goes first in turn, so that both see the same cache and load.
        if (++round % 2) {
            // The round counter starts at 1, so this order comes first; over four iterations each
            // way leads twice.
            sideBySide();
            oneAfterAnother();
        } else {
            oneAfterAnother();
            sideBySide();
        }
        // The whole tree as one folder is measured last in each round, after both ways have read
        // the same files.
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(importFolder(tree.root).size());
        keepBest(g_chosenOneRoot, seconds(timer));
        state.SetIterationTime(g_chosenSideBySide);
    }
    state.counters["side_by_side_s"] = g_chosenSideBySide;
    state.counters["one_after_another_s"] = g_chosenOneAfterAnother;
    state.counters["one_root_s"] = g_chosenOneRoot;
}
BENCHMARK(BM_ImportChosenFolders)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

void runPeer(benchmark::State& state, const QString& program, const QStringList& arguments,
             double& best)
{
    const RoadTree& tree = roadTree();
    for (auto _ : state) {
        // rmlint leaves its script and report in its working folder.
        const auto s =
            bench::peerSeconds(program, arguments + QStringList{tree.root}, tree.peerFolder);
        // An empty result means that the program could not be found. The benchmark is then marked
        // as skipped and its best time stays 0, so the summary prints no ratio for it.
        if (!s) {
            state.SkipWithError(qPrintable(program + " is not installed (make bench installs it)"));
            break;
        }
        state.SetIterationTime(*s);
        keepBest(best, *s);
    }
}

void BM_RmlintHidden(benchmark::State& state)
{
    // The hidden switch matters for the comparison, because the generated tree has media in hidden
    // folders.
    runPeer(state, "rmlint", {"--hidden"}, g_rmlint);
}
BENCHMARK(BM_RmlintHidden)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_JdupesRecursive(benchmark::State& state)
{
    // The quiet switch leaves out the progress display, which is not part of the work compared.
    runPeer(state, "jdupes", {"-r", "-q"}, g_jdupes);
}
BENCHMARK(BM_JdupesRecursive)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- where the import's time goes ------------------------------------------------------

struct Stage {
    // Just the pointer is kept, so names must outlive the profile; the string literals used here
    // do.
    const char* name;
    double seconds = 0;
    // Number of items the stage worked on, the divisor for the time per call.
    qsizetype calls = 0;
};
// Rows are printed in the order they were added.
std::vector<Stage> g_profile;

void BM_ImportProfile(benchmark::State& state)
{
    const RoadTree& tree = roadTree();
    // The stages use as many threads as the importer gives one folder, so their times can be set
    // against the import itself.
    const int threads = FileImporter::loadersPerFolder;
    for (auto _ : state) {
        // A repeated iteration replaces the profile rather than adding its rows a second time.
        g_profile.clear();
        QElapsedTimer timer;
        timer.start();
        FolderEnumerator enumerator(tree.root, {});
        const QList<QUrl> urls = FileImporter::collectFileURLs(enumerator, false, {});
        g_profile.push_back({"listing the tree (one thread)", seconds(timer), urls.size()});

        QStringList jpegs, heics, otherImages, videos, all;
        for (const QUrl& url : urls) {
            const QString path = url.toLocalFile();
            all.append(path);
            // Lower case first, so IMG_1.JPG and img_1.jpg fall into the same list.
            const QString ext = QFileInfo(path).suffix().toLower();
            // Videos are recognised by the importer's own list. What is neither video, JPEG nor
            // HEIC ends up among the other images.
            if (FileImporter::videoExtensions().contains(ext))
                videos.append(path);
            else if (ext == "jpg" || ext == "jpeg")
                jpegs.append(path);
            else if (ext == "heic" || ext == "heif")
                heics.append(path);
            else
                otherImages.append(path);
        }
        const QStringList images = jpegs + heics + otherImages;
        // Runs the work once per path, spread over the threads, and adds a row with the time and
        // the number of paths. The rows overlap, since several stages read the same files in
        // different ways, so they do not add up to the import.
        auto stage = [&](const char* name, const QStringList& paths,
                         const std::function<void(const QString&)>& work) {
            g_profile.push_back(
                {name, bench::spread(paths.size(), threads, [&](qsizetype i) { work(paths[i]); }),
                 paths.size()});
        };
        stage("file attributes", all, [](const QString& path) {
            benchmark::DoNotOptimize(PhotoItemFromFile::readFileAttributes(path));
        });
        // Reads the complete properties of the same images whose smaller set of item facts is
        // measured in the next three stages; the difference is what the shorter reading saves.
        stage("image metadata, every fact (all images)", images,
              [](const QString& path) { benchmark::DoNotOptimize(ImageIo::properties(path)); });
        stage("item facts: JPEG", jpegs,
              [](const QString& path) { benchmark::DoNotOptimize(ImageIo::itemProperties(path)); });
        stage("item facts: HEIC", heics,
              [](const QString& path) { benchmark::DoNotOptimize(ImageIo::itemProperties(path)); });
        stage("item facts: PNG, TIFF, DNG", otherImages,
              [](const QString& path) { benchmark::DoNotOptimize(ImageIo::itemProperties(path)); });
        stage("video probe", videos,
              [](const QString& path) { benchmark::DoNotOptimize(VideoIo::probe(path)); });
        // The direct check for each file, measured against the next stage, which answers the same
        // question through shared folder listings.
        stage("paired-movie probes, per file", images,
              [](const QString& path) { benchmark::DoNotOptimize(hasPairedMovie(path)); });
        // One object is shared by all worker threads of the paired-movie lookups and, further
        // down, of the sidecar lookups.
        FolderListings listings;
        stage("paired-movie lookups, one listing a folder", images, [&](const QString& path) {
            benchmark::DoNotOptimize(listings.hasPairedMovie(path));
        });
        stage("sidecar probes, per file", all, [](const QString& path) {
            benchmark::DoNotOptimize(FileImporter::sidecarURLs(QUrl::fromLocalFile(path)));
        });
        stage("sidecar lookups, one listing a folder", all, [&](const QString& path) {
            benchmark::DoNotOptimize(
                FileImporter::sidecarURLs(QUrl::fromLocalFile(path), listings));
        });
        // The path is ignored and a fixed text is parsed once per file, which shows what the date
        // conversion alone costs for a tree of this size.
        stage("capture-date text to UTC", all, [](const QString&) {
            benchmark::DoNotOptimize(
                QDateTime::fromString("2023:07:14 18:30:05", "yyyy:MM:dd HH:mm:ss").toUTC());
        });
        // A new object, so that the whole loads do not profit from listings made in the stages
        // above.
        FolderListings loadListings;
        stage("whole loads + filter (no window)", all, [&](const QString& path) {
            const QUrl url = QUrl::fromLocalFile(path);
            benchmark::DoNotOptimize(FileImporter::applyFilter(
                PhotoItemFromFile::load(url, loadListings), url, {}, loadListings));
        });
        // The real import comes last and over the same tree, as the figure to compare the stages
        // with.
        timer.restart();
        const qsizetype imported = importFolder(tree.root).size();
        g_profile.push_back({"the import itself", seconds(timer), imported});
    }
}
BENCHMARK(BM_ImportProfile)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- 100,000 small JPEGs ---------------------------------------------------------------

constexpr int kSmallJpegs = 100'000;
// Files per second, so the highest value is the best one and std::max is used here.
double g_smallRate = 0;

void BM_Import100kSmallJpegs(benchmark::State& state)
{
    // Written once per process. The third argument is 100,000 / 100 = 1,000 files a folder, which
    // gives the 100 folders named in the summary.
    static const QString root = [] {
        const QString folder = bench::scratchFolder("road") + "/small";
        if (test::writeCameraTree(folder, kSmallJpegs, kSmallJpegs / 100) != kSmallJpegs)
            bench::failToGenerate("small JPEGs");
        return folder;
    }();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype count = importFolder(root).size();
        const double s = seconds(timer);
        state.SetIterationTime(s);
        if (count != kSmallJpegs)
            state.SkipWithError("not every file was imported");
        // An import that takes 8 s gives 100,000 / 8 = 12,500 files/s.
        g_smallRate = std::max(g_smallRate, count / s);
    }
    state.counters["files_per_s"] = g_smallRate;
}
BENCHMARK(BM_Import100kSmallJpegs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// ---- similar run: peak resident memory -------------------------------------------------

constexpr int kMixedPhotos = 500;
double g_similarPeakMiB = 0, g_similarSeconds = 0;

// 500 photos as phones, cameras and scanners make them, at their full pixel sizes.
QList<PhotoItem> mixedPhotos()
{
    // Generated and imported once; later calls return the same list.
    static const QList<PhotoItem> photos = [] {
        const QString folder = bench::scratchFolder("road") + "/mixed";
        QDir().mkpath(folder);
        // File contents by format, three variants each, in the order of the suffixes below.
        QList<QByteArray> kinds[4];
        const char* suffixes[4] = {"JPG", "HEIC", "png", "tif"};
        for (int v = 0; v < 3; ++v) {
            const QImage picture = test::patternImage(4032, 3024, 10 + v);
            // The templates go to a sibling folder named mixed-templates, so the import of the
            // mixed folder does not pick them up.
            const QString base = folder + QStringLiteral("-templates/t%1").arg(v);
            QDir().mkpath(folder + "-templates");
            test::ExifFields exif = test::cameraExif();
            if (!test::writeJpeg(base + ".JPG", picture, exif) ||
                !test::writeHeic(base + ".HEIC", picture, exif) ||
                !test::writePng(base + ".png", test::patternImage(2880, 1800, 20 + v)))
                bench::failToGenerate("mixed photos");
            QImageWriter tiff(base + ".tif", "tiff");
            // Qt writes TIFF through a plugin that may not be installed, so this is tested rather
            // than required as for the other formats.
            const bool hasTiff = tiff.canWrite() && tiff.write(test::patternImage(3000, 2000, 30));
            // If no TIFF could be written, the PNG bytes stand in under the tif suffix, which
            // keeps the number of files at 500.
            for (int k = 0; k < 4; ++k)
                kinds[k].append(
                    readOrExit(k == 3 && !hasTiff ? base + ".png" : base + '.' + suffixes[k]));
        }
        // Possible at this point because the contents have all been read into memory.
        QDir(folder + "-templates").removeRecursively();
        for (int i = 0; i < kMixedPhotos; ++i) {
            // Out of ten photos four are JPEG, three HEIC, two PNG and one TIFF: 200, 150, 100 and
            // 50 of the 500. Number 17 has the last digit 7, so it is a PNG, and 17 % 3 = 2 picks
            // the third variant.
            const int k = i % 10 < 4 ? 0 : i % 10 < 7 ? 1 : i % 10 < 9 ? 2 : 3;
            const QString path =
                folder + QStringLiteral("/photo-%1.").arg(i, 3, 10, QChar('0')) + suffixes[k];
            // The 500 files share at most twelve different contents, so the run has many matching
            // photos to group.
            writeOrExit(path, kinds[k][i % 3]);
        }
        return importFolder(folder);
    }();
    return photos;
}

void BM_SimilarRunPeakResident(benchmark::State& state)
{
    // Generating and importing are finished before the measured run begins.
    const QList<PhotoItem> photos = mixedPhotos();
    // With fewer photos the peak would look lower than it is for 500, so the benchmark is skipped
    // instead.
    if (photos.size() != kMixedPhotos) {
        state.SkipWithError("the mixed photos did not all import");
        return;
    }
    for (auto _ : state) {
        const bench::MeasuredRun run =
            bench::measureSimilarRun(photos, bench::scratchFolder("road") + "/similar-cache.plist");
        keepBest(g_similarSeconds, run.seconds);
        // The peak is that of the latest run, while the time beside it is the best one.
        g_similarPeakMiB = run.peakMiB;
        state.counters["peak_MiB"] = g_similarPeakMiB;
        state.counters["before_MiB"] = run.beforeMiB;
        state.counters["groups"] = double(run.groups.size());
    }
}
BENCHMARK(BM_SimilarRunPeakResident)->Unit(benchmark::kMillisecond)->Iterations(1);

void printSummary()
{
    std::printf("\n== Duplicate road summary (best of each, warm page cache, %d cores)\n",
                QThread::idealThreadCount());
    // Also keeps the tree from being generated just for the summary when the road was not
    // selected.
    if (g_road > 0) {
        const RoadTree& tree = roadTree();
        std::printf("road over %d files, %.2f GB: import + exact run %.3f s (import %.3f s; "
                    "%lld items, %lld groups)\n",
                    tree.files, double(tree.bytes) / 1e9, g_road, g_import, qlonglong(g_roadItems),
                    qlonglong(g_roadGroups));
        // The ratio is our time over the peer's, so 0.80 means that the road needs a fifth less
        // time than rmlint.
        if (g_rmlint > 0)
            std::printf("  rmlint --hidden %.3f s: road/rmlint %.2f (target <= 1.00)\n", g_rmlint,
                        g_road / g_rmlint);
        if (g_jdupes > 0)
            std::printf("  jdupes -r %.3f s: road/jdupes %.2f (target <= 3.00)\n", g_jdupes,
                        g_road / g_jdupes);
    }
    if (g_chosenSideBySide > 0)
        std::printf("the tree chosen as its %lld folders (%lld items): side by side %.3f s; one "
                    "folder after another %.3f s, ratio %.2f; the tree as one folder %.3f s, "
                    "ratio %.2f\n",
                    qlonglong(roadFolders().size()), qlonglong(g_chosenItems), g_chosenSideBySide,
                    g_chosenOneAfterAnother, g_chosenSideBySide / g_chosenOneAfterAnother,
                    g_chosenOneRoot, g_chosenSideBySide / g_chosenOneRoot);
    // Printed without a ratio, as the peer programs were not run with stored hashes.
    if (g_roadCached > 0)
        std::printf("road with every hash in the analysis cache: %.3f s\n", g_roadCached);
    if (!g_profile.empty()) {
        std::printf("where the import's time goes (%d threads where parallel):\n",
                    FileImporter::loadersPerFolder);
        // Time per call is wall time over the number of calls: 0.5 s for 5,000 calls prints 100
        // us. With several threads a single call takes longer than that. A stage without files
        // prints 0 instead of dividing by zero.
        for (const Stage& stage : g_profile)
            std::printf("  %-40s %8.3f s  %7lld calls  %7.1f us/call\n", stage.name, stage.seconds,
                        qlonglong(stage.calls),
                        stage.calls ? stage.seconds * 1e6 / double(stage.calls) : 0.0);
    }
    if (g_smallRate > 0)
        std::printf("import of %d small JPEGs in 100 folders: %.0f files/s (target >= 10000)\n",
                    kSmallJpegs, g_smallRate);
    if (g_similarPeakMiB > 0)
        std::printf("similar run over %d mixed photos: %.3f s, peak resident %.0f MiB "
                    "(target <= 400)\n",
                    kMixedPhotos, g_similarSeconds, g_similarPeakMiB);
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    // The figures are globals, so the lambda captures nothing and reads them when it is called.
    return orvanta::bench::runBenchmarks(argc, argv, [] { orvanta::printSummary(); });
}

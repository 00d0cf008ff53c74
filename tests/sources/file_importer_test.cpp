/*
 * Runs FileImporter on file trees that each test builds, mostly with a fake loader that takes an
 * item's size, date and kind from the text in the file. The fixture joins that loader, the filter
 * settings and a recorder of the progress callbacks, so a test can compare the files found, the
 * batches handed over and the items returned. Hooks in the fake loader hold or stop an import at a
 * chosen load, which makes the threaded cases repeatable. The closing tests use the importer's
 * default loader on camera-like files, pipes, sockets and devices.
 */
#include "platform/bookmarks.h"
#include "sources/file_importer.h"
#include "sources/folder_enumerator.h"
#include "sources/security_scoped_access_manager.h"
#include "support/file_tree.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace orvanta {
namespace {

using test::FileTree;

// A loader that reads what an item should be from the file's text, e.g.
// "w=4000;h=3000;date=2024-01-02T03:04:05Z;screenshot". "fail" loads nothing.
class FakeLoader {
public:
    // Runs on several loader threads at once. The counters cover the whole call, including the
    // time spent in onLoad, so a load held there still counts as in flight.
    std::optional<PhotoItem> load(const QUrl& url)
    {
        const int now = ++m_inFlight;
        // Raises the maximum without a lock. If 5 loads are in flight and the stored value is 3,
        // it writes 5; if another thread stores 6 first, the failed exchange reloads 6 into seen
        // and the loop ends.
        int seen = m_most;
        while (now > seen && !m_most.compare_exchange_weak(seen, now)) {
        }
        const QString folder = QFileInfo(url.toLocalFile()).path();
        {
            // The lock is released before onLoad runs, so a hook may block or call loaded()
            // without holding up the other loaders.
            std::lock_guard lock(m_mutex);
            m_loaded.append(url.toLocalFile());
            m_mostInOneFolder = std::max(m_mostInOneFolder, ++m_folderInFlight[folder]);
        }
        if (onLoad)
            onLoad(url);
        QFile file(url.toLocalFile());
        std::optional<PhotoItem> item;
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            // The word may stand anywhere in the text. An empty file does not fail: its single
            // empty field matches nothing, and the item keeps its default size and no date.
            if (!text.contains("fail")) {
                item.emplace();
                item->id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                item->fileURL = url;
                item->fileName = url.fileName();
                item->mediaType = PhotoItem::MediaType::image;
                for (const QString& field : text.split(';')) {
                    // Takes everything after the first equals sign, so "w=4000" gives "4000".
                    // Fields apply in order, so a repeated field overrides the earlier one.
                    const QString value = field.section('=', 1);
                    if (field.startsWith("w="))
                        item->pixelWidth = value.toLongLong();
                    else if (field.startsWith("h="))
                        item->pixelHeight = value.toLongLong();
                    else if (field.startsWith("date="))
                        item->creationDate = QDateTime::fromString(value, Qt::ISODate);
                    else if (field == "screenshot")
                        item->mediaSubtype = PhotoItem::MediaSubtype::screenshot;
                }
            }
        }
        {
            std::lock_guard lock(m_mutex);
            --m_folderInFlight[folder];
        }
        // Lowered last, after the final use of the lock, so a count of zero means that no load is
        // still working on the shared state.
        --m_inFlight;
        return item;
    }

    // The environment points back to this loader and its access manager, so the loader must
    // outlive every import that uses it.
    FileImporter::Environment environment()
    {
        FileImporter::Environment env;
        env.load = [this](const QUrl& url) { return load(url); };
        env.accessManager = &access;
        return env;
    }
    // Returns a copy made under the lock, so the caller can go through it while loads continue.
    QStringList loaded()
    {
        std::lock_guard lock(m_mutex);
        return m_loaded;
    }
    int most() const { return m_most; }
    int inFlight() const { return m_inFlight; }
    int mostInOneFolder()
    {
        std::lock_guard lock(m_mutex);
        return m_mostInOneFolder;
    }

    // Called from loader threads, possibly several at a time. Set it before the import starts, and
    // let it touch only state that can stand this.
    std::function<void(const QUrl&)> onLoad;
    SecurityScopedAccessManager access;

private:
    std::mutex m_mutex;
    QStringList m_loaded;
    // Loads now running, by the folder that directly holds the file, not by the folder that was
    // chosen.
    QHash<QString, int> m_folderInFlight;
    int m_mostInOneFolder = 0;
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_most{0};
};

// What the callbacks saw; `published` in order, a batch by its size and the folder of its items.
struct Progress {
    QList<std::int64_t> filesFound;
    QList<qsizetype> batchSizes;
    QStringList batchedPaths;
    QStringList published;

    // The returned handlers keep a pointer to this object, so it must stay in place while an
    // import runs. The lists have no lock, so the callbacks must come one at a time.
    FileImporter::FilesFound found()
    {
        return [this](std::int64_t n) {
            filesFound.append(n);
            published.append(QStringLiteral("found %1").arg(n));
        };
    }
    FileImporter::BatchHandler batch()
    {
        return [this](QList<PhotoItem> items) {
            batchSizes.append(items.size());
            // A batch that mixes folders gets a text no test expects, so wrongly merged batches
            // show up in the comparison.
            QSet<QString> folders;
            for (const PhotoItem& item : items) {
                batchedPaths.append(item.fileURL->toLocalFile());
                folders.insert(QFileInfo(item.fileURL->toLocalFile()).dir().dirName());
            }
            published.append(QStringLiteral("batch %1 of %2")
                                 .arg(items.size())
                                 .arg(folders.size() == 1 ? *folders.begin() : "several folders"));
        };
    }
};

// The minute is padded to two digits, so dated(5) gives 10:05:00Z. It must stay within 0 to 59, or
// the text is no valid time. A higher minute means a newer item.
QByteArray dated(int minute, int width = 4000, int height = 3000)
{
    return QStringLiteral("w=%1;h=%2;date=2024-01-01T10:%3:00Z")
        .arg(width)
        .arg(height)
        .arg(minute, 2, 10, QChar('0'))
        .toUtf8();
}

QStringList paths(const QList<PhotoItem>& items)
{
    QStringList list;
    for (const PhotoItem& item : items)
        list.append(item.fileURL->toLocalFile());
    return list;
}

QUrl url(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

class FileImporterTest : public ::testing::Test {
protected:
    // Blocks until the import is over. Results add up in progress over several calls, so a test
    // that imports twice clears it in between; the loader's list of loaded files is never cleared.
    // The default stop token can never be triggered.
    QList<PhotoItem> import(const QList<QUrl>& urls, std::stop_token stop = {})
    {
        return FileImporter::importItems(urls, filter, progress.found(), progress.batch(), stop,
                                         loader.environment());
    }

    FileTree tree;
    FakeLoader loader;
    FilterSettings filter;
    Progress progress;
};

TEST_F(FileImporterTest, NothingChosenCallsNothing)
{
    EXPECT_TRUE(import({}).isEmpty());
    EXPECT_TRUE(progress.filesFound.isEmpty());
    EXPECT_TRUE(progress.batchSizes.isEmpty());
}

TEST_F(FileImporterTest, AFolderIsReportedInBatchesOfAHundredAndReturnedNewestFirst)
{
    // Every third file lies in the chosen folder and the others in "sub", 84 and 166 of them, yet
    // all count as one folder of 250. The minutes repeat after 60 files, so many dates are equal.
    // The added height replaces the one written by dated().
    for (int i = 0; i < 250; ++i)
        tree.file(QStringLiteral("%1/IMG_%2.jpg").arg(i % 3 ? "sub" : "").arg(i),
                  dated(i % 60) + ";h=3001");
    const auto items = import({url(tree.root())});

    EXPECT_EQ(progress.filesFound, QList<std::int64_t>{250});
    // 250 items make two full batches and a remainder of 50.
    EXPECT_EQ(progress.batchSizes, (QList<qsizetype>{100, 100, 50}));
    ASSERT_EQ(items.size(), 250);
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), &FileImporter::newestFirst));
    // Minute 59 is the highest that i % 60 gives, reached at i = 59, 119, 179 and 239.
    EXPECT_EQ(*items.front().creationDate,
              QDateTime::fromString("2024-01-01T10:59:00Z", Qt::ISODate));
    EXPECT_LE(loader.most(), FileImporter::loadersPerFolder);

    // A handler may keep its batches: they share the importer's items, which must not be moved
    // out from under it.
    QList<QList<PhotoItem>> kept;
    // The empty function in place of the count handler shows that this callback may be left out.
    const auto again = FileImporter::importItems(
        {url(tree.root())}, filter, {}, [&](QList<PhotoItem> batch) { kept.append(batch); }, {},
        loader.environment());
    QStringList batched;
    for (const QList<PhotoItem>& batch : std::as_const(kept))
        batched += paths(batch);
    // Batches need not follow the final order, so both lists are sorted and only their contents
    // compared.
    QStringList returned = paths(again);
    batched.sort();
    returned.sort();
    EXPECT_EQ(batched, returned);
    // Both imports must agree item by item even though many dates are equal, because ties are
    // settled by path and not by which load ended first.
    EXPECT_EQ(paths(again), paths(items));
}

TEST_F(FileImporterTest, BatchesHoldNoEmptyRemainderAndFoldersCountOnTheirOwn)
{
    const QString hundred = tree.folder("hundred");
    for (int i = 0; i < 100; ++i)
        tree.file(QStringLiteral("hundred/%1.png").arg(i), dated(1));
    const QString other = tree.folder("other");
    tree.file("other/a.jpg", dated(1));
    tree.file("other/b.txt");
    tree.file("other/c", dated(1));
    const QString empty = tree.folder("nothing");
    tree.file("nothing/notes.txt");

    // Only a.jpg counts in "other", as .txt and a name without extension are not supported. The
    // folder without photos still reports 0 but gives no batch, and exactly 100 files must not be
    // followed by a batch of 0.
    const auto items = import({url(other), url(empty), url(hundred)});
    EXPECT_EQ(progress.filesFound, (QList<std::int64_t>{1, 0, 100}));
    EXPECT_EQ(progress.batchSizes, (QList<qsizetype>{1, 100}));
    ASSERT_EQ(items.size(), 101);
    // All dates are equal and "hundred" sorts before "other", so one sort over all items would put
    // a different file first. Sorting applies within each chosen URL.
    EXPECT_EQ(items.front().fileURL->toLocalFile(), other + "/a.jpg")
        << "blocks keep the chosen order";
}

TEST_F(FileImporterTest, AFileReachedTwiceIsImportedOnce)
{
    tree.file("photos/a.jpg", dated(1));
    tree.file("photos/b.jpg", dated(2));
    tree.file("photos/c.jpg", dated(3));
    // A second name for the same file, which no comparison of paths can detect.
    tree.hardLink("photos/c-hardlink.jpg", "photos/c.jpg");
    tree.symlink("photos/a-link.jpg", "a.jpg");
    tree.file("elsewhere/d.jpg", dated(4));
    tree.symlink("photos/linked-folder", tree.path("elsewhere"));
    // Leads to the folder that holds "photos" itself, so a walk that did not notice folders it had
    // already entered would go round in circles.
    tree.symlink("photos/loop", "..");

    // The same files are reached again by a path with "./", by a folder chosen twice, and directly
    // after having been reached through a link.
    const auto items = import({url(tree.path("photos")), url(tree.path("photos/./b.jpg")),
                               url(tree.path("photos")), url(tree.path("elsewhere/d.jpg")),
                               url(tree.path("elsewhere"))});
    QStringList names;
    for (const PhotoItem& item : items) // either name of the hard-linked file, whichever came first
        names.append(QFileInfo(item.fileURL->toLocalFile()).fileName().replace("c-hardlink", "c"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    // d.jpg has the newest date, so it leads the block of "photos". It keeps the path through the
    // link because that folder was chosen before "elsewhere".
    EXPECT_EQ(paths(items).first(), tree.path("photos/linked-folder/d.jpg"))
        << "first occurrence stays";
    // The batches still report each folder in full.
    EXPECT_EQ(progress.filesFound, (QList<std::int64_t>{4, 4, 1}));
}

TEST_F(FileImporterTest, HiddenEntriesAndPackagesAreLeftOutAndSubfoldersEntered)
{
    tree.file("top.jpg", dated(1));
    tree.file("a/b/c/deep.heic", dated(1));
    tree.file(".hidden.jpg", dated(1));
    tree.file(".cache/in-hidden.jpg", dated(1));
    tree.file("Old.photoslibrary/originals/0/inside.jpg", dated(1));
    tree.file("Tool.app/Contents/icon.png", dated(1));
    // A dot inside a folder name does not make it a package, so this folder must be entered.
    tree.file("dotted.name/kept.jpg", dated(1));
    // The extension is supported but the target does not exist, so the link gives no item.
    tree.symlink("dangling.jpg", "missing.jpg");
    tree.folder("empty");

    const auto items = import({url(tree.root())});
    QStringList found = paths(items);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (QStringList{tree.path("a/b/c/deep.heic"), tree.path("dotted.name/kept.jpg"),
                                  tree.path("top.jpg")}));
}

TEST_F(FileImporterTest, ExtensionsAreMatchedInLowerCaseAndFiltersSkipBeforeLoading)
{
    tree.file("IMG_1.JPG", dated(1));
    tree.file("IMG_2.Heic", dated(2));
    tree.file("clip.MOV", dated(3));
    tree.file("clip.avi", dated(4));
    tree.file("raw.RAF"); // 0 x 0 passes the size filter
    tree.file("doc.pdf", dated(5));

    // File extensions are lowered before the comparison but the setting is not, so "JPG" skips
    // nothing. Five of the six files come through, all but the PDF.
    filter.skippedFormats = {"JPG"};
    EXPECT_EQ(import({url(tree.root())}).size(), 5);

    filter.skippedFormats = {"jpg"};
    filter.skipVideos = true;
    // Only the progress is cleared. The loader still remembers the first import, so its new loads
    // are taken from the old count onwards.
    progress = {};
    const int loadsBefore = loader.loaded().size();
    const auto items = import({url(tree.root())});
    // Skipped formats and videos are left out before counting, so the number found is 2 and the
    // loader never opens the rest.
    EXPECT_EQ(progress.filesFound, QList<std::int64_t>{2});
    QStringList loadedNow = loader.loaded().mid(loadsBefore);
    std::sort(loadedNow.begin(), loadedNow.end());
    EXPECT_EQ(loadedNow, (QStringList{tree.path("IMG_2.Heic"), tree.path("raw.RAF")}));

    // Single files pass the same tests, and are reported through neither callback.
    progress = {};
    const auto single =
        import({url(tree.path("clip.MOV")), url(tree.path("IMG_1.JPG")), url(tree.path("doc.pdf")),
                url(tree.path("raw.RAF")), url(tree.path("missing.jpg"))});
    // The others fail in turn as a video, a skipped format, an unsupported type and a missing
    // file.
    EXPECT_EQ(paths(single), QStringList{tree.path("raw.RAF")});
    EXPECT_TRUE(progress.filesFound.isEmpty());
    EXPECT_TRUE(progress.batchSizes.isEmpty());
}

TEST_F(FileImporterTest, TheFilterTestsEachKnownDimensionAndScreenshots)
{
    struct Case {
        std::int64_t width, height, minWidth, minHeight;
        bool screenshot, skipScreenshots, kept;
    };
    // A size of 0 x 0 is unknown and passes, but 0 x 50 fails because its known height is below
    // 100. A size equal to the minimum passes, and each dimension is tested by itself, so 99 x
    // 5000 fails. Minimums of 0 or less exclude nothing.
    const Case cases[] = {
        {0, 0, 100, 100, false, false, true},      {99, 5000, 100, 100, false, false, false},
        {5000, 99, 100, 100, false, false, false}, {100, 100, 100, 100, false, false, true},
        {0, 50, 100, 100, false, false, false},    {1, 1, 0, -5, false, false, true},
        {4000, 3000, 100, 100, true, true, false}, {4000, 3000, 100, 100, true, false, true},
    };
    const QString file = tree.file("IMG_1.CR2");
    for (const Case& c : cases) {
        PhotoItem item;
        item.pixelWidth = c.width;
        item.pixelHeight = c.height;
        if (c.screenshot)
            item.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
        FilterSettings settings;
        settings.minWidth = c.minWidth;
        settings.minHeight = c.minHeight;
        settings.skipScreenshots = c.skipScreenshots;
        EXPECT_EQ(FileImporter::applyFilter(item, url(file), settings).has_value(), c.kept)
            << c.width << "x" << c.height;
    }
    // An item that failed to load stays absent, so the caller can pass on a loader's result
    // without testing it first.
    EXPECT_FALSE(FileImporter::applyFilter(std::nullopt, url(file), filter));
}

TEST_F(FileImporterTest, SidecarsAreListedBesideTheFileTheyBelongTo)
{
    tree.file("IMG_1.CR2", dated(1));
    tree.file("IMG_1.jpg", dated(1));
    tree.file("IMG_1.xmp");
    tree.file("IMG_2.HEIC", dated(2));
    tree.file("IMG_2.MOV", dated(2));
    tree.file("IMG_2.XMP");
    // The base name ends at the last dot, so the sidecar of this file is v1.2.xmp and not v1.xmp.
    tree.file("v1.2.dng", dated(3));
    tree.file("v1.2.xmp");

    auto sidecars = [&](const QString& name) {
        QStringList list;
        for (const QUrl& sidecar : FileImporter::sidecarURLs(url(tree.path(name))))
            list.append(QFileInfo(sidecar.toLocalFile()).fileName());
        return list;
    };
    // The XMP comes first, then the companion image. The relation runs one way: the raw file lists
    // the JPEG, but the JPEG does not list the raw file.
    EXPECT_EQ(sidecars("IMG_1.CR2"), (QStringList{"IMG_1.xmp", "IMG_1.jpg"}));
    EXPECT_EQ(sidecars("IMG_1.jpg"), QStringList{"IMG_1.xmp"});
    // The upper-case extension is found too, and the name is returned as it is spelled on disk.
    EXPECT_EQ(sidecars("IMG_2.HEIC"), (QStringList{"IMG_2.XMP", "IMG_2.MOV"}));
    EXPECT_EQ(sidecars("IMG_2.MOV"), QStringList{"IMG_2.XMP"}) << "a HEIC is no sidecar";
    EXPECT_EQ(sidecars("v1.2.dng"), QStringList{"v1.2.xmp"});

    const auto items = import({url(tree.root())});
    // Of the eight files the three XMP files are no items. The JPEG and the MOV are, although they
    // are also listed as sidecars of another item.
    ASSERT_EQ(items.size(), 5) << "a supported sidecar is an item of its own";
    for (const PhotoItem& item : items) {
        if (item.fileName == "IMG_1.CR2") {
            EXPECT_EQ(item.sidecarFileURLs,
                      (QList<QUrl>{url(tree.path("IMG_1.xmp")), url(tree.path("IMG_1.jpg"))}));
        }
    }

    filter.enableSidecarHandling = false;
    for (const PhotoItem& item : import({url(tree.root())}))
        EXPECT_TRUE(item.sidecarFileURLs.isEmpty());
}

TEST_F(FileImporterTest, EqualDatesGoInPathOrderAndUndatedItemsLast)
{
    tree.file("c.jpg", dated(5));
    tree.file("a.jpg", dated(5));
    tree.file("b.jpg", dated(5));
    tree.file("undated-1.jpg", "w=200;h=200");
    tree.file("newest.jpg", dated(9));
    tree.file("undated-0.jpg", "w=200;h=200");
    QStringList names;
    for (const PhotoItem& item : import({url(tree.root())}))
        names.append(item.fileName);
    EXPECT_EQ(names, (QStringList{"newest.jpg", "a.jpg", "b.jpg", "c.jpg", "undated-0.jpg",
                                  "undated-1.jpg"}));

    // Neither item has a date or a file, so only the ids are left to decide the order.
    PhotoItem x, y;
    x.id = "b";
    y.id = "a";
    EXPECT_TRUE(FileImporter::newestFirst(y, x)) << "the id stands in for a missing file";
    // An item must not come before itself; sorting algorithms need such a strict order.
    EXPECT_FALSE(FileImporter::newestFirst(x, x));
}

TEST_F(FileImporterTest, StoppingKeepsWhatWasAcceptedSoFar)
{
    for (int i = 0; i < 300; ++i)
        tree.file(QStringLiteral("many/%1.jpg").arg(i), dated(i % 60));
    tree.file("later/x.jpg", dated(1));

    std::stop_source stop;
    std::atomic<int> loads{0};
    std::atomic<bool> stopped{false};
    // The count is atomic, so exactly one thread sees 120 and requests the stop. The flag is set
    // only after the request, so loads numbered 121 and up are let go once the stop token already
    // reports it.
    loader.onLoad = [&](const QUrl&) {
        if (++loads == 120) {
            stop.request_stop();
            stopped = true;
        }
        // Loads begun meanwhile finish only once the stop has reached the importer, as on a
        // machine where the stopping thread is not held up: each loader then takes no more.
        while (loads > 120 && !stopped)
            std::this_thread::yield();
    };
    const auto items = import({url(tree.path("many")), url(tree.path("later"))}, stop.get_token());
    EXPECT_LT(items.size(), 300);
    EXPECT_GE(items.size(), 100) << "a full batch was handed over before the stop";
    // At the moment of the stop each loader may already have taken one more file, hence the
    // allowance of one load per loader.
    EXPECT_LE(loader.loaded().size(), 120 + FileImporter::loadersPerFolder);
    EXPECT_FALSE(paths(items).contains(tree.path("later/x.jpg"))) << "no URL after the stop";
    qsizetype batched = 0;
    for (qsizetype size : progress.batchSizes)
        batched += size;
    // Items accepted after the last full batch must still reach the handler, so the batches add up
    // to exactly what is returned.
    EXPECT_EQ(batched, items.size()) << "the remainder batch is still reported";
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), &FileImporter::newestFirst));

    // A stop requested before the import begins gives an empty result, although the folder holds a
    // loadable file.
    std::stop_source early;
    early.request_stop();
    EXPECT_TRUE(import({url(tree.path("later"))}, early.get_token()).isEmpty());
}

TEST_F(FileImporterTest, SeveralFoldersLoadSideBySideYetPublishAsOneAfterAnother)
{
    for (int i = 0; i < 250; ++i)
        tree.file(QStringLiteral("big/%1.jpg").arg(i), dated(i % 60));
    tree.file("tiny1/a.jpg", dated(5));
    tree.file("loose.jpg", dated(6));
    tree.file("empty/notes.txt");
    tree.file("tiny2/a.jpg", dated(7));
    tree.file("tiny2/b.jpg", dated(8));
    tree.file("tiny2/broken.jpg", "fail");
    tree.file("tiny3/a.jpg", dated(9));
    tree.file("tiny3/b.jpg", dated(9));
    const QList<QUrl> chosen = {url(tree.path("big")),       url(tree.path("tiny1")),
                                url(tree.path("loose.jpg")), url(tree.path("empty")),
                                url(tree.path("gone")),      url(tree.path("tiny2")),
                                url(tree.path("tiny3"))};
    // Files outside "big" that get loaded: one in tiny1, the loose one, three in tiny2 and two in
    // tiny3. The broken one counts, since its load starts even though it gives no item.
    constexpr int tinyFiles = 7;

    // One loader: every URL handled after the one before, the order to keep.
    FakeLoader oneAtATime;
    auto env = oneAtATime.environment();
    // This run provides the expected order for the parallel run below.
    env.loaders = 1;
    Progress serial;
    const auto serialItems =
        FileImporter::importItems(chosen, filter, serial.found(), serial.batch(), {}, env);
    // 250 and 7 files are loaded and one fails, which leaves 256 items.
    ASSERT_EQ(serialItems.size(), 250 + tinyFiles - 1);

    // Many loaders, the big folder's loads held until every small one has loaded: only loading
    // side by side gets past that.
    FakeLoader sideBySide;
    std::atomic<int> tinyLoaded{0};
    std::atomic<bool> heldInVain{false};
    // Files of the small folders only add to the count; those of the big folder wait for it to
    // reach 7.
    sideBySide.onLoad = [&](const QUrl& file) {
        if (!file.path().contains("/big/")) {
            ++tinyLoaded;
            return;
        }
        // The deadline turns a hang into a failed test. The first load to run out of time sets the
        // shared flag, which frees the others as well.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (tinyLoaded < tinyFiles && !heldInVain) {
            if (std::chrono::steady_clock::now() > until)
                heldInVain = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    env = sideBySide.environment();
    // One folder may use at most loadersPerFolder loaders, so twice that number leaves half of
    // them for the small folders while the big one is held.
    env.loaders = 2 * FileImporter::loadersPerFolder;
    const auto items =
        FileImporter::importItems(chosen, filter, progress.found(), progress.batch(), {}, env);

    EXPECT_FALSE(heldInVain) << "the small folders waited for the big one";
    // Together the two limits show that loads of different folders overlapped while no single
    // folder went beyond its share.
    EXPECT_GT(sideBySide.most(), FileImporter::loadersPerFolder);
    EXPECT_LE(sideBySide.mostInOneFolder(), FileImporter::loadersPerFolder);
    // The small folders load first here, yet everything is published in the chosen order. The
    // loose file and the missing path publish nothing, the folder without photos publishes only
    // its 0, and tiny2 finds 3 files but hands over 2 items because one fails to load.
    EXPECT_EQ(progress.published,
              (QStringList{"found 250", "batch 100 of big", "batch 100 of big", "batch 50 of big",
                           "found 1", "batch 1 of tiny1", "found 0", "found 3", "batch 2 of tiny2",
                           "found 2", "batch 2 of tiny3"}));
    EXPECT_EQ(progress.published, serial.published);
    EXPECT_EQ(paths(items), paths(serialItems));
}

TEST_F(FileImporterTest, AStopEndsEveryFolderLoadingAndLeavesNoLoadRunning)
{
    for (int i = 0; i < 300; ++i)
        tree.file(QStringLiteral("big/%1.jpg").arg(i), dated(i % 60));
    for (int i = 0; i < 100; ++i) {
        tree.file(QStringLiteral("later1/%1.jpg").arg(i), dated(i % 60));
        tree.file(QStringLiteral("later2/%1.jpg").arg(i), dated(i % 60));
    }
    std::stop_source stop;
    std::atomic<int> loads{0};
    loader.onLoad = [&](const QUrl&) {
        // Equality rather than "at least" makes the request come from a single load, the fortieth.
        if (++loads == 40)
            stop.request_stop();
        // Keeps loads running for a while, so that several are under way when the stop arrives and
        // the import has to wait for them.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    auto env = loader.environment();
    env.loaders = 2 * FileImporter::loadersPerFolder;
    const auto items = FileImporter::importItems(
        {url(tree.path("big")), url(tree.path("later1")), url(tree.path("later2"))}, filter,
        progress.found(), progress.batch(), stop.get_token(), env);

    EXPECT_EQ(loader.inFlight(), 0);
    const qsizetype loadedAtReturn = loader.loaded().size();
    // Each loader may already hold one file at the stop, so at most one extra load per loader is
    // allowed.
    EXPECT_LE(loadedAtReturn, 40 + env.loaders);
    // Gives a loader that outlived the import time to show itself; the number of loaded files must
    // not change.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(loader.loaded().size(), loadedAtReturn) << "a load started after the return";
    // The big folder may still have been listed when the stop came; it counts what it listed.
    ASSERT_EQ(progress.filesFound.size(), 1) << "no later folder is published";
    EXPECT_LE(progress.filesFound.front(), 300);
    // Files of the later folders may have been loaded side by side with the big one, but their
    // items are not returned, as publishing never got past the big folder.
    for (const QString& path : paths(items))
        EXPECT_TRUE(path.contains("/big/")) << path.toStdString();
    qsizetype batched = 0;
    for (qsizetype size : progress.batchSizes)
        batched += size;
    EXPECT_EQ(batched, items.size());
}

TEST_F(FileImporterTest, UnreadableFoldersAndFilesAreSkipped)
{
    tree.file("ok/a.jpg", dated(1));
    tree.file("ok/broken.jpg", "fail");
    tree.file("ok/locked/b.jpg", dated(2));
    tree.file("locked-top/c.jpg", dated(3));

    auto env = loader.environment();
    // Refuses folders by their path instead of by permissions, which would not stop a test run as
    // root. It applies to a chosen folder and to a subfolder alike.
    env.mayOpenFolder = [&](const QString& path) { return !path.contains("locked"); };
    const auto items =
        FileImporter::importItems({url(tree.path("locked-top")), url(tree.path("ok"))}, filter,
                                  progress.found(), progress.batch(), {}, env);
    EXPECT_EQ(paths(items), QStringList{tree.path("ok/a.jpg")});
    // The 2 stands for a.jpg and broken.jpg in "ok". The refused top folder reports no count at
    // all, unlike a readable folder without photos, which reports 0.
    EXPECT_EQ(progress.filesFound, QList<std::int64_t>{2})
        << "a folder that cannot be read lists nothing";
}

TEST_F(FileImporterTest, EveryChosenURLIsRegisteredBeforeAnyIsRead)
{
    tree.file("one/a.jpg", dated(1));
    tree.file("b.jpg", dated(2));
    QList<QByteArray> atFirstLoad;
    // Copies the bookmarks at the first load. If URLs were registered one by one as they are
    // handled, the copy could lack the later ones.
    loader.onLoad = [&](const QUrl&) {
        if (atFirstLoad.isEmpty())
            atFirstLoad = loader.access.allBookmarks();
    };
    import({url(tree.path("one")), url(tree.path("b.jpg")), url(tree.path("gone"))});
    EXPECT_EQ(atFirstLoad.size(), 2) << "a missing path gives no bookmark";
    Bookmarks bookmarks;
    // Bookmark data made anew for the same path must equal the stored data, so the entry can be
    // looked up by its bytes.
    EXPECT_TRUE(atFirstLoad.contains(*bookmarks.bookmarkData(tree.path("b.jpg"))));
}

TEST_F(FileImporterTest, ABigFolderImportsOffTheGuiThreadWithProgress)
{
    // The test program's own application object runs the event loop; a second one would tear
    // down the global thread pool that later tests use.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    // A multiple of the batch size, so the expected number of batches below is an exact division
    // with no remainder batch.
    constexpr int count = 100'000;
    const QString big = tree.folder("big");
    // The files are empty: the fake loader turns each into an undated item of unknown size, which
    // the filter lets through.
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/%2.jpg").arg(big).arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The loads wait until the GUI thread has handled an event, which it can only do while the
    // import runs elsewhere.
    std::atomic<bool> guiTurned{false};
    // Were the import to run on the GUI thread, this wait would never end, because the timer that
    // sets the flag could not fire.
    loader.onLoad = [&](const QUrl&) {
        while (!guiTurned)
            std::this_thread::yield();
    };
    // These two are written from the import's side while this thread runs the event loop, so they
    // are atomic. The result and the finished flag are set by the continuation, which runs on this
    // thread because of the context object, and need no protection.
    std::atomic<int> batches{0};
    std::atomic<std::int64_t> found{-1};
    QObject context;
    QList<PhotoItem> result;
    bool finished = false;
    QEventLoop loop;
    FileImporter::importInBackground(
        {url(big)}, filter, [&](std::int64_t n) { found = n; },
        [&](QList<PhotoItem>) { ++batches; }, {}, loader.environment())
        .then(&context, [&](FileImporter::Imported imported) {
            result = std::move(imported.items);
            finished = true;
            loop.quit();
        });
    QTimer::singleShot(0, &context, [&] { guiTurned = true; });
    // Ends the loop after ten minutes if the import never finishes; the check of the finished flag
    // then fails.
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_TRUE(finished);
    EXPECT_EQ(found, count);
    EXPECT_EQ(batches, count / FileImporter::batchSize);
    EXPECT_EQ(result.size(), count);
}

TEST(FileImporterChooser, AsksForSeveralFoldersAndTreatsAnEmptyChoiceAsCancel)
{
    test::ScriptedDialogs dialogs;
    // The outer optional tells whether the callback ran at all, the inner one whether folders were
    // chosen or the dialog was cancelled.
    std::optional<std::optional<QList<QUrl>>> outcome;
    dialogs.folders = {"/photos/a", "/photos/b"};
    FileImporter::chooseFolders("Import Photos", "Select folders containing photos to scan",
                                "Import", [&](std::optional<QList<QUrl>> urls) { outcome = urls; });
    // Checked straight after the call, with no event loop in between, as the scripted dialog
    // answers at once.
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_EQ(**outcome, (QList<QUrl>{url("/photos/a"), url("/photos/b")}));
    ASSERT_EQ(dialogs.folderRequests.size(), 1);
    const FolderChoiceRequest& request = dialogs.folderRequests.first();
    EXPECT_EQ(request.title, "Import Photos");
    EXPECT_EQ(request.message, "Select folders containing photos to scan");
    EXPECT_EQ(request.prompt, "Import");
    EXPECT_TRUE(request.allowsMultiple);
    EXPECT_FALSE(request.canChooseFiles);

    dialogs.folders = {};
    // Clears the first answer, so the check below proves that the callback ran again.
    outcome.reset();
    FileImporter::chooseFolders("Restore Orvanta Library", "m", "Restore",
                                [&](std::optional<QList<QUrl>> urls) { outcome = urls; });
    // The callback must run on a cancel too, with an empty inner value rather than an empty list.
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
}

} // namespace
} // namespace orvanta

namespace orvanta {
namespace {

TEST(FileImporterWithRealFiles, OnlyRegularFilesBecomePhotos)
{
    test::FileTree tree;
    const QString photo = tree.file(
        "real.jpg", test::cameraJpegBytes(QDateTime(QDate(2023, 7, 14), QTime(18, 30), Qt::UTC)));
    // All the special files carry supported extensions, so only their file type can exclude them.
    // Opening a pipe for reading normally waits for a writer, and /dev/zero has no end, so trying
    // to read them could hang the import.
    const QString fifo = tree.fifo("pipe.jpg");
    const QString socketPath = tree.socket("socket.png");
    const QString device = tree.symlink("zero.mov", "/dev/zero");
    tree.file("folder/a.jpg",
              test::cameraJpegBytes(QDateTime(QDate(2023, 7, 14), QTime(18, 30), Qt::UTC)));
    tree.fifo("folder/pipe.jpg");

    // Chosen one by one, as files dropped on the window are, and in a chosen folder.
    const auto items = FileImporter::importItems(
        {url(fifo), url(socketPath), url(device), url(photo), url(tree.path("folder"))}, {});
    // Both photos have the same capture time; their order follows the order in which the URLs were
    // chosen.
    EXPECT_EQ(paths(items), (QStringList{photo, tree.path("folder/a.jpg")}));
}

TEST(FileImporterWithRealFiles, LoadsCameraFilesAndListsTheirSidecars)
{
    test::FileTree tree;
    const QDateTime captured(QDate(2023, 7, 14), QTime(18, 30, 5), Qt::UTC);
    tree.file("IMG_1.jpg", test::cameraJpegBytes(captured));
    // Neither this file nor the broken PNG holds a readable image, yet both must become items: a
    // supported extension on a regular file is enough.
    tree.file("IMG_1.CR2", "not really raw");
    tree.file("IMG_1.xmp", "<x:xmpmeta/>");
    tree.file("DSC_2.raf", "camera bytes the loader does not probe");
    tree.file("tiny.png", "\x89PNG broken");
    tree.file("sub/.hidden.jpg", test::cameraJpegBytes(captured));

    FilterSettings filter;
    const auto items = FileImporter::importItems({QUrl::fromLocalFile(tree.root())}, filter);
    QStringList names;
    for (const PhotoItem& item : items)
        names.append(item.fileName);
    std::sort(names.begin(), names.end());
    // The XMP file is only a sidecar and the hidden file in "sub" is passed over, which leaves
    // four of the six files.
    EXPECT_EQ(names, (QStringList{"DSC_2.raf", "IMG_1.CR2", "IMG_1.jpg", "tiny.png"}));

    for (const PhotoItem& item : items) {
        EXPECT_FALSE(item.isFromLibrary);
        if (item.fileName == "IMG_1.jpg") {
            EXPECT_EQ(item.pixelWidth, 320);
            EXPECT_EQ(item.pixelHeight, 240);
            EXPECT_EQ(item.creationDate, captured) << "the capture time from EXIF";
            EXPECT_EQ(item.sidecarFileURLs,
                      QList<QUrl>{QUrl::fromLocalFile(tree.path("IMG_1.xmp"))});
        }
        if (item.fileName == "IMG_1.CR2") {
            EXPECT_EQ(item.sidecarFileURLs,
                      (QList<QUrl>{QUrl::fromLocalFile(tree.path("IMG_1.xmp")),
                                   QUrl::fromLocalFile(tree.path("IMG_1.jpg"))}));
        }
        if (item.fileName == "DSC_2.raf") {
            // The size stays unknown, and an unknown size passes the default filter, so the file
            // is still imported.
            EXPECT_EQ(item.pixelWidth, 0);
            EXPECT_EQ(item.pixelHeight, 0);
        }
    }
}

} // namespace
} // namespace orvanta

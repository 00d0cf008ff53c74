/*
 * Runs the folder scan against real temporary file trees and checks what comes back: the file
 * list, duplicate sets, sidecars, dates, events and errors, plus the exact sequence of progress
 * reports. The fixture builds an engine whose folder access, geocoder and clock are test doubles;
 * its scan helper feeds the progress callback into a list that the tests then compare with
 * expected reports. A test lays out its tree, names any refused folder, scans, and reads the
 * outcome afterwards. Some cases build their own engine, call it directly to cancel midway, or run
 * it on a worker thread.
 */
#include "organizer/organization_engine.h"
#include "organizer/sidecar_finder.h"
#include "organizer_records.h"
#include "platform/bookmarks.h"
#include "sources/hashing_service.h"
#include "support/camera_tree.h"
#include "support/fake_lookup_clock.h"
#include "support/file_tree.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSemaphore>

#include <atomic>
#include <mutex>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Phase = ScanProgress::ScanPhase;
using test::FileTree;

// Access to folders, with every start and stop noted.
class RecordingBookmarks final : public Bookmarks {
public:
    // The path is noted before the base class is asked, so an attempt is on the list whatever the
    // base answers.
    bool startAccessing(const QString& path) override
    {
        std::lock_guard lock(mutex);
        started.append(path);
        return Bookmarks::startAccessing(path);
    }
    void stopAccessing(const QString& path) override
    {
        std::lock_guard lock(mutex);
        stopped.append(path);
    }
    // Guards both lists while a scan may be calling from another thread. The tests read the lists
    // without it, which holds only because they do so after the scan has returned.
    std::mutex mutex;
    QStringList started;
    QStringList stopped;
};

// Base of the scan tests. It is built anew for each test, so the tree, the refused folders and the
// recorded calls never carry over from one test to the next.
class OrganizationScanTest : public ::testing::Test {
protected:
    // Builds the settings for an engine from the fixture's own members. A test that wants to swap
    // one service takes this, changes that field and constructs a second engine, as the hashing
    // test does.
    OrganizationEngine::Environment environment()
    {
        OrganizationEngine::Environment e;
        e.bookmarks = &m_bookmarks;
        // Looks the path up at the moment of the call, so a test can refuse a folder after the
        // engine has been built. The match is on the whole string: the entry must be spelled the
        // way the engine spells the path.
        e.mayOpenFolder = [this](const QString& path) { return !m_refused.contains(path); };
        // Each lookup gets an empty answer from the script, so no test here depends on a real
        // place name.
        e.geocoder = std::make_shared<test::ScriptedGeocoder>(
            m_clock, 0ms, [](double, double) { return test::ScriptedGeocoder::Answer{}; });
        e.clock = m_clock;
        return e;
    }

    // Scans the tree's root and returns the outcome untouched, errors included, so the caller must
    // check has_value() before reading the result.
    OrganizationEngine::ScanOutcome scan(const OrganizationConfig& config = {},
                                         std::stop_token stop = {})
    {
        // Keeps only the reports of the latest scan, so a test may scan repeatedly and compare the
        // whole list each time. The bookmark lists are not cleared and go on growing.
        m_reports.clear();
        return m_engine.scan(
            QUrl::fromLocalFile(m_tree.root()), config,
            [this](const ScanProgress& p) { m_reports.append(p); }, stop);
    }

    // Gives the bare file names in the order of the list, so it can also be used to check an
    // order.
    static QStringList names(const QList<FileAnalysis>& files)
    {
        QStringList out;
        for (const auto& f : files)
            out << QDir(QString()).relativeFilePath(f.sourceURL.toLocalFile()).section('/', -1);
        return out;
    }
    // Gives paths relative to the tree, sorted, so that a comparison does not depend on the order
    // in which the folder walk met the files.
    QStringList relativeNames(const QList<FileAnalysis>& files) const
    {
        QStringList out;
        for (const auto& f : files)
            out << QDir(m_tree.root()).relativeFilePath(f.sourceURL.toLocalFile());
        out.sort();
        return out;
    }

    FileTree m_tree;
    RecordingBookmarks m_bookmarks;
    // Absolute paths for which mayOpenFolder answers no. Nothing changes on disk, so the tests
    // need no permission changes.
    QStringList m_refused;
    std::shared_ptr<test::FakeLookupClock> m_clock = std::make_shared<test::FakeLookupClock>();
    // Its initialiser calls environment(), which copies m_clock, so it must stay declared after
    // that member; placed higher, it would copy a shared pointer that has not been constructed
    // yet.
    OrganizationEngine m_engine{environment()};
    QList<ScanProgress> m_reports;
};

// Shorthand for an expected report. Tests compare whole reports, so an omitted argument still
// asserts something: an empty current file and zero duplicates.
ScanProgress report(Phase phase, int discovered, int processed, const QString& current = {},
                    int duplicates = 0)
{
    return ScanProgress{phase, discovered, processed, current, duplicates};
}

TEST_F(OrganizationScanTest, EmptyFolderReportsEveryPhase)
{
    // A file of an unsupported type, so the folder is not empty on disk but the scan counts
    // nothing.
    m_tree.file("notes.txt");
    auto result = scan();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->files.isEmpty());
    EXPECT_EQ(result->sourceURL, QUrl::fromLocalFile(m_tree.root()));
    // Even with nothing to hash, the duplicate phase reports twice: once on opening with its text
    // and once on closing with an empty one. No batch report stands between them.
    EXPECT_EQ(m_reports,
              (QList{report(Phase::discovering, 0, 0, "Scanning..."),
                     report(Phase::readingMetadata, 0, 0),
                     report(Phase::detectingDuplicates, 0, 0, "Computing hashes..."),
                     report(Phase::detectingDuplicates, 0, 0), report(Phase::detectingPairs, 0, 0),
                     report(Phase::detectingEvents, 0, 0), report(Phase::complete, 0, 0)}));

    // With duplicate removal off, both reports of that phase are gone and the other phases keep
    // their order.
    OrganizationConfig noDuplicates;
    noDuplicates.removeDuplicatesDuringOrganize = false;
    ASSERT_TRUE(scan(noDuplicates).has_value());
    EXPECT_EQ(m_reports,
              (QList{report(Phase::discovering, 0, 0, "Scanning..."),
                     report(Phase::readingMetadata, 0, 0), report(Phase::detectingPairs, 0, 0),
                     report(Phase::detectingEvents, 0, 0), report(Phase::complete, 0, 0)}));
    // Two scans have run by now, so the root appears twice, and each start has been matched by a
    // stop.
    EXPECT_EQ(m_bookmarks.started, (QStringList{m_tree.root(), m_tree.root()}));
    EXPECT_EQ(m_bookmarks.stopped, m_bookmarks.started);
}

TEST_F(OrganizationScanTest, TwentyFilesReportPerBatchOfEight)
{
    // The files are spread over d0, d1 and d2, and each holds its own number as content, so no two
    // are identical and the duplicate count stays at zero throughout.
    for (int i = 0; i < 20; ++i)
        m_tree.file(QString("d%1/IMG_%2.jpg").arg(i % 3).arg(i), QByteArray::number(i));
    auto result = scan();
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->files.size(), 20);

    QList<ScanProgress> reading;
    QList<ScanProgress> hashing;
    for (const auto& p : m_reports) {
        if (p.phase == Phase::readingMetadata)
            reading << p;
        if (p.phase == Phase::detectingDuplicates)
            hashing << p;
    }
    // One opening report plus one per batch: 20 files make batches of 8, 8 and 4, so the processed
    // count goes 0, 8, 16, 20.
    ASSERT_EQ(reading.size(), 4);
    EXPECT_EQ(reading[0], report(Phase::readingMetadata, 20, 0));
    // The last file of each batch of eight, in the order the walk found them.
    const QStringList found = names(result->files);
    EXPECT_EQ(reading[1], report(Phase::readingMetadata, 20, 8, found[7]));
    EXPECT_EQ(reading[2], report(Phase::readingMetadata, 20, 16, found[15]));
    EXPECT_EQ(reading[3], report(Phase::readingMetadata, 20, 20, found[19]));
    // The opening report already says 20 processed, carried over from the metadata phase; the
    // batch reports then count hashed files from 8 upwards. The number therefore drops from 20 to
    // 8 within this phase, which anything drawing a progress bar must expect.
    EXPECT_EQ(hashing, (QList{report(Phase::detectingDuplicates, 20, 20, "Computing hashes..."),
                              report(Phase::detectingDuplicates, 20, 8,
                                     QString::fromUtf8("Computing hashes (8/20)\u2026")),
                              report(Phase::detectingDuplicates, 20, 16,
                                     QString::fromUtf8("Computing hashes (16/20)\u2026")),
                              report(Phase::detectingDuplicates, 20, 20,
                                     QString::fromUtf8("Computing hashes (20/20)\u2026")),
                              report(Phase::detectingDuplicates, 20, 20)}));
    EXPECT_EQ(m_reports.last(), report(Phase::complete, 20, 20));
    // Each file gets a hash, including those that have no duplicate.
    for (const auto& f : result->files)
        EXPECT_TRUE(f.fileHash.has_value());
}

// Sets out one entry for each reason to pass something over: hidden names, a photo library
// package, a folder named like a photo, symbolic links, a second hard link, an unsupported type
// and a refused folder.
TEST_F(OrganizationScanTest, TakesRegularFilesOfTheTreeOnly)
{
    // A separate tree, reachable from the scanned one only through symbolic links. Finding
    // secret.jpg in the result would mean that a link had been followed.
    FileTree outside;
    outside.file("secret.jpg", "outside");
    // The upper-case extension, like that of video.MOV below, checks that types are recognised
    // whatever their case.
    m_tree.file("IMG_1.JPG", "1");
    m_tree.file("nested/deeper/b.heic", "2");
    m_tree.file(".hidden.jpg", "3");
    m_tree.file(".hidden-folder/c.jpg", "4");
    m_tree.file("Library.photoslibrary/originals/d.jpg", "5");
    m_tree.folder("x.jpg");
    m_tree.file("notes.txt", "6");
    m_tree.file("video.MOV", "7");
    // Both names lead to the same data on disk. Taken as two files, they would look like
    // duplicates of each other.
    m_tree.hardLink("same-inode.jpg", "IMG_1.JPG");
    m_tree.symlink("link.jpg", m_tree.path("IMG_1.JPG"));
    m_tree.symlink("outside-link.jpg", outside.path("secret.jpg"));
    m_tree.symlink("outside-folder", outside.root());
    m_tree.file("unreadable/e.jpg", "8");
    // The refusal comes from mayOpenFolder alone. The scan is expected to leave the folder out and
    // still succeed, unlike a refusal of the root itself.
    m_refused << m_tree.path("unreadable");

    auto result = scan();
    ASSERT_TRUE(result.has_value());
    QStringList found = relativeNames(result->files);
    // One of the two hard links stands for both.
    ASSERT_EQ(found.size(), 3);
    // Which of the two names is kept depends on the walk, so either is accepted and then removed,
    // leaving a list that can be compared exactly.
    EXPECT_TRUE(found.contains("IMG_1.JPG") || found.contains("same-inode.jpg"));
    found.removeAll("IMG_1.JPG");
    found.removeAll("same-inode.jpg");
    EXPECT_EQ(found, (QStringList{"nested/deeper/b.heic", "video.MOV"}));
    // The discovered count is taken after filtering: three files, not the number of entries in the
    // tree.
    EXPECT_EQ(m_reports[1], report(Phase::readingMetadata, 3, 0));
    for (const auto& f : result->files) {
        // Runs only when this name was the one kept for the hard link. The extension is stored in
        // lower case while the file name keeps its own.
        if (f.filename == "IMG_1.JPG") {
            EXPECT_EQ(f.fileExtension, "jpg");
        }
        if (f.filename == "video.MOV") {
            EXPECT_TRUE(f.isVideo);
        }
    }
}

TEST_F(OrganizationScanTest, AFolderThatCannotBeWalked)
{
    // Refusing the root makes the whole scan fail, since nothing is left to walk.
    m_refused << m_tree.root();
    auto result = scan();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(std::get<OrganizationError>(result.error()),
              OrganizationError::folderNotAccessible(QUrl::fromLocalFile(m_tree.root())));
    EXPECT_EQ(std::get<OrganizationError>(result.error()).userMessage(),
              "Cannot access folder: " + m_tree.root());
    // The failure comes after the opening report and before any other phase, so no report of
    // completion follows it.
    EXPECT_EQ(m_reports, QList{report(Phase::discovering, 0, 0, "Scanning...")});
    // Each start has its stop on the error path too.
    EXPECT_EQ(m_bookmarks.stopped, m_bookmarks.started);

    // Called without a progress callback, which is optional. The path does not exist, and the
    // error must not pass for a cancellation, which a caller may treat differently.
    const auto missing =
        m_engine.scan(QUrl::fromLocalFile(m_tree.path("missing")), OrganizationConfig{});
    ASSERT_FALSE(missing.has_value());
    EXPECT_FALSE(isCancellation(missing.error()));
}

// The copy that stays is the earliest modified, then the one with the shorter name, then the
// first in natural path order; never whichever the folder walk happened to meet first.
TEST_F(OrganizationScanTest, IdenticalFilesKeepTheEarliestModifiedThenTheShorterName)
{
    // A fixed starting point keeps the order independent of when the test runs; only the offsets
    // in minutes matter.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // Writes the file first and sets its modification time afterwards, because writing would move
    // the time again. The file has to be open for setFileTime to work. A failed assertion leaves
    // only this lambda, not the test.
    const auto copy = [&](const char* name, const QByteArray& bytes, int minutes) {
        QFile file(m_tree.file(name, bytes));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(when.addSecs(60 * minutes), QFileDevice::FileModificationTime));
    };
    // These three share one time, so the length of the name decides: beach.jpg has 9 characters,
    // beach (1).jpg 13 and copy_of_beach.jpg 17. Going by path would have put folder a first.
    copy("a/copy_of_beach.jpg", "same bytes", 0);
    copy("b/beach.jpg", "same bytes", 0);
    copy("c/beach (1).jpg", "same bytes", 0);
    // Here time outranks length: late.jpg has the shorter name but is a minute younger, so it
    // comes second.
    copy("x/late.jpg", "other bytes", 1);
    copy("y/early_long_name.jpg", "other bytes", 0);
    m_tree.file("single.jpg", "different");
    auto result = scan();
    ASSERT_TRUE(result.has_value());
    // Unlike relativeNames it does not sort, because the order within a set is the very thing
    // being checked. It hides the fixture's function of the same name.
    const auto names = [&](const QList<FileAnalysis>& set) {
        QStringList relative;
        for (const FileAnalysis& f : set)
            relative << QDir(m_tree.root()).relativeFilePath(f.sourceURL.toLocalFile());
        return relative;
    };
    ASSERT_EQ(result->duplicateSets.size(), 2);
    EXPECT_EQ(names(result->duplicateSets[0]),
              (QStringList{"b/beach.jpg", "c/beach (1).jpg", "a/copy_of_beach.jpg"}));
    EXPECT_EQ(names(result->duplicateSets[1]),
              (QStringList{"y/early_long_name.jpg", "x/late.jpg"}));
    const QList<FileAnalysis>& set = result->duplicateSets[0];
    // In the file list, each copy except the first of its set is marked and points to the id of
    // that first one, which itself stays unmarked.
    for (const FileAnalysis& f : result->files) {
        if (f.fileHash != set[0].fileHash)
            continue;
        EXPECT_EQ(f.isDuplicate, f.id != set[0].id) << f.filename.toStdString();
        EXPECT_EQ(f.duplicateOf, f.isDuplicate ? std::optional(set[0].id) : std::nullopt);
    }
    for (const FileAnalysis& f : set)
        EXPECT_FALSE(f.isDuplicate); // as they were before marking
    // Counts the surplus copies: two from the set of three and one from the set of two.
    EXPECT_EQ(result->duplicateCount, 3);

    // The plan keeps that copy and sends the others to the Trash.
    const OrganizationPlan plan = m_engine.createPlan(*result, OrganizationConfig{});
    // One entry per set, each naming the file to keep and the files to remove, in the order of the
    // sets.
    ASSERT_EQ(plan.duplicatesToRemove.size(), 2);
    EXPECT_EQ(plan.duplicatesToRemove[0].keeping, QUrl::fromLocalFile(m_tree.path("b/beach.jpg")));
    EXPECT_EQ(plan.duplicatesToRemove[1].removing,
              QList{QUrl::fromLocalFile(m_tree.path("x/late.jpg"))});
}

TEST_F(OrganizationScanTest, ThreeIdenticalFilesMakeOneSetAndTheirCounts)
{
    for (const char* name : {"a/one.jpg", "b/two.jpg", "c/three.jpg"})
        m_tree.file(name, "same bytes");
    m_tree.file("other.jpg", "different");
    auto result = scan();
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->duplicateSets.size(), 1);
    ASSERT_EQ(result->duplicateSets[0].size(), 3);
    // Three identical files leave two surplus ones; the one that stays is not counted.
    EXPECT_EQ(result->duplicateCount, 2);
    // The closing report of the phase is recognised by its empty text, as the opening and batch
    // reports carry a "Computing hashes" line.
    auto closing = std::find_if(m_reports.cbegin(), m_reports.cend(), [](const ScanProgress& p) {
        return p.phase == Phase::detectingDuplicates && p.currentFile.isEmpty();
    });
    ASSERT_NE(closing, m_reports.cend());
    // The same field carries two different figures: 2 here, equal to duplicateCount, and 1 in the
    // last report, equal to the number of sets.
    EXPECT_EQ(closing->duplicatesFound, 2);
    EXPECT_EQ(m_reports.last().duplicatesFound, 1);

    // With removal off no hash is computed at all, so the sets, the marks and the counts in the
    // reports all stay empty.
    OrganizationConfig off;
    off.removeDuplicatesDuringOrganize = false;
    result = scan(off);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->duplicateSets.isEmpty());
    for (const auto& f : result->files) {
        EXPECT_FALSE(f.fileHash.has_value());
        EXPECT_FALSE(f.isDuplicate);
    }
    for (const auto& p : m_reports)
        EXPECT_EQ(p.duplicatesFound, 0);
}

// Hashes like the real service, except for files named "unreadable…".
class PartlyFailingHashing final : public HashingService {
public:
    std::optional<QString> sha256OfFile(const QUrl& url) const override
    {
        // Only the file name is tested, not the folder. An empty result stands for a file that
        // could not be hashed; other files get their real hash.
        if (url.fileName().startsWith("unreadable"))
            return std::nullopt;
        return HashingService::sha256OfFile(url);
    }
};

TEST_F(OrganizationScanTest, AFileThatCannotBeHashedIsInNoSet)
{
    // The first unreadable file has the same bytes as a.jpg and would pair with it if it were
    // hashed. The two unreadable files must not form a set either, merely because both lack a
    // hash.
    m_tree.file("a.jpg", "same");
    m_tree.file("unreadable-1.jpg", "same");
    m_tree.file("unreadable-2.jpg", "other");
    OrganizationEngine::Environment e = environment();
    e.hashing = std::make_shared<PartlyFailingHashing>();
    const OrganizationEngine engine(e);
    const auto result = engine.scan(QUrl::fromLocalFile(m_tree.root()), OrganizationConfig{});
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->duplicateSets.isEmpty());
    for (const auto& f : result->files) {
        // The scan succeeds in spite of the failures; the files are listed without a hash.
        EXPECT_EQ(f.fileHash.has_value(), f.filename == "a.jpg");
        EXPECT_FALSE(f.isDuplicate);
    }
}

TEST_F(OrganizationScanTest, SidecarsInTheirOrderWhateverTheirCase)
{
    // Two of the neighbours qualify, XMP in upper case and pp3. IMG_1.jpg.xmp, which appends to
    // the full name, the txt file and the symbolic link with an aae ending do not.
    m_tree.file("IMG_1.jpg", "1");
    m_tree.file("IMG_1.pp3");
    m_tree.file("IMG_1.XMP");
    m_tree.file("IMG_1.jpg.xmp");
    m_tree.file("IMG_1.txt");
    m_tree.symlink("IMG_1.aae", m_tree.path("IMG_1.txt"));
    m_tree.file("IMG_2.jpg", "2");
    auto result = scan();
    ASSERT_TRUE(result.has_value());
    // IMG_2.jpg has no sidecar, so it gets no pair rather than an empty one.
    ASSERT_EQ(result->sidecarPairs.size(), 1);
    const SidecarPair& pair = result->sidecarPairs[0];
    EXPECT_EQ(pair.source.filename, "IMG_1.jpg");
    // The photo inside the pair was copied before its sidecars were filled in; the entry in the
    // file list does have them.
    EXPECT_TRUE(pair.source.sidecarURLs.isEmpty());
    // The order follows SidecarFinder::sidecarExtensions(), where xmp comes before pp3, and not
    // the order in which the files were created.
    const QList<QUrl> expected{QUrl::fromLocalFile(m_tree.path("IMG_1.XMP")),
                               QUrl::fromLocalFile(m_tree.path("IMG_1.pp3"))};
    EXPECT_EQ(pair.sidecars, expected);
    for (const auto& f : result->files)
        EXPECT_EQ(f.sidecarURLs, f.filename == "IMG_1.jpg" ? expected : QList<QUrl>{});
}

TEST_F(OrganizationScanTest, NamesScreenshotsAndNameDates)
{
    m_tree.file("Screen Shot 2020-01-01 at 10.00.00.png", "1");
    m_tree.file("screenshot_1.png", "2");
    // Has the word in the middle, so it is no screenshot: the name must begin with it.
    m_tree.file("My Screenshot.png", "3");
    // Folder and file name carry different dates, 2021 and 2020, so one cannot be mistaken for the
    // other.
    m_tree.file("2021-03 Trip/20200101_120000.jpg", "4");

    // States for each strategy which of the two name dates the scan fills in. A date that the
    // strategy does not use stays empty even though the name contains one.
    const struct {
        NoDateStrategy strategy;
        bool fileDate, folderDate;
    } cases[] = {
        {NoDateStrategy::useFileSystemDate, false, false},
        {NoDateStrategy::moveToNoDateFolder, false, false},
        {NoDateStrategy::parseFromFilename, true, false},
        {NoDateStrategy::parseFromFolderName, false, true},
        {NoDateStrategy::chainAllFallbacks, true, true},
    };
    for (const auto& c : cases) {
        OrganizationConfig config;
        config.noDateStrategy = c.strategy;
        auto result = scan(config);
        ASSERT_TRUE(result.has_value());
        for (const auto& f : result->files) {
            SCOPED_TRACE(f.filename.toStdString());
            EXPECT_EQ(f.isScreenshot, f.filename.toLower().startsWith("screen"));
            EXPECT_TRUE(f.fileSystemModificationDate.has_value());
            if (f.filename != "20200101_120000.jpg")
                continue;
            EXPECT_EQ(f.dateFromFilename.has_value(), c.fileDate);
            if (c.fileDate) {
                EXPECT_EQ(f.dateFromFilename, test::local(2020, 1, 1, 12));
            }
            EXPECT_EQ(f.dateFromFolderName.has_value(), c.folderDate);
            if (c.folderDate) {
                // The folder name gives only year and month, so the date falls on the first of
                // that month.
                EXPECT_EQ(f.dateFromFolderName, test::local(2021, 3, 1));
            }
        }
        EXPECT_EQ(result->screenshotCount, 2);
    }
}

TEST_F(OrganizationScanTest, CancelWhileReadingMetadata)
{
    // Five batches of eight, so that there is still work left when the stop is requested after the
    // first.
    for (int i = 0; i < 40; ++i)
        m_tree.file(QString("IMG_%1.jpg").arg(i), QByteArray::number(i));
    std::stop_source stop;
    m_reports.clear();
    const auto result = m_engine.scan(
        QUrl::fromLocalFile(m_tree.root()), OrganizationConfig{},
        [&](const ScanProgress& p) {
            m_reports.append(p);
            // The stop is requested from inside the progress callback, which puts it at a known
            // point of the scan without any timing.
            if (p.phase == Phase::readingMetadata && p.filesProcessed >= 8)
                stop.request_stop();
        },
        stop.get_token());
    // A cancelled scan returns an error and no partial result.
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(isCancellation(result.error()));
    EXPECT_EQ(m_reports.last().phase, Phase::readingMetadata);
    // Deliberately a loose bound: the test asks only that the phase did not run to its end, not
    // that it stopped at exactly 8.
    EXPECT_LT(m_reports.last().filesProcessed, 40);
    EXPECT_EQ(m_bookmarks.started, QStringList{m_tree.root()});
    EXPECT_EQ(m_bookmarks.stopped, m_bookmarks.started);
}

TEST_F(OrganizationScanTest, ACameraFolderBecomesTheSummary)
{
    test::ExifFields exif = test::cameraExif();
    // South is given as a positive number with its letter; the scan must turn that into a negative
    // latitude, checked below.
    exif.gps = test::GpsFix{33.8908, "S", 151.2743, "E", std::nullopt};
    ASSERT_TRUE(test::writeJpeg(m_tree.path("2023-07-14 Beach/IMG_0001.JPG"),
                                test::patternImage(64, 48, 1), exif));
    // A quarter of an hour after the first photo, near enough for both to fall into one event.
    exif.dateTimeOriginal = "2023:07:14 18:45:00";
    ASSERT_TRUE(test::writeJpeg(m_tree.path("2023-07-14 Beach/IMG_0002.JPG"),
                                test::patternImage(64, 48, 2), exif));
    // Only the camera is filled in, no date, so this file has to be dated from its folder. It
    // shares its base name with the second JPEG, which makes the two a pair.
    test::DngFields raw;
    raw.make = "Apple";
    raw.model = "iPhone 12 Pro";
    ASSERT_TRUE(test::writeDng(m_tree.path("2023-07-14 Beach/IMG_0002.DNG"), raw));
    m_tree.file("2023-07-14 Beach/IMG_0002.xmp");
    m_tree.file("misc/copy.jpg", "same");
    m_tree.file("misc/copy-2.jpg", "same");

    // Holds for the scan and for the test::local values below, so both sides read the camera's
    // zoneless times in the same zone.
    test::ScopedTimeZone zone("Europe/Berlin");
    auto result = scan();
    ASSERT_TRUE(result.has_value());
    const ScanResult& r = *result;
    // Three files in the beach folder and two in misc; the xmp is a sidecar and not counted.
    EXPECT_EQ(r.totalFileCount, 5);
    EXPECT_EQ(r.jpegCount, 4);
    EXPECT_EQ(r.rawCount, 1);
    EXPECT_EQ(r.withExifDate, 2);
    EXPECT_EQ(r.withGPS, 2);
    // Spaces in the model name become hyphens.
    EXPECT_TRUE(r.camerasDetected.contains("iPhone-12-Pro"));
    ASSERT_EQ(r.rawJPEGPairs.size(), 1);
    EXPECT_EQ(r.rawJPEGPairs[0].raw.filename, "IMG_0002.DNG");
    EXPECT_EQ(r.rawJPEGPairs[0].jpeg.filename, "IMG_0002.JPG");
    ASSERT_EQ(r.sidecarPairs.size(), 2); // the xmp belongs to the JPEG and to the DNG
    EXPECT_EQ(r.duplicateCount, 1);
    for (const auto& f : r.files) {
        if (f.filename == "IMG_0001.JPG") {
            EXPECT_EQ(f.exifDateTimeOriginal, test::local(2023, 7, 14, 18, 30, 5));
            // The folder has a date as well, but the one from the photo's own metadata takes
            // precedence.
            EXPECT_EQ(f.dateSource(), FileAnalysis::DateSource::exifOriginal);
            EXPECT_EQ(f.dateFromFolderName, test::local(2023, 7, 14));
            EXPECT_NEAR(f.gpsLatitude.value_or(0), -33.8908, 1e-6);
            EXPECT_EQ(f.apertureValue, "f2");
            EXPECT_EQ(f.pixelWidth, 64);
        }
        if (f.filename == "IMG_0002.DNG") {
            EXPECT_EQ(f.rawPairURL,
                      QUrl::fromLocalFile(m_tree.path("2023-07-14 Beach/IMG_0002.JPG")));
            EXPECT_EQ(f.dateSource(), FileAnalysis::DateSource::parsedFromFolder);
        }
    }
    // The DNG, dated by its folder, opens the day at midnight; the two photos of the evening
    // are one event; the copies fall on the day the test wrote them.
    ASSERT_EQ(r.detectedEvents.size(), 3);
    EXPECT_EQ(r.detectedEvents[0].photos.size(), 1);
    EXPECT_EQ(r.detectedEvents[1].photos.size(), 2);
    EXPECT_EQ(r.detectedEvents[1].suggestedName, "2023-07-14");
    EXPECT_EQ(r.detectedEvents[1].startDate, test::local(2023, 7, 14, 18, 30, 5));
}

TEST_F(OrganizationScanTest, AGeneratedCameraTree)
{
    // 60 photos at 20 a day make three days, which the events below must reproduce.
    ASSERT_EQ(test::writeCameraTree(m_tree.root(), test::CameraTreeOptions{60, 20}), 60);
    OrganizationConfig config;
    config.removeDuplicatesDuringOrganize = false;
    const auto result = scan(config);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->totalFileCount, 60);
    EXPECT_EQ(result->withExifDate, 60);
    EXPECT_EQ(result->withGPS, 60);
    EXPECT_EQ(result->camerasDetected, (QStringList{"A7M3", "Canon-R5", "iPhone-12-Pro"}));
    // One event per day: each day is at another place.
    ASSERT_EQ(result->detectedEvents.size(), 3);
    EXPECT_EQ(result->detectedEvents[0].photos.size(), 20);
    EXPECT_EQ(result->detectedEvents[2].startDate, test::local(2023, 5, 3, 9));
    // The folder is named after the day of capture, so its date must equal local midnight of that
    // day, here converted to UTC for the comparison.
    for (const auto& f : result->files)
        EXPECT_EQ(f.dateFromFolderName,
                  f.exifDateTimeOriginal->toLocalTime().date().startOfDay().toUTC());
}

TEST_F(OrganizationScanTest, DateOrdering)
{
    FileAnalysis undated = test::analysisOf("/in/a.jpg");
    FileAnalysis early = test::analysisOf("/in/b.jpg");
    early.fileSystemModificationDate = test::utc(2020, 1, 1);
    FileAnalysis late = test::analysisOf("/in/c.jpg");
    late.exifDateTimeOriginal = test::utc(2021, 1, 1);
    FileAnalysis alsoUndated = test::analysisOf("/in/d.jpg");
    // Handed over out of order. The two undated files come first after sorting and keep their
    // input order, a before d, while b is dated by its file time and c by its metadata.
    QList<FileAnalysis> files{late, undated, early, alsoUndated};
    OrganizationEngine::sortFilesByDate(files);
    EXPECT_EQ(names(files), (QStringList{"a.jpg", "d.jpg", "b.jpg", "c.jpg"}));
    EXPECT_TRUE(OrganizationEngine::compareByBestDate(undated, early));
    // Two undated files are equal, so neither comes before the other, as a sort comparison
    // requires.
    EXPECT_FALSE(OrganizationEngine::compareByBestDate(undated, alsoUndated));
    EXPECT_FALSE(OrganizationEngine::compareByBestDate(late, early));
}

TEST(OrganizationEngineTest, ExtensionSets)
{
    const OrganizationEngine engine;
    EXPECT_EQ(engine.supportedExtensions.size(), 24);
    for (const char* extension : {"jpeg", "heif", "webp", "srw", "pef", "avi", "m4v"})
        EXPECT_TRUE(engine.supportedExtensions.contains(extension)) << extension;
    EXPECT_EQ(engine.rawExtensions.size(), 10);
    EXPECT_EQ(engine.videoExtensions, (QSet<QString>{"mov", "mp4", "m4v", "avi"}));
    // Pairing must know the same raw types as the scan, or a raw file would be listed but never
    // paired.
    EXPECT_EQ(engine.rawPairService.rawExtensions, engine.rawExtensions);
    EXPECT_EQ(engine.rawPairService.jpegExtensions, (QSet<QString>{"jpg", "jpeg", "heic", "heif"}));
    // A list and not a set, because its order decides the order of a photo's sidecars.
    EXPECT_EQ(SidecarFinder::sidecarExtensions(), (QStringList{"xmp", "aae", "thm", "pp3", "dop"}));
}

TEST_F(OrganizationScanTest, RunsOnAWorker)
{
    m_tree.file("IMG_1.jpg", "1");
    // Written by the scan's thread and read here, hence atomic. Once it turns false it stays
    // false, so a single report on the calling thread fails the test.
    std::atomic<bool> onWorker = true;
    const auto* caller = QThread::currentThread();
    auto future = m_engine.scanInBackground(
        QUrl::fromLocalFile(m_tree.root()), OrganizationConfig{},
        [&](const ScanProgress&) { onWorker = onWorker && QThread::currentThread() != caller; });
    // Waited for without offering this thread: a caller that blocks in result() or
    // waitForFinished() lends its thread to a task that has not started, and the pool takes it
    // whenever its own threads are busy.
    QSemaphore finished;
    (void)future.then(QtFuture::Launch::Sync, [&finished](OrganizationEngine::ScanOutcome outcome) {
        // Runs on the thread that finishes the scan, or right here if the scan is already done, so
        // acquire() below returns in either case.
        finished.release();
        return outcome;
    });
    finished.acquire();
    const auto result = future.result();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->totalFileCount, 1);
    EXPECT_TRUE(onWorker);
}

} // namespace
} // namespace orvanta

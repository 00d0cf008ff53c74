/*
 * Runs organisation plans on folders on disk and checks the files, the returned outcome, the
 * stored undo records and the log afterwards. In the fixture, plan() fills the source and plans
 * it, and run() executes a plan while gathering progress in reports. Tests that need a failure set
 * ops->failWith, which answers an errno for a chosen operation, or nothing to let it through.
 * Where a test alters files by hand, it does so after planning, so that the plan no longer matches
 * the disk.
 */
#include "engine_fixture.h"
#include "organize_tree.h"
#include "organizer/organization_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace orvanta {
namespace {

class PlanExecutionTest : public test::EngineFixture {
protected:
    // Each call writes the sample tree into the source again before planning, so a second call in
    // one test starts from present files.
    OrganizationPlan plan(OrganizationConfig config = test::organizeTreeConfig())
    {
        return engine->createPlan(test::writeOrganizeTree(source), config);
    }

    // The default stop token has no stop source behind it, so such a run can't be cancelled.
    ExecutionOutcome run(const OrganizationPlan& p, std::stop_token stop = {})
    {
        return engine->execute(
            p, QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination),
            [&](const ExecutionProgress& r) { reports.append(r); }, stop);
    }

    // Joins the lines of all files in the log folder. A folder that doesn't exist lists no files,
    // so an empty result also covers a run that never logged.
    static QStringList logLines()
    {
        QStringList lines;
        const QDir logs(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        "/Orvanta/Logs");
        for (const QFileInfo& file : logs.entryInfoList(QDir::Files)) {
            // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which doesn't
            // compile in a function that returns a list.
            EXPECT_TRUE(file.fileName().startsWith("organize_"));
            QFile f(file.filePath());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            // Skipping empty parts drops the piece after the last newline, so one logged line
            // counts as one.
            lines += QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        }
        return lines;
    }

    // Grows with each run() of a test and is not cleared there; a test that counts reports over
    // several runs has to clear it itself.
    QList<ExecutionProgress> reports;
};

TEST_F(PlanExecutionTest, MovesEverythingRecordsItAndTrashesDuplicates)
{
    // Planned while the destination has no such file, so the plan still says "IMG-0004.jpg" and
    // the clash has to be settled during the run.
    const OrganizationPlan p = plan();
    QDir().mkpath(destination + "/2023/05");
    QFile taken(destination + "/2023/05/IMG-0004.jpg");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("someone else's");
    taken.close();

    auto outcome = run(p);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().userMessage().toStdString();
    const RollbackManifest& m = outcome->manifest;
    EXPECT_TRUE(outcome->saved);
    EXPECT_EQ(outcome->failedFiles, 0);
    EXPECT_EQ(m.moves.size(), p.moves.size());
    // Of the three equal DUP files, "x/DUP.JPG" is kept and the other two go to the Trash.
    EXPECT_EQ(m.deletedDuplicates.size(), 2);
    EXPECT_EQ(m.operationMode, OrganizationConfig::OperationMode::move);
    EXPECT_EQ(m.sourceRoot, QUrl::fromLocalFile(source));
    EXPECT_EQ(m.destinationFolder, QUrl::fromLocalFile(destination));
    // sourceRoot is the folder passed to execute(), while sourceFolder is the folder of the first
    // planned file, which may lie deeper.
    EXPECT_EQ(m.sourceFolder,
              QUrl::fromLocalFile(QFileInfo(p.moves[0].sourceURL.toLocalFile()).path()));

    // The taken name got a number; the report shows the planned name.
    int taken4 = -1;
    // Nothing fails in this run, so plan, manifest and reports have the same order and one index
    // serves all three. The -1 is caught by the ASSERT before it could be used as an index.
    for (int i = 0; i < p.moves.size(); ++i)
        if (p.moves[i].relativePath() == "2023/05/IMG-0004.jpg")
            taken4 = i;
    ASSERT_GE(taken4, 0);
    EXPECT_EQ(m.moves[taken4].newPath.toLocalFile(), destination + "/2023/05/IMG-0004-2.jpg");
    EXPECT_EQ(reports[taken4].currentFile, "IMG-0004.jpg");
    ASSERT_EQ(reports.size(), p.moves.size());
    EXPECT_EQ(reports.last().filesProcessed, reports.last().totalFiles);
    EXPECT_EQ(reports.last().bytesProcessed, reports.last().totalBytes);

    // A sidecar sits beside its main file under its name.
    EXPECT_TRUE(QFile::exists(destination + "/2023/05/IMG-0001.jpg"));
    EXPECT_TRUE(QFile::exists(destination + "/2023/05/IMG-0001.xmp"));
    // "2023/06" was made with the planned folders; "2023/05" existed.
    EXPECT_TRUE(m.createdFolders.contains(QUrl::fromLocalFile(destination + "/2023/06")));
    // The undo removes the folders listed here, so one that was there before the run must not be
    // among them.
    EXPECT_FALSE(m.createdFolders.contains(QUrl::fromLocalFile(destination + "/2023/05")));

    const auto stored = engine->rollbackService.loadManifests();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().moves, m.moves);
    EXPECT_TRUE(logLines().isEmpty());
    // The record's file is named after its id: upper case, no braces, then ".json".
    EXPECT_EQ(QDir(engine->rollbackService.rollbackDirectory()).entryList(QDir::Files),
              QStringList{m.id.toString(QUuid::WithoutBraces).toUpper() + ".json"});
}

TEST_F(PlanExecutionTest, AFailedFileIsLoggedAndTheRunGoesOn)
{
    OrganizationConfig config = test::organizeTreeConfig();
    config.operationMode = OrganizationConfig::OperationMode::copy;
    const OrganizationPlan p = plan(config);
    // Index 1 is used below for the plan, the failing file and its report, so the three belong
    // together.
    const QString failing = p.moves[1].sourceURL.toLocalFile();
    // The second file's copy cannot be created.
    ops->failWith = [&](const QString& op, const QString& path) -> std::optional<int> {
        // Matches the dot-prefixed name the copy is first written under: a planned "a.jpg" is hit
        // by a path containing "/.a.jpg.", not by the final "/a.jpg".
        if (op == "create" && path.contains("/." + p.moves[1].newFilename + "."))
            return EACCES;
        return std::nullopt;
    };
    auto outcome = run(p);
    ASSERT_TRUE(outcome.has_value());
    // One failure, though two moves are missing from the manifest: the sidecar left behind is not
    // counted.
    EXPECT_EQ(outcome->failedFiles, 1);
    // The file and its sidecar, which stays with it.
    EXPECT_EQ(outcome->manifest.moves.size(), p.moves.size() - 2);
    EXPECT_EQ(reports.size(), p.moves.size());
    // A failed file still counts as processed, so progress reaches the total even when files fail.
    EXPECT_EQ(reports[1].filesProcessed, 2);
    EXPECT_TRUE(QFile::exists(failing));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("["));
    // The first form wants the exact error text at the end. The second takes whatever wording the
    // system has for the error, but wants a time stamp ending in "Z".
    EXPECT_TRUE(lines[0].endsWith("] Failed to copy " + failing + ": Permission denied") ||
                lines[0].contains("Z] Failed to copy " + failing + ": "))
        << lines[0].toStdString();
    // Copies leave every original in place; only the two duplicates went to the Trash.
    EXPECT_EQ(test::snapshotFiles(source).size(), test::organizeTreeFiles().size() - 2);
}

TEST_F(PlanExecutionTest, ChangedFilesAndSidecarsOfStayingFilesStay)
{
    // The plan must come before the edits below, so that its records describe the files as they
    // were.
    const OrganizationPlan p = plan();
    // The first photo with a sidecar changes after the scan: it and its sidecar stay.
    const QString changed = source + "/2023/05/a/IMG_0001.JPG";
    // Appending changes the size as well as the modification time, so the file differs from its
    // record even if both writes fall within one clock tick.
    QFile file(changed);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("edited");
    file.close();
    // A duplicate's kept copy changes: no copy of that set goes to the Trash.
    QFile kept(source + "/x/DUP.JPG");
    ASSERT_TRUE(kept.open(QIODevice::Append));
    kept.write("!");
    kept.close();

    auto outcome = run(p);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(QFile::exists(changed));
    EXPECT_TRUE(QFile::exists(source + "/2023/05/a/IMG_0001.XMP"));
    EXPECT_TRUE(outcome->manifest.deletedDuplicates.isEmpty());
    EXPECT_TRUE(QFile::exists(source + "/y/DUP.JPG"));
    // The sidecar that stays adds nothing to the count.
    EXPECT_EQ(outcome->failedFiles, 4); // the photo, the kept copy itself, and two duplicates
}

TEST_F(PlanExecutionTest, CancelStopsBeforeTheNextFileAndStillRecords)
{
    const OrganizationPlan p = plan();
    std::stop_source stop;
    // Calls the engine directly, because the callback of run() only collects reports and this one
    // has to ask for the stop.
    auto outcome = engine->execute(
        p, QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination),
        [&](const ExecutionProgress& r) {
            // The request is made from inside the report on the third file, so the run ends before
            // the fourth and exactly three moves are recorded.
            if (r.filesProcessed == 3)
                stop.request_stop();
        },
        stop.get_token());
    ASSERT_TRUE(outcome.has_value());
    // Cancelling is an outcome with a flag here, not an error, so the manifest arrives the usual
    // way.
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_EQ(outcome->manifest.moves.size(), 3);
    // The duplicates' kept copy was not reached: none is trashed.
    EXPECT_TRUE(outcome->manifest.deletedDuplicates.isEmpty());
    EXPECT_EQ(engine->rollbackService.loadManifests().size(), 1);
}

TEST_F(PlanExecutionTest, RunsThatChangeNothingLeaveNoRecord)
{
    OrganizationPlan p = plan();
    // Three kinds of work are shut off: trashing duplicates, making folders and moving files. The
    // second half leaves the folders in, and that alone is enough for a record.
    p.config.removeDuplicatesDuringOrganize = false;
    p.foldersToCreate.clear();
    for (PlannedMove& move : p.moves)
        move.isIncluded = false;
    auto outcome = run(p);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->saved);
    // Excluded moves are not reported as progress.
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(engine->rollbackService.loadManifests().isEmpty());

    // Excluded moves with planned folders: the folders are the record.
    p = plan();
    p.config.removeDuplicatesDuringOrganize = false;
    for (PlannedMove& move : p.moves)
        move.isIncluded = false;
    outcome = run(p);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->saved);
    EXPECT_TRUE(outcome->manifest.moves.isEmpty());
    EXPECT_FALSE(outcome->manifest.createdFolders.isEmpty());
}

TEST_F(PlanExecutionTest, DiskFullStopsAndSavesWhatWasDone)
{
    const OrganizationPlan p = plan();
    int renames = 0;
    ops->failWith = [&](const QString& op, const QString& path) -> std::optional<int> {
        // The counter stands last in the condition, so only renames of source paths raise it:
        // three pass, the fourth fails. Later renames would succeed again, so it is the engine
        // that must stop.
        if (op == "rename" && path.startsWith(source) && ++renames == 4)
            return ENOSPC;
        return std::nullopt;
    };
    auto outcome = run(p);
    // Unlike a single failed file or a cancel, a full disk ends in an error. The manifest of the
    // three finished moves travels inside it and is stored as well.
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().userMessage(), "Destination disk is full.");
    ASSERT_TRUE(outcome.error().savedManifest.has_value());
    EXPECT_EQ(outcome.error().savedManifest->moves.size(), 3);
    EXPECT_EQ(outcome.error().failedFiles, 1);
    EXPECT_EQ(engine->rollbackService.loadManifests().size(), 1);
}

TEST_F(PlanExecutionTest, MissingDestinationAndOutsidePaths)
{
    OrganizationPlan p = plan();
    auto outcome =
        engine->execute(p, QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination + "/gone"));
    ASSERT_FALSE(outcome.has_value());
    // The message shows the plain local path, not the URL.
    EXPECT_EQ(outcome.error().userMessage(), "Cannot access folder: " + destination + "/gone");

    // A planned folder that steps out of the destination is refused before anything happens.
    p.foldersToCreate = {"../escape"};
    // The plan still has its moves, yet no record is left: the bad folder stops the run before the
    // first of them.
    outcome = run(p);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_FALSE(QDir(m_dir.path() + "/escape").exists());
    EXPECT_TRUE(engine->rollbackService.loadManifests().isEmpty());
}

// Two photos of one shot, "IMG_1.JPG" and "IMG_1.CR2", share "IMG_1.xmp": the plan sends the
// sidecar along with each of them.
TEST_F(PlanExecutionTest, ASharedSidecarGoesWithItsFirstPhotoAndComesBackOnce)
{
    for (const auto mode :
         {OrganizationConfig::OperationMode::move, OrganizationConfig::OperationMode::copy}) {
        SCOPED_TRACE(int(mode));
        // Both folders are emptied for each mode, so files left by the move round can't affect the
        // copy round.
        QDir(source).removeRecursively();
        QDir(destination).removeRecursively();
        QDir().mkpath(source + "/shoot");
        QDir().mkpath(destination);
        ScanResult scan;
        scan.sourceURL = QUrl::fromLocalFile(source);
        const QString sidecar = source + "/shoot/IMG_1.xmp";
        for (const auto& [name, bytes] : {std::pair{"IMG_1.JPG", QByteArray("jpeg bytes")},
                                          {"IMG_1.CR2", "raw bytes"},
                                          {"IMG_1.xmp", "<x:xmpmeta/>"}}) {
            const QString path = source + "/shoot/" + name;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            // The sidecar is written to disk but gets no record of its own; it is known only
            // through sidecarURLs of the two photos.
            if (path == sidecar)
                continue;
            FileAnalysis a = test::analysisOf(path, bytes.size());
            a.exifDateTimeOriginal = test::utc(2024, 6, 1, 12, 0);
            // Size and time are taken from the real file, since a file that differs from its
            // record is left where it is.
            a.fileSystemModificationDate = QFileInfo(path).lastModified().toUTC();
            a.sidecarURLs = {QUrl::fromLocalFile(sidecar)};
            scan.files.append(a);
        }
        OrganizationConfig config;
        config.folderTemplate.pattern = "{year}";
        // The number keeps the photos apart: "IMG_1" becomes "IMG-1_0001" and "IMG-1_0002", so the
        // one sidecar is planned under two names.
        config.fileTemplate.pattern = "{original_name}_{seq}";
        config.operationMode = mode;
        const OrganizationPlan p = engine->createPlan(scan, config);
        ASSERT_EQ(p.moves.size(), 4); // each photo followed by the sidecar under its name
        const auto before = test::snapshotFiles(source);
        reports.clear();
        // The log file is named by day, so lines from an earlier run today would otherwise show up
        // in logLines().
        QFile::remove(OrganizationEngine::logFilePath(QDate::currentDate()));

        auto outcome = run(p);
        ASSERT_TRUE(outcome.has_value());
        // Not a failure: the second transfer finds it gone with the first photo.
        EXPECT_EQ(outcome->failedFiles, 0);
        EXPECT_TRUE(logLines().isEmpty());
        // A report comes for each planned move, including the sidecar transfer that finds nothing
        // left to move.
        EXPECT_EQ(reports.size(), 4);
        const QStringList arrived = QDir(destination + "/2024").entryList(QDir::Files);
        if (mode == OrganizationConfig::OperationMode::move) {
            EXPECT_EQ(outcome->manifest.moves.size(), 3);
            EXPECT_EQ(arrived, (QStringList{"IMG-1_0001.jpg", "IMG-1_0001.xmp", "IMG-1_0002.cr2"}))
                << arrived.join(' ').toStdString();
        } else {
            // A copy for each photo, as planned.
            EXPECT_EQ(outcome->manifest.moves.size(), 4);
            EXPECT_EQ(arrived.size(), 4) << arrived.join(' ').toStdString();
        }

        // The undo brings it back once, byte for byte.
        auto undone = engine->rollbackService.performRollback(outcome->manifest);
        ASSERT_TRUE(undone.has_value());
        EXPECT_EQ(undone->skipped, 0);
        EXPECT_EQ(test::snapshotFiles(source), before);
        // Undoing a copy leaves the copies, so "2024" stays; undoing a move empties the folder and
        // removes it.
        EXPECT_EQ(QDir(destination + "/2024").exists(),
                  mode == OrganizationConfig::OperationMode::copy);
    }
}

TEST(OrganizationErrorTest, Texts)
{
    // The space must appear as it is, not as "%20".
    EXPECT_EQ(OrganizationError::folderNotAccessible(QUrl::fromLocalFile("/a b")).userMessage(),
              "Cannot access folder: /a b");
    EXPECT_EQ(OrganizationError::diskFull().userMessage(), "Destination disk is full.");
    EXPECT_EQ(OrganizationError::cancelled().userMessage(), "Operation was cancelled.");
}

} // namespace
} // namespace orvanta

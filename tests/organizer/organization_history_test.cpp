// The organisation history: its rows from the summary index, offline and running
// organisations, the undo's result texts and when an entry is deleted, and an organisation
// killed mid-run listed and undone from the history.

#include "faulty_file_ops.h"
#include "organize_tree.h"
#include "organizer/manifest_summary_index.h"
#include "organizer/organization_engine.h"
#include "organizer/organization_history_state.h"
#include "organizer/rollback_service.h"
#include "support/held_rename_ops.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvanta {
namespace {

using namespace Qt::StringLiterals;

// The folder in which the store keeps manifests, journals and the summary index. The fixture
// removes it whole before and after each test.
QString rollbackFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/Orvanta/Rollbacks"_s;
}

// Keeps the event loop turning while it waits, since the history state finishes its background
// work through it. After ten seconds it gives up silently, so a caller must still check the
// condition it was waiting for.
void waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed assertion ends this function only; the calling test carries on without the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void loadState(OrganizationHistoryState& state)
{
    // reload() returns before the entries are there, so reading them without the wait would show
    // the previous list.
    state.reload();
    waitFor([&] { return !state.isLoading(); });
}

// Gives each test an empty store and a temporary folder. Leftovers matter here, as the index lists
// whatever manifests it finds.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(rollbackFolder()).removeRecursively(); }
    void TearDown() override { QDir(rollbackFolder()).removeRecursively(); }

    // A manifest of an organisation into `destination` at `when`, saved in the store.
    RollbackManifest save(const QDateTime& when, const QString& destination,
                          std::optional<QString> volume = std::nullopt, int moves = 0)
    {
        RollbackManifest m;
        m.id = QUuid::createUuid();
        // Cut to whole seconds, so tests that depend on the order of entries must space their
        // saves at least a second apart.
        m.timestamp = QDateTime::fromSecsSinceEpoch(when.toSecsSinceEpoch(), Qt::UTC);
        m.system = OrganizationSystem::cameraFirst;
        m.sourceFolder = QUrl::fromLocalFile(dir.path() + u"/src"_s);
        m.destinationFolder = QUrl::fromLocalFile(destination);
        m.destinationVolume = std::move(volume);
        // The moves exist only in the manifest. A test that undoes them must first write the files
        // at their new paths.
        for (int i = 0; i < moves; ++i)
            m.moves.append({QUrl::fromLocalFile(dir.path() + u"/src/%1.jpg"_s.arg(i)),
                            QUrl::fromLocalFile(destination + u"/%1.jpg"_s.arg(i))});
        EXPECT_TRUE(store.saveManifest(m).has_value());
        return m;
    }

    QTemporaryDir dir;
    RollbackService store;
};

TEST(HistoryTextsTest, ResultAlert)
{
    const QString kept = u" The history entry was kept, so you can try again."_s;
    const QString notFound =
        u" could not be found — they may have been moved or deleted after organizing."_s;
    // The columns s and k are the restored and the skipped files. In the last row, 4 restored and
    // 2 skipped of 10 leave 4 that were never tried, and being stopped decides the title before
    // the skipped files do. An undo with nothing to move counts as complete, not as failed.
    const struct {
        std::int64_t s, k, total;
        bool stopped, kept;
        QString title, message;
    } cases[] = {
        {12, 0, 12, false, false, u"Rollback Complete"_s,
         u"All 12 files were successfully restored to their original locations."_s},
        {0, 0, 0, false, false, u"Rollback Complete"_s,
         u"All 0 files were successfully restored to their original locations."_s},
        {9, 3, 12, false, true, u"Rollback Partially Complete"_s,
         u"9 of 12 files were restored. 3"_s + notFound + kept},
        {0, 5, 5, false, true, u"Rollback Failed"_s,
         u"No files could be restored. The files may have been moved or the drive may be "_s
         u"offline."_s +
             kept},
        {1234, 0, 2000, true, true, u"Rollback Stopped"_s,
         u"1234 of 2000 files were restored before the undo was stopped."_s + kept},
        {4, 2, 10, true, true, u"Rollback Stopped"_s,
         u"4 of 10 files were restored before the undo was stopped. 2"_s + notFound + kept},
    };
    for (const auto& c : cases) {
        const HistoryAlert alert =
            resultAlert(RollbackReport{{c.s, c.k}, c.total, c.stopped, c.kept});
        EXPECT_EQ(alert.title, c.title) << c.s << "/" << c.k;
        EXPECT_EQ(alert.message, c.message) << c.s << "/" << c.k;
        EXPECT_EQ(alert.buttons, QStringList{u"OK"_s});
    }
    // Without a report the alert still has a title but no message.
    EXPECT_EQ(resultAlert(std::nullopt).title, u"Rollback Complete"_s);
    EXPECT_TRUE(resultAlert(std::nullopt).message.isEmpty());
}

TEST_F(HistoryTest, RowsComeFromTheIndexAndOnlyChangedManifestsAreDecoded)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString volume = FileOps::system()->volumeOf(dir.path());
    // Saved out of order on purpose, so that the newest-first rows can only come from the
    // timestamps. The differing move counts tell them apart as well.
    const RollbackManifest older = save(now.addDays(-2), dir.path(), volume, 2);
    const RollbackManifest newest = save(now, dir.path(), volume, 1234);
    const RollbackManifest middle = save(now.addDays(-1), dir.path(), volume, 0);
    // Cannot be decoded, so it gives no row, yet it must be remembered to avoid trying it again at
    // each load.
    writeFile(rollbackFolder() + u"/broken.json"_s, "{ not json");
    // The saves indexed what they wrote; the history starts cold here.
    const QString indexPath =
        rollbackFolder() + u'/' + QString::fromLatin1(ManifestSummaryIndex::kFileName);
    // Without this the first load would find a current index and decode nothing.
    ASSERT_TRUE(QFile::remove(indexPath));

    ManifestSummaryIndex index(store);
    QList<HistoryEntry> rows = index.load();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].summary, ManifestSummary::of(newest));
    EXPECT_EQ(rows[1].summary.id, middle.id);
    EXPECT_EQ(rows[2].summary.id, older.id);
    EXPECT_EQ(rows[0].summary.moveCount, 1234);
    EXPECT_TRUE(rows[0].reachable);
    EXPECT_FALSE(rows[0].inProgress);
    // The three good manifests and the broken file, which costs an attempt too.
    EXPECT_EQ(index.decodedByLastLoad(), 4);

    // Warm: nothing decoded, the broken file included; the store's own listing skips the index.
    EXPECT_EQ(index.load(), rows);
    // Counts the attempts of the latest load only, so it is back to zero when the files are
    // unchanged.
    EXPECT_EQ(index.decodedByLastLoad(), 0);
    EXPECT_EQ(store.loadManifests().size(), 3);

    // A save keeps the index current; a manifest rewritten behind the store's back is read
    // again; an index that cannot be read is rebuilt.
    RollbackManifest changed = older;
    // The manifest had two moves and now has one. Saving it through the store updates the index,
    // so the next load shows the new count without decoding.
    changed.moves.removeLast();
    ASSERT_TRUE(store.saveManifest(changed).has_value());
    rows = index.load();
    EXPECT_EQ(index.decodedByLastLoad(), 0);
    EXPECT_EQ(rows[2].summary.moveCount, 1);
    changed.moves.clear();
    // Written straight to the file, bypassing the store. The load has to notice the difference and
    // decode this one manifest.
    writeFile(store.manifestPath(changed.id), QJsonDocument(toJson(changed)).toJson());
    rows = index.load();
    EXPECT_EQ(index.decodedByLastLoad(), 1);
    EXPECT_EQ(rows[2].summary.moveCount, 0);
    writeFile(indexPath, "garbage");
    EXPECT_EQ(index.load(), rows);
    // With the index unreadable, all four files are gone through again and the rows come out the
    // same.
    EXPECT_EQ(index.decodedByLastLoad(), 4);
}

TEST_F(HistoryTest, SavingPrunesTheOldAndAllButTheNewestTen)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    writeFile(rollbackFolder() + u"/broken.json"_s, "{ not json");
    // Older than the recent ones by a month, and gone by the end of the saves although it was a
    // valid manifest.
    const RollbackManifest stale = save(now.addDays(-31), dir.path());
    QList<QUuid> kept;
    // The saves run from eleven minutes ago to one minute ago, and prepending puts the newest
    // first, the order in which the store lists them.
    for (int i = 0; i < 11; ++i)
        kept.prepend(save(now.addSecs(-60 * (11 - i)), dir.path()).id);
    EXPECT_FALSE(QFile::exists(store.manifestPath(stale.id)));
    kept.removeLast(); // the oldest of the eleven recent ones

    QList<QUuid> listed;
    for (const RollbackManifest& manifest : store.loadManifests())
        listed.append(manifest.id);
    EXPECT_EQ(listed, kept);
    // A file that does not decode is neither counted nor removed.
    EXPECT_TRUE(QFile::exists(rollbackFolder() + u"/broken.json"_s));
}

TEST_F(HistoryTest, OfflineWhenTheDestinationIsMissingOrOffItsVolume)
{
    const QString volume = FileOps::system()->volumeOf(dir.path());
    // A drive that is not mounted leaves its mount point behind, an empty folder.
    const QString mountPoint = dir.path() + u"/media/usb"_s;
    QDir().mkpath(mountPoint);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The last two rows record the mount point as their volume. The folder itself exists, but it
    // now lies on the volume of the temporary folder, so existence alone must not count as
    // reachable. A manifest without a volume is judged by the folder only.
    const struct {
        QString destination;
        std::optional<QString> volume;
        bool reachable;
    } cases[] = {
        {dir.path(), volume, true},
        {dir.path(), std::nullopt, true},
        {dir.path() + u"/gone"_s, std::nullopt, false},
        {mountPoint, mountPoint, false},
        {mountPoint + u"/Photos"_s, mountPoint, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case is saved a second older than the one before, so the entries keep the order of
        // the table and entry 3 is the bare mount point.
        const RollbackManifest m = save(now.addSecs(-n++), c.destination, c.volume);
        EXPECT_EQ(destinationReachable(*FileOps::system(), ManifestSummary::of(m)), c.reachable)
            << c.destination.toStdString();
    }

    // "Undo" on an offline row warns first; "Try Anyway" runs the undo.
    OrganizationHistoryState state;
    loadState(state);
    ASSERT_EQ(state.entries().size(), 5);
    EXPECT_FALSE(state.entries()[3].reachable);
    state.requestUndo(state.entries()[3].summary.id);
    // The alert does not appear within requestUndo but later, through the event loop.
    waitFor([&] { return state.alert().has_value(); });
    ASSERT_TRUE(state.alert());
    EXPECT_EQ(state.alert()->title, u"Drive May Be Offline"_s);
    // Names the last part of the destination path, here the mount point's own folder.
    EXPECT_EQ(state.alert()->message,
              u"The destination folder \"usb\" is not currently accessible. The drive may be "_s
              u"ejected or renamed.\n\nFiles that can't be found will be silently skipped. "_s
              u"Connect the drive and try again for a complete rollback."_s);
    EXPECT_EQ(state.alert()->buttons, (QStringList{u"Cancel"_s, u"Try Anyway"_s}));
    // The number is the position in the button list, so 1 is "Try Anyway" and 0 would cancel.
    state.answerAlert(1);
    waitFor([&] { return !state.isRollingBack() && state.alert().has_value(); });
    // This manifest has no moves, so there is nothing to skip and the undo ends as complete even
    // though the destination is offline.
    EXPECT_EQ(state.alert()->title, u"Rollback Complete"_s);
}

TEST_F(HistoryTest, ARunStillGoingIsShownInProgressAndLeftAlone)
{
    const RollbackManifest running = save(QDateTime::currentDateTimeUtc(), dir.path());
    // Keeping the journal open is what makes the organisation look as if it were still running; no
    // real run is needed.
    auto held = FileOps::system()->openJournal(store.journalPath(running.id));
    ASSERT_TRUE(held.has_value());

    OrganizationHistoryState state;
    loadState(state);
    ASSERT_EQ(state.entries().size(), 1);
    EXPECT_TRUE(state.entries()[0].inProgress);
    // Neither folded into its manifest nor offered for undo or deletion.
    EXPECT_TRUE(QFile::exists(store.journalPath(running.id)));
    // Both requests are ignored for a running entry. Events are processed once afterwards, so that
    // an alert already queued would show up before the check.
    state.requestUndo(running.id);
    state.requestDelete(running.id);
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.alert().has_value());
    EXPECT_FALSE(state.rollbackTarget().has_value());

    *held = FileHandle();
    // The handle has been replaced, which lets go of the journal, so the entry no longer counts as
    // running.
    loadState(state);
    ASSERT_EQ(state.entries().size(), 1);
    EXPECT_FALSE(state.entries()[0].inProgress);
}

// The entry goes after an undo only when every move was handled and none skipped.
TEST_F(HistoryTest, AManifestChangedDuringTheConfirmationIsReadAgain)
{
    const QString destination = dir.path() + u"/dest"_s;
    QDir().mkpath(dir.path() + u"/src"_s);
    RollbackManifest m = save(QDateTime::currentDateTimeUtc(), destination, {}, 3);
    // Each file holds its own original path as content, so no two are alike.
    for (const RollbackMove& move : m.moves)
        writeFile(move.newPath.toLocalFile(), move.originalPath.toLocalFile().toUtf8());

    OrganizationHistoryState state;
    loadState(state);
    state.requestUndo(m.id);
    waitFor([&] { return state.alert().has_value(); });
    ASSERT_TRUE(state.alert());
    // The confirmation is still open and was built from three moves. Once it is answered, the undo
    // must follow the manifest now on disk, with two.
    m.moves.removeLast();
    ASSERT_TRUE(store.saveManifest(m).has_value());
    state.answerAlert(1);
    // The list is reloaded after an undo, so both flags have to settle before the report is read.
    waitFor([&] { return !state.isRollingBack() && !state.isLoading(); });
    ASSERT_TRUE(state.rollbackReport());
    // Two and not three: the move dropped from the manifest is not undone, although its file is
    // still there.
    EXPECT_EQ(state.rollbackReport()->result.succeeded, 2);
}

TEST_F(HistoryTest, AnEntryIsDeletedOnlyAfterACompleteUndo)
{
    enum class Case { complete, missingFile, stopped };
    for (const Case c : {Case::complete, Case::missingFile, Case::stopped}) {
        SCOPED_TRACE(int(c));
        // The three cases share one fixture, so each clears the folders of the case before it.
        QDir(dir.path() + u"/src"_s).removeRecursively();
        const QString destination = dir.path() + u"/dest"_s;
        QDir(destination).removeRecursively();
        QDir().mkpath(dir.path() + u"/src"_s);
        const RollbackManifest m = save(QDateTime::currentDateTimeUtc(), destination, {}, 3);
        for (const RollbackMove& move : m.moves)
            writeFile(move.newPath.toLocalFile(), move.originalPath.toLocalFile().toUtf8());
        // The middle of three moves loses its file, so it is skipped while those around it are
        // restored.
        if (c == Case::missingFile)
            QFile::remove(m.moves[1].newPath.toLocalFile());

        auto ops = std::make_shared<test::HeldRenameOps>();
        // Far more permits than there are renames, so nothing blocks in the first two cases. When
        // stopping, none are given and the first rename is held.
        if (c != Case::stopped)
            ops->proceed.release(1000);
        OrganizationHistoryState state(ops);
        // Declared after the state and so run before the state is destroyed. If an assertion
        // leaves the loop early, a rename still held is let go instead of blocking that
        // destruction.
        const auto letGo = qScopeGuard([&] { ops->proceed.release(1000); });
        loadState(state);
        state.requestUndo(m.id);
        waitFor([&] { return state.alert().has_value(); });
        ASSERT_TRUE(state.alert());
        EXPECT_EQ(state.alert()->title, u"Undo Organization?"_s);
        EXPECT_EQ(state.alert()->message, u"This will reverse all 3 file moves from the "_s +
                                              historyTimeText(m.timestamp) + u" operation."_s);
        state.answerAlert(1);
        EXPECT_TRUE(state.isRollingBack());
        if (c == Case::stopped) {
            // Cancels only once a rename has been reached. That rename is then let go and
            // completes, which is why exactly one file counts as restored below.
            ASSERT_TRUE(ops->reached.tryAcquire(1, 60000));
            state.cancelRollback();
            ops->proceed.release(1000);
        }
        waitFor([&] { return !state.isRollingBack() && !state.isLoading(); });
        ASSERT_TRUE(state.rollbackReport());
        ASSERT_TRUE(state.alert());
        // Anything short of a complete undo keeps the entry, its manifest and the sentence in the
        // alert that offers another try.
        const bool kept = c != Case::complete;
        EXPECT_EQ(state.rollbackReport()->kept, kept);
        EXPECT_EQ(state.entries().size(), kept ? 1 : 0);
        EXPECT_EQ(QFile::exists(store.manifestPath(m.id)), kept);
        EXPECT_EQ(state.alert()->message.endsWith(u"so you can try again."_s), kept);
        const char* title = c == Case::complete      ? "Rollback Complete"
                            : c == Case::missingFile ? "Rollback Partially Complete"
                                                     : "Rollback Stopped";
        EXPECT_EQ(state.alert()->title, QString::fromLatin1(title));
        if (c == Case::stopped) {
            EXPECT_EQ(state.rollbackReport()->result, (RollbackResult{1, 0}));
        }
        // Closing the alert also discards the report.
        state.answerAlert(0);
        EXPECT_FALSE(state.rollbackReport());
        // Two of the cases leave their manifest behind, and the next one counts on finding a
        // single entry.
        QDir(rollbackFolder()).removeRecursively();
    }
}

// Quitting during an undo stops it after the move it is making and waits for it; the entry stays.
TEST_F(HistoryTest, QuittingStopsARunningUndoAndWaitsForIt)
{
    const QString destination = dir.path() + u"/dest"_s;
    QDir().mkpath(dir.path() + u"/src"_s);
    const RollbackManifest m = save(QDateTime::currentDateTimeUtc(), destination, {}, 4);
    for (const RollbackMove& move : m.moves)
        writeFile(move.newPath.toLocalFile(), "photo");
    auto ops = std::make_shared<test::HeldRenameOps>(2);
    // Held by pointer so that the test can destroy it while the undo is running, as quitting does.
    auto state = std::make_unique<OrganizationHistoryState>(ops);
    loadState(*state);
    state->requestUndo(m.id);
    waitFor([&] { return state->alert().has_value(); });
    state->answerAlert(1);
    ASSERT_TRUE(ops->reached.tryAcquire(1, 60000));
    // The destructor blocks this thread until the undo has ended, and the undo waits for a permit,
    // so another thread must release it. The short delay lets the destruction begin first.
    std::thread letGo([&] {
        QThread::msleep(50);
        ops->proceed.release(100);
    });
    state.reset();
    letGo.join();

    int back = 0;
    for (const RollbackMove& move : m.moves)
        back += QFile::exists(move.originalPath.toLocalFile());
    // Two of the four files are back; the remaining moves were not begun once the state was being
    // destroyed.
    EXPECT_EQ(back, 2);
    EXPECT_TRUE(QFile::exists(store.manifestPath(m.id)));
    // The undo has closed its books before the destructor returned, leaving no journal to recover
    // from.
    EXPECT_FALSE(QFile::exists(store.undoJournalPath(m.id)));
}

TEST_F(HistoryTest, DeletingAnEntryLeavesTheFiles)
{
    const RollbackManifest m = save(QDateTime::currentDateTimeUtc(), dir.path(), {}, 1);
    writeFile(m.moves[0].newPath.toLocalFile(), "organised");
    OrganizationHistoryState state;
    loadState(state);
    // The question is there as soon as the call returns, without waiting for events as with an
    // undo.
    state.requestDelete(m.id);
    ASSERT_TRUE(state.alert());
    EXPECT_EQ(state.alert()->title, u"Delete History Entry?"_s);
    // After cancelling, the same entry can be asked about again.
    state.answerAlert(0); // Cancel
    EXPECT_TRUE(QFile::exists(store.manifestPath(m.id)));
    state.requestDelete(m.id);
    state.answerAlert(1);
    waitFor([&] { return !state.isLoading(); });
    EXPECT_TRUE(state.entries().isEmpty());
    // Deleting an entry forgets the way back but does not touch the organised file.
    EXPECT_TRUE(QFile::exists(m.moves[0].newPath.toLocalFile()));
}

// An organisation killed mid-run: while it is held it shows as running; after the kill the
// history lists what it did, and its undo from the history restores every file byte for byte.
TEST_F(HistoryTest, AKilledOrganisationIsListedAndUndoneFromTheHistory)
{
    const QString source = dir.path() + u"/src"_s;
    const QString destination = dir.path() + u"/dest"_s;
    QDir().mkpath(source);
    QDir().mkpath(destination);
    const ScanResult scan = test::writeOrganizeTree(source);
    // Taken before anything moves, as the reference for the comparison at the end.
    const auto before = test::snapshotFiles(source);
    // Planned before the fork, so the child has nothing left to do but execute.
    const OrganizationPlan plan = OrganizationEngine().createPlan(scan, test::organizeTreeConfig());

    int fds[2];
    // Through this pipe the child tells the parent that it has reached the point where it is held.
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // From here the child runs the organisation alone. Should it ever finish, it leaves
        // through _exit, so it runs neither the remaining tests nor the parent's cleanup.
        OrganizationEngine::Environment environment;
        environment.fileOps = std::make_shared<test::StopAfterTransfers>(5, fds[1]);
        OrganizationEngine engine(environment);
        (void)engine.execute(plan, QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination));
        ::_exit(0);
    }
    ::close(fds[1]);
    char byte = 0;
    // Blocks until the child has made its transfers. The parent has closed its own writing end, so
    // if the child dies early the read returns 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(fds[0], &byte, 1), 1);
    ::close(fds[0]);

    OrganizationHistoryState state;
    loadState(state);
    ASSERT_EQ(state.entries().size(), 1);
    EXPECT_TRUE(state.entries()[0].inProgress);

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms that the signal ended the child and not a normal exit. Having waited for it also
    // means that its hold on the journal is gone before the list is loaded again.
    ASSERT_TRUE(WIFSIGNALED(status));

    loadState(state);
    ASSERT_EQ(state.entries().size(), 1);
    const HistoryEntry entry = state.entries()[0];
    EXPECT_FALSE(entry.inProgress);
    // The five transfers made before the hold are known to the history, although the run never got
    // to finish its manifest.
    EXPECT_EQ(entry.summary.moveCount, 5);
    state.requestUndo(entry.summary.id);
    waitFor([&] { return state.alert().has_value(); });
    ASSERT_TRUE(state.alert());
    state.answerAlert(1);
    waitFor([&] { return !state.isRollingBack() && !state.isLoading(); });
    ASSERT_TRUE(state.alert());
    EXPECT_EQ(state.alert()->title, u"Rollback Complete"_s) << state.alert()->message.toStdString();
    EXPECT_TRUE(state.entries().isEmpty());

    // Duplicate copies the run sent to the Trash stay there; everything else is back as it was.
    const auto after = test::snapshotFiles(source);
    // Each file from before must be back with the same content. One that is missing is accepted
    // only if its name marks it as a duplicate copy.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.contains(it.key()))
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        else
            EXPECT_TRUE(it.key().contains(u"DUP"_s)) << "lost: " << it.key().toStdString();
    }
    // The undo has taken back each file the killed run had placed there.
    EXPECT_TRUE(test::snapshotFiles(destination).isEmpty());
}

} // namespace
} // namespace orvanta

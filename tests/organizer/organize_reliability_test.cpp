// Organise and undo under injected faults: whatever step fails or stops the run, no file is lost
// or overwritten, and recovery plus undo put every file back byte for byte.

#include "faulty_file_ops.h"
#include "organize_tree.h"
#include "organizer/manifest_summary_index.h"
#include "organizer/organization_engine.h"
#include "organizer/rollback_service.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvanta {
namespace {

using test::FaultyFileOps;
using Fault = FaultyFileOps::Fault;

std::uint64_t deviceOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? std::uint64_t(st.st_dev) : 0;
}

QString rollbackFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/Orvanta/Rollbacks";
}

// One organisation of the tree: a source, a destination with taken names, and the Trash.
class OrganizeRun {
public:
    OrganizeRun(const QString& sourceParent, const QString& destinationParent)
        : m_dir(sourceParent + "/orvanta-src-XXXXXX")
        , m_destinationDir(destinationParent + "/orvanta-dest-XXXXXX")
    {
        source = m_dir.path() + "/src";
        trash = m_dir.path() + "/trash";
        destination = m_destinationDir.path();
        QDir().mkpath(source);
        scan = test::writeOrganizeTree(source);
        // Taken targets: a stranger's file at a planned name, and a planned folder that exists.
        QDir().mkpath(destination + "/2023/05");
        QFile taken(destination + "/2023/05/IMG-0004.jpg");
        EXPECT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("already here");
        taken.close();
        QDir().mkpath(destination + "/2023/06");
        sourceBefore = test::snapshotFiles(source);
        destinationBefore = test::snapshotFiles(destination);
    }

    bool valid() const { return m_dir.isValid() && m_destinationDir.isValid(); }

    // Recovery as the next start of the history does it, then the undo of every manifest.
    void recoverAndUndo()
    {
        auto clean = std::make_shared<FaultyFileOps>();
        clean->trashFolder = trash;
        RollbackService store(clean);
        for (const RollbackManifest& manifest : store.loadManifests()) {
            auto undone = store.performRollback(manifest);
            ASSERT_TRUE(undone.has_value()) << undone.error().message.toStdString();
            store.deleteManifest(manifest);
        }
        QStringList left = QDir(rollbackFolder()).entryList(QDir::Files | QDir::Hidden);
        // The history's index only caches summaries; it is rebuilt whenever it is stale.
        left.removeAll(QString::fromLatin1(ManifestSummaryIndex::kFileName));
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
    }

    // Every file back at its original path with its bytes and time; the duplicates either there
    // or whole in the Trash; the destination as it was (empty folders aside).
    void expectRestored(const std::string& where)
    {
        SCOPED_TRACE(where);
        const auto after = test::snapshotFiles(source);
        const auto trashed = test::snapshotFiles(trash);
        for (auto it = sourceBefore.cbegin(); it != sourceBefore.cend(); ++it) {
            if (after.contains(it.key())) {
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
                continue;
            }
            const bool duplicate = it.key().contains("DUP");
            bool inTrash = false;
            for (const auto& t : trashed)
                inTrash = inTrash || t.bytes == it.value().bytes;
            EXPECT_TRUE(duplicate && inTrash) << "lost: " << it.key().toStdString();
        }
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            EXPECT_TRUE(sourceBefore.contains(it.key())) << "stray: " << it.key().toStdString();
        EXPECT_EQ(test::snapshotFiles(destination), destinationBefore);
    }

    QString source;
    QString destination;
    QString trash;
    ScanResult scan;
    QMap<QString, test::FileState> sourceBefore;
    QMap<QString, test::FileState> destinationBefore;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_destinationDir;
};

bool shmIsAnotherDevice()
{
    return QDir("/dev/shm").exists() && deviceOf("/dev/shm") != deviceOf(QDir::tempPath());
}

// A memory file system where there is one: the sweeps flush thousands of times.
QString quickTemp()
{
    return shmIsAnotherDevice() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

// The application's data folder (manifests, journals, the log) in a folder of its own.
class ScopedDataHome {
public:
    explicit ScopedDataHome(const QString& parent)
        : m_dir(parent + "/orvanta-data-XXXXXX")
        , m_old(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
    }
    ~ScopedDataHome() { qputenv("XDG_DATA_HOME", m_old); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// Runs execution (or, with `faultInUndo`, a clean execution and then the undo) with the fault at
// step k, for k = 1, 2, ... until a run ends before reaching it.
void sweep(Fault fault, bool faultInUndo, bool shmDestination)
{
    ScopedDataHome dataHome(quickTemp());
    for (int k = 1;; ++k) {
        // Across devices: the source on disk, the destination in memory. Else both in memory.
        OrganizeRun run(shmDestination ? QDir::tempPath() : quickTemp(), quickTemp());
        ASSERT_TRUE(run.valid());
        const bool forceCopy = !shmDestination;
        auto ops = std::make_shared<FaultyFileOps>();
        ops->trashFolder = run.trash;
        if (forceCopy) {
            // One device here: moves between the source and the destination are refused as
            // across devices, so that they go the copy-and-check way.
            const QString src = run.source + '/';
            const QString dst = run.destination + '/';
            ops->crossesDevices = [src, dst](const QString& from, const QString& to) {
                return (from.startsWith(src) && to.startsWith(dst)) ||
                       (from.startsWith(dst) && to.startsWith(src));
            };
        }
        OrganizationEngine::Environment environment;
        environment.fileOps = ops;
        OrganizationEngine engine(environment);
        const OrganizationPlan plan = engine.createPlan(run.scan, test::organizeTreeConfig());

        if (!faultInUndo) {
            ops->fault = fault;
            ops->failAt = k;
        }
        bool crashed = false;
        try {
            (void)engine.execute(plan, QUrl::fromLocalFile(run.source),
                                 QUrl::fromLocalFile(run.destination));
        } catch (const test::SimulatedCrash&) {
            crashed = true;
        }
        bool reached = !faultInUndo && ops->steps >= k;
        if (faultInUndo) {
            RollbackService store(ops);
            const auto manifests = store.loadManifests();
            ASSERT_EQ(manifests.size(), 1);
            ops->fault = fault;
            ops->failAt = k;
            ops->steps = 0;
            try {
                (void)store.performRollback(manifests.first());
            } catch (const test::SimulatedCrash&) {
                crashed = true;
            }
            reached = ops->steps >= k;
        }
        (void)crashed;
        run.recoverAndUndo();
        run.expectRestored("fault at step " + std::to_string(k));
        if (::testing::Test::HasFailure() || !reached)
            return;
    }
}

class OrganizeReliabilityTest : public ::testing::TestWithParam<std::tuple<Fault, bool, bool>> {};

TEST_P(OrganizeReliabilityTest, EveryFileComesBack)
{
    const auto [fault, inUndo, onShm] = GetParam();
    if (onShm && !shmIsAnotherDevice())
        GTEST_SKIP() << "/dev/shm is not another device here";
    sweep(fault, inUndo, onShm);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Fault, bool, bool>>& info)
{
    const auto [fault, inUndo, onShm] = info.param;
    const std::string faults[] = {"none", "diskFull", "denied", "crashBefore", "crashAfter"};
    return faults[int(fault)] + (inUndo ? "_inUndo" : "_inExecution") +
           (onShm ? "_otherDevice" : "_forcedCopy");
}

// Every fault with the moves across devices forced onto the copy path; on a real second
// device (slower: the source is on disk), the crash after a step.
INSTANTIATE_TEST_SUITE_P(Faults, OrganizeReliabilityTest,
                         ::testing::Combine(::testing::Values(Fault::diskFull, Fault::denied,
                                                              Fault::crashBefore,
                                                              Fault::crashAfter),
                                            ::testing::Bool(), ::testing::Values(false)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(OtherDevice, OrganizeReliabilityTest,
                         ::testing::Combine(::testing::Values(Fault::crashAfter), ::testing::Bool(),
                                            ::testing::Values(true)),
                         caseName);

TEST(OrganizeReliabilityTest, JournalOnDiskWhenTheProcessIsKilled)
{
    OrganizeRun run(QDir::tempPath(), QDir::tempPath());
    const OrganizationPlan plan =
        OrganizationEngine().createPlan(run.scan, test::organizeTreeConfig());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        OrganizationEngine::Environment environment;
        environment.fileOps = std::make_shared<test::StopAfterTransfers>(5, fds[1]);
        OrganizationEngine engine(environment);
        (void)engine.execute(plan, QUrl::fromLocalFile(run.source),
                             QUrl::fromLocalFile(run.destination));
        ::_exit(0);
    }
    ::close(fds[1]);
    char byte = 0;
    ASSERT_EQ(::read(fds[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Five files left the source; the journal knows all of them.
    EXPECT_EQ(test::snapshotFiles(run.source).size(), run.sourceBefore.size() - 5);
    const auto manifests = RollbackService().loadManifests();
    ASSERT_EQ(manifests.size(), 1);
    EXPECT_EQ(manifests.first().moves.size(), 5);
    run.recoverAndUndo();
    run.expectRestored("after the kill");
}

} // namespace
} // namespace orvanta

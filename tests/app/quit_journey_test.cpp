// Quitting ends the process, whatever work the application still had queued.

#include "cleanup/smart_cleanup_controller.h"
#include "cleanup/smart_cleanup_orchestrator.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/shell/main_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// Run only in a process of its own (see below): it ends with the application closed as a quit
// closes it, the Smart Cleanup's result still waiting in the event queue, and the process must
// then end on its own.
TEST(QuitJourney, DISABLED_QuitWhileASmartCleanupResultIsQueued)
{
    QTemporaryDir folder;
    const test::PhotoCollection collection = test::writePhotoCollection(folder.path() + "/Photos");
    Journey::Options options;
    options.settleAtClose = false;
    Journey journey(options);
    ASSERT_TRUE(journey.importFolders({collection.root}));
    ASSERT_TRUE(journey.openScreen(Screen::smartCleanup));
    auto* controller = journey.window().findChild<SmartCleanupController*>();
    ASSERT_NE(controller, nullptr);
    // The similar-photo phase hands over its engine as the analysis finishes, and its result is
    // posted right after: the event that does both ends with the result queued.
    bool finishing = false;
    QObject::connect(&controller->orchestrator(),
                     &SmartCleanupOrchestrator::lastSimilarEngineChanged,
                     [&finishing] { finishing = true; });
    ASSERT_TRUE(journey.click("Start Analysis"));
    QElapsedTimer timer;
    timer.start();
    while (!finishing && timer.elapsed() < test::kJourneyTimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    ASSERT_TRUE(finishing) << "the analysis never finished";
    ASSERT_TRUE(controller->orchestrator().isAnalyzing());
    ASSERT_FALSE(journey.state().cleanupSummary()) << "the result was taken before the quit";
    // The journey closes the application as a quit does, leaving the queue as it is.
}

// A Smart Cleanup result still queued when the application quits once kept the process alive
// after its windows closed: the queued result owned the analysis, and Qt's last clean-up, which
// dropped it, held the lock that the analysis's future watchers then waited for.
TEST(QuitJourney, QuittingWhileASmartCleanupResultIsQueuedEndsTheProcess)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child runs its one test whole, not the share of the shard this program runs as.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(environment);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=QuitJourney.DISABLED_QuitWhileASmartCleanupResultIsQueued"),
         QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_brief=1")});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(2 * test::kJourneyTimeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(ended) << "the process stayed alive after the application quit:\n"
                       << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
} // namespace orvanta

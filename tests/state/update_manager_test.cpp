/*
 * Checks how reports from an updater turn into the banner state and version text of the update
 * manager. The first two tests call the manager's report methods themselves, and the last one runs
 * a real check against a feed file on disk. Reports are queued, so the event queue has to be
 * emptied before the state is read. Dismissing the banner is shared state that outweighs later
 * reports.
 */
#include "common/atomic_file.h"
#include "common/user_defaults.h"
#include "state/update_manager.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The reports reach the manager through the GUI thread's queue.
void found(UpdateManager& manager, Updater& updater, const QString& version)
{
    // The call only queues the report. Processing events delivers it, and without that the checks
    // would still see the state before it.
    manager.didFindValidUpdate(updater,
                               UpdateItem{version, QVersionNumber::fromString(version), {}});
    QCoreApplication::processEvents();
}

void none(UpdateManager& manager, Updater& updater)
{
    manager.updaterDidNotFindUpdate(updater, "no update");
    QCoreApplication::processEvents();
}

TEST(UpdateManager, TheBannerFollowsReportsUntilTheUserDismissesIt)
{
    // The manager comes first because the updater keeps a pointer to it; being declared later, the
    // updater is also destroyed first.
    UpdateManager manager;
    Updater updater(&manager, QVersionNumber(1));
    EXPECT_FALSE(manager.updateAvailable());
    EXPECT_FALSE(manager.latestVersion());
    EXPECT_FALSE(manager.bannerDismissed());

    found(manager, updater, "1.2");
    EXPECT_TRUE(manager.updateAvailable());
    EXPECT_EQ(manager.latestVersion(), "1.2");

    // The spies start after the first report, so they count only what its repetition emits.
    QSignalSpy version(&manager, &UpdateManager::latestVersionChanged);
    QSignalSpy available(&manager, &UpdateManager::updateAvailableChanged);
    found(manager, updater, "1.2");
    EXPECT_EQ(version.count() + available.count(), 0) << "the same report announces nothing";

    none(manager, updater);
    EXPECT_FALSE(manager.updateAvailable());
    EXPECT_EQ(manager.latestVersion(), "1.2") << "the last version text is kept";

    found(manager, updater, "1.3");
    manager.dismissUpdateBanner();
    EXPECT_FALSE(manager.updateAvailable());
    EXPECT_TRUE(manager.bannerDismissed());
    // The version text still moves from 1.3 to 1.4 after the dismissal, so only the banner is
    // silenced.
    found(manager, updater, "1.4");
    EXPECT_EQ(manager.latestVersion(), "1.4");
    EXPECT_FALSE(manager.updateAvailable()) << "the banner stays away for the run";
}

// The dismissal is remembered even when there is no banner to dismiss yet.
TEST(UpdateManager, DismissingBeforeAnyReportKeepsLaterOnesSilent)
{
    UpdateManager manager;
    Updater updater(&manager, QVersionNumber(1));
    manager.dismissUpdateBanner();
    EXPECT_TRUE(manager.bannerDismissed());
    found(manager, updater, "2.0");
    EXPECT_FALSE(manager.updateAvailable());
}

TEST(UpdateManager, FollowsAFileFeed)
{
    QTemporaryDir folder;
    const QString feed = folder.path() + "/feed.json";
    // Stored before the updater is built, so the address is in place whenever it is read.
    UserDefaults::setValue(Updater::feedURLKey, QUrl::fromLocalFile(feed).toString());
    UpdateManager manager;
    Updater updater(&manager, QVersionNumber(1, 4));
    auto checkWith = [&](const QByteArray& content) {
        ASSERT_TRUE(writeFileAtomically(feed, content));
        // The spy has to exist before the check starts, or a quick finish could be missed.
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdatesInBackground();
        // Runs an event loop for up to 20 seconds. A failed assertion leaves only this lambda, not
        // the test.
        ASSERT_TRUE(finished.wait(20'000));
        QCoreApplication::processEvents();
    };
    checkWith(R"({"version": "1.5.1", "url": "https://example.com"})");
    EXPECT_TRUE(manager.updateAvailable());
    EXPECT_EQ(manager.latestVersion(), "1.5.1");
    // The feed offers 1.4, the version already running, so an update must be newer and not merely
    // equal.
    checkWith(R"({"version": "1.4"})");
    EXPECT_FALSE(manager.updateAvailable());
    checkWith(R"({"version": "1.6"})");
    EXPECT_TRUE(manager.updateAvailable());
    // The banner was showing for 1.6, so this also proves that a broken feed takes it down while
    // the version text stays.
    checkWith(R"({"version": }")");
    EXPECT_FALSE(manager.updateAvailable()) << "a malformed feed announces nothing";
    EXPECT_EQ(manager.latestVersion(), "1.6");
}

} // namespace
} // namespace orvanta

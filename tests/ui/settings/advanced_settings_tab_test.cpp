/*
 * Exercises the advanced settings tab against files on disk: the saved session, the thumbnail
 * cache folder and the search index's domain file. A click may start work that ends later, so the
 * tests wait for the tab's signals or drain the global thread pool before they look at the result.
 * These files and the stored preferences lie outside the fixture, and several checks hold only if
 * a test begins with none of them present.
 */
#include "ui/settings/advanced_settings_tab.h"

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "common/byte_count_formatter.h"
#include "common/user_defaults.h"
#include "platform/search_index.h"
#include "state/app_state.h"
#include "state/session_writer.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/settings/switch_toggle.h"
#include "ui/settings/thumbnail_cache_jobs.h"

#include "settings_test_support.h"
#include "support/console_capture.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Has to name the same folder the tab measures and clears, since the tests plant their files
// through it.
QString cacheFolder()
{
    return AppPaths::dataRoot() + "/ThumbnailCache";
}

// Creates the parent folders first, so a name such as "a/one.bin" works. A failed ASSERT leaves
// only this helper: the failure is recorded, but the calling test goes on.
void writeCacheFile(const QString& name, qsizetype size)
{
    QDir().mkpath(QFileInfo(cacheFolder() + '/' + name).path());
    QFile file(cacheFolder() + '/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the size matters, not the content. The bytes are on disk once the file closes at the
    // end of the function.
    file.write(QByteArray(size, 'x'));
}

class AdvancedSettingsTabTest : public ::testing::Test {
protected:
    AppState state;
    SessionWriter writer;
    // Points at the writer above, which therefore has to be declared first so that it is destroyed
    // last.
    SettingsEnvironment environment{.session = {.writer = &writer}};
};

TEST_F(AdvancedSettingsTabTest, ClearSessionRemovesTheFileAndDisablesItselfAtOnce)
{
    {
        AdvancedSettingsTab tab(state, environment);
        tab.show();
        EXPECT_EQ(tab.sessionStatusText()->text(), "None");
        EXPECT_FALSE(tab.clearSessionButton()->isEnabled());
        EXPECT_TRUE(tab.saveSessionButton()->isEnabled());
    }
    // The status depends on the file being there, so a bare "{}" is enough to make it Available.
    // The first tab is gone by now, and the new one has to find the file itself.
    ASSERT_TRUE(writeFileAtomically(SessionManager::sessionFilePath(), "{}"));
    AdvancedSettingsTab tab(state, environment);
    tab.show();
    EXPECT_EQ(tab.sessionStatusText()->text(), "Available");
    ASSERT_TRUE(tab.clearSessionButton()->isEnabled());
    test::click(tab.clearSessionButton());
    // Checked straight after the click without waiting: the removal has to be finished when the
    // click returns.
    EXPECT_FALSE(QFileInfo::exists(SessionManager::sessionFilePath()));
    EXPECT_EQ(tab.sessionStatusText()->text(), "None");
    EXPECT_FALSE(tab.clearSessionButton()->isEnabled());
}

TEST_F(AdvancedSettingsTabTest, TheStatusIsReadAgainWhenShownOrActivatedAndAfterSaving)
{
    AdvancedSettingsTab tab(state, environment);
    tab.show();
    ASSERT_FALSE(tab.hasSavedSession());

    // The main window saved while the settings window was in the background.
    ASSERT_TRUE(writeFileAtomically(SessionManager::sessionFilePath(), "{}"));
    // Sent by hand, so the test does not depend on the window system to deliver an activation.
    // sendEvent works synchronously and does not take ownership, which is why the event can live
    // on the stack.
    QEvent activation(QEvent::ActivationChange);
    tab.activateWindow();
    QApplication::sendEvent(&tab, &activation);
    tab.hide();
    tab.show();
    EXPECT_EQ(tab.sessionStatusText()->text(), "Available");

    // Takes the status back to none, so that the Available checked below can only come from the
    // save.
    SessionManager::deleteSavedSession(environment.session);
    tab.refreshSessionStatus();
    state.setPhotos({test::photo("a")});
    // Set up before the click so that the signal cannot be missed; the save completes later and is
    // waited for.
    QSignalSpy saved(&tab, &AdvancedSettingsTab::sessionSaved);
    test::click(tab.saveSessionButton());
    ASSERT_TRUE(test::waitUntil([&] { return saved.count() == 1; }));
    EXPECT_TRUE(QFileInfo::exists(SessionManager::sessionFilePath()));
    EXPECT_EQ(tab.sessionStatusText()->text(), "Available");
    EXPECT_TRUE(tab.clearSessionButton()->isEnabled());
}

TEST_F(AdvancedSettingsTabTest, ShowsTheCacheSizeEachTimeItIsShownAndAfterClearing)
{
    writeCacheFile("a/one.bin", 1'500'000);
    // Hidden files and files in subfolders both count: 1,500,000 + 500,000 gives the 2,000,000
    // expected below.
    writeCacheFile(".hidden", 500'000);
    AdvancedSettingsTab tab(state, environment);
    // Constructing the tab does not produce a size; the placeholder stays until the tab is shown
    // and a measurement has ended.
    EXPECT_EQ(tab.cacheSizeText()->text(), "Calculating…");
    QSignalSpy shown(&tab, &AdvancedSettingsTab::cacheSizeShown);
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return shown.count() == 1; }));
    EXPECT_EQ(tab.cacheSizeText()->text(), ByteCountFormatter::string(2'000'000));

    writeCacheFile("b/two.bin", 1'000'000);
    // Showing the tab again starts a new measurement, which finds 2,000,000 + 1,000,000 bytes. The
    // spy's count runs on through the test, so this is its second signal.
    tab.hide();
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return shown.count() == 2; }));
    EXPECT_EQ(tab.cacheSizeText()->text(), ByteCountFormatter::string(3'000'000));

    // The folder is taken away first, so clearing has to cope with a missing folder and leave an
    // empty one behind.
    ASSERT_TRUE(QDir(cacheFolder()).removeRecursively());
    test::click(tab.clearThumbnailCacheButton());
    ASSERT_TRUE(test::waitUntil([&] { return shown.count() == 3; }));
    EXPECT_TRUE(QFileInfo(cacheFolder()).isDir());
    EXPECT_EQ(tab.cacheSizeText()->text(), ByteCountFormatter::string(0));
}

TEST_F(AdvancedSettingsTabTest, ClearAllCachesAlsoClearsTheIndexDomainAndOnlyPrintsItsFailure)
{
    const QString domainFile = SearchIndex::defaultIndex().fileFor("com.orvanta.cleanup");
    ASSERT_TRUE(writeFileAtomically(domainFile, "[]"));
    writeCacheFile("c/three.bin", 42'000);
    ASSERT_TRUE(writeFileAtomically(SessionManager::sessionFilePath(), "{}"));
    // The opposite of the fallback used when it is read back below, so a preference wiped along
    // with the caches would read as true and fail the check.
    UserDefaults::setValue("restoreSessionOnLaunch", false);

    AdvancedSettingsTab tab(state, environment);
    // This tab is not shown, so the first size signal can only come from the clearing.
    QSignalSpy shown(&tab, &AdvancedSettingsTab::cacheSizeShown);
    test::ConsoleCapture console;
    test::click(tab.clearAllCachesButton());
    ASSERT_TRUE(test::waitUntil([&] { return shown.count() == 1; }));
    // The size signal speaks only for the cache folder; draining the pool lets other queued work
    // end before the domain file is checked.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(QFileInfo::exists(domainFile));
    EXPECT_TRUE(
        QDir(cacheFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_TRUE(QFileInfo::exists(SessionManager::sessionFilePath())) << "the session stays";
    EXPECT_EQ(UserDefaults::boolValue("restoreSessionOnLaunch", true), false);
    EXPECT_TRUE(console.lines().isEmpty());

    // Something the index cannot remove in the domain file's place.
    ASSERT_TRUE(QDir().mkpath(domainFile + "/inside"));
    test::click(tab.clearAllCachesButton());
    ASSERT_TRUE(test::waitUntil([&] { return shown.count() == 2; }));
    // The error may be printed after the size signal, so the pool is drained and the console read
    // again until a line appears.
    ASSERT_TRUE(test::waitUntil([&] {
        QThreadPool::globalInstance()->waitForDone();
        return !console.lines().isEmpty();
    }));
    const QStringList printed = console.lines();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith("Spotlight clear error: ")) << printed[0].toStdString();
    // The failure in the index does not keep the cache size from being shown as zero.
    EXPECT_EQ(tab.cacheSizeText()->text(), ByteCountFormatter::string(0));
}

TEST_F(AdvancedSettingsTabTest, TheSkipSwitchIsStoredOnlyWhenChanged)
{
    AdvancedSettingsTab tab(state, environment);
    tab.show();
    EXPECT_FALSE(tab.skipLockedOnlySwitch()->isChecked());
    // Merely showing the tab must not store the switch's default.
    EXPECT_TRUE(test::storedPreferenceKeys().isEmpty());
    test::click(tab.skipLockedOnlySwitch());
    // Each read passes the opposite of the expected value as its fallback, so a missing key cannot
    // pass for a stored one.
    EXPECT_TRUE(UserDefaults::boolValue("skipLockedOnlyGroups", false));
    test::click(tab.skipLockedOnlySwitch());
    // Switching back to the default still leaves an explicit false in the store rather than
    // removing the key.
    EXPECT_TRUE(UserDefaults::contains("skipLockedOnlyGroups"));
    EXPECT_FALSE(UserDefaults::boolValue("skipLockedOnlyGroups", true));
}

TEST_F(AdvancedSettingsTabTest, AMeasurementEndingAfterTheTabIsGoneIsDropped)
{
    // Fifty files of 10 bytes make the 500 bytes expected at the end of the test.
    for (int i = 0; i < 50; ++i)
        writeCacheFile(QStringLiteral("d/%1.bin").arg(i), 10);
    {
        AdvancedSettingsTab tab(state, environment);
        tab.show(); // starts a measurement; a write into the gone tab stops the sanitizer
    }
    // The tab's own job, with an owner that goes before its result can arrive: the result
    // reaches nobody.
    int delivered = 0;
    {
        // Destroyed at the end of this block, right after the measurement has been started.
        QObject owner;
        thumbnailCacheJobs::measure(&owner, [&](std::int64_t) { ++delivered; });
    }
    // The order matters: first the job ends, then whatever it posted is delivered. Reading the
    // counter earlier could find 0 merely because the result was still on its way.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(delivered, 0);

    // An owner that stays hears the size.
    QObject owner;
    // Empty until the callback runs, which keeps "not heard yet" apart from a measured size of 0.
    std::optional<std::int64_t> measured;
    thumbnailCacheJobs::measure(&owner, [&](std::int64_t bytes) { measured = bytes; });
    ASSERT_TRUE(test::waitUntil([&] { return measured.has_value(); }));
    EXPECT_EQ(*measured, 500);
}

} // namespace
} // namespace orvanta

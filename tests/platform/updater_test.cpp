/*
 * Drives Updater through checks of feeds written to a temporary file, and of addresses it must
 * refuse, and compares the outcome, the delegate's reports and the dialogs shown. The feed's
 * address reaches the updater through UserDefaults, so it has to be set before the check that is
 * to use it. Most tests go through check(), which starts a check, waits for checkFinished and
 * returns the outcome the signal carried.
 */
#include "common/atomic_file.h"
#include "common/user_defaults.h"
#include "platform/updater.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orvanta {
namespace {

// Both callbacks write to one list, so a single comparison covers the number and the order of the
// reports.
struct RecordingDelegate final : UpdaterDelegate {
    QStringList reports;
    void didFindValidUpdate(Updater&, const UpdateItem& item) override
    {
        reports.append("found " + item.displayVersionString);
    }
    void updaterDidNotFindUpdate(Updater&, const QString&) override { reports.append("none"); }
};

class UpdaterFeed : public ::testing::Test {
protected:
    void useFeed(const QByteArray& content)
    {
        const QString path = m_folder.path() + "/feed.json";
        // On failure the ASSERT leaves only this helper: the test goes on with the address that
        // was set before.
        ASSERT_TRUE(writeFileAtomically(path, content));
        UserDefaults::setValue(Updater::feedURLKey, QUrl::fromLocalFile(path).toString());
    }
    // Runs one check to its end and returns its outcome.
    Updater::Outcome check(Updater& updater, bool userStarted)
    {
        // The spy has to be there before the check starts, or an early signal would be missed.
        QSignalSpy finished(&updater, &Updater::checkFinished);
        if (userStarted)
            updater.checkForUpdates();
        else
            updater.checkForUpdatesInBackground();
        // The check must still be running when the start call returns, even for a feed that will
        // be refused: the outcome comes later, through the event loop.
        EXPECT_TRUE(updater.isChecking());
        EXPECT_FALSE(updater.canCheckForUpdates()) << "one check at a time";
        EXPECT_TRUE(finished.wait(20'000));
        // After a timeout there is no signal to read, so first() must not be called; the
        // expectation above has already failed the test.
        return finished.isEmpty() ? Updater::Outcome::failed
                                  : finished.first().first().value<Updater::Outcome>();
    }

    QTemporaryDir m_folder;
    RecordingDelegate delegate;
};

TEST_F(UpdaterFeed, ComparesTheFeedsVersionWithTheRunningOne)
{
    Updater updater(&delegate, QVersionNumber(1, 2, 0));
    EXPECT_FALSE(updater.canCheckForUpdates()) << "no feed set";

    // Versions compare number by number: 1.10 is newer than 1.2.0 because 10 is more than 2,
    // though as text it would sort first.
    useFeed(R"({"version": "1.10", "url": "https://example.com/orvanta"})");
    EXPECT_TRUE(updater.canCheckForUpdates());
    EXPECT_EQ(check(updater, false), Updater::Outcome::found);
    useFeed(R"({"version": "1.2.0"})");
    EXPECT_EQ(check(updater, false), Updater::Outcome::none);
    useFeed(R"({"version": "1.1.9"})");
    EXPECT_EQ(check(updater, false), Updater::Outcome::none);
    // In turn: a version that is a number, a version with text after it, an array where an object
    // is needed, JSON that breaks off, and 70,000 spaces without any value.
    for (const QByteArray& bad :
         {QByteArray(R"({"version": 2})"), QByteArray(R"({"version": "2.0 beta"})"),
          QByteArray(R"(["2.0"])"), QByteArray("{"), QByteArray(70'000, ' ')}) {
        useFeed(bad);
        EXPECT_EQ(check(updater, false), Updater::Outcome::failed) << bad.left(30).toStdString();
    }
    // Failed checks reach the delegate as "none" too: two feeds without a newer version and five
    // bad ones give seven.
    EXPECT_EQ(delegate.reports,
              QStringList({"found 1.10", "none", "none", "none", "none", "none", "none", "none"}));
    EXPECT_TRUE(updater.canCheckForUpdates());
}

TEST_F(UpdaterFeed, OnlyHttpsAndRegularFilesAreRead)
{
    Updater updater(&delegate, QVersionNumber(1));
    for (const QString& feed :
         {QString("http://example.com/feed.json"), QString("ftp://x/feed"), QString("feed.json")}) {
        UserDefaults::setValue(Updater::feedURLKey, feed);
        EXPECT_EQ(check(updater, false), Updater::Outcome::failed) << feed.toStdString();
    }
    const QString fifo = m_folder.path() + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    UserDefaults::setValue(Updater::feedURLKey, QUrl::fromLocalFile(fifo).toString());
    // Nobody opens the FIFO for writing, so an ordinary blocking open would never return and
    // check() would run into its 20-second limit.
    EXPECT_EQ(check(updater, false), Updater::Outcome::failed) << "never waits on a FIFO";
}

TEST_F(UpdaterFeed, AUserStartedCheckEndsInAnAlertThatCanOpenTheDownloadPage)
{
    Updater updater(&delegate, QVersionNumber(1, 0));
    QList<QUrl> opened;
    // Records the address instead of opening a browser.
    updater.openURL = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };

    // 0 chooses the first button, which is why the download page below counts as opened.
    test::ScriptedDialogs accept(0);
    // Without a feed nothing is checked, and the user who asked is told why.
    QSignalSpy finished(&updater, &Updater::checkFinished);
    // Called directly because check() expects a running check and a finished signal, and without a
    // feed there is neither.
    updater.checkForUpdates();
    EXPECT_FALSE(updater.isChecking());
    ASSERT_EQ(accept.questions.size(), 1);
    EXPECT_EQ(accept.questions[0].title, "Updates Cannot Be Checked");
    EXPECT_TRUE(accept.questions[0].text.contains("no update address"));
    EXPECT_TRUE(finished.isEmpty());
    accept.questions.clear();

    useFeed(R"({"version": "2.0", "url": "https://example.com/download"})");
    EXPECT_EQ(check(updater, false), Updater::Outcome::found);
    EXPECT_TRUE(accept.questions.isEmpty()) << "a background check is silent";

    EXPECT_EQ(check(updater, true), Updater::Outcome::found);
    ASSERT_EQ(accept.questions.size(), 1);
    EXPECT_TRUE(accept.questions[0].text.contains("Orvanta 2.0 is available"));
    EXPECT_EQ(accept.questions[0].buttons, QStringList({"Open Download Page", "Later"}));
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://example.com/download")}));

    // Another scheme is never offered or opened.
    useFeed(R"({"version": "2.0", "url": "file:///usr/bin/true"})");
    EXPECT_EQ(check(updater, true), Updater::Outcome::found);
    // The newer version is still reported as found, but the alert has nothing to open, so the list
    // of opened addresses stays at one.
    EXPECT_EQ(accept.questions.last().buttons, QStringList({"OK"}));
    EXPECT_EQ(opened.size(), 1);

    useFeed(R"({"version": "1.0"})");
    EXPECT_EQ(check(updater, true), Updater::Outcome::none);
    EXPECT_EQ(accept.questions.last().title, "You’re Up to Date");
    useFeed("nonsense");
    EXPECT_EQ(check(updater, true), Updater::Outcome::failed);
    EXPECT_EQ(accept.questions.last().title, "Update Check Failed");
}

} // namespace
} // namespace orvanta

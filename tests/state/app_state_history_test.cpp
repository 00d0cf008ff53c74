/*
 * Checks that the cleanup history outlives an AppState: a test appends results or plants a file at
 * the history path, then constructs another AppState, which loads that file, and compares. The
 * remaining tests feed it files it cannot use and expect one console message, an empty history and
 * the old content moved aside at the next append. Console output is collected through a Qt message
 * handler into a global that SetUp clears, so it must be read within the same test.
 */
#include "state/app_state.h"
#include "state/cleanup_history_store.h"

#include "state_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <functional>

#include <sys/stat.h>

namespace orvanta {
namespace {

// A global because a Qt message handler is a plain function pointer and cannot carry the fixture
// with it.
QStringList g_console;

void captureConsole(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_console.append(message);
}

class CleanupHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start from an empty data folder even when the cases share one process.
        const QString root = QFileInfo(CleanupHistoryStore::historyPath()).path();
        // The failed-write test puts a plain file where the folder belongs, so both forms are
        // removed: this call deals with a file, the next with a folder.
        QFile::remove(root);
        QDir(root).removeRecursively();
        m_path = CleanupHistoryStore::historyPath();
        g_console.clear();
        // Installed after the cleaning, so that only messages from the test itself are collected.
        // The old handler is kept for TearDown to put back.
        m_previousHandler = qInstallMessageHandler(captureConsole);
    }
    void TearDown() override { qInstallMessageHandler(m_previousHandler); }

    void writeHistoryFile(const QByteArray& content) const
    {
        // Opening creates the file but not its folder, which must already exist.
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray readFile(const QString& path) const
    {
        // A missing file and an empty one both read as an empty array, so comparisons should use
        // content that is not empty.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QtMessageHandler m_previousHandler = nullptr;
    QString m_path;
};

// Every field follows from n, so equal numbers give equal results. entry(7) has an ID ending in
// 000000000007, the time 10:15:37 UTC and 7000 bytes freed.
CleanupResult entry(int n)
{
    return CleanupResult{
        QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')),
        QDateTime(QDate(2025, 3, 1), QTime(10, 15, 30), Qt::UTC).addSecs(n),
        CleanupCategory::duplicates,
        n,
        n * 1000LL,
        QStringLiteral("Trashed %1 photos").arg(n)};
}

TEST_F(CleanupHistory, AppendsNewestFirstKeepsAHundredAndWritesThemAll)
{
    {
        AppState state;
        test::EmitCounter changed(&state, &AppState::cleanupHistoryChanged);
        // One more than the history keeps: entry(1) drops out at the last append, leaving 101 down
        // to 2.
        for (int n = 1; n <= 101; ++n)
            state.appendCleanupResult(entry(n));
        EXPECT_EQ(changed.count(), 101);
        ASSERT_EQ(state.cleanupHistory().size(), 100);
        EXPECT_EQ(state.cleanupHistory().first(), entry(101));
        EXPECT_EQ(state.cleanupHistory().last(), entry(2));
    }
    // A fresh state can know the entries only from disk, so this proves that the file was written
    // and in the same order.
    AppState reloaded;
    ASSERT_EQ(reloaded.cleanupHistory().size(), 100);
    EXPECT_EQ(reloaded.cleanupHistory().first(), entry(101));
    EXPECT_TRUE(g_console.isEmpty()) << g_console.join('\n').toStdString();
}

TEST_F(CleanupHistory, AWriteOnAWorkerNeverReplacesANewerHistory)
{
    {
        AppState state;
        QList<QFuture<void>> writes;
        // Each round starts a write of the history as it is, then adds an entry and writes at
        // once: whichever ends last, the newer history must stay on disk.
        for (int n = 1; n <= 30; ++n) {
            // In round n this write carries the n - 1 entries so far and races the append that
            // follows. In the first round it is an empty history that must not win.
            writes.append(state.saveCleanupHistoryInBackground());
            state.appendCleanupResult(entry(n));
        }
        // All writes have to end before the reload, or a late one could still change the file
        // after the check.
        for (QFuture<void>& write : writes)
            write.waitForFinished();
    }
    AppState reloaded;
    ASSERT_EQ(reloaded.cleanupHistory().size(), 30);
    EXPECT_EQ(reloaded.cleanupHistory().first(), entry(30));
}

TEST_F(CleanupHistory, FileIsPrettyJsonWithWholeSecondUtcDates)
{
    AppState state;
    CleanupResult result = entry(7);
    // The fraction must vanish on disk: 10:15:30 plus 7 seconds and 250 ms is written as
    // 10:15:37Z.
    result.date = result.date.addMSecs(250);
    result.category = CleanupCategory::largeVideos;
    state.appendCleanupResult(result);

    const QByteArray text = readFile(m_path);
    // Matches the indentation, four spaces for an entry and eight for its fields, without fixing
    // which field comes first.
    EXPECT_TRUE(text.contains("\n    {\n        \"")) << text.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(text).array().at(0).toObject();
    EXPECT_EQ(object.value("date").toString(), QStringLiteral("2025-03-01T10:15:37Z"));
    EXPECT_EQ(object.value("category").toString(), QStringLiteral("largeVideos"));
    EXPECT_EQ(object.value("spaceFreed").toInteger(), 7000);

    AppState reloaded;
    // Takes the 250 ms off again, because the reloaded date has whole seconds only.
    result.date = result.date.addMSecs(-250);
    EXPECT_EQ(reloaded.cleanupHistory(), QList<CleanupResult>({result}));
}

TEST_F(CleanupHistory, AnEmptyArrayOrNoFileIsAnEmptyHistoryWithoutComplaint)
{
    // Constructed before the file is written, so this covers the missing file and the next state
    // the empty array.
    AppState none;
    EXPECT_TRUE(none.cleanupHistory().isEmpty());
    writeHistoryFile("[]");
    AppState empty;
    EXPECT_TRUE(empty.cleanupHistory().isEmpty());
    EXPECT_TRUE(g_console.isEmpty());
}

TEST_F(CleanupHistory, AnUnreadableFileIsReportedAndKeptAsideBeforeTheNextWrite)
{
    // Well formed except for its category, so a single unknown value makes the whole history
    // unreadable.
    const QByteArray foreignEntry =
        R"([{"id":"x","date":"2025-03-01T10:15:30Z","category":"sunsets","itemsRemoved":1,"spaceFreed":2,"details":"d"}])";
    // The others fail in different ways: no JSON at all, an object where an array belongs, a date
    // that does not parse, and an entry without itemsRemoved.
    const QByteArray contents[] = {
        foreignEntry,
        "not json",
        R"({"entries":[]})",
        R"([{"id":"x","date":"yesterday","category":"blurry","itemsRemoved":1,"spaceFreed":2,"details":"d"}])",
        R"([{"id":"x","date":"2025-03-01T10:15:30Z","category":"blurry","spaceFreed":2,"details":"d"}])",
    };
    for (const QByteArray& content : contents) {
        QFile::remove(m_path);
        // A kept file from the round before would push this one to another name and the check on
        // .bad would see old content.
        QFile::remove(m_path + ".bad");
        g_console.clear();
        writeHistoryFile(content);

        AppState state;
        EXPECT_TRUE(state.cleanupHistory().isEmpty());
        ASSERT_EQ(g_console.size(), 1) << content.toStdString();
        EXPECT_TRUE(g_console[0].startsWith("Failed to load cleanup history: "))
            << g_console[0].toStdString();
        EXPECT_EQ(readFile(m_path), content) << "loading leaves the file alone";

        // The first append moves the unreadable file aside and then writes a history that holds
        // the new entry alone.
        state.appendCleanupResult(entry(1));
        EXPECT_EQ(readFile(m_path + ".bad"), content);
        AppState reloaded;
        EXPECT_EQ(reloaded.cleanupHistory(), QList<CleanupResult>({entry(1)}));
    }
}

TEST_F(CleanupHistory, AnEarlierKeptFileIsNeverReplaced)
{
    writeHistoryFile("first broken");
    AppState first;
    first.appendCleanupResult(entry(1));
    // Overwrites the good history just written, so the second state has something unreadable of
    // its own to keep while .bad is taken.
    writeHistoryFile("second broken");
    AppState second;
    second.appendCleanupResult(entry(2));
    EXPECT_EQ(readFile(m_path + ".bad"), "first broken");
    EXPECT_EQ(readFile(m_path + ".bad.2"), "second broken");
}

TEST_F(CleanupHistory, SomethingThatCannotBeReadAtAllIsKeptAsideToo)
{
    // A folder at the history path cannot be opened as a file. It is moved whole, so what lies
    // inside turns up under .bad.
    ASSERT_TRUE(QDir().mkpath(m_path + "/inside"));
    AppState state;
    EXPECT_EQ(g_console.size(), 1);
    state.appendCleanupResult(entry(1));
    EXPECT_TRUE(QFileInfo(m_path + ".bad/inside").isDir());
    EXPECT_EQ(AppState().cleanupHistory().size(), 1);
}

TEST_F(CleanupHistory, AFifoADeviceOrAHugeFileInItsPlaceNeitherHangsNorFillsMemory)
{
    const struct {
        const char* name;
        // Returns whether the object could be created, so a failed setup is not mistaken for a
        // failed load.
        std::function<bool(const QString& path)> make;
    } cases[] = {
        {"a FIFO",
         [](const QString& path) {
             // Opening a FIFO for reading normally blocks until a writer appears, and here none
             // ever does.
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
         }},
        {"a link to /dev/zero", [](const QString& path) { return QFile::link("/dev/zero", path); }},
        {"a sparse file of 4 GiB",
         [](const QString& path) {
             QFile file(path);
             // resize sets the length without writing data, so the file claims 4,294,967,296 bytes
             // but takes hardly any disk space. The LL keeps the shift in 64 bits.
             return file.open(QIODevice::WriteOnly) && file.resize(4LL << 30);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a link deletes the link itself and leaves its target alone.
        QFile::remove(m_path);
        QFile::remove(m_path + ".bad");
        g_console.clear();
        ASSERT_TRUE(c.make(m_path));

        AppState state;
        EXPECT_TRUE(state.cleanupHistory().isEmpty());
        ASSERT_EQ(g_console.size(), 1);
        EXPECT_TRUE(g_console[0].startsWith("Failed to load cleanup history: "))
            << g_console[0].toStdString();

        // The next append keeps it aside, as any unreadable history.
        state.appendCleanupResult(entry(1));
        // exists follows a link to its target, while isSymLink looks at the link itself; either
        // shows that something was kept.
        EXPECT_TRUE(QFileInfo(m_path + ".bad").exists() || QFileInfo(m_path + ".bad").isSymLink());
        EXPECT_EQ(AppState().cleanupHistory(), QList<CleanupResult>({entry(1)}));
    }
}

TEST_F(CleanupHistory, AFailedWriteIsReportedAndTheEntryStaysInMemory)
{
    AppState state;
    const QString root = QFileInfo(m_path).path();
    // The state is constructed first, so its load has passed without a message and the one counted
    // below comes from the save.
    ASSERT_TRUE(QDir(root).removeRecursively());
    // The data folder cannot be made while a file holds its name.
    QFile blocker(root);
    // Opening for writing creates the empty file that takes the folder's name.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    state.appendCleanupResult(entry(1));
    ASSERT_EQ(g_console.size(), 1);
    EXPECT_TRUE(g_console[0].startsWith("Failed to save cleanup history: "));
    EXPECT_EQ(state.cleanupHistory().size(), 1);

    // Once the folder can be made again, the next append re-creates it and writes the file.
    ASSERT_TRUE(QFile::remove(root));
    state.appendCleanupResult(entry(2));
    // entry(1) is on disk too, although its own write failed, because an append writes the whole
    // history held in memory.
    EXPECT_EQ(AppState().cleanupHistory(), QList<CleanupResult>({entry(2), entry(1)}));
}

} // namespace
} // namespace orvanta

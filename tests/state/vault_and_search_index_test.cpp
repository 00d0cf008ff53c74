/*
 * Covers two services that keep files under the application's data folder. The vault tests put a
 * manifest in place and check which photo ids are read from it, with nothing accepted from a
 * manifest that is malformed in any tested way. The search index test clears one domain file three
 * times, as present, absent and impossible to remove, and watches the console for what is printed.
 */
#include "common/atomic_file.h"
#include "platform/search_index.h"
#include "state/secure_vault_service.h"
#include "state/spotlight_index_service.h"

#include "support/console_capture.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orvanta {
namespace {

// Spells the location out independently of the service, so the test notices if the service starts
// using another folder.
QString vaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/Orvanta/SecureVault";
}

TEST(SecureVault, MakesTheFolderAndReadsNothingWithoutAManifest)
{
    // Needs a data location where no vault has been made yet; otherwise the check that the folder
    // gets created would mean nothing.
    ASSERT_FALSE(QFileInfo::exists(vaultFolder()));
    SecureVaultService vault;
    EXPECT_TRUE(vault.loadVaultedPhotoIDs().isEmpty());
    EXPECT_TRUE(QFileInfo(vaultFolder()).isDir());
    EXPECT_TRUE(QDir(vaultFolder()).isEmpty());
    EXPECT_EQ(vault.vaultDirectoryURL(), QUrl::fromLocalFile(vaultFolder()));
}

// The manifest is taken whole or not at all. In the row with a missing size the first entry is
// complete, yet its id A is dropped along with B.
TEST(SecureVault, TakesThePhotoIDsOfAWellFormedManifestOnly)
{
    // The fields shared by the entries, without braces, so that each row can splice them into an
    // object of its own.
    const QByteArray entry = R"("originalFileName": "a.jpg", "originalFileSize": 12,
                                "encryptedFileName": "x.enc")";
    struct Case {
        const char* name;
        QByteArray manifest;
        QSet<QString> ids;
    };
    // In the first row an absent and a null photo id add nothing, and the two entries with ABC
    // fall together in the set, so four entries give one id. Dates must be numbers, and the top
    // level must be an array.
    const Case cases[] = {
        {"absent, null and set",
         "[{\"id\": \"1\", \"dateAdded\": 7.5, " + entry +
             "},"
             " {\"id\": \"2\", \"dateAdded\": 8, \"originalPhotoID\": null, " +
             entry +
             "},"
             " {\"id\": \"3\", \"dateAdded\": 9, \"originalPhotoID\": \"ABC\", " +
             entry +
             "},"
             " {\"id\": \"4\", \"dateAdded\": 9, \"originalPhotoID\": \"ABC\", " +
             entry + "}]",
         {"ABC"}},
        {"dates as text",
         "[{\"id\": \"1\", \"dateAdded\": \"2024-01-01T00:00:00Z\", \"originalPhotoID\": \"A\", " +
             entry + "}]",
         {}},
        {"an object",
         "{\"id\": \"1\", \"dateAdded\": 1, \"originalPhotoID\": \"A\", " + entry + "}",
         {}},
        {"one entry without its size",
         "[{\"id\": \"1\", \"dateAdded\": 1, \"originalPhotoID\": \"A\", " + entry +
             "},"
             " {\"id\": \"2\", \"dateAdded\": 1, \"originalPhotoID\": \"B\", "
             "\"originalFileName\": \"b.jpg\", \"encryptedFileName\": \"y.enc\"}]",
         {}},
        {"not JSON", "[{", {}},
    };
    for (const Case& c : cases) {
        SecureVaultService vault;
        const QString manifest = vault.vaultDirectoryURL().toLocalFile() + "/vault_manifest.json";
        ASSERT_TRUE(writeFileAtomically(manifest, c.manifest));
        EXPECT_EQ(vault.loadVaultedPhotoIDs(), c.ids) << c.name;
        // The size is looked up after the load, so a manifest rewritten at another length would be
        // noticed.
        QFileInfo info(manifest);
        EXPECT_EQ(info.size(), c.manifest.size()) << "the manifest is only read";
    }

    // A FIFO in the manifest's place is refused rather than waited on.
    SecureVaultService vault;
    const QString manifest = vault.vaultDirectoryURL().toLocalFile() + "/vault_manifest.json";
    // The last row's manifest has to go first, because a FIFO cannot be made under a name that
    // exists.
    QFile::remove(manifest);
    // Opening a FIFO for reading normally blocks until a writer appears, and here none ever does.
    // A plain open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(manifest).constData(), 0600), 0);
    EXPECT_TRUE(vault.loadVaultedPhotoIDs().isEmpty());
}

TEST(SpotlightIndex, ClearingRemovesTheDomainFileAndPrintsOnlyFailures)
{
    // Set up before the service runs, so that all three clearings are covered by the capture.
    test::ConsoleCapture console;
    const QString file = SearchIndex::defaultIndex().fileFor("com.orvanta.cleanup");
    ASSERT_TRUE(file.startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Orvanta/"));
    ASSERT_TRUE(writeFileAtomically(file, "[]"));
    SpotlightIndexService service;
    // Clearing runs behind a future, so the file may be looked for only after it has finished.
    service.clearDomain().waitForFinished();
    EXPECT_FALSE(QFileInfo::exists(file));
    service.clearDomain().waitForFinished();
    EXPECT_TRUE(console.lines().isEmpty()) << "nothing to delete is no failure";

    // Something the index cannot remove in the file's place.
    ASSERT_TRUE(QDir().mkpath(file + "/inside"));
    service.clearDomain().waitForFinished();
    const QStringList printed = console.lines();
    // Exactly one line over all three clearings, so it can only come from the last.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith("Spotlight clear error: ")) << printed[0].toStdString();
    // The failed clearing did not delete the folder's content on the way.
    EXPECT_TRUE(QFileInfo(file + "/inside").isDir());
}

} // namespace
} // namespace orvanta

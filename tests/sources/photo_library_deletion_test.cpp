/*
 * Checks how PhotoLibraryService deletes photos and reports the outcome. DeletionSetup writes
 * small files, opens them as a folder library behind a recording wrapper, and fetches the assets
 * once. Tests then change the access status, the refusals or the files on disk, ask for a
 * deletion, and compare the sets of deleted, missing and failed identifiers with the error texts,
 * the recorded requests and what is left in the folder. Fetching comes before those changes, so
 * the service works from records that may be out of date.
 */
#include "sources/photo_item_from_asset.h"
#include "sources/photo_library_service.h"
#include "support/photo_library_fixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace orvanta {
namespace {

using test::PhotoLibraryFolder;
using test::RecordingPhotoLibrary;
using test::ScriptedImageManager;

// A library folder of `count` stills behind a recording library, with access granted.
struct DeletionSetup {
    PhotoLibraryFolder folder;
    // Shared with the service, so a test can set a status or refusals after set-up and read the
    // recorded requests afterwards.
    std::shared_ptr<RecordingPhotoLibrary> library;
    std::unique_ptr<PhotoLibraryService> service;
    QStringList ids;
    // The records as they stood at set-up. They are not refreshed, so a file removed later is
    // still asked for.
    QList<PhotoAsset> fetched;

    explicit DeletionSetup(
        int count, FolderPhotoLibrary::TrashFunction trash = FolderPhotoLibrary::moveFileToTrash)
    {
        // The number is padded to three digits, so file 7 is p007.jpg, and each file holds its own
        // number as text, which keeps the contents different.
        for (int i = 0; i < count; ++i)
            folder.bytes(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')),
                         QByteArray::number(i));
        folder.authorize();
        library =
            std::make_shared<RecordingPhotoLibrary>(folder.open(probePhotoFile, std::move(trash)));
        service = std::make_unique<PhotoLibraryService>(library,
                                                        std::make_shared<ScriptedImageManager>());
        fetched = service->fetchAllAssets();
        // Looked up by file name, so the tests do not depend on the order in which the fetch
        // returns assets.
        for (int i = 0; i < count; ++i) // ids[i] is the asset of file i
            ids.append(test::identifierOf(
                fetched, folder.root(), QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
    }

    // Deletes the assets of `identifiers` as they were fetched at set-up; an identifier the
    // library never had goes as a bare record.
    std::expected<PhotoLibraryDeletionResult, PhotoLibraryError>
    deleteAsFetched(const QStringList& identifiers)
    {
        QList<PhotoAsset> assets;
        // Order and repeats are kept, so a duplicate identifier reaches the service as two records
        // and is not dropped here.
        for (const QString& id : identifiers) {
            const auto it =
                std::find_if(fetched.cbegin(), fetched.cend(),
                             [&](const PhotoAsset& a) { return a.localIdentifier == id; });
            PhotoAsset asset;
            asset.localIdentifier = id;
            assets.append(it != fetched.cend() ? *it : asset);
        }
        return service->deleteAssetsAsFetched(assets);
    }
};

QSet<QString> setOf(const QStringList& list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

TEST(PhotoLibraryDeletion, AnEmptyListAsksNothing)
{
    DeletionSetup s(1);
    // With access denied, a call that looked at the status would fail. Success and a count of zero
    // show that an empty list returns before that check.
    s.library->statusOverride = PhotoAuthorizationStatus::denied;
    const auto result = s.deleteAsFetched({});
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, PhotoLibraryDeletionResult{});
    EXPECT_EQ(s.library->statusQueries, 0);
    EXPECT_TRUE(s.library->deletionSizes.isEmpty());
}

TEST(PhotoLibraryDeletion, WithoutAccessTheWholeCallFails)
{
    for (const auto status :
         {PhotoAuthorizationStatus::denied, PhotoAuthorizationStatus::notDetermined,
          PhotoAuthorizationStatus::restricted}) {
        DeletionSetup s(1);
        // Set after set-up, so the identifiers come from a fetch made with access.
        s.library->statusOverride = status;
        const auto result = s.deleteAsFetched(s.ids);
        // Lack of access is an error of the call itself and not a result with failed identifiers.
        // No change request reaches the library, and the file stays where it is.
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().domain, "Orvanta.PhotoLibraryDeletion");
        EXPECT_EQ(result.error().code, 2);
        EXPECT_EQ(result.error().localizedDescription,
                  "Orvanta does not currently have read/write access to Photos.");
        EXPECT_TRUE(s.library->deletionSizes.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(s.folder.path("p000.jpg")));
    }
    // Limited access is enough to delete, unlike the three statuses above.
    DeletionSetup limited(1);
    limited.library->statusOverride = PhotoAuthorizationStatus::limited;
    const auto result = limited.deleteAsFetched(limited.ids);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->deletedIDs, setOf(limited.ids));
}

TEST(PhotoLibraryDeletion, IdentifiersGoInBatchesOfFiftyAndDuplicatesCountOnce)
{
    DeletionSetup s(120);
    const QString unknown = QStringLiteral("00000000-0000-0000-0000-000000000000/L0/001");
    // 122 records for 120 assets. Repeats are dropped before the batches are cut, or the last one
    // would hold 22 and not 20.
    const auto result = s.deleteAsFetched(s.ids + QStringList{s.ids[0], s.ids[0]});
    ASSERT_TRUE(result);
    EXPECT_EQ(s.library->deletionSizes, (QList<int>{50, 50, 20}));
    EXPECT_EQ(result->deletedIDs, setOf(s.ids));
    EXPECT_TRUE(result->missingIDs.isEmpty());
    EXPECT_TRUE(s.service->fetchAllAssets().isEmpty());

    // Identifiers the library does not have are missing and cost no change request.
    const auto again = s.deleteAsFetched({unknown, s.ids[3]});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->missingIDs, (QSet<QString>{unknown, s.ids[3]}));
    // Still the three requests of the first call: one identifier was never there and the other is
    // already gone, so nothing was left to ask for.
    EXPECT_EQ(s.library->deletionSizes.size(), 3);
}

TEST(PhotoLibraryDeletion, ARefusingAssetIsIsolatedByHalving)
{
    // Fifty assets fill exactly one batch, so a single refusal first fails the whole request.
    // Splitting then narrows it down until asset 17 stands alone and the other 49 are deleted.
    DeletionSetup s(50);
    s.library->refusals.insert(s.ids[17], QStringLiteral("The asset is locked."));
    // The service prints a line for a failed asset. It is captured here to be compared word for
    // word; several later tests capture it only to keep it out of the test output.
    testing::internal::CaptureStdout();
    const auto result = s.deleteAsFetched(s.ids);
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->deletedIDs.size(), 49);
    EXPECT_EQ(result->failedIDs, QSet<QString>{s.ids[17]});
    EXPECT_EQ(result->errorMessages, QStringList{"The asset is locked."});
    EXPECT_TRUE(result->missingIDs.isEmpty());
    EXPECT_EQ(output, "[PhotoLibraryService] Failed to delete asset " + s.ids[17].toStdString() +
                          ": The asset is locked.\n");
    EXPECT_EQ(
        deletionFailureMessage(result->failedIDs, result->errorMessages),
        "1 Photos Library item could not be deleted. The system reported: The asset is locked.");
}

TEST(PhotoLibraryDeletion, TheSameTextFromTwoRefusalsIsReportedOnce)
{
    // Assets 1 and 6 lie in different halves of the eight, so each refusal is met separately. Both
    // identifiers are reported, but their equal texts are merged into one.
    DeletionSetup s(8);
    s.library->refusals.insert(s.ids[1], QStringLiteral("Busy."));
    s.library->refusals.insert(s.ids[6], QStringLiteral("Busy."));
    testing::internal::CaptureStdout();
    const auto result = s.service->deleteBatch(s.ids);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.failedIDs, (QSet<QString>{s.ids[1], s.ids[6]}));
    EXPECT_EQ(result.deletedIDs.size(), 6);
    EXPECT_EQ(result.errorMessages, QStringList{"Busy."});
}

TEST(PhotoLibraryDeletion, AVanishedFileIsMissingAndAnUntrashableOneFails)
{
    // Stands in for the move to the Trash: it refuses p002.jpg and really moves the others, so the
    // checks on the folder below see true effects.
    DeletionSetup s(4, [](const QString& path) -> std::expected<void, QString> {
        if (path.endsWith(QLatin1String("p002.jpg")))
            return std::unexpected(QStringLiteral("Permission denied"));
        return FolderPhotoLibrary::moveFileToTrash(path);
    });
    // Removed after the fetch, so the service still holds a record of a file that no longer
    // exists.
    ASSERT_TRUE(QFile::remove(s.folder.path("p001.jpg")));
    testing::internal::CaptureStdout();
    const auto result = s.deleteAsFetched(s.ids);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->missingIDs.contains(s.ids[1]));
    EXPECT_EQ(result->failedIDs, QSet<QString>{s.ids[2]});
    // The change that failed had already moved p000: its half then finds it gone.
    EXPECT_EQ(result->deletedIDs + result->missingIDs,
              (QSet<QString>{s.ids[0], s.ids[1], s.ids[3]}));
    // The check above leaves open whether p000 counts as deleted or missing; p003 has to count as
    // deleted.
    EXPECT_TRUE(result->deletedIDs.contains(s.ids[3]));
    EXPECT_EQ(
        result->errorMessages,
        QStringList{"\u201Cp002.jpg\u201D could not be moved to the Trash: Permission denied"});
    EXPECT_TRUE(QFileInfo::exists(s.folder.path("p002.jpg")));
    EXPECT_FALSE(QFileInfo::exists(s.folder.path("p000.jpg")));
}

TEST(PhotoLibraryDeletion, WhatWasReviewedIsWhatGoes)
{
    DeletionSetup s(4);
    QList<PhotoItem> reviewed;
    for (const PhotoAsset& asset : s.service->fetchAllAssets())
        reviewed.append(photoItemFromAsset(asset));
    // After the review, one file grows and another is replaced by one of its size and time.
    s.folder.grow("p001.jpg");
    // File times advance in steps of some milliseconds. The pause lets the replacement get a later
    // status change time, since its size and modification time are made to match the old file.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    s.folder.replaceKeepingSizeAndTime("p002.jpg");

    testing::internal::CaptureStdout();
    const auto result = s.service->deleteReviewedAssets(reviewed);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result);
    // The two changed files do not hold back the untouched ones that were asked for with them.
    EXPECT_EQ(result->deletedIDs, (QSet<QString>{s.ids[0], s.ids[3]}));
    EXPECT_EQ(result->failedIDs, (QSet<QString>{s.ids[1], s.ids[2]}));
    // Compared as a set, so the order in which the two failures are met does not matter.
    EXPECT_EQ(setOf(result->errorMessages),
              (QSet<QString>{"\u201Cp001.jpg\u201D changed on disk after it was read.",
                             "\u201Cp002.jpg\u201D changed on disk after it was read."}));
    EXPECT_TRUE(QFileInfo::exists(s.folder.path("p001.jpg")));
    EXPECT_TRUE(QFileInfo::exists(s.folder.path("p002.jpg")));
    EXPECT_FALSE(QFileInfo::exists(s.folder.path("p000.jpg")));

    // A photo without a record of its files is not removed on trust.
    PhotoItem unrecorded = reviewed[0];
    // The item is pointed at p001, whose file is still there, so the failure below comes from the
    // empty record and not from a missing file.
    unrecorded.assetResources.clear();
    unrecorded.assetIdentifier = s.ids[1];
    testing::internal::CaptureStdout();
    const auto again = s.service->deleteReviewedAssets({unrecorded});
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->failedIDs, QSet<QString>{s.ids[1]});
}

TEST(PhotoLibraryDeletion, FailureMessageTexts)
{
    // Without failed identifiers there is no message, even if error texts are passed in.
    EXPECT_EQ(deletionFailureMessage({}, {"ignored"}), std::nullopt);
    // With no text from the system, a general explanation takes its place. One identifier gives
    // "item"; two give "items", with the texts joined by a space in the order given.
    EXPECT_EQ(deletionFailureMessage({"a"}, {}), "1 Photos Library item could not be deleted. "
                                                 "These items may be in a shared/synced library or "
                                                 "otherwise restricted by Photos.");
    EXPECT_EQ(deletionFailureMessage({"a", "b"}, {"First.", "Second."}),
              "2 Photos Library items could not be deleted. The system reported: First. Second.");
}

} // namespace
} // namespace orvanta

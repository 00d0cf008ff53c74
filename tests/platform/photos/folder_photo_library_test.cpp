/*
 * Runs FolderPhotoLibrary on folders of real files. Most tests follow one path: the fixture writes
 * files, authorizes the folder and opens a library, and the fetched assets are compared with what
 * was written. The authorization has to come before the fetch, because a library without it
 * returns nothing. Two replaceable steps, the reading of a file and its move to the Trash, are
 * passed to open() where a test counts reads or makes a move fail. The stored catalogue and the
 * remembered permission live outside the library object, so opening the folder again stands for a
 * restart.
 */
#include "platform/photos/folder_photo_library.h"
#include "platform/photos/photo_authorization.h"
#include "platform/photos/photo_catalogue.h"
#include "support/photo_library_fixture.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace orvanta {
namespace {

using test::PhotoLibraryFolder;
using test::StillFields;

// Default options, with no sorting chosen. Tests that compare whole lists or count on which file
// is deleted first depend on the order this gives, which is by path.
const PhotoFetchOptions kLibraryOrder{};

// Two fetches joined, images before videos, so the result is not one list in path order when both
// kinds are present.
QList<PhotoAsset> allAssets(PhotoLibrary& library)
{
    return library.fetchAssets(PhotoAssetMediaType::image, kLibraryOrder) +
           library.fetchAssets(PhotoAssetMediaType::video, kLibraryOrder);
}

// Points into the caller's list, so it holds only while that list lives unchanged; nullptr when no
// asset has the path.
const PhotoAsset* assetAt(const QList<PhotoAsset>& assets, const QString& root,
                          const QString& relative)
{
    for (const PhotoAsset& a : assets)
        if (test::relativePathOf(a, root) == relative)
            return &a;
    return nullptr;
}

// Counts how many files the library reads.
struct CountingProbe {
    // Shared, because the library works with a copy of the probe: the copies count into the same
    // number, which the test reads through its own. It is atomic so that reads on several threads
    // are all counted.
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    PhotoFileFacts operator()(const QString& path, bool isVideo) const
    {
        ++*reads;
        // Hands over to the real reader, so counting does not change the assets.
        return probePhotoFile(path, isVideo);
    }
};

// Builds a moment in UTC, so that the expected dates do not depend on the machine's time zone.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

TEST(PhotosFolderLibrary, AssetsOfATreeWithTheirKindsDatesAndFlags)
{
    PhotoLibraryFolder folder;
    StillFields turned;
    // Written without a time zone; the library is expected to take it as UTC, hence the same
    // digits in the check below.
    turned.exif.dateTimeOriginal = QStringLiteral("2023:07:14 18:30:05");
    // Orientation 6 is a quarter turn, so width and height change places in the asset.
    turned.exif.orientation = 6;
    turned.exif.gps = test::GpsFix{48.5, QStringLiteral("S"), 2.25, QStringLiteral("W"), 35.0};
    folder.jpeg("2023/turned.jpg", turned);
    folder.jpeg("2023/undated.jpg");
    // With no date inside the picture, the file's modification time becomes the creation date, and
    // a flag on the asset says so.
    folder.setModified("2023/undated.jpg", utc(2020, 1, 2, 3, 4, 5));
    StillFields five;
    five.exifRating = 5;
    folder.jpeg("2023/exif5.jpg", five);
    StillFields xmp5;
    xmp5.xmpRating = 5;
    folder.jpeg("2023/xmp5.jpg", xmp5);
    StillFields four;
    four.exifRating = 4;
    four.xmpRating = 4;
    folder.jpeg("2023/rated4.jpg", four);
    folder.png("Screenshots/capture.png");
    folder.png("Desk/Screenshot 2024-01-01 at 10.00.00.png");
    folder.png("Desk/CleanShot 2024.png");
    folder.png("Desk/my_screen shot.png");
    // Left out: hidden folders and files, other files, links.
    folder.jpeg(".hidden/secret.jpg");
    // Hidden by its own name, in a folder that is otherwise read.
    folder.jpeg("2023/.dotted.jpg");
    folder.bytes("notes.txt");
    // If links were followed, this picture would appear a second time, and the folder link below
    // would repeat the whole "2023" folder.
    ASSERT_TRUE(QFile::link(folder.path("2023/exif5.jpg"), folder.path("link.jpg")));
    ASSERT_TRUE(QFile::link(folder.path("2023"), folder.path("loop")));
    folder.authorize();

    auto library = folder.open();
    const QList<PhotoAsset> assets = allAssets(*library);
    QStringList paths;
    for (const PhotoAsset& a : assets)
        paths.append(test::relativePathOf(a, folder.root()));
    // Checks order as well as content. Capitals sort before small letters, so "Desk/my_screen
    // shot.png" comes after "Desk/Screenshot…".
    EXPECT_EQ(paths, (QStringList{"2023/exif5.jpg", "2023/rated4.jpg", "2023/turned.jpg",
                                  "2023/undated.jpg", "2023/xmp5.jpg", "Desk/CleanShot 2024.png",
                                  "Desk/Screenshot 2024-01-01 at 10.00.00.png",
                                  "Desk/my_screen shot.png", "Screenshots/capture.png"}));

    // A UUID in capitals with a fixed ending, the form that photo library identifiers have on
    // Apple's platforms.
    const QRegularExpression idForm(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}/L0/001$"));
    for (const PhotoAsset& a : assets)
        EXPECT_TRUE(idForm.match(a.localIdentifier).hasMatch()) << a.localIdentifier.toStdString();

    const PhotoAsset* t = assetAt(assets, folder.root(), "2023/turned.jpg");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->mediaType, PhotoAssetMediaType::image);
    EXPECT_EQ(t->pixelWidth, 64); // 96 × 64 turned by a quarter
    EXPECT_EQ(t->pixelHeight, 96);
    EXPECT_EQ(t->creationDate, utc(2023, 7, 14, 18, 30, 5));
    EXPECT_FALSE(t->creationDateFromFileSystem);
    ASSERT_TRUE(t->location);
    // The picture stores 48.5 with "S" and 2.25 with "W"; south and west turn into negative
    // numbers.
    EXPECT_NEAR(t->location->latitude, -48.5, 1e-6);
    EXPECT_NEAR(t->location->longitude, -2.25, 1e-6);
    EXPECT_NEAR(t->location->altitude.value_or(0), 35.0, 1e-6);
    ASSERT_EQ(t->resources.size(), 1);
    EXPECT_EQ(t->resources[0].type, PhotoAssetResourceType::photo);
    EXPECT_EQ(t->resources[0].originalFilename, "turned.jpg");
    EXPECT_EQ(t->resources[0].fileSize, QFileInfo(folder.path("2023/turned.jpg")).size());
    EXPECT_EQ(t->modificationDate,
              QFileInfo(folder.path("2023/turned.jpg")).lastModified().toUTC());

    EXPECT_EQ(assetAt(assets, folder.root(), "2023/undated.jpg")->creationDate,
              utc(2020, 1, 2, 3, 4, 5));
    EXPECT_TRUE(assetAt(assets, folder.root(), "2023/undated.jpg")->creationDateFromFileSystem);

    EXPECT_TRUE(assetAt(assets, folder.root(), "2023/exif5.jpg")->isFavorite);
    EXPECT_TRUE(assetAt(assets, folder.root(), "2023/xmp5.jpg")->isFavorite);
    // Only a rating of 5 makes a favourite. This file has 4 in both places, and two fours must not
    // add up to one.
    EXPECT_FALSE(assetAt(assets, folder.root(), "2023/rated4.jpg")->isFavorite);
    EXPECT_FALSE(t->isFavorite);

    const auto isScreenshot = [&](const char* relative) {
        return assetAt(assets, folder.root(), relative)
            ->mediaSubtypes.testFlag(PhotoAssetMediaSubtype::photoScreenshot);
    };
    // The folder's name is enough here, since "capture.png" says nothing by itself. The next two
    // are recognised by their file names.
    EXPECT_TRUE(isScreenshot("Screenshots/capture.png"));
    EXPECT_TRUE(isScreenshot("Desk/Screenshot 2024-01-01 at 10.00.00.png"));
    EXPECT_TRUE(isScreenshot("Desk/CleanShot 2024.png"));
    // The words stand inside the name, not at its start, and the folder is an ordinary one.
    EXPECT_FALSE(isScreenshot("Desk/my_screen shot.png"));
    EXPECT_FALSE(isScreenshot("2023/turned.jpg"));
}

// Pairs by folder and stem, with seven movies and stills in "live" and one movie elsewhere. A
// paired movie becomes the still's second resource and is no longer an asset of its own.
TEST(PhotosFolderLibrary, AStillAndAMovOfOneStemFormALivePhoto)
{
    PhotoLibraryFolder folder;
    folder.jpeg("live/IMG_0001.JPG");
    folder.bytes("live/IMG_0001.mov", "movie");
    folder.jpeg("live/img_0002.jpg"); // the stem differs in case only
    folder.bytes("live/IMG_0002.MOV");
    folder.jpeg("live/IMG_0003.jpg"); // two movies: the exact stem wins, the other stays a video
    folder.bytes("live/img_0003.MOV");
    folder.bytes("live/IMG_0003.mov");
    folder.bytes("live/alone.mov");
    folder.bytes("other/IMG_0001.mov"); // another folder never pairs
    folder.authorize();

    // The library is a temporary and ends with this line; the list of assets stays valid without
    // it.
    const QList<PhotoAsset> assets = allAssets(*folder.open());
    const auto live = [&](const char* relative) {
        return assetAt(assets, folder.root(), relative);
    };
    ASSERT_TRUE(live("live/IMG_0001.JPG"));
    const PhotoAsset& first = *live("live/IMG_0001.JPG");
    EXPECT_TRUE(first.mediaSubtypes.testFlag(PhotoAssetMediaSubtype::photoLive));
    EXPECT_EQ(first.mediaType, PhotoAssetMediaType::image);
    ASSERT_EQ(first.resources.size(), 2);
    EXPECT_EQ(first.resources[1].type, PhotoAssetResourceType::pairedVideo);
    EXPECT_EQ(first.resources[1].originalFilename, "IMG_0001.mov");
    // The five bytes of "movie", so the size is that of the movie file and not of the still.
    EXPECT_EQ(first.resources[1].fileSize, 5);

    ASSERT_TRUE(live("live/img_0002.jpg"));
    // value(1) gives an empty resource when there is no second one, so a missing pair fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(live("live/img_0002.jpg")->resources.value(1).originalFilename, "IMG_0002.MOV");
    ASSERT_TRUE(live("live/IMG_0003.jpg"));
    EXPECT_EQ(live("live/IMG_0003.jpg")->resources.value(1).originalFilename, "IMG_0003.mov");

    // The movies left without a still: one lost to the exact stem, one has no partner, one is in
    // another folder.
    for (const char* video : {"live/img_0003.MOV", "live/alone.mov", "other/IMG_0001.mov"}) {
        ASSERT_TRUE(live(video)) << video;
        EXPECT_EQ(live(video)->mediaType, PhotoAssetMediaType::video) << video;
        EXPECT_EQ(live(video)->resources.value(0).type, PhotoAssetResourceType::video);
    }
    EXPECT_FALSE(live("live/IMG_0001.mov"));
    EXPECT_FALSE(live("live/IMG_0002.MOV"));
    // Three live photos and three videos, out of nine files: each paired movie is counted within
    // its still.
    EXPECT_EQ(assets.size(), 6);
}

TEST(PhotosFolderLibrary, VideosCarryTheirContainerFacts)
{
    if (!test::ffmpegAvailable())
        GTEST_SKIP() << "ffmpeg is not installed";
    PhotoLibraryFolder folder;
    test::VideoFields fields;
    fields.width = 64;
    fields.height = 48;
    fields.seconds = 1.0;
    fields.rotationDegrees = 90;
    fields.creationTime = utc(2022, 5, 6, 7, 8, 9);
    fields.iso6709Location = QStringLiteral("+48.8584+002.2945/");
    folder.video("clips/clip.mp4", fields);
    folder.authorize();

    const QList<PhotoAsset> videos =
        folder.open()->fetchAssets(PhotoAssetMediaType::video, kLibraryOrder);
    ASSERT_EQ(videos.size(), 1);
    const PhotoAsset& v = videos.first();
    // The length depends on how the frames fall, so a tenth of a second is allowed.
    EXPECT_NEAR(v.duration, 1.0, 0.1);
    // Stored as 64 × 48; the rotation of 90 degrees swaps the sides.
    EXPECT_EQ(v.pixelWidth, 48); // shown turned
    EXPECT_EQ(v.pixelHeight, 64);
    EXPECT_EQ(v.creationDate, utc(2022, 5, 6, 7, 8, 9));
    // The date comes from the container, so the fallback to the file's own time must not be
    // marked.
    EXPECT_FALSE(v.creationDateFromFileSystem);
    ASSERT_TRUE(v.location);
    // The first signed number of the location text is the latitude, the second the longitude.
    EXPECT_NEAR(v.location->latitude, 48.8584, 1e-6);
    EXPECT_NEAR(v.location->longitude, 2.2945, 1e-6);
}

TEST(PhotosFolderLibrary, IdentifiersSurviveARestartAndOnlyChangedFilesAreReadAgain)
{
    PhotoLibraryFolder folder;
    folder.jpeg("a/one.jpg");
    folder.jpeg("a/two.jpg");
    folder.jpeg("b/three.jpg");
    folder.authorize();

    // No catalogue exists yet, so this first library has to read the three files. Each opening
    // gets its own probe and thus its own count.
    CountingProbe firstProbe;
    const QList<PhotoAsset> before = allAssets(*folder.open(firstProbe));
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(*firstProbe.reads, 3);

    CountingProbe probe;
    auto restarted = folder.open(probe);
    const QList<PhotoAsset> after = allAssets(*restarted);
    // Compares whole assets, identifiers included, so a restart may not change anything about
    // them.
    EXPECT_EQ(after, before);
    EXPECT_EQ(*probe.reads, 0); // the stored catalogue serves an unchanged folder

    // A file rewritten on disk keeps its identifier and shows its new content.
    StillFields bigger;
    bigger.size = QSize(120, 80);
    folder.jpeg("a/one.jpg", bigger);
    // Gives the rewritten file a known time, which differs from the recorded one and is checked in
    // the asset below.
    folder.setModified("a/one.jpg", utc(2021, 3, 4));
    const QString oneID = test::identifierOf(before, folder.root(), "a/one.jpg");
    // Uses the library that is already open: a fetch by identifier has to notice the change on
    // disk without a restart, and reads only that one file again.
    const QList<PhotoAsset> byID = restarted->fetchAssets(QStringList{oneID}, kLibraryOrder);
    ASSERT_EQ(byID.size(), 1);
    EXPECT_EQ(byID[0].pixelWidth, 120);
    EXPECT_EQ(byID[0].modificationDate, utc(2021, 3, 4));
    EXPECT_EQ(*probe.reads, 1);

    // A removed file is gone, by identifier and from the whole library.
    const QString twoID = test::identifierOf(before, folder.root(), "a/two.jpg");
    ASSERT_TRUE(QFile::remove(folder.path("a/two.jpg")));
    // Asks for a missing and an existing asset together. The missing one is left out and the other
    // is still returned.
    EXPECT_TRUE(restarted->fetchAssets(QStringList{twoID, oneID}, kLibraryOrder).size() == 1);
    EXPECT_EQ(allAssets(*restarted).size(), 2);
    // The count is still that of the rewritten file: finding out that a file is gone takes no
    // reading.
    EXPECT_EQ(*probe.reads, 1);

    // A damaged catalogue is rebuilt from the folder with the same identifiers.
    QFile store(FolderPhotoLibrary::defaultCataloguePath(folder.root()));
    // Replaces the stored catalogue with text, so the library opened next cannot use it.
    ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    store.write("not a catalogue");
    store.close();
    const QList<PhotoAsset> rebuilt = allAssets(*folder.open());
    ASSERT_EQ(rebuilt.size(), 2);
    // The catalogue was lost, so the same identifier cannot have come from it: it has to be one
    // that can be worked out again from the folder.
    EXPECT_EQ(test::identifierOf(rebuilt, folder.root(), "a/one.jpg"), oneID);
}

TEST(PhotosFolderLibrary, FoldersAreAlbumsAndSmartAlbumsGatherByKind)
{
    PhotoLibraryFolder folder;
    StillFields favourite;
    favourite.exifRating = 5;
    folder.jpeg("Trips/Rome/fav.jpg", favourite);
    folder.jpeg("Trips/Rome/IMG_1.jpg");
    folder.bytes("Trips/Rome/IMG_1.mov");
    folder.bytes("Trips/clip.mp4");
    folder.png("Screenshots/shot.png");
    folder.jpeg("loose.jpg"); // in the library folder itself: no album
    folder.authorize();
    auto library = folder.open();

    const QList<PhotoAssetCollection> albums =
        library->fetchAssetCollections(PhotoAssetCollectionType::album);
    QStringList titles;
    for (const auto& album : albums)
        titles.append(album.localizedTitle.value_or(QString()));
    // In the order of the folders' paths: "Screenshots", "Trips", "Trips/Rome". A title is only
    // the last part, and the subscripts below rely on this order.
    EXPECT_EQ(titles, (QStringList{"Screenshots", "Trips", "Rome"}));
    const QList<PhotoAsset> rome = library->fetchAssets(albums[2], kLibraryOrder);
    // The favourite and the live photo; the movie of IMG_1 is part of its still and is not
    // counted.
    EXPECT_EQ(rome.size(), 2);
    EXPECT_EQ(library->fetchAssetCollections(QStringList{albums[1].localIdentifier}),
              QList{albums[1]});

    // Counts the assets of a smart album. The -1 keeps an album that was not offered apart from
    // one that is empty, which gives 0.
    const auto count = [&](PhotoAssetCollectionSubtype subtype) {
        for (const auto& smart :
             library->fetchAssetCollections(PhotoAssetCollectionType::smartAlbum))
            if (smart.subtype == subtype)
                return library->fetchAssets(smart, kLibraryOrder).size();
        return qsizetype(-1);
    };
    EXPECT_EQ(count(PhotoAssetCollectionSubtype::smartAlbumFavorites), 1);
    // Only "clip.mp4": the movie paired with IMG_1 is not a video here either.
    EXPECT_EQ(count(PhotoAssetCollectionSubtype::smartAlbumVideos), 1);
    EXPECT_EQ(count(PhotoAssetCollectionSubtype::smartAlbumScreenshots), 1);
    EXPECT_EQ(count(PhotoAssetCollectionSubtype::smartAlbumLivePhotos), 1);
    // The five assets are two stills in Rome, the clip, the screenshot and the loose picture,
    // which is in no album but does count here.
    EXPECT_EQ(count(PhotoAssetCollectionSubtype::smartAlbumRecentlyAdded),
              5); // all written just now
}

TEST(PhotosFolderLibrary, AccessIsAskedOnceAndRemembered)
{
    PhotoLibraryFolder folder;
    folder.jpeg("one.jpg");
    // Opened without authorize(), unlike in the other tests, so the permission is still open.
    auto library = folder.open();
    EXPECT_EQ(library->authorizationStatus(), PhotoAuthorizationStatus::notDetermined);
    EXPECT_TRUE(library->fetchAssets(PhotoAssetMediaType::image, kLibraryOrder).isEmpty());

    {
        // The number is the position of the button pressed: 0 is "Don't Allow", 1 is "Allow", in
        // the order checked below.
        test::ScriptedDialogs dialogs(0); // "Don't Allow"
        std::optional<PhotoAuthorizationStatus> answer;
        // With scripted dialogs the answer arrives before the call returns, so it can be checked
        // on the next line.
        library->requestAuthorization([&](PhotoAuthorizationStatus s) { answer = s; });
        EXPECT_EQ(answer, PhotoAuthorizationStatus::denied);
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.questions[0].text,
                  "Allow Orvanta to access the photos in " + folder.root() + "?");
        EXPECT_EQ(dialogs.questions[0].buttons, (QStringList{"Don't Allow", "Allow"}));
        library->requestAuthorization([&](PhotoAuthorizationStatus s) { answer = s; });
        EXPECT_EQ(dialogs.questions.size(), 1); // remembered: not asked again
    }
    // A new library object on the same folder knows the refusal, so it is stored outside the first
    // object.
    EXPECT_EQ(folder.open()->authorizationStatus(), PhotoAuthorizationStatus::denied);
    EXPECT_TRUE(library->fetchAssets(PhotoAssetMediaType::image, kLibraryOrder).isEmpty());

    // Another folder is asked about anew; Allow opens it.
    PhotoLibraryFolder other(QDir::tempPath() + "/" + QFileInfo(folder.root()).dir().dirName() +
                             "-other");
    other.jpeg("two.jpg");
    auto otherLibrary = other.open();
    EXPECT_EQ(otherLibrary->authorizationStatus(), PhotoAuthorizationStatus::notDetermined);
    // The earlier script ended with its block, so this one answers the questions from here on,
    // with "Allow".
    test::ScriptedDialogs allow(1);
    std::optional<PhotoAuthorizationStatus> answer;
    otherLibrary->requestAuthorization([&](PhotoAuthorizationStatus s) { answer = s; });
    EXPECT_EQ(answer, PhotoAuthorizationStatus::authorized);
    EXPECT_EQ(otherLibrary->fetchAssets(PhotoAssetMediaType::image, kLibraryOrder).size(), 1);
    // Takes away the second folder, which was given a path of its own outside the first.
    QDir(other.root()).removeRecursively();

    // A library folder that does not exist is restricted, without asking.
    auto missing = std::make_shared<FolderPhotoLibrary>(folder.root() + "/nowhere");
    // The variable still holds "authorized" from the folder before, so "restricted" shows that
    // this call did answer.
    missing->requestAuthorization([&](PhotoAuthorizationStatus s) { answer = s; });
    EXPECT_EQ(answer, PhotoAuthorizationStatus::restricted);
    // Still the one question about the other folder: a missing folder does not lead to a dialog.
    EXPECT_EQ(allow.questions.size(), 1);
}

// Where a file of this name ends up under the desktop Trash convention: the "files" folder of the
// Trash in the user's data directory. Only the name counts, not the folder the file came from.
QString trashedCopy(const QString& name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/" +
           name;
}

TEST(PhotosFolderLibrary, DeletingMovesEveryFileOfTheAssetToTheTrash)
{
    PhotoLibraryFolder folder;
    folder.jpeg("live/IMG_7.jpg");
    folder.bytes("live/IMG_7.mov", "movie");
    folder.jpeg("live/kept.jpg");
    folder.authorize();
    auto library = folder.open();
    const QList<PhotoAsset> assets = allAssets(*library);
    // Copied out of the list, since the asset is still needed after its files are gone.
    const PhotoAsset live = *assetAt(assets, folder.root(), "live/IMG_7.jpg");

    ASSERT_TRUE(library->deleteAssets({live}));
    EXPECT_FALSE(QFileInfo::exists(folder.path("live/IMG_7.jpg")));
    // The caller passed one asset; its paired movie has to go with the still, or it would come
    // back as a video of its own.
    EXPECT_FALSE(QFileInfo::exists(folder.path("live/IMG_7.mov")));
    EXPECT_TRUE(QFileInfo::exists(trashedCopy("IMG_7.jpg")));
    EXPECT_TRUE(QFileInfo::exists(trashedCopy("IMG_7.mov")));
    EXPECT_TRUE(library->fetchAssets(QStringList{live.localIdentifier}, kLibraryOrder).isEmpty());
    // Only "kept.jpg" is left, so the movie has not turned into an asset.
    EXPECT_EQ(allAssets(*library).size(), 1);

    // An album whose last asset went is gone too.
    ASSERT_TRUE(library->deleteAssets(allAssets(*library)));
    // Albums are made from the folders' assets: the folder itself may remain on disk, but without
    // assets it is no album.
    EXPECT_TRUE(library->fetchAssetCollections(PhotoAssetCollectionType::album).isEmpty());
}

TEST(PhotosFolderLibrary, DeletionRefusesChangedFilesAndStopsAtATrashFailure)
{
    PhotoLibraryFolder folder;
    folder.jpeg("a.jpg");
    folder.jpeg("b.jpg");
    folder.jpeg("c.jpg");
    folder.authorize();
    // Declared before the library, because the function passed to open() refers to it and the
    // library is destroyed first.
    QStringList trashed;
    auto library =
        folder.open(probePhotoFile, [&](const QString& path) -> std::expected<void, QString> {
            // Fails for one file only, the middle one in library order, so that there is one
            // before it and one after it.
            if (path.endsWith("b.jpg"))
                return std::unexpected(QStringLiteral("the disk said no"));
            trashed.append(QFileInfo(path).fileName());
            return FolderPhotoLibrary::moveFileToTrash(path);
        });
    const QList<PhotoAsset> assets = allAssets(*library);
    ASSERT_EQ(assets.size(), 3);

    // Changed since it was fetched: nothing at all is moved.
    folder.setModified("c.jpg", utc(2019, 1, 1));
    // The changed file is the last of the three, so an empty list of moved files shows that the
    // check of all three comes before the first move.
    const auto changed = library->deleteAssets(assets);
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().domain, FolderPhotoLibrary::kErrorDomain);
    EXPECT_EQ(changed.error().code, FolderPhotoLibrary::fileChanged);
    EXPECT_TRUE(changed.error().localizedDescription.contains("c.jpg"));
    EXPECT_TRUE(trashed.isEmpty());

    // A file that cannot be trashed ends the change; what came before it is gone.
    const QList<PhotoAsset> fresh = allAssets(*library);
    // Uses newly fetched assets, which carry the new time of "c.jpg". With the old ones the
    // deletion would be refused as above and never reach the Trash.
    const auto refused = library->deleteAssets(fresh);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, FolderPhotoLibrary::trashFailed);
    // The text returned by the move function is carried on to the user's message.
    EXPECT_EQ(refused.error().localizedDescription,
              "\u201Cb.jpg\u201D could not be moved to the Trash: the disk said no");
    // "a.jpg" had been moved before the failure and is not brought back; "c.jpg" was not tried.
    EXPECT_EQ(trashed, QStringList{"a.jpg"});
    EXPECT_TRUE(QFileInfo::exists(folder.path("b.jpg")));
    EXPECT_TRUE(QFileInfo::exists(folder.path("c.jpg")));
    // The library has taken note of the part that succeeded: "a.jpg" is no longer listed.
    EXPECT_EQ(allAssets(*library).size(), 2);
}

TEST(PhotosFolderLibrary, DeletionTakesOnlyTheFilesAsTheyWereFetched)
{
    PhotoLibraryFolder folder;
    for (const char* name : {"grown.jpg", "replaced.jpg", "kept.jpg"})
        folder.jpeg(QString::fromLatin1(name));
    // Lies beside the library folder, not in it, since the text is added to the folder's own name.
    const QString outside = folder.root() + "-outside.jpg";
    ASSERT_TRUE(test::writeBytes(outside, "not in the library"));
    folder.authorize();
    QStringList trashed;
    auto library =
        folder.open(probePhotoFile, [&](const QString& path) -> std::expected<void, QString> {
            // Notes the whole path of each file handed to the Trash, so that a refusal can be
            // shown to have touched nothing.
            trashed.append(path);
            return FolderPhotoLibrary::moveFileToTrash(path);
        });
    const QList<PhotoAsset> seen = allAssets(*library);
    const PhotoAsset grown = *assetAt(seen, folder.root(), "grown.jpg");
    const PhotoAsset replaced = *assetAt(seen, folder.root(), "replaced.jpg");
    folder.grow("grown.jpg");
    // The rewrite must fall in a later moment than the first write.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Size and modification time are the same as before, so these two alone cannot reveal the
    // change; the recorded stamp has to hold more than that.
    folder.replaceKeepingSizeAndTime("replaced.jpg");
    // Fetching again now would see the new files; deletion is held to what was fetched then.
    allAssets(*library);

    PhotoAsset escaping = *assetAt(seen, folder.root(), "kept.jpg");
    // Leads out of the library with "..", to a file that does exist.
    escaping.resources[0].relativePath = "../" + QFileInfo(outside).fileName();
    // The stamp is the outside file's real one, so the comparison of stamps would succeed and the
    // refusal must come from the location.
    escaping.resources[0].stamp = PhotoCatalogue::statFile(outside)->stamp();
    PhotoAsset unrecorded = escaping;
    // An asset without files gives the check nothing to look at. It must be refused, not passed as
    // if nothing were wrong.
    unrecorded.resources.clear();

    const struct {
        const char* name;
        PhotoAsset asset;
        QString reason;
    } cases[] = {
        {"grown", grown, "\u201Cgrown.jpg\u201D changed on disk after it was read."},
        {"replaced", replaced, "\u201Creplaced.jpg\u201D changed on disk after it was read."},
        {"outside", escaping, "\u201Ckept.jpg\u201D is not in the library."},
        {"without files", unrecorded, "could not be checked against the library."},
    };
    // One asset at a time, so that each refusal has its own reason and is not hidden by an earlier
    // one.
    for (const auto& c : cases) {
        const auto result = library->deleteAssets({c.asset});
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().code, FolderPhotoLibrary::fileChanged) << c.name;
        // Compared by the end of the message, where the reason stands; whatever text comes before
        // it is left open.
        EXPECT_TRUE(result.error().localizedDescription.endsWith(c.reason))
            << c.name << ": " << result.error().localizedDescription.toStdString();
    }
    EXPECT_TRUE(trashed.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(allAssets(*library).size(), 3);
    // The same file, fetched again, can be deleted: the refusal was tied to the outdated asset and
    // not to the file. The temporary list lasts until the asset has been copied out of it.
    ASSERT_TRUE(library->deleteAssets({*assetAt(allAssets(*library), folder.root(), "grown.jpg")}));
    // One path in all: the four refused deletions added nothing to the list.
    EXPECT_EQ(trashed, QStringList{folder.path("grown.jpg")});
}

} // namespace
} // namespace orvanta

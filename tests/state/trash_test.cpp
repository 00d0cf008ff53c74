/*
 * Drives the move of marked photos to the Trash from listing to report. A test writes files or
 * scripts a library, lists the photos in a state, and often changes the disk behind the list's
 * back before it awaits the move. What it checks is the shared outcome: the count returned, the
 * photos still listed, the error text, the refusals and the history entry. File photos go to a
 * trash service and photos with an asset to the library, and both are normally doubles that record
 * what they were asked. Tests about real files on disk use the desktop's Trash instead.
 */
#include "state/app_state.h"

#include "comparison/auto_mark_engine.h"
#include "sources/hashing_service.h"
#include "sources/photo_item_from_asset.h"
#include "sources/photo_item_from_file.h"
#include "state_fakes.h"
#include "state_fixtures.h"
#include "support/file_tree.h"
#include "support/fixtures.h"
#include "support/photo_library_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace orvanta {
namespace {

using test::FakeTrash;
using test::idsOf;
using test::ScriptedLibrary;

// A photo of a real file, as the importer lists it: its size and modification time.
PhotoItem fileItem(const QString& id, const QString& path, bool marked = true)
{
    // The size and time are read at the moment of the call, so a test has to build the item before
    // it alters the file. The item gets neither a file stamp nor a content hash, which leaves size
    // and time as the listed facts to compare with later.
    const QFileInfo info(path);
    PhotoItem item;
    item.id = id;
    item.fileURL = QUrl::fromLocalFile(path);
    item.fileSize = info.size();
    item.modificationDate = info.lastModified().toUTC();
    item.mediaType = PhotoItem::MediaType::image;
    item.isMarked = marked;
    return item;
}

// The id doubles as the asset identifier, so one name serves for the photo list and for the
// library's own sets. Two of these at the default size free 200 bytes.
PhotoItem libraryItem(const QString& id, std::int64_t size = 100)
{
    PhotoItem item = test::libraryPhoto(id);
    item.assetIdentifier = id;
    item.fileSize = size;
    item.isMarked = true;
    return item;
}

// A state over an empty mount table, with a scripted library and, unless the test uses the
// desktop's Trash, a recording one.
struct TrashFixture {
    explicit TrashFixture(bool systemTrash = false)
    {
        // The capture copies the shared pointer and not the fixture's address, so each service
        // made later works on the same scripted library the test configures through the fixture.
        state.setPhotoLibraryServiceFactory(
            [library = library] { return std::make_shared<PhotoLibraryService>(library); });
        // When this is skipped the state keeps its own service, and the files really land in the
        // Trash folder under the data location.
        if (!systemTrash)
            state.setTrashService(trash);
    }
    // Waits for the move to end and gives the number of photos removed, so the state can be read
    // right after it. Tests that look at the state during a move call the state directly.
    int trashMarked() { return test::awaitResult(state.trashMarked()); }

    // Trash and library are built before the state and outlive it, since members are destroyed in
    // reverse order.
    std::shared_ptr<FakeTrash> trash = std::make_shared<FakeTrash>();
    std::shared_ptr<ScriptedLibrary> library = std::make_shared<ScriptedLibrary>();
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    test::FileTree tree;
};

// The second photo is listed but unmarked, which shows that the mark and not the listing decides
// what goes.
TEST(TrashMarked, MovesAMarkedFileIntoTheDesktopTrashAndRecordsIt)
{
    TrashFixture f(/*systemTrash=*/true);
    const QString path = f.tree.file("pics/IMG_1.JPG", "twelve bytes");
    const QString kept = f.tree.file("pics/IMG_2.JPG", "other");
    f.state.addPhotos({fileItem("a", path), fileItem("b", kept, false)});
    // Created before the move so that it sees both changes: one to true when the move starts and
    // one to false when it ends, hence the count of 2 below.
    test::EmitCounter trashing(&f.state, &AppState::isTrashingChanged);

    QFuture<int> future = f.state.trashMarked();
    // The flag is already set when the call returns, before anything has been awaited.
    EXPECT_TRUE(f.state.isTrashing());
    EXPECT_EQ(test::awaitResult(future), 1);
    EXPECT_FALSE(f.state.isTrashing());
    EXPECT_EQ(trashing.count(), 2);

    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(trash + "/files/IMG_1.JPG"));
    QFile info(trash + "/info/IMG_1.JPG.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    // The Trash format percent-encodes this path, so the plain comparison holds as long as the
    // temporary folder's name needs no escaping.
    EXPECT_TRUE(info.readAll().contains("Path=" + QFile::encodeName(path)));
    EXPECT_TRUE(QFile::exists(kept));

    EXPECT_EQ(idsOf(f.state.photos()), QStringList{"b"});
    EXPECT_FALSE(f.state.lastTrashError());
    ASSERT_EQ(f.state.cleanupHistory().size(), 1);
    const CleanupResult& entry = f.state.cleanupHistory().first();
    EXPECT_EQ(entry.details, "Trashed 1 photos");
    EXPECT_EQ(entry.category, CleanupCategory::duplicates);
    EXPECT_EQ(entry.itemsRemoved, 1);
    // The text written to the file, "twelve bytes", is 12 characters long, and the kept file adds
    // nothing.
    EXPECT_EQ(entry.spaceFreed, 12);
    EXPECT_EQ(entry.id.size(), 36);
    EXPECT_TRUE(QFile::exists(f.state.cleanupHistoryURL().toLocalFile()));
}

// Each row sets up one mix of successes and failures and states the whole outcome. In the row with
// access denied, f1 goes and frees 5 bytes while f2 is refused and L1 stays. The error is then the
// access text alone, without a count for the refused file.
TEST(TrashMarked, ReportsWhatFailedAndRemovesWhatSucceeded)
{
    const QString deniedText =
        QStringLiteral("Orvanta does not currently have read/write access to Photos.");
    struct Case {
        const char* name;
        QStringList files;        // file items f1, f2, … in this order
        QStringList refusedFiles; // of those, the ones the Trash refuses
        QStringList assets;       // library items (id = asset identifier)
        QStringList inLibrary;    // assets the library still has
        // Maps an asset to the message the library gives for it. Both items fail with "Locked",
        // yet the expected text quotes the message once.
        QHash<QString, QString> failing;
        bool denied = false;
        // Empty when the run is expected to report no error.
        std::optional<QString> error;
        // Written in sorted order because the test sorts the ids it finds. Capitals sort first, so
        // L1 stands before f2.
        QStringList remaining;
        int removed = 0;
        // A file counts 5 bytes, the length of "bytes", and a library item 100. The vanished asset
        // L1 still counts, which makes 200 for the last row.
        std::int64_t spaceFreed = 0;
    } cases[] = {
        {"one file refused",
         {"f1"},
         {"f1"},
         {},
         {},
         {},
         false,
         "1 file could not be moved to Trash.",
         {"f1"},
         0,
         0},
        {"two of three files refused",
         {"f1", "f2", "f3"},
         {"f2", "f3"},
         {},
         {},
         {},
         false,
         "2 files could not be moved to Trash.",
         {"f2", "f3"},
         1,
         5},
        {"two library items failing",
         {},
         {},
         {"L1", "L2"},
         {"L1", "L2"},
         {{"L1", "Locked"}, {"L2", "Locked"}},
         false,
         "2 Photos Library items could not be deleted. The system reported: Locked",
         {"L1", "L2"},
         0,
         0},
        {"access denied, files still go",
         {"f1", "f2"},
         {"f2"},
         {"L1"},
         {"L1"},
         {},
         true,
         deniedText,
         {"L1", "f2"},
         1,
         5},
        {"an asset no longer in the library counts as removed",
         {},
         {},
         {"L1", "L2"},
         {"L2"},
         {},
         false,
         std::nullopt,
         {},
         2,
         200},
    };
    // A new fixture for each row keeps refusals and library contents from leaking into the next
    // one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrashFixture f;
        PhotoList list;
        for (const QString& id : c.assets)
            list.append(libraryItem(id));
        for (const QString& id : c.files) {
            const QString path = f.tree.file(id + ".jpg", "bytes");
            list.append(fileItem(id, path));
            // The fake refuses by path and not by photo id.
            if (c.refusedFiles.contains(id))
                f.trash->refused.insert(path);
        }
        f.library->assets = QSet<QString>(c.inLibrary.cbegin(), c.inLibrary.cend());
        f.library->failing = c.failing;
        if (c.denied)
            f.library->status = PhotoAuthorizationStatus::denied;
        f.state.setPhotos(list);
        // The cases share one data folder, and with it the history file.
        const qsizetype entriesBefore = f.state.cleanupHistory().size();

        EXPECT_EQ(f.trashMarked(), c.removed);
        EXPECT_EQ(f.state.lastTrashError(), c.error);
        QStringList remaining = idsOf(f.state.photos());
        remaining.sort();
        EXPECT_EQ(remaining, c.remaining);
        // A run that removed something adds a single entry however many photos went, and a run
        // that removed nothing adds none.
        EXPECT_EQ(f.state.cleanupHistory().size() - entriesBefore, c.removed > 0 ? 1 : 0);
        // Without this condition the first entry would belong to an earlier row, or there would be
        // none to read.
        if (c.removed > 0) {
            EXPECT_EQ(f.state.cleanupHistory().first().spaceFreed, c.spaceFreed);
        }
    }
}

// The first photo has both an asset and a file, and the asset decides the route: the library
// deletes it and the trash service is not asked about the file. The second is marked but has
// nothing that could be moved, so it stays listed and raises no error.
TEST(TrashMarked, ItemsWithAnAssetGoThroughTheLibraryAndItemsWithNeitherStay)
{
    TrashFixture f;
    const QString path = f.tree.file("a.jpg");
    PhotoItem both = libraryItem("L1");
    both.fileURL = QUrl::fromLocalFile(path);
    PhotoItem neither = test::photo({.id = "n", .marked = true});
    f.library->assets = {"L1"};
    f.state.setPhotos({both, neither});

    EXPECT_EQ(f.trashMarked(), 1);
    EXPECT_EQ(f.library->deleted, QStringList{"L1"});
    EXPECT_TRUE(f.trash->asked.isEmpty());
    EXPECT_EQ(idsOf(f.state.photos()), QStringList{"n"});
    EXPECT_FALSE(f.state.lastTrashError());
}

// Photo c sits in both groups and is marked in each, yet it must be asked for once. Photo b is
// locked, so it must not be asked for at all.
TEST(TrashMarked, NeverTrashesAPhotoLockedInTheListNorOneTwice)
{
    TrashFixture f;
    // Sizes pick the best photo of each group: a in (a, b, c), e in (c, d, e).
    PhotoList list;
    for (const auto& [id, bytes] :
         {std::pair{"a", "aaaaa"}, std::pair{"b", "b"}, std::pair{"c", "cc"}, std::pair{"d", "d"},
          std::pair{"e", "eeeeee"}})
        list.append(fileItem(id, f.tree.file(QString(id) + ".jpg", bytes), false));
    f.state.addPhotos(list);
    const PhotoList& listed = f.state.photos();
    // The first slice is a, b, c and the second, from index 2 on, is c, d, e. That overlap is what
    // makes c a candidate twice.
    f.state.setGroups({test::groupOf("g1", listed.mid(0, 3)), test::groupOf("g2", listed.mid(2))});
    // Locked in the list: the groups' copies carry the lock, so Auto Mark leaves b alone.
    f.state.modifyPhotoAt(1, [](PhotoItem& item) { item.isLocked = true; });
    f.state.modifyGroups(
        [&](GroupList& groups) { AutoMarkEngine::applyRules(groups, f.state.autoMarkRules()); });
    ASSERT_FALSE(f.state.groups()[0].photos[1].isMarked) << "the copy of b is locked";

    // With a at 5 bytes the best of the first group and e at 6 the best of the second, the rules
    // mark c and d. The result is 2 and not 3, although c was marked twice.
    EXPECT_EQ(f.trashMarked(), 2);
    QStringList asked = f.trash->asked;
    // Sorted because the order of the requests is not what is being tested.
    asked.sort();
    EXPECT_EQ(asked, (QStringList{f.tree.path("c.jpg"), f.tree.path("d.jpg")}));
    EXPECT_EQ(idsOf(f.state.photos()), (QStringList{"a", "b", "e"}));
}

// One file differs in size and the other in time alone, so a check that looked at just one of the
// two would let a changed file go.
TEST(TrashMarked, LeavesAFileThatChangedSinceItWasListed)
{
    TrashFixture f(/*systemTrash=*/true);
    const QString grown = f.tree.file("grown.jpg", "x");
    const QString touched = f.tree.file("touched.jpg", "x");
    f.state.addPhotos({fileItem("grown", grown), fileItem("touched", touched)});
    {
        // The inner block closes the file, which flushes the added bytes to disk before the move
        // looks at it. The size goes from 1 byte to 5.
        QFile file(grown);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("more");
    }
    {
        QFile file(touched);
        // Opened for reading and writing because write-only mode would truncate the file and
        // change its size as well.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The time moves an hour back, so being older than listed counts as a change just as being
        // newer would.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
    }

    EXPECT_EQ(f.trashMarked(), 0);
    EXPECT_EQ(f.state.lastTrashError(), "2 files could not be moved to Trash.");
    EXPECT_TRUE(QFile::exists(grown));
    EXPECT_TRUE(QFile::exists(touched));
    EXPECT_EQ(f.state.photos().size(), 2);
    EXPECT_TRUE(f.state.cleanupHistory().isEmpty());
}

// A file that cannot be opened gives an empty array, the same as an empty file. Comparing with
// expected text therefore fails for a missing file too.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes written over a file in place, with its modification time put back.
void rewriteKeepingSizeAndTime(const QString& path)
{
    // The assertions here leave this helper but not the test that called it. The caller carries on
    // with the failure recorded.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    {
        QFile file(path);
        // Read and write mode keeps the same file and does not truncate it, so the new bytes land
        // over the old ones and the length never changes.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(QByteArray(before.st_size, 'w')), before.st_size);
    }
    // Access time comes first and modification time second, both with their nanoseconds, so even
    // an exact comparison finds the old time. The block above has closed the file by now; a later
    // flush would move the time again. The change time cannot be put back this way and still gives
    // the rewrite away.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Another file of the same size and modification time renamed over it.
void replaceKeepingSizeAndTime(const QString& path)
{
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // The replacement is prepared beside the target, so the rename stays within one file system
    // and swaps it in one step.
    const QString other = path + ".new";
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(before.st_size, 'r')), before.st_size);
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
    // The name now leads to a different file with its own inode. Renaming leaves the modification
    // time set above as it was.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
              0);
}

// Size and modification time say nothing here, so the refusal has to come from the recorded file
// stamp. The untouched third file is the control: it still goes, which shows that stamped files
// are not refused wholesale.
TEST(TrashMarked, LeavesAFileRewrittenOrReplacedWithItsSizeAndTimeKept)
{
    TrashFixture f(/*systemTrash=*/true);
    PhotoList list;
    for (const char* name : {"rewritten.jpg", "replaced.jpg", "same.jpg"}) {
        auto item = PhotoItemFromFile::load(QUrl::fromLocalFile(f.tree.file(name, "four")));
        // The stamp must be present, or the test would not be exercising the comparison it is
        // about. This is why the photos come from the loader and not from the plain helper above.
        ASSERT_TRUE(item && item->fileStamp);
        item->isMarked = true;
        list.append(*item);
    }
    f.state.addPhotos(list);
    // The change time moves on a clock tick, which may be a few milliseconds long.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    rewriteKeepingSizeAndTime(f.tree.path("rewritten.jpg"));
    replaceKeepingSizeAndTime(f.tree.path("replaced.jpg"));

    EXPECT_EQ(f.trashMarked(), 1);
    EXPECT_EQ(f.state.lastTrashError(), "2 files could not be moved to Trash.");
    // Finding the new bytes in place proves that the altered files stayed and that the helpers did
    // change them.
    EXPECT_EQ(contentsOf(f.tree.path("rewritten.jpg")), "wwww");
    EXPECT_EQ(contentsOf(f.tree.path("replaced.jpg")), "rrrr");
    EXPECT_FALSE(QFileInfo::exists(f.tree.path("same.jpg")));
    // The loader chose the ids, so the photos are recognised by file name.
    QStringList names;
    for (const PhotoItem& item : f.state.photos())
        names.append(item.fileName);
    EXPECT_EQ(names, (QStringList{"rewritten.jpg", "replaced.jpg"}));
}

// Runs against a real library folder. Four files make three photos, because the second picture and
// its movie form one. The first photo grows and the second has its movie grow, so both stay and
// only the third goes.
TEST(TrashMarked, LibraryPhotosGoOnlyAsTheyWereReviewed)
{
    test::PhotoLibraryFolder folder;
    folder.jpeg("IMG_1.jpg");
    folder.jpeg("IMG_2.jpg");
    folder.bytes("IMG_2.mov", "movie");
    folder.jpeg("IMG_3.jpg");
    folder.authorize();
    TrashFixture f;
    const auto library = folder.open();
    // Replaces the factory set by the fixture, so that the move works on the same folder the
    // photos were listed from.
    f.state.setPhotoLibraryServiceFactory([library] {
        return std::make_shared<PhotoLibraryService>(
            library, std::make_shared<test::ScriptedImageManager>());
    });
    PhotoList reviewed;
    for (const PhotoAsset& asset : PhotoLibraryService(library).fetchAllAssets()) {
        PhotoItem item = photoItemFromAsset(asset);
        item.isMarked = true;
        reviewed.append(item);
    }
    ASSERT_EQ(reviewed.size(), 3);
    f.state.setPhotos(reviewed);
    // After the review a photo grows, and the movie of the Live Photo grows.
    folder.grow("IMG_1.jpg");
    folder.grow("IMG_2.mov");

    // What the move prints is caught and dropped to keep the test output readable.
    testing::internal::CaptureStdout();
    EXPECT_EQ(f.trashMarked(), 1);
    testing::internal::GetCapturedStdout();
    // Stops the test here if there is no error, since the next check dereferences it.
    ASSERT_TRUE(f.state.lastTrashError());
    EXPECT_TRUE(
        f.state.lastTrashError()->startsWith("2 Photos Library items could not be deleted."))
        << f.state.lastTrashError()->toStdString();
    for (const char* kept : {"IMG_1.jpg", "IMG_2.jpg", "IMG_2.mov"})
        EXPECT_TRUE(QFileInfo::exists(folder.path(kept))) << kept;
    EXPECT_FALSE(QFileInfo::exists(folder.path("IMG_3.jpg")));
    EXPECT_EQ(f.state.photos().size(), 2);
}

// Trashing a second name for a file could take away the one the user chose to keep. Each spelling
// is listed as marked beside the unmarked original, and the marked one must be refused.
TEST(TrashMarked, NeverRecyclesAnotherSpellingOfAFileThatStays)
{
    TrashFixture f(/*systemTrash=*/true);
    const QString original = f.tree.file("a/IMG_1.JPG", "keep me");
    // A second directory entry for the same file, a link that points to it, and the same path
    // written differently. The last one creates nothing on disk.
    const QString spellings[] = {
        f.tree.hardLink("b/hard.JPG", "a/IMG_1.JPG"),
        f.tree.symlink("c/IMG_1.JPG", original),
        f.tree.path("a/./IMG_1.JPG"),
    };
    for (const QString& spelling : spellings) {
        SCOPED_TRACE(spelling.toStdString());
        PhotoItem kept = fileItem("kept", original, false);
        // Size and time are read through the link, so they match the original and the refusal
        // cannot come from a changed file.
        PhotoItem other = fileItem("other", spelling);
        // Listed together as a restored session may list them.
        f.state.setPhotos({kept, other});

        EXPECT_EQ(f.trashMarked(), 0);
        EXPECT_EQ(f.state.lastTrashError(), "1 file could not be moved to Trash.");
        EXPECT_TRUE(QFile::exists(original));
        EXPECT_TRUE(QFileInfo::exists(spelling));
        EXPECT_EQ(f.state.photos().size(), 2);
    }
}

// The ids passed in are a limit and not an order. Of a, b and c, b has lost its mark and c never
// had one, so only a is moved.
TEST(TrashMarked, TakesOnlyTheConfirmedPhotosThatAreStillMarked)
{
    TrashFixture f;
    PhotoList list;
    for (const char* id : {"a", "b", "c"})
        list.append(fileItem(id, f.tree.file(QString(id) + ".jpg"), QString(id) != u"c"));
    f.state.addPhotos(list);
    f.state.toggleMark("b"); // unmarked after the confirmation was shown

    EXPECT_EQ(test::awaitResult(f.state.trashMarked({"a", "b", "c"})), 1);
    EXPECT_EQ(f.trash->asked, QStringList{f.tree.path("a.jpg")});
    EXPECT_EQ(idsOf(f.state.photos()), (QStringList{"b", "c"}));
}

TEST(TrashMarked, ASecondCallWhileOneRunsReturnsZeroAtOnce)
{
    TrashFixture f;
    // Holds the fake service inside the first move until the gate opens. Without it that move
    // could be over before the second call is made.
    f.trash->gate = std::make_shared<test::Gate>();
    f.state.addPhotos({fileItem("a", f.tree.file("a.jpg")), fileItem("b", f.tree.file("b.jpg"))});
    f.state.setLastTrashError(QStringLiteral("earlier"));

    QFuture<int> first = f.state.trashMarked({"a"});
    EXPECT_TRUE(f.state.isTrashing());
    // The earlier text is gone as soon as a move is accepted, not first when it ends.
    EXPECT_FALSE(f.state.lastTrashError());
    // A marker text: if the refused call cleared or replaced the error as an accepted one does, it
    // would be lost.
    f.state.setLastTrashError(QStringLiteral("kept"));
    QFuture<int> second = f.state.trashMarked({"b"});
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(second.result(), 0);
    EXPECT_EQ(f.state.lastTrashError(), "kept") << "the refused call touches nothing";

    // Has to come before the wait, which would otherwise wait for a move that is still held.
    f.trash->gate->open();
    EXPECT_EQ(test::awaitResult(first), 1);
    EXPECT_FALSE(f.state.isTrashing());
    // Photo b is still listed, so the second request was turned down and not queued for later.
    EXPECT_EQ(idsOf(f.state.photos()), QStringList{"b"});
}

TEST(TrashMarked, NothingMarkedClearsTheLastErrorAndWritesNoHistory)
{
    TrashFixture f;
    f.state.addPhotos({test::photo("a")});
    f.state.setLastTrashError(QStringLiteral("earlier"));
    QFuture<int> future = f.state.trashMarked();
    // With nothing to do the future comes back finished, so no event loop has to run. The old
    // error is cleared all the same.
    EXPECT_TRUE(future.isFinished());
    EXPECT_EQ(future.result(), 0);
    EXPECT_FALSE(f.state.lastTrashError());
    EXPECT_FALSE(f.state.isTrashing());
    EXPECT_TRUE(f.state.cleanupHistory().isEmpty());
}

// Three of four files stay, each for a different cause, and the fourth goes. The error text gives
// just their number, while the refusals carry the photo, the file and the reason.
TEST(TrashMarked, NamesEveryFileLeftBehindWithWhy)
{
    TrashFixture f;
    PhotoList list;
    for (const char* name : {"gone", "edited", "denied", "moved"})
        list.append(fileItem(name, f.tree.file(QString(name) + ".jpg", "four")));
    f.state.addPhotos(list);
    ASSERT_TRUE(QFile::remove(f.tree.path("gone.jpg")));
    {
        QFile file(f.tree.path("edited.jpg"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("more");
    }
    // Unlike a plain refusal, this makes the fake report a lack of permission, which shows up in
    // the reason text.
    f.trash->denied = {f.tree.path("denied.jpg")};

    EXPECT_EQ(f.trashMarked(), 1);
    EXPECT_EQ(f.state.lastTrashError(), "3 files could not be moved to Trash.");
    QStringList said;
    // The refusals are compared unsorted, so their order, that of the photo list, is part of what
    // is checked.
    for (const TrashRefusal& refusal : f.state.lastTrashRefusals())
        said.append(refusal.photoID + ": " + refusal.fileName() + " " + refusal.reasonText());
    EXPECT_EQ(said, (QStringList{"gone: gone.jpg no longer exists",
                                 "edited: edited.jpg changed since it was compared",
                                 "denied: denied.jpg no permission"}));
    // Only a vanished file counts as missing. The edited and the denied one were refused too but
    // still exist.
    EXPECT_EQ(f.state.missingPhotoIDs(), PhotoIDSet{"gone"});
    EXPECT_EQ(f.state.listedMissingCount(), 1);

    // The next move starts with a clean report.
    EXPECT_EQ(test::awaitResult(f.state.trashMarked({"denied"})), 0);
    ASSERT_EQ(f.state.lastTrashRefusals().size(), 1);
    f.trash->denied.clear();
    EXPECT_EQ(test::awaitResult(f.state.trashMarked({"denied"})), 1);
    EXPECT_TRUE(f.state.lastTrashRefusals().isEmpty());
    EXPECT_FALSE(f.state.lastTrashError());
}

// What a backup tool or the user may do to a file without touching its bytes, or with.
enum class Touch { chmod, hardLink, xattr, rewriteKeepingSizeAndTime };

// False when the file system cannot do it (extended attributes on some).
bool touchFile(Touch touch, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (touch) {
    case Touch::chmod:
        // The owner keeps read access, so the content can still be hashed afterwards.
        return ::chmod(name.constData(), 0600) == 0;
    case Touch::hardLink:
        // The file itself gains a link, which moves its change time. The second name stays beside
        // it in the test's folder.
        return ::link(name.constData(), (name + ".backup").constData()) == 0;
    case Touch::xattr:
        // The value is one byte long, and the zero flag creates the attribute or replaces it.
        // Names that start with "user." need no special rights.
        return ::setxattr(name.constData(), "user.backup.checked", "1", 1, 0) == 0;
    case Touch::rewriteKeepingSizeAndTime:
        // A failure in the helper is recorded by its own assertions, and true is still returned.
        rewriteKeepingSizeAndTime(path);
        return true;
    }
    return false;
}

// A moved change time alone does not settle whether the content is different. When the comparison
// left a hash, equal bytes let the photo go and other bytes keep it. Without a hash the doubt
// counts against the move and the file stays.
TEST(TrashMarked, AFileWhoseStatusAloneChangedGoesOnceItsBytesAreTheComparedOnes)
{
    const struct {
        const char* name;
        Touch touch;
        bool hashed; // the comparison recorded its content hash
        bool goes;
    } cases[] = {
        {"chmod", Touch::chmod, true, true},
        {"hard link", Touch::hardLink, true, true},
        {"extended attribute", Touch::xattr, true, true},
        {"rewritten, size and time kept", Touch::rewriteKeepingSizeAndTime, true, false},
        // Without a hash nothing tells a status change from such a rewrite.
        {"chmod, never hashed", Touch::chmod, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrashFixture f;
        const QString path = f.tree.path("IMG_1.JPG");
        ASSERT_TRUE(test::writeJpeg(path, test::patternImage(32, 24)));
        auto item = PhotoItemFromFile::load(QUrl::fromLocalFile(path));
        ASSERT_TRUE(item && item->fileStamp);
        item->isMarked = true;
        // The hash has to be taken before the file is touched, since it stands for the bytes that
        // were compared.
        if (c.hashed)
            item->sha256 = HashingService().sha256OfFile(QUrl::fromLocalFile(path));
        f.state.addPhotos({*item});
        // The change time moves on a clock tick, which may be a few milliseconds long.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (!touchFile(c.touch, path)) {
            // Skips the row where the file system lacks the feature, but a failure of any other
            // kind of touch is reported.
            EXPECT_EQ(c.touch, Touch::xattr) << "only extended attributes may be unsupported";
            continue;
        }

        EXPECT_EQ(f.trashMarked(), c.goes ? 1 : 0);
        // A photo that must stay is held back before the trash service is asked, so the request
        // list remains empty.
        EXPECT_EQ(f.trash->asked, c.goes ? QStringList{path} : QStringList{});
        if (!c.goes) {
            ASSERT_EQ(f.state.lastTrashRefusals().size(), 1);
            EXPECT_EQ(f.state.lastTrashRefusals()[0].reasonText(), "changed since it was compared");
        }
    }
}

// Files a and c vanish but only a is reported as missing. Removing them must still find c, so the
// result is 2, and b keeps both its place and its mark.
TEST(TrashMarked, RemovingMissingPhotosTakesEveryVanishedFileOffTheListWithItsMark)
{
    TrashFixture f;
    PhotoList list;
    for (const char* name : {"a", "b", "c"})
        list.append(fileItem(name, f.tree.file(QString(name) + ".jpg")));
    f.state.addPhotos(list);
    ASSERT_TRUE(QFile::remove(f.tree.path("a.jpg")));
    ASSERT_TRUE(QFile::remove(f.tree.path("c.jpg")));
    // Created just before the notes, so it counts only what they announce.
    test::EmitCounter noted(&f.state, &AppState::missingPhotoIDsChanged);
    f.state.noteMissingPhotos({"a"});
    f.state.noteMissingPhotos({"a"});
    EXPECT_EQ(noted.count(), 1) << "told again, nothing grew";

    // Every listed file is looked at, not only those noted.
    EXPECT_EQ(test::awaitResult(f.state.removeMissingPhotos()), 2);
    EXPECT_EQ(idsOf(f.state.photos()), QStringList{"b"});
    EXPECT_EQ(f.state.markedCount(), 1);
    EXPECT_TRUE(f.state.missingPhotoIDs().isEmpty());
}

} // namespace
} // namespace orvanta

/*
 * Checks how AppState builds, replaces and empties its photo list, and what happens to the data
 * derived from it. An add takes items of one source, skips those already listed by id or by file,
 * and resets groups, scores and clusters when something new was appended. A list prepared on
 * another thread must end in the same state as adding it directly. Removal and clearing are
 * checked for their effect on groups, selection, indexes, the active group and a running
 * comparison. Several tests create real files and links under the home directory, as identity
 * depends on the file and not on the spelling of its URL.
 */
#include "state/app_state.h"

#include "state_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <thread>

#include <unistd.h>

namespace orvanta {
namespace {

using test::idsOf;
using test::libraryPhoto;
using test::photo;
using test::PhotoSpec;

// Sets the URL exactly as given, so that tests can hand over different spellings of one file.
PhotoItem fileItem(const QString& id, const QUrl& url)
{
    PhotoItem item = photo(id);
    item.fileURL = url;
    return item;
}

// A state holding results derived from its list, to see what an operation resets.
void addDerivedResults(AppState& state)
{
    // Must run after the photos were added, since a successful add clears all of this again. The
    // group refers to a and b, which the callers list beforehand.
    state.setGroups({test::group("g", {"a", "b"})});
    state.setActiveResultGroupID(QStringLiteral("g"));
    state.setCleanupSummary(CleanupSummary{});
    state.setBlurScores({{QStringLiteral("a"), 12.0}});
    state.setLocationClusters({LocationCluster{}});
}

// True only while all five results are in place. False says that at least one is gone, so tests
// expecting a full reset also check the results one by one.
bool derivedResultsIntact(const AppState& state)
{
    return state.groups().size() == 1 && state.activeResultGroupID() && state.cleanupSummary() &&
           state.blurScores().size() == 1 && state.locationClusters().size() == 1;
}

TEST(PhotoList, OneSourceAtATimeWithTheRefusalCounted)
{
    const QString tail =
        QStringLiteral(" not added. Clear the current scan first if you want to switch sources.");
    // The first item given to an empty list settles the source. In the first case L1 comes first,
    // so f1 and f2 are refused as "2 items … were"; in the second f1 comes first and the one
    // library item gives "1 item … was".
    struct Case {
        QList<PhotoItem> given;
        QStringList appended;
        QString message;
    } cases[] = {
        {{libraryPhoto("L1"), photo("f1"), libraryPhoto("L2"), photo("f2")},
         {"L1", "L2"},
         "Orvanta can only scan one source at a time. Your current scan is using Photos Library, "
         "so 2 items "
         "from another source were" +
             tail},
        {{photo("f1"), libraryPhoto("L1")},
         {"f1"},
         "Orvanta can only scan one source at a time. Your current scan is using files, so 1 item "
         "from "
         "another source was" +
             tail},
    };
    for (const Case& c : cases) {
        AppState state;
        // The return value counts the items appended, not the items given.
        EXPECT_EQ(state.addPhotos(c.given), c.appended.size());
        EXPECT_EQ(idsOf(state.photos()), c.appended);
        EXPECT_EQ(state.sourceMismatchMessage(), c.message);
    }
}

TEST(PhotoList, RefusedOrAlreadyListedItemsLeaveDerivedResultsAlone)
{
    AppState state;
    // Here c gets a path so that an item with another id can later be recognised as the same file.
    state.addPhotos({photo("a"), photo("b"), photo(PhotoSpec{.id = "c", .path = "/pics/c.jpg"})});
    addDerivedResults(state);

    // Nothing was appended, so the results still describe the list and must survive. Only the
    // refusal message is set.
    EXPECT_EQ(state.addPhotos({libraryPhoto("L1")}), 0);
    EXPECT_TRUE(derivedResultsIntact(state));
    EXPECT_TRUE(state.sourceMismatchMessage().has_value());

    // Same id, or another item of the same file.
    EXPECT_EQ(state.addPhotos({photo("a"), photo(PhotoSpec{.id = "c2", .path = "/pics/c.jpg"})}),
              0);
    // One item repeats an id and the other, c2, repeats the path of c. Both are skipped, and an
    // add that appends nothing resets nothing.
    EXPECT_TRUE(derivedResultsIntact(state));

    // A later successful add does not clear the refusal, but drops what the old list gave.
    test::EmitCounter list(&state, &AppState::photosChanged);
    EXPECT_EQ(state.addPhotos({photo("d"), photo("e")}), 2);
    EXPECT_EQ(list.count(), 1) << "one notification per add";
    EXPECT_TRUE(state.sourceMismatchMessage().has_value());
    // The results were worked out from a, b and c alone, so they no longer fit once d and e are
    // listed. All five are checked separately.
    EXPECT_TRUE(state.groups().isEmpty());
    EXPECT_FALSE(state.activeResultGroupID());
    EXPECT_FALSE(state.cleanupSummary());
    EXPECT_TRUE(state.blurScores().isEmpty());
    EXPECT_TRUE(state.locationClusters().isEmpty());
    EXPECT_EQ(idsOf(state.photos()), QStringList({"a", "b", "c", "d", "e"}));
}

TEST(PhotoList, IndexesFollowAWholesaleReplacementOfTheList)
{
    // Another length: the indexes are rebuilt. Same length with other ids: also noticed.
    for (const QStringList& replacement : {QStringList{"x", "y", "z"}, QStringList{"x", "y"}}) {
        AppState state;
        state.addPhotos({photo(PhotoSpec{.id = "a", .path = "/p/a.jpg"}), photo("b")});
        PhotoList restored;
        for (const QString& id : replacement)
            restored.append(photo(PhotoSpec{.id = id, .path = "/p/" + id + ".jpg"}));
        state.setPhotos(restored);

        // Checks both indexes against the new list: x is found by its id, and y2 by the path that
        // y brought with it.
        EXPECT_EQ(state.addPhotos({photo("x"), photo(PhotoSpec{.id = "y2", .path = "/p/y.jpg"})}),
                  0);
        // Neither the id a nor the path /p/a.jpg is listed any more. An index left over from the
        // old list would refuse them and give less than 2.
        EXPECT_EQ(state.addPhotos({photo("a"), photo(PhotoSpec{.id = "a2", .path = "/p/a.jpg"})}),
                  2)
            << "what the replaced list held is no longer listed";
    }
}

TEST(PhotoList, EverySpellingOfOneFileIsOneItem)
{
    const QString file = test::writeFile("Pictures/Trip/a b.jpg");
    const QString other = test::writeFile("Pictures/Trip/other.jpg");
    const QString home = QDir::homePath();
    // Makes a second path to the folder through a symbolic link. The hard link below is a second
    // name for the file itself, which no comparison of cleaned or resolved paths could reveal.
    ASSERT_TRUE(QFile::link(home + "/Pictures/Trip", home + "/TripLink"));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(home + "/hard.jpg").constData()),
              0);

    AppState state;
    ASSERT_EQ(state.addPhotos({fileItem("first", QUrl::fromLocalFile(file))}), 1);
    // Five other spellings: a dot segment, a step up and down again, percent encoding with the
    // slashes kept, the linked folder and the hard link. Index 3, the linked folder, is used again
    // below.
    const QList<QUrl> spellings = {
        QUrl::fromLocalFile(home + "/Pictures/./Trip/a b.jpg"),
        QUrl::fromLocalFile(home + "/Pictures/Trip/../Trip/a b.jpg"),
        QUrl(QStringLiteral("file://") + QString::fromUtf8(QUrl::toPercentEncoding(home, "/")) +
             "/Pictures/Trip/a%20b.jpg"),
        QUrl::fromLocalFile(home + "/TripLink/a b.jpg"),
        QUrl::fromLocalFile(home + "/hard.jpg"),
    };
    for (const QUrl& url : spellings)
        EXPECT_EQ(state.addPhotos({fileItem("again", url)}), 0) << url.toString().toStdString();

    // Within one call too, while another file still counts.
    AppState fresh;
    // Items 1 and 2 are one file under two paths, met within the same call, so they have to be
    // compared with each other and not just with the list. With item 3 that makes 2.
    EXPECT_EQ(
        fresh.addPhotos({fileItem("1", QUrl::fromLocalFile(file)), fileItem("2", spellings[3]),
                         fileItem("3", QUrl::fromLocalFile(other))}),
        2);

    // Once removed, the file can come back under any spelling.
    state.removePhotos({QStringLiteral("first")});
    // The file was added under its plain path and returns under the linked one. This works only if
    // removal forgets the file and not merely the spelling it came with.
    EXPECT_EQ(state.addPhotos({fileItem("back", spellings[3])}), 1);

    // A long list, whose keys are worked out in parts: a repeat far from its first is still one.
    PhotoList many;
    // With i % 2999, item 2999 gets the path of item 0, so 3000 items name 2999 files. Nothing is
    // created under this folder, so the repeat has to be recognised without a file on disk.
    for (int i = 0; i < 3000; ++i)
        many.append(fileItem(QString::number(i),
                             QUrl::fromLocalFile(home + "/gone/" + QString::number(i % 2999))));
    AppState big;
    EXPECT_EQ(big.addPhotos(many), 2999);
    // The first occurrence is kept and the late repeat dropped; otherwise the last id would be
    // 2999.
    EXPECT_EQ(big.photos().last().id, "2998");
}

// An import's list is prepared on its worker and then taken over; whatever it holds, the state
// must end as adding the same list directly leaves it.
TEST(PhotoList, APreparedListIsAddedAsTheListItself)
{
    const QString file = test::writeFile("Prepared/one.jpg");
    const QString other = test::writeFile("Prepared/two.jpg");
    const QString home = QDir::homePath();
    ASSERT_TRUE(QFile::link(home + "/Prepared", home + "/PreparedLink"));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(home + "/prepared-hard.jpg").constData()),
              0);
    const PhotoItem one = fileItem("one", QUrl::fromLocalFile(file));
    const PhotoItem two = fileItem("two", QUrl::fromLocalFile(other));
    const PhotoItem gone = fileItem("gone", QUrl::fromLocalFile(home + "/missing/x.jpg"));
    // This and the hard link below both lead to the same file as one, by a linked folder and by a
    // second file name.
    const PhotoItem viaLink = fileItem("link", QUrl::fromLocalFile(home + "/PreparedLink/one.jpg"));
    const PhotoItem hard = fileItem("hard", QUrl::fromLocalFile(home + "/prepared-hard.jpg"));
    // The dot segment makes this the same path as gone once cleaned. There is no file behind
    // either, so nothing but the path can show that they match.
    const PhotoItem goneAgain = fileItem("gone2", QUrl::fromLocalFile(home + "/missing/./x.jpg"));

    // Both states start from the items in before; the items in added then go in directly on one
    // side and prepared on the other.
    struct Case {
        const char* name;
        PhotoList before;
        PhotoList added;
    } cases[] = {
        {"all new, one without a file", {}, {one, two, gone, photo("plain")}},
        {"an id twice", {}, {one, fileItem("one", QUrl::fromLocalFile(other))}},
        {"a link, a hard link, a missing file twice",
         {},
         {one, viaLink, hard, gone, goneAgain, two}},
        {"a hard link alone", {}, {one, two, hard}},
        {"a missing file twice alone", {}, {gone, one, goneAgain}},
        {"library items only", {}, {libraryPhoto("L1"), libraryPhoto("L2")}},
        {"both sources", {}, {one, libraryPhoto("L1"), two}},
        {"into a list that holds some", {one, photo("plain")}, {viaLink, two, photo("plain")}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState direct;
        AppState prepared;
        direct.addPhotos(c.before);
        prepared.addPhotos(c.before);
        const qsizetype added = direct.addPhotos(c.added);
        // Prepared on a worker, as an import does.
        AppState::PreparedPhotos onWorker;
        // The thread is joined before its result is used, so the prepared list passes from one
        // thread to the other without both touching it at once.
        std::thread([&] { onWorker = AppState::preparePhotos(c.added, {}); }).join();
        // The worker was not given the items in before, so the takeover must still check against
        // the list. In the case that starts with one and plain, the link repeats one, plain is
        // listed already, and two alone is added, giving 1.
        EXPECT_EQ(prepared.addPhotos(std::move(onWorker)), added);
        EXPECT_EQ(idsOf(prepared.photos()), idsOf(direct.photos()));
        // The indexes are compared as well as the ids, because a wrong index would show up only at
        // a later add or removal.
        EXPECT_EQ(prepared.photoIDIndex(), direct.photoIDIndex());
        EXPECT_EQ(prepared.photoURLIndex(), direct.photoURLIndex());
        EXPECT_EQ(prepared.sourceMismatchMessage(), direct.sourceMismatchMessage());

        // Lookups by id and the file indexes hold after the takeover.
        for (const PhotoItem& item : direct.photos()) {
            // Fatal on failure, as the next line reads through the pointer.
            ASSERT_NE(prepared.photoWithID(item.id), nullptr);
            EXPECT_EQ(prepared.photoWithID(item.id)->fileURL, item.fileURL);
        }
        // The case that adds nothing leaves both lists empty, and there is no last photo to take.
        if (!direct.photos().isEmpty()) {
            const QString last = direct.photos().last().id;
            // Toggling by id must hit the last photo, which shows that positions are right after
            // the takeover. Only one state is marked, but the photo is then removed from both, so
            // the two stay comparable.
            prepared.toggleMark(last);
            EXPECT_TRUE(prepared.photos().last().isMarked);
            direct.removePhotos({last});
            prepared.removePhotos({last});
            EXPECT_EQ(prepared.photoURLIndex(), direct.photoURLIndex());
        }
        const PhotoList again = {fileItem("again1", viaLink.fileURL.value()), hard,
                                 fileItem("again2", QUrl::fromLocalFile(home + "/missing/x.jpg"))};
        // Offers known files again under other spellings. For gone, one and goneAgain the list is
        // gone and one; with one removed, again1 is added, the hard link repeats it and again2
        // repeats gone, so both states give 1.
        EXPECT_EQ(prepared.addPhotos(again), direct.addPhotos(again));
        EXPECT_EQ(idsOf(prepared.photos()), idsOf(direct.photos()));
    }
}

TEST(PhotoList, RemovingTakesPhotosOutOfListGroupsSelectionAndScores)
{
    AppState state;
    state.addPhotos(test::photos({"a", "b", "c", "d", "e"}));
    state.setLeftPhotos(test::photos({"a"}));
    state.setRightPhotos(test::photos({"b"}));
    // Removing a and c will leave this group with b alone, too small to keep, while g2 keeps d and
    // e. Both groups lose their best photo.
    PhotoGroup first = test::group("g1", {"a", "b"});
    first.bestPhotoID = QStringLiteral("a");
    PhotoGroup second = test::group("g2", {"c", "d", "e"});
    second.bestPhotoID = QStringLiteral("c");
    state.setGroups({first, second});
    state.setActiveResultGroupID(QStringLiteral("g2"));
    state.setSelectedPhotoIDs({"a", "c"});
    state.setBlurScores({{"a", 1.0}, {"c", 2.0}});

    test::EmitCounter summary(&state, &AppState::cleanupSummaryChanged);
    state.removePhotos({"a", "c"});

    EXPECT_EQ(idsOf(state.photos()), QStringList({"b", "d", "e"}));
    EXPECT_EQ(state.selectedPhotoIDs(), PhotoIDSet{});
    EXPECT_EQ(state.blurScores(), BlurScoreMap({}));
    // No summary was ever set here, yet the removal announces the change once.
    EXPECT_EQ(summary.count(), 1);
    ASSERT_EQ(state.groups().size(), 1) << "the group left with one photo is dropped";
    EXPECT_EQ(idsOf(state.groups()[0].photos), QStringList({"d", "e"}));
    EXPECT_FALSE(state.groups()[0].bestPhotoID) << "the best photo is gone";
    // The group g2 has moved from index 1 to index 0, but it stays active because it is followed
    // by id and not by position.
    EXPECT_EQ(state.activeResultGroupID(), QStringLiteral("g2"));
    EXPECT_EQ(state.photoIDIndex(), PhotoIDSet({"b", "d", "e"}));
    // A removed photo leaves its side of the two-list way of working too.
    EXPECT_TRUE(state.leftPhotos().isEmpty());
    EXPECT_EQ(idsOf(state.rightPhotos()), QStringList({"b"}));
    // Marking afterwards finds each photo where it now stands.
    state.toggleMark("e");
    // Photo e stood at index 4 and now stands at index 2. A position remembered from before the
    // removal would point past the end of the list.
    EXPECT_TRUE(state.photos()[2].isMarked);
    EXPECT_EQ(idsOf(state.markedPhotos()), QStringList({"e"}));
    state.toggleMark("e");

    // Nothing given: the summary still goes, and so do groups already too small.
    state.setGroups({test::group("g3", {"b"}), test::group("g4", {"d", "e"})});
    state.setCleanupSummary(CleanupSummary{});
    state.removePhotos({});
    EXPECT_FALSE(state.cleanupSummary());
    ASSERT_EQ(state.groups().size(), 1);
    EXPECT_EQ(state.groups()[0].id, QStringLiteral("g4"));

    // Emptying the list frees the source.
    state.removePhotos({"b", "d", "e"});
    // The source was files until the last photo left. With an empty list it is unset again, so the
    // library item below is accepted instead of being refused as a mismatch.
    EXPECT_FALSE(state.currentSource());
    EXPECT_EQ(state.addPhotos({libraryPhoto("L1")}), 1);
    EXPECT_EQ(state.currentSource(), PhotoSource::photosLibrary);
}

TEST(PhotoList, RemovingFromTheActiveGroupMovesTheReviewToTheGroupInItsPlace)
{
    // Each removal leaves a two-photo group with one photo, so that group is dropped whole. When
    // g3 at index 2 goes, two groups remain and index 2 is past the end, so the new last one, g2,
    // becomes active.
    struct Case {
        QString active;
        QString removed;
        std::optional<QString> expected;
    } cases[] = {
        {"g1", "a", "g2"}, // the next group moves into its place
        {"g3", "e", "g2"}, // it was the last: the new last one
        {"g2", "a", "g2"}, // another group went: the active one stays
    };
    for (const Case& c : cases) {
        AppState state;
        state.addPhotos(test::photos({"a", "b", "c", "d", "e", "f"}));
        state.setGroups({test::group("g1", {"a", "b"}), test::group("g2", {"c", "d"}),
                         test::group("g3", {"e", "f"})});
        state.setActiveResultGroupID(c.active);
        state.removePhotos({c.removed});
        EXPECT_EQ(state.activeResultGroupID(), c.expected) << c.active.toStdString();
    }
    AppState last;
    last.addPhotos(test::photos({"a", "b"}));
    last.setGroups({test::group("g1", {"a", "b"})});
    last.setActiveResultGroupID(QStringLiteral("g1"));
    last.removePhotos({"a"});
    // The only group is dropped with its photo, so there is nothing to move to and the active id
    // becomes empty.
    EXPECT_FALSE(last.activeResultGroupID());
}

TEST(PhotoList, ClearingResetsListsAndResultsAndStopsTheRunningComparison)
{
    AppState state;
    state.addPhotos(test::photos({"a", "b"}));
    addDerivedResults(state);
    state.setLeftPhotos(test::photos({"a"}));
    state.setSelectedPhotoIDs({"a"});
    state.setIsComparing(true);
    state.setComparisonProgress(0.5);
    state.setComparisonPhase(QStringLiteral("Comparing…"));
    state.setSourceMismatchMessage(QStringLiteral("refused"));
    state.setRequiresFileSourceAccess(true);
    state.setCurrentScreen(Screen::results);
    // The test keeps its own reference to the handle, so it can still ask whether the task was
    // cancelled after the state has let go of it.
    auto task = std::make_shared<TaskHandle>();
    state.setCurrentComparisonTask(task);

    state.clearPhotoList();
    EXPECT_TRUE(state.photos().isEmpty());
    EXPECT_TRUE(state.leftPhotos().isEmpty());
    EXPECT_TRUE(state.photoIDIndex().isEmpty());
    EXPECT_TRUE(state.selectedPhotoIDs().isEmpty());
    EXPECT_FALSE(derivedResultsIntact(state));
    // The groups, clusters and scores are checked one by one, since the check above would already
    // pass with a single result gone.
    EXPECT_TRUE(state.groups().isEmpty() && state.locationClusters().isEmpty() &&
                state.blurScores().isEmpty());
    EXPECT_FALSE(state.activeResultGroupID());
    EXPECT_FALSE(state.isComparing());
    EXPECT_EQ(state.comparisonProgress(), 0);
    EXPECT_TRUE(state.comparisonPhase().isEmpty());
    EXPECT_FALSE(state.sourceMismatchMessage());
    EXPECT_FALSE(state.requiresFileSourceAccess());
    // A run over the old list must not bring its groups back.
    EXPECT_FALSE(state.currentComparisonTask());
    EXPECT_TRUE(task->isCancelled());
    // The screen is not part of the reset: whoever clears the list stays where they were.
    EXPECT_EQ(state.currentScreen(), Screen::results);

    // Emptying what is already empty still notifies.
    test::EmitCounter list(&state, &AppState::photosChanged);
    // These counters start after the first clear, so they see the second one alone, which finds
    // everything empty already.
    test::EmitCounter summary(&state, &AppState::cleanupSummaryChanged);
    test::EmitCounter selection(&state, &AppState::selectedPhotoIDsChanged);
    test::EmitCounter comparing(&state, &AppState::isComparingChanged);
    state.clearPhotoList();
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(summary.count(), 1);
    EXPECT_EQ(selection.count(), 1);
    // The comparing flag is already false, and setting it to the same value is not announced,
    // unlike the list, the summary and the selection.
    EXPECT_EQ(comparing.count(), 0);
}

} // namespace
} // namespace orvanta

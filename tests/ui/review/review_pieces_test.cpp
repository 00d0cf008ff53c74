// The pure pieces of the one-by-one, face-to-face and swipe reviews, and the preview loader.
#include "sources/thumbnail_cache.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/review/preview_loader.h"
#include "ui/review/review_navigator.h"
#include "ui/review/review_texts.h"
#include "ui/review/review_widgets.h"
#include "ui/review/swipe_deck.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>
#include <QTimeZone>

#include <condition_variable>
#include <mutex>

namespace orvanta {
namespace {

// Groups of the given sizes, "g0", "g1", …, whose photos are "g0-0", "g0-1", ….
GroupList groupsOfSizes(std::initializer_list<int> sizes)
{
    GroupList groups;
    int g = 0;
    for (int size : sizes) {
        QStringList ids;
        for (int p = 0; p < size; ++p)
            ids.append(QStringLiteral("g%1-%2").arg(g).arg(p));
        groups.append(test::group(QStringLiteral("g%1").arg(g), ids));
        // The number counts groups whatever their size, so a name gives the position directly:
        // "g2-1" is the second photo of the third group.
        ++g;
    }
    return groups;
}

TEST(ReviewNavigator, MovesStopAtTheEndsAndSkipNothing)
{
    const GroupList groups = groupsOfSizes({3, 1, 2});
    ReviewNavigator nav(ReviewNavigator::Stepping::photo);
    // The navigator is handed the groups again with each call that needs them. This call tells it
    // their shape before the first move.
    nav.groupsReshaped(groups);

    EXPECT_FALSE(nav.previousGroup(groups));
    EXPECT_FALSE(nav.previousPhoto());
    EXPECT_TRUE(nav.nextPhoto(groups));
    EXPECT_TRUE(nav.nextPhoto(groups));
    EXPECT_FALSE(nav.nextPhoto(groups)); // last photo of the group
    EXPECT_EQ(nav.photoText(groups), "Photo 3 of 3");

    // A group of one photo is counted by the moves but is never current.
    EXPECT_TRUE(nav.nextGroup(groups));
    EXPECT_EQ(nav.groupIndex(), 1);
    // The photo index was 2 in the group before; a move to another group starts again at its first
    // photo.
    EXPECT_EQ(nav.photoIndex(), 0);
    EXPECT_EQ(nav.currentGroup(groups), nullptr);
    EXPECT_FALSE(nav.nextPhoto(groups));
    EXPECT_TRUE(nav.nextGroup(groups));
    EXPECT_FALSE(nav.nextGroup(groups));
    EXPECT_EQ(nav.groupText(groups), "Group 3 of 3");
    // The shown group is returned for publishing only when it differs from the active one. An
    // empty result means the two already agree and nothing needs announcing.
    EXPECT_EQ(nav.groupToPublish(groups, QStringLiteral("g0")), QStringLiteral("g2"));
    EXPECT_EQ(nav.groupToPublish(groups, QStringLiteral("g2")), std::nullopt);
}

// In pair stepping the photo index names the left picture and the right one is its neighbour, so
// pairs overlap: four photos make three pairs, and a group of two has a single pair with nowhere
// to go.
TEST(ReviewNavigator, PairsOfNeighboursAndTheirClamping)
{
    GroupList groups = groupsOfSizes({2, 4});
    ReviewNavigator nav(ReviewNavigator::Stepping::pair);
    nav.groupsReshaped(groups);
    EXPECT_EQ(nav.pairText(groups), "Pair 1 of 1");
    EXPECT_FALSE(nav.canGoToPreviousPhoto());
    EXPECT_FALSE(nav.canGoToNextPhoto(groups));
    EXPECT_FALSE(nav.nextPhoto(groups));

    ASSERT_TRUE(nav.nextGroup(groups));
    EXPECT_TRUE(nav.nextPhoto(groups));
    EXPECT_TRUE(nav.nextPhoto(groups));
    EXPECT_FALSE(nav.nextPhoto(groups));
    EXPECT_EQ(nav.pairText(groups), "Pair 3 of 3");
    // Two steps from the first pair put the left index at 2, which makes the right picture number
    // 3, the last of the four.
    EXPECT_EQ(nav.leftPhoto(groups)->id, "g1-2");
    EXPECT_EQ(nav.rightPhoto(groups)->id, "g1-3");

    // The group loses a photo: the pair moves to the last two.
    groups[1].photos.removeLast();
    // With three photos left, the last possible pair starts at index 1, so the left index drops
    // from 2 to 1 rather than leaving the right side without a photo.
    EXPECT_TRUE(nav.groupsReshaped(groups));
    EXPECT_EQ(nav.photoIndex(), 1);
    EXPECT_EQ(nav.rightPhotoIndex(), 2);
}

TEST(ReviewNavigator, ShrinkingGroupsClampAndAFollowedGroupStartsAtItsFirstPhoto)
{
    GroupList groups = groupsOfSizes({2, 2, 4});
    ReviewNavigator nav(ReviewNavigator::Stepping::photo);
    nav.groupsReshaped(groups);
    // The result says whether the navigator moved. Following the group already shown, or one that
    // is not in the list, changes nothing and returns false.
    EXPECT_TRUE(nav.follow(QStringLiteral("g2"), groups));
    EXPECT_FALSE(nav.follow(QStringLiteral("g2"), groups));
    EXPECT_FALSE(nav.follow(QStringLiteral("missing"), groups));
    nav.nextPhoto(groups);
    nav.nextPhoto(groups);
    nav.nextPhoto(groups);
    EXPECT_EQ(nav.photoIndex(), 3);

    // Marks do not change the key; losing the first group moves the last one out of reach.
    groups[2].photos[0].isMarked = true;
    // The result says whether the shape changed. A view can so ignore a change of marks and keep
    // its place.
    EXPECT_FALSE(nav.groupsReshaped(groups));
    groups.removeFirst();
    groups.last().photos.removeLast();
    EXPECT_TRUE(nav.groupsReshaped(groups));
    // The list is now g1 with two photos and g2 with three. Group index 2 is clamped to 1, and
    // photo index 3 to 2, the last one there.
    EXPECT_EQ(nav.groupIndex(), 1);
    EXPECT_EQ(nav.photoIndex(), 2); // clamped into the group now there, not set back to 0
    EXPECT_EQ(nav.positionOf(QStringLiteral("g2")), 1);

    groups.clear();
    EXPECT_TRUE(nav.groupsReshaped(groups));
    // With no groups, both indexes fall back to 0 and the key takes a fixed word, so the state
    // after clearing is well defined.
    EXPECT_EQ(nav.groupIndex(), 0);
    EXPECT_EQ(nav.photoIndex(), 0);
    EXPECT_EQ(nav.currentKey(), "none");
}

TEST(ReviewTexts, SimilarityIsAClampedWholePercentage)
{
    // The last two cases lie outside 0 to 1 and are held at the nearest end instead of showing
    // 130% or a negative number.
    const std::pair<double, const char*> cases[] = {
        {0.874, "87% similar"}, {1.0, "100% similar"}, {1.3, "100% similar"}, {-0.2, "0% similar"}};
    for (const auto& [score, text] : cases)
        EXPECT_EQ(similarityText(score), QString::fromUtf8(text)) << score;
}

TEST(ReviewTexts, SwipeInfoShowsSharpnessOnlyForAScoredPhoto)
{
    // Returns "none" when no row carries the caption, which keeps a missing row distinct from a
    // row whose value is "0/100".
    auto sharpnessRow = [](const PhotoItem& photo, const QHash<QString, double>& scores) {
        for (const InfoField& row : swipeInfoRows(photo, scores))
            if (row.caption == reviewText::sharpness())
                return row.value;
        return QStringLiteral("none");
    };
    PhotoItem photo;
    photo.id = QStringLiteral("p");
    EXPECT_EQ(sharpnessRow(photo, {}), "none") << "a record's starting 0 is not a score";
    EXPECT_EQ(sharpnessRow(photo, {{"other", 40}}), "none");
    // Being listed in the scores is what counts, not the value: a computed 0 is shown, while a 0
    // in the record alone means no score.
    EXPECT_EQ(sharpnessRow(photo, {{"p", 0}}), "0/100") << "the blurriest of a scan still shows";
    // The fraction is cut off, not rounded: 57.9 gives 57.
    EXPECT_EQ(sharpnessRow(photo, {{"p", 57.9}}), "57/100");
    photo.blurScore = 33.2;
    EXPECT_EQ(sharpnessRow(photo, {}), "33/100") << "a restored record's own score";
    EXPECT_EQ(sharpnessRow(photo, {{"p", 80}}), "80/100") << "the computed score wins";
}

TEST(SwipeDeck, FlatListSkipsGroupsOfOnePhotoButCountsThem)
{
    // The deck is (0,0), (0,1), (0,2), (2,0), (2,1). The single-photo group deals no card, yet the
    // group after it keeps index 2, so an entry can be used directly on the full group list.
    const QList<FlatEntry> flat = flatList(groupsOfSizes({3, 1, 2}));
    ASSERT_EQ(flat.size(), 5);
    EXPECT_EQ(flat.at(3), (FlatEntry{2, 0}));
    EXPECT_EQ(flat.at(4), (FlatEntry{2, 1}));
    EXPECT_TRUE(flatList(groupsOfSizes({1, 1})).isEmpty());
}

TEST(SwipeDeck, ReleasesDecideByWidthFirstAndSpringBackOtherwise)
{
    // A drag must pass 100, so 100 itself springs back and 101 decides. Width is looked at before
    // height, which makes (-150, 200) a mark and not a skip. An upward drag decides nothing, and a
    // lock blocks only the mark.
    const struct {
        QPointF translation;
        bool locked;
        ReleaseDecision expected;
    } cases[] = {
        {{100, 0}, false, ReleaseDecision::springBack},
        {{101, 0}, false, ReleaseDecision::keep},
        {{-150, 200}, false, ReleaseDecision::mark},
        {{0, -150}, false, ReleaseDecision::springBack},
        {{0, 101}, false, ReleaseDecision::skip},
        {{-101, 0}, true, ReleaseDecision::springBack},
        {{101, 0}, true, ReleaseDecision::keep},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decideRelease(c.translation, c.locked), c.expected)
            << c.translation.x() << "," << c.translation.y() << " locked " << c.locked;
    EXPECT_DOUBLE_EQ(dragScale({0, 0}), 1.0);
    // The drag (60, 80) has length 100 and shrinks the card to 0.95. The next case shows the
    // limit: however far the card is pulled here, it stops at 0.9.
    EXPECT_DOUBLE_EQ(dragScale({60, 80}), 0.95);
    EXPECT_DOUBLE_EQ(dragScale({600, 0}), 0.9);
}

TEST(SwipeDeck, UndoReturnsToThePhotosCard)
{
    GroupList groups = groupsOfSizes({2, 2});
    const QList<FlatEntry> flat = flatList(groups);
    SwipeUndoStack stack;
    // Popping an empty stack gives an empty result, so undo needs no separate check beforehand.
    EXPECT_FALSE(stack.pop());
    stack.push({1, QStringLiteral("g0-1"), true});
    stack.push({3, QStringLiteral("g1-1"), false});
    const auto last = stack.pop();
    ASSERT_TRUE(last);
    // Index 3 of the deck is still g1-1, the photo the entry names, so the stored index is used as
    // it is.
    EXPECT_EQ(undoTarget(*last, flat, groups), 3);
    // The card at the entry's index shows another photo now: the photo's own card is found.
    std::swap(groups[0].photos[0], groups[0].photos[1]);
    // The entry says index 1, but after the swap that card shows g0-1's neighbour and g0-1 itself
    // is at 0. The deck list stays valid because a swap does not change the group sizes.
    EXPECT_EQ(undoTarget(*stack.pop(), flat, groups), 0);
    // A photo that is no longer in any group has no card to return to, so the answer is empty
    // rather than a nearby index.
    EXPECT_EQ(undoTarget({0, QStringLiteral("gone"), false}, flat, groups), std::nullopt);
}

TEST(AssetPrefetch, FetchesInSlicesOf500AndKeepsTheLastAssetPerIdentifier)
{
    GroupList groups;
    QList<PhotoItem> members;
    // One more than two full slices, so the last slice holds a single identifier and a lost
    // remainder would be noticed.
    for (int i = 0; i < 1001; ++i)
        members.append(test::libraryPhoto(QStringLiteral("A%1/L0/001").arg(i)));
    // This photo is not from the library and must add no identifier, which is why 1001 are
    // expected from 1002 members.
    members.append(test::photo(QStringLiteral("file")));
    groups.append(test::groupOf(QStringLiteral("g"), members));
    const QStringList ids = assetIdentifiers(groups);
    ASSERT_EQ(ids.size(), 1001);

    QList<qsizetype> sliceSizes;
    // The callback stands in for the library: it gets one slice at a time and returns what it
    // found. The prefix "A7" leaves out 111 identifiers (A7, A70 to A79, A700 to A799), and these
    // must simply be absent from the result.
    const auto assets = prefetchAssets(ids, [&](const QStringList& slice) {
        sliceSizes.append(slice.size());
        QList<PhotoAsset> found;
        for (const QString& id : slice)
            if (!id.startsWith(u"A7")) { // some identifiers the library no longer knows
                PhotoAsset asset;
                asset.localIdentifier = id;
                found.append(asset);
            }
        return found;
    });
    EXPECT_EQ(sliceSizes, (QList<qsizetype>{500, 500, 1}));
    // A1000 is the only identifier in the third slice, so finding it shows that the results of all
    // slices are merged.
    EXPECT_TRUE(assets.contains(QStringLiteral("A1000/L0/001")));
    EXPECT_FALSE(assets.contains(QStringLiteral("A7/L0/001")));
    EXPECT_TRUE(assetIdentifiers(groupsOfSizes({2, 3})).isEmpty());
}

TEST(MetadataRows, RedOnlyWhereBothRecordsDifferAndTheSizeNoteSaysWhichIsLarger)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    PhotoItem a = test::photo({.id = "a",
                               .marked = true,
                               .path = "/photos/IMG_1.jpg",
                               .size = 2'400'000,
                               .width = 4032,
                               .height = 3024,
                               .created = QDateTime(QDate(2024, 3, 5), QTime(12, 0))});
    a.isLocked = true;
    PhotoItem b = test::photo({.id = "b", .library = true, .size = 1'000'000});
    ImageMetadata left;
    left.cameraMake = QStringLiteral("Apple");
    left.cameraModel = QStringLiteral("iPhone 12 Pro");
    left.iso = QStringLiteral("ISO 100");
    left.width = 4032;
    // Starting from a copy means that only the three fields changed below can differ; the camera
    // model stays equal on purpose.
    ImageMetadata right = left;
    right.cameraMake = QStringLiteral("Apple Inc.");
    right.iso = QStringLiteral("ISO 400");
    right.width = 3000;

    // With metadata on one side only there is nothing to compare, so nothing is reported as
    // differing.
    EXPECT_TRUE(differingMetadataKeys(left, std::nullopt).isEmpty());
    const QSet<QString> keys = differingMetadataKeys(left, right);
    // Width alone differs, and that is enough for the whole "Dimensions" row.
    EXPECT_EQ(keys, (QSet<QString>{"Make", "ISO", "Dimensions"}));
    // Swapping the sides gives the same keys, so one set can serve both columns.
    EXPECT_EQ(ImageMetadata::comparisonRows(right, left), keys);

    const MetadataColumnContent column = metadataRows(a, left, &b, keys, true);
    EXPECT_TRUE(column.marked);
    EXPECT_TRUE(column.locked);
    ASSERT_EQ(column.rows.size(), 8); // no modification date: no "Modified" row
    EXPECT_EQ(column.rows.at(2), (MetadataRow{"Location", "/photos/IMG_1.jpg", false}));
    EXPECT_EQ(column.rows.at(3), (MetadataRow{"Dimensions", "4032 × 3024", true}));
    // The file size is not red although the two sizes differ; that difference is told by the size
    // note below.
    EXPECT_EQ(column.rows.at(4), (MetadataRow{"File Size", "2.4 MB", false}));
    EXPECT_EQ(column.rows.at(7), (MetadataRow{"Date", "Mar 5, 2024", false}));
    EXPECT_EQ(column.sizeNote, (SizeNote{"Larger file", true}));
    // "Make" differs but has no row; the camera model row is the same on both sides.
    EXPECT_EQ(column.cameraRows,
              (QList<MetadataRow>{{"Camera", "iPhone 12 Pro", false}, {"ISO", "ISO 100", true}}));

    // The same pair seen from the other side. A library photo shows the library's name where a
    // file shows its path, and the missing creation date becomes "Unknown".
    const MetadataColumnContent other = metadataRows(b, std::nullopt, &a, keys, true);
    EXPECT_EQ(other.rows.at(1).value, "Photos Library");
    EXPECT_EQ(other.rows.at(2).value, "Photos Library");
    EXPECT_EQ(other.rows.at(7).value, "Unknown");
    EXPECT_EQ(other.sizeNote, (SizeNote{"Smaller file", false}));
    EXPECT_FALSE(other.showsCameraRows); // no metadata yet

    // Equal sizes give no note at all, since neither file is the larger one.
    b.fileSize = a.fileSize;
    EXPECT_FALSE(metadataRows(a, ImageMetadata{}, &b, {}, true).sizeNote);
    const MetadataColumnContent empty = metadataRows(a, ImageMetadata{}, &b, {}, true);
    // Metadata that is present but empty shows the camera section without rows, unlike the missing
    // metadata above, which hides the section.
    EXPECT_TRUE(empty.showsCameraRows);
    EXPECT_TRUE(empty.cameraRows.isEmpty());

    const QList<InfoColumn> info = infoColumns(a);
    EXPECT_EQ(info.at(1).fields.at(1).caption, "File Location");
    EXPECT_EQ(info.at(3).fields.at(1).value, "Unknown");
    QLocale::setDefault(QLocale::c());
}

TEST(ReviewWidgets, PicturesNeverGetLessThanAPixelAndValuesStayPlainText)
{
    // The insets are taken off the area: 1000 - 40 and 700 - 120 leave 960 × 580. In the other two
    // cases the difference is negative or zero and is raised to 1.
    const struct {
        QSize area;
        int insetWidth, insetHeight;
        QSize expected;
    } cases[] = {
        {{1000, 700}, 40, 120, {960, 580}},
        {{30, 100}, 40, 120, {1, 1}},
        {{24, 12}, 24, 12, {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReviewImagePane::maxImageSize(c.area, c.insetWidth, c.insetHeight), c.expected);
    // Height is the limit: 580 / 3000 scales the width of 4000 to 773.33. Centring then leaves
    // (1000 - 773.33) / 2 = 113.33 at the left and (700 - 580) / 2 = 60 at the top.
    EXPECT_EQ(ReviewImagePane::fittedRect({4000, 3000}, {1000, 700}, 40, 120),
              QRectF(113.333333333333343, 60, 773.333333333333371, 580));

    ValueLabel value(QFont(), Qt::white);
    value.resize(400, value.height());
    // A file name may look like markup. The label shows it literally as plain text, but Qt can
    // read a tooltip as rich text, so there the special characters are escaped.
    value.setValue(QStringLiteral("<b>IMG&1</b>.jpg"));
    EXPECT_EQ(value.textFormat(), Qt::PlainText);
    EXPECT_EQ(value.text(), "<b>IMG&1</b>.jpg");
    EXPECT_EQ(value.toolTip(), "&lt;b&gt;IMG&amp;1&lt;/b&gt;.jpg");
}

// A fetcher whose loads finish only when the test lets them, and that records what it loaded.
// Its state is shared with the loads, so that a load still waking up after the test ended
// (its loader deleted mid-load) finds it alive.
struct GatedFetcher {
    // The mutex guards both collections, which are used from the loading threads and from the
    // test.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        QSet<QString> released;
        QStringList started;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    PreviewFetcher fetcher()
    {
        // The lambda holds its own reference to the state and not to the fetcher object. It
        // ignores the stop token, so a load ends only through release(), even after a cancel.
        return [state = state](const PreviewJob& job, std::stop_token) {
            std::unique_lock lock(state->mutex);
            // The start is recorded before the wait, so hasStarted() turns true while the load is
            // still held.
            state->started.append(job.photoID);
            state->changed.notify_all();
            // The wait frees the mutex, which lets release() in. Because it checks the set of
            // released ids, a release that came before the load began still counts.
            state->changed.wait(lock, [&] { return state->released.contains(job.photoID); });
            QImage image(4, 3, QImage::Format_RGB32);
            image.fill(Qt::red);
            return PreviewResult{job.photoID, image, std::nullopt};
        };
    }
    void release(const QString& id)
    {
        std::lock_guard lock(state->mutex);
        // An id stays released for good, so later loads of the same photo run straight through.
        state->released.insert(id);
        state->changed.notify_all();
    }
    bool hasStarted(const QString& id)
    {
        std::lock_guard lock(state->mutex);
        return state->started.contains(id);
    }
    // Returns a copy made under the lock, so the caller can read it while other loads append.
    QStringList started()
    {
        std::lock_guard lock(state->mutex);
        return state->started;
    }
};

TEST(PreviewLoader, KeepsOneLoadRunningAndOneWaitingAndDropsStaleResults)
{
    GatedFetcher gate;
    PreviewLoader loader({}, gate.fetcher());
    QSignalSpy loaded(&loader, &PreviewLoader::loaded);

    loader.load(test::photo(QStringLiteral("a")));
    // Waiting here makes sure that "a" is really being fetched when "b" and "c" are asked for.
    ASSERT_TRUE(test::waitUntil([&] { return gate.hasStarted(QStringLiteral("a")); }));
    loader.load(test::photo(QStringLiteral("b")));
    // There is one waiting place, so "c" replaces "b", which is never fetched.
    loader.load(test::photo(QStringLiteral("c")));
    EXPECT_EQ(loader.runningID(), QStringLiteral("a"));
    EXPECT_TRUE(loader.hasWaiting());

    // "a" finishes after "c" was asked for: it is dropped, and "c" (never "b") runs next.
    gate.release(QStringLiteral("a"));
    ASSERT_TRUE(test::waitUntil([&] { return gate.hasStarted(QStringLiteral("c")); }));
    // "c" could start only after "a" had finished, so a count of 0 here means that the result of
    // "a" was dropped and not merely late.
    EXPECT_EQ(loaded.count(), 0);
    gate.release(QStringLiteral("c"));
    ASSERT_TRUE(test::waitUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(loaded.at(0).at(0).value<PreviewResult>().photoID, "c");
    EXPECT_EQ(gate.started(), (QStringList{"a", "c"}));
    EXPECT_FALSE(loader.isRunning());

    // A pane that goes away while its load runs receives nothing, and nothing crashes.
    auto* gone = new PreviewLoader({}, gate.fetcher());
    gone->load(test::photo(QStringLiteral("d")));
    ASSERT_TRUE(test::waitUntil([&] { return gate.hasStarted(QStringLiteral("d")); }));
    // The load of "d" is still held at this point and is released only afterwards, so the
    // destructor must not wait for it; otherwise the test would hang here.
    delete gone;
    gate.release(QStringLiteral("d"));
    // Gives a result posted late the chance to arrive, which is when a delivery to the deleted
    // loader would show.
    QApplication::processEvents();
}

TEST(PreviewLoader, AShapedPictureIsCachedAtItsSizeAndAnotherSizeLoadsAgain)
{
    // The loader is given a pointer to the cache, so the cache is declared first and outlives it.
    ThumbnailCache cache(10, 0);
    GatedFetcher gate;
    PreviewLoader loader({.cache = &cache}, gate.fetcher());
    QSignalSpy loaded(&loader, &PreviewLoader::loaded);
    // A shape pairs the target size, which tells cached pictures apart, with the function that
    // produces a picture of that size.
    const auto shapeTo = [](QSize size) {
        return PreviewLoader::Shape{size,
                                    [size](const QImage& picture) { return picture.scaled(size); }};
    };
    const PhotoItem photo = test::photo(QStringLiteral("p"));
    loader.setShape(shapeTo(QSize(8, 6)));
    // An empty return means a cache miss: the picture comes later through the signal. On a hit,
    // load() returns the picture itself.
    EXPECT_FALSE(loader.load(photo));
    gate.release(photo.id);
    ASSERT_TRUE(test::waitUntil([&] { return loaded.count() == 1; }));
    // The gate's picture is 4 × 3, so the shape was applied before the result was delivered.
    EXPECT_EQ(loaded.at(0).at(0).value<PreviewResult>().image.size(), QSize(8, 6));
    const auto hit = loader.load(photo);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->size(), QSize(8, 6));

    loader.setShape(shapeTo(QSize(2, 1)));
    EXPECT_FALSE(loader.load(photo)) << "a face of the old size is no hit";
    // No new release is needed, because the gate still counts this id as released.
    ASSERT_TRUE(test::waitUntil([&] { return loaded.count() == 2; }));
    // Two fetches for four calls of load(): one for each size, and none for the two hits.
    EXPECT_EQ(gate.started().size(), 2);
    const auto again = loader.load(photo);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), QSize(2, 1));
}

TEST(PreviewLoader, ACachedCardComesAtOnceAndACancelledLoadStoresNothing)
{
    ThumbnailCache cache(10, 0);
    GatedFetcher gate;
    PreviewLoader loader({.cache = &cache}, gate.fetcher());
    QSignalSpy loaded(&loader, &PreviewLoader::loaded);

    // The id contains a slash and a colon, both of which become underscores in the cache key. No
    // shape is set here, so the key ends in the default 1200x1200.
    const PhotoItem odd = test::photo(QStringLiteral("UUID/L0:001"));
    EXPECT_FALSE(loader.load(odd));
    gate.release(odd.id);
    ASSERT_TRUE(test::waitUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(PreviewLoader::cacheKey(odd.id), "UUID_L0_001_1200x1200");
    const auto hit = loader.load(odd);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->size(), QSize(4, 3));
    EXPECT_EQ(gate.started().size(), 1); // no second fetch

    const PhotoItem later = test::photo(QStringLiteral("later"));
    loader.load(later);
    ASSERT_TRUE(test::waitUntil([&] { return gate.hasStarted(later.id); }));
    // The fetch is already under way and cannot be stopped by the gate. The loader therefore
    // counts as running until the release lets it return, and only then can the test check that
    // nothing was cached or signalled.
    loader.cancel();
    gate.release(later.id);
    ASSERT_TRUE(test::waitUntil([&] { return !loader.isRunning(); }));
    EXPECT_FALSE(cache.cachedImage(later.id, 1200, 1200));
    EXPECT_EQ(loaded.count(), 1);
}

} // namespace
} // namespace orvanta

/*
 * Tests how live photos are found and how the finds reach the app's list. Candidates come in two
 * kinds: library items, judged by the subtypes of their asset, and plain files, judged by a marker
 * inside them or a movie beside them. The run built on this scan also retypes movie files that
 * were typed as live photos, then writes the finds back by photo id. The library here is a table
 * whose gate can hold a fetch, which lets a test change the list in the middle of a scan.
 */
#include "cleanup/live_photo_scan.h"
#include "cleanup/live_photo_scan_run.h"
#include "cleanup/live_photo_service.h"

#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/asset_table_library.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"

#include <QImage>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace orvanta {
namespace {

QImage smallImage()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// The make is set together with the marker, so a case with an empty marker still has an Apple make
// and differs from the marked ones by the marker alone.
test::ExifFields withMarker(const QString& marker)
{
    test::ExifFields exif;
    exif.make = QStringLiteral("Apple");
    exif.appleContentIdentifier = marker;
    return exif;
}

TEST(LivePhotoScan, FilesByMarkerOrMovieBeside)
{
    test::FileTree tree;
    // A marker with text is enough by itself. An empty one counts for nothing: empty-marker.jpg is
    // not live, and empty-marker-movie.HEIC is live only through its movie. The movie needs the
    // extension mov, in small or capital letters, and the still's exact base name, so img_0002.mov
    // does not serve IMG_0002.jpg and an mp4 does not serve at all.
    const struct {
        const char* still;
        std::optional<QString> marker; // maker note entry 17
        const char* movie;             // written beside the still when set
        bool heic;
        bool live;
    } cases[] = {
        {"marked.jpg", QStringLiteral("7A3C-11"), nullptr, false, true},
        {"marked.heic", QStringLiteral("7A3C-12"), nullptr, true, true},
        {"empty-marker.jpg", QString(), nullptr, false, false},
        {"empty-marker-movie.HEIC", QString(), "empty-marker-movie.mov", true, true},
        {"plain.jpg", std::nullopt, nullptr, false, false},
        {"pair.jpg", std::nullopt, "pair.mov", false, true},
        {"IMG_0001.HEIC", std::nullopt, "IMG_0001.MOV", true, true},
        {"IMG_0002.jpg", std::nullopt, "img_0002.mov", false, false}, // another base name
        {"IMG_0003.jpg", std::nullopt, "IMG_0003.mp4", false, false},
    };
    LivePhotoCandidates candidates;
    QStringList expected;
    for (const auto& c : cases) {
        const QString path = tree.path(QString::fromLatin1(c.still));
        // No marker and an empty marker are different inputs: nullopt leaves the fields at their
        // defaults, while an empty QString still goes through withMarker.
        const test::ExifFields exif = c.marker ? withMarker(*c.marker) : test::ExifFields{};
        ASSERT_TRUE(c.heic ? test::writeHeic(path, smallImage(), exif)
                           : test::writeJpeg(path, smallImage(), exif))
            << c.still;
        // The movie holds nothing but the text moov, so the still is matched by the movie's
        // presence and name, not by playable content.
        if (c.movie)
            tree.file(QString::fromLatin1(c.movie), "moov");
        // The file name doubles as the id, so the ids that come back compare directly with
        // expected, in the order of the cases.
        candidates.files.append({QString::fromLatin1(c.still), path});
        if (c.live)
            expected.append(QString::fromLatin1(c.still));
    }
    candidates.total = int(candidates.files.size());
    test::AssetTableLibrary library;
    EXPECT_EQ(detectLivePhotos(library, candidates, {}), expected);
    EXPECT_TRUE(hasLivePhotoMarker(tree.path("marked.heic")));
    // A file that does not exist counts as having no marker.
    EXPECT_FALSE(hasLivePhotoMarker(tree.path("no-such-file.jpg")));
}

TEST(LivePhotoScan, CandidatesAndTheMovieRetype)
{
    test::FileTree tree;
    const auto file = [&](const QString& id, const QString& name) {
        return test::photo({.id = id, .path = tree.path(name)});
    };
    // Typed as a live photo although its path ends in MOV: it belongs in the retype list and must
    // not be a file candidate.
    PhotoItem retyped = file("retyped", "clip.MOV");
    retyped.mediaType = PhotoItem::MediaType::livePhoto;
    retyped.mediaSubtype = PhotoItem::MediaSubtype::livePhoto;
    PhotoItem known = file("known", "k.heic");
    known.mediaSubtype = PhotoItem::MediaSubtype::livePhoto;
    PhotoItem video = file("video", "v.mp4");
    video.mediaType = PhotoItem::MediaType::video;
    // It has a name but neither a path nor an asset, so there is nothing to examine and it becomes
    // no candidate.
    PhotoItem nowhere = test::photo({.id = "nowhere", .name = "x.jpg"});
    const QList<PhotoItem> photos{retyped,
                                  known,
                                  video,
                                  nowhere,
                                  file("gif", "anim.gif"),
                                  file("png", "shot.PNG"),
                                  test::photo({.id = "lib", .asset = "L1"})};

    EXPECT_EQ(movieFilesTypedLivePhoto(photos), QStringList{"retyped"});
    const LivePhotoCandidates candidates = livePhotoCandidates(photos);
    // The total counts all seven items, not just the two candidates.
    EXPECT_EQ(candidates.total, 7);
    ASSERT_EQ(candidates.library.size(), 1);
    EXPECT_EQ(candidates.library[0].assetIdentifier, "L1");
    // Only shot.PNG is left: the live photo already known, the video, the item without a path and
    // the GIF drop out, and an extension in capitals is accepted.
    ASSERT_EQ(candidates.files.size(), 1);
    EXPECT_EQ(candidates.files[0].id, "png");
}

TEST(LivePhotoScan, ProgressPerLibraryBatchAndEvery500Files)
{
    test::AssetTableLibrary library;
    LivePhotoCandidates candidates;
    for (int i = 0; i < 300; ++i) {
        const QString asset = QStringLiteral("A%1").arg(i);
        // Only A42 is live. The others carry a different subtype, so having some subtype is not
        // enough.
        library.add(asset, i == 42
                               ? PhotoAssetMediaSubtypes(PhotoAssetMediaSubtype::photoLive)
                               : PhotoAssetMediaSubtypes(PhotoAssetMediaSubtype::photoScreenshot));
        candidates.library.append({QStringLiteral("p%1").arg(i), asset});
    }
    for (int i = 0; i < 1001; ++i)
        candidates.files.append(
            {QStringLiteral("f%1").arg(i), QStringLiteral("/nonexistent/%1.jpg").arg(i)});
    // Larger than the 1,301 candidates, which shows that the total is passed through as given and
    // not counted from the two lists.
    candidates.total = 1500;
    QList<QPair<int, int>> progress;
    const QStringList found = detectLivePhotos(library, candidates, [&](int processed, int total) {
        progress.append({processed, total});
    });
    EXPECT_EQ(found, QStringList{"p42"});
    // The library batch reports 300. The files then report at indexes 0, 500 and 1000, each added
    // to those 300, which gives 300, 800 and 1300. So 300 appears twice, and the last report is
    // below the number of candidates.
    EXPECT_EQ(progress,
              (QList<QPair<int, int>>{{300, 1500}, {300, 1500}, {800, 1500}, {1300, 1500}}));
    EXPECT_EQ(library.identifierFetchSizes(), QList<qsizetype>{300});
}

TEST(LivePhotoService, VideoPortionSizeIsThePairedVideosRecordedSize)
{
    auto library = std::make_shared<test::AssetTableLibrary>();
    PhotoAssetResource still{.type = PhotoAssetResourceType::photo, .fileSize = 3'000'000};
    PhotoAssetResource movie{.type = PhotoAssetResourceType::pairedVideo, .fileSize = 2'500'000};
    PhotoAssetResource unsized{.type = PhotoAssetResourceType::pairedVideo};
    // A plain video resource is not the paired one, so its 9 bytes must not be taken as the video
    // portion.
    PhotoAssetResource otherVideo{.type = PhotoAssetResourceType::video, .fileSize = 9};
    library->add("live", PhotoAssetMediaSubtype::photoLive, {still, movie});
    library->add("unsized", PhotoAssetMediaSubtype::photoLive, {still, unsized});
    library->add("still", {}, {still, otherVideo});
    const LivePhotoService service(library);

    // The asset is set whatever the flag says, so the two items named live below differ in
    // isFromLibrary alone.
    const auto item = [](const QString& asset, bool fromLibrary = true) {
        PhotoItem p = test::photo({.id = asset, .asset = asset});
        p.isFromLibrary = fromLibrary;
        return p;
    };
    EXPECT_EQ(service.videoPortionSize(item("live")), 2'500'000);
    // A size that is not recorded, an asset without a paired video, an unknown asset, an item not
    // from the library and a plain file all give 0, so a caller cannot tell these cases apart by
    // the result.
    EXPECT_EQ(service.videoPortionSize(item("unsized")), 0);
    EXPECT_EQ(service.videoPortionSize(item("still")), 0);
    EXPECT_EQ(service.videoPortionSize(item("missing")), 0);
    EXPECT_EQ(service.videoPortionSize(item("live", false)), 0);
    EXPECT_EQ(service.videoPortionSize(test::photo({.id = "file", .path = "/x/a.heic"})), 0);

    // A stop requested before the call gives an empty hash, not entries of 0. With the default
    // token, which cannot be stopped, the still keeps its entry of 0.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(service.videoPortionSizes({item("live")}, stop.get_token()).isEmpty());
    EXPECT_EQ(service.videoPortionSizes({item("live"), item("still")}, {}),
              (QHash<QString, std::int64_t>{{"live", 2'500'000}, {"still", 0}}));
}

TEST(LivePhotoScanRun, RetypesMoviesAndWritesFindsBackById)
{
    test::FileTree tree;
    const QString pair = tree.path("pair.jpg");
    ASSERT_TRUE(test::writeJpeg(pair, smallImage()));
    tree.file("pair.MOV", "moov");
    const QString other = tree.path("other.jpg");
    ASSERT_TRUE(test::writeJpeg(other, smallImage(), withMarker("X")));

    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    auto library = std::make_shared<test::AssetTableLibrary>();
    library->add("L1", PhotoAssetMediaSubtype::photoLive);
    // This movie is not written to disk, so the retype has to rest on the item's path and type.
    PhotoItem movie = test::photo({.id = "movie", .path = tree.path("clip.mov")});
    movie.mediaType = PhotoItem::MediaType::livePhoto;
    state.setPhotos({test::photo({.id = "lib", .asset = "L1"}),
                     test::photo({.id = "pair", .path = pair}),
                     test::photo({.id = "other", .path = other}), movie});
    // Closed before the start; otherwise the scan could finish before the list is changed below.
    library->closeGate();

    auto view = std::make_unique<QObject>();
    std::optional<LivePhotoScanOutcome> outcome;
    QList<QPair<int, int>> progress;
    test::ConsoleCapture console;
    startLivePhotoScan(
        &state, view.get(),
        [&](int p, int t) {
            progress.append({p, t});
        },
        [&](const LivePhotoScanOutcome& o) { outcome = o; }, library);
    // Checked while the gate is still closed: the retype is done when the start returns and does
    // not wait for the library.
    EXPECT_EQ(state.photos()[3].mediaType, PhotoItem::MediaType::video);
    EXPECT_EQ(state.photos()[3].mediaSubtype, PhotoItem::MediaSubtype::none);
    // The scan must have reached the library before the removal, so that it already holds the
    // photo that is about to go.
    library->waitForFetches(1);
    state.removePhotos({"other"}); // gone before the finds come back
    library->openGate();
    ASSERT_TRUE(test::spinUntil([&] { return outcome.has_value(); }));

    // The count covers lib, pair and other as the scan saw them, while written leaves out other,
    // which is no longer in the list.
    EXPECT_EQ(outcome->found, 3);
    EXPECT_EQ(outcome->written, (QStringList{"lib", "pair"}));
    for (const PhotoItem& item : state.photos()) {
        const bool live = item.id == "lib" || item.id == "pair";
        EXPECT_EQ(item.isLivePhoto(), live) << item.id.toStdString();
    }
    // The first report comes with nothing processed, and its total of 4 includes the movie, which
    // is no candidate.
    EXPECT_EQ(progress.first(), (QPair<int, int>{0, 4}));
    EXPECT_EQ(console.startingWith("[LivePhotoScan]"),
              QStringList{"[LivePhotoScan] Found 3 live photos out of 4"});
}

} // namespace
} // namespace orvanta

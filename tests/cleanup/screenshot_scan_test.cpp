/*
 * Tests how screenshots are recognised and how the finds are written into the app's list. Plain
 * files are judged by their names and library items by the subtypes of their assets, which are
 * fetched in batches. Videos and screenshots already known are not examined, yet they count in the
 * total that progress is measured against. The run tests hold the library's fetch behind a gate,
 * change the list or destroy the view meanwhile, then open the gate and look at what was written
 * and who was told.
 */
#include "cleanup/screenshot_scan.h"
#include "cleanup/screenshot_scan_run.h"

#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/asset_table_library.h"
#include "support/console_capture.h"
#include "support/photo_builder.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace orvanta {
namespace {

TEST(ScreenshotScan, NameRules)
{
    // The word Screenshot counts anywhere in the name and in any case, as in IMG_screenshot.jpg.
    // The other words must open the name: Snagit_2.png matches and xsnagit.png does not. Simulator
    // Screen Shot matches as an opening of its own, since My Screen Shot.png shows that Screen
    // Shot further in is not enough.
    const struct {
        const char16_t* name;
        bool screenshot;
    } cases[] = {
        {u"Screenshot 2024-01-01.png", true},
        {u"IMG_screenshot.jpg", true},
        {u"Screen Shot 2019.png", true},
        {u"CleanShot 1.png", true},
        {u"Snagit_2.png", true},
        {u"Bildschirmfoto 1.png", true},
        {u"Simulator Screen Shot - phone.png", true},
        {u"Capture d\u2019ecran 2024.png", true},
        {u"My Screen Shot.png", false},
        {u"xsnagit.png", false},
        {u"mycleanshot.png", false},
        {u"Capture d\u2019\u00e9cran 2024.png", false},
        {u"Capture d'ecran 2024.png", false},
        {u"IMG_0001.JPG", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isScreenshotFileName(QString::fromUtf16(c.name)), c.screenshot)
            << QString::fromUtf16(c.name).toStdString();
}

TEST(ScreenshotScan, CandidatesLeaveOutVideosAndKnownScreenshots)
{
    // Its name would match, so it is the media type that keeps it out.
    PhotoItem video = test::photo({.id = "video", .name = "Screenshot.mov"});
    video.mediaType = PhotoItem::MediaType::video;
    PhotoItem known = test::photo({.id = "known", .name = "a.png"});
    known.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
    const QList<PhotoItem> photos{
        video, known, test::photo({.id = "file", .name = "b.png"}),
        test::photo({.id = "lib", .name = "Screenshot.png", .asset = "A1"})};

    const ScreenshotCandidates candidates = screenshotCandidates(photos);
    // All four items count, although only two are candidates.
    EXPECT_EQ(candidates.total, 4);
    ASSERT_EQ(candidates.library.size(), 1);
    EXPECT_EQ(candidates.library[0].id, "lib");
    EXPECT_EQ(candidates.library[0].assetIdentifier, "A1");
    ASSERT_EQ(candidates.files.size(), 1);
    EXPECT_EQ(candidates.files[0].id, "file");

    // A library item is judged by its asset alone, never by its name.
    test::AssetTableLibrary library;
    // The asset is added without subtypes, so nothing is found even though the photo is called
    // Screenshot.png. The other candidate, b.png, fits no name rule.
    library.add("A1");
    EXPECT_TRUE(scanForScreenshots(library, candidates, {}).isEmpty());
}

TEST(ScreenshotScan, AsksTheLibraryPer500AndReportsProgress)
{
    test::AssetTableLibrary library;
    QList<PhotoItem> photos;
    for (int i = 0; i < 1200; ++i) {
        const QString asset = QStringLiteral("A%1").arg(i);
        // The indexes 7, 107 and so on up to 1107 are screenshots, 12 in all. They carry the HDR
        // flag as well, so the scan has to test for the one flag and not compare the whole set.
        library.add(asset, i % 100 == 7
                               ? PhotoAssetMediaSubtypes(PhotoAssetMediaSubtype::photoScreenshot |
                                                         PhotoAssetMediaSubtype::photoHDR)
                               : PhotoAssetMediaSubtypes{});
        // Photo p1199 is left out here and the photo called gone takes its place below, so the
        // list still has 1,200 items.
        if (i != 1199) // one identifier the library no longer has
            photos.append(test::photo({.id = QStringLiteral("p%1").arg(i), .asset = asset}));
    }
    photos.append(test::photo({.id = "gone", .asset = "missing"}));
    QList<QPair<int, int>> progress;
    const QStringList found =
        scanForScreenshots(library, screenshotCandidates(photos), [&](int processed, int total) {
            progress.append({processed, total});
        });

    // The 1,200 identifiers go out as 500, 500 and 200. The missing one is asked for like the
    // others and counts as processed; it just yields no find.
    EXPECT_EQ(library.identifierFetchSizes(), (QList<qsizetype>{500, 500, 200}));
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{500, 1200}, {1000, 1200}, {1200, 1200}}));
    ASSERT_EQ(found.size(), 12);
    EXPECT_EQ(found.first(), "p7");
    EXPECT_EQ(found.last(), "p1107");
}

TEST(ScreenshotScan, FileProgressCountsCandidatesAgainstEveryItem)
{
    // 1,200 items, 300 of them videos: 900 file candidates, progress after the 1st and 501st.
    QList<PhotoItem> photos;
    for (int i = 0; i < 1200; ++i) {
        PhotoItem item = test::photo(
            {.id = QStringLiteral("p%1").arg(i), .name = QStringLiteral("IMG_%1.png").arg(i)});
        // Every fourth item, starting with the first, is a video: 300 of 1,200.
        if (i % 4 == 0)
            item.mediaType = PhotoItem::MediaType::video;
        photos.append(item);
    }
    test::AssetTableLibrary library;
    QList<QPair<int, int>> progress;
    scanForScreenshots(library, screenshotCandidates(photos), [&](int processed, int total) {
        progress.append({processed, total});
    });
    // The reports come at candidate indexes 0 and 500 and carry the index itself. The next would
    // be at 1000, past the 900 candidates, so progress ends at 500 and a caller cannot take the
    // last report as the end of the scan.
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 1200}, {500, 1200}}));
    // Without library candidates the library is not asked at all, not even with an empty batch.
    EXPECT_TRUE(library.identifierFetchSizes().isEmpty());
}

// The list changes while the scan runs: the finds go to the photos they were found for, by id,
// never to whatever took their place.
TEST(ScreenshotScanRun, WritesBackByIdAfterTheListChanged)
{
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    auto library = std::make_shared<test::AssetTableLibrary>();
    library->add("S1", PhotoAssetMediaSubtype::photoScreenshot);
    state.setPhotos({test::photo({.id = "lib", .asset = "S1"}),
                     test::photo({.id = "a", .name = "Screenshot a.png"}),
                     test::photo({.id = "b", .name = "Screenshot b.png"}),
                     test::photo({.id = "c", .name = "holiday.jpg"})});
    // The gate is closed before the start, so the scan cannot finish before the list is changed.
    library->closeGate();

    auto view = std::make_unique<QObject>();
    std::optional<ScreenshotScanOutcome> outcome;
    test::ConsoleCapture console;
    startScreenshotScan(
        &state, view.get(), {}, [&](const ScreenshotScanOutcome& o) { outcome = o; }, library);
    // Once the fetch has begun the scan holds its candidates, so the changes below come too late
    // to alter what it examines.
    library->waitForFetches(1);
    // "a" goes to the Trash and a new photo comes in; by position "c" would now be flagged.
    state.removePhotos({"a"});
    state.addPhotos({test::photo({.id = "d", .name = "sunset.jpg"})});
    // Connected after the removal and the addition, so only the flags that the scan writes are
    // collected.
    QList<QString> flagged;
    QObject::connect(&state, &AppState::photoFlagsChanged,
                     [&](const QList<QString>& ids) { flagged += ids; });
    library->openGate();
    ASSERT_TRUE(test::spinUntil([&] { return outcome.has_value(); }));

    // The scan found lib, a and b among the 4 items it started with. Photo a has left the list
    // since, so it counts as found but not as written, and d, which came later, does not raise the
    // total.
    EXPECT_EQ(outcome->found, 3);
    EXPECT_EQ(outcome->total, 4);
    EXPECT_EQ(outcome->written, (QStringList{"lib", "b"}));
    EXPECT_EQ(flagged, (QList<QString>{"lib", "b"}));
    QStringList screenshots;
    for (const PhotoItem& item : state.photos())
        if (item.mediaSubtype == PhotoItem::MediaSubtype::screenshot)
            screenshots.append(item.id);
    // The flags are read from the list itself too: c and d must stay unflagged, whatever the
    // outcome and the signal say.
    EXPECT_EQ(screenshots, (QStringList{"lib", "b"}));
    EXPECT_EQ(console.startingWith("[ScreenshotScan]"),
              QStringList{"[ScreenshotScan] Found 3 screenshots out of 4"});
}

TEST(ScreenshotScanRun, OutlivesItsView)
{
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    auto library = std::make_shared<test::AssetTableLibrary>();
    library->add("S1", PhotoAssetMediaSubtype::photoScreenshot);
    state.setPhotos({test::photo({.id = "lib", .asset = "S1"})});
    library->closeGate();
    auto view = std::make_unique<QObject>();
    bool told = false;
    int progressCalls = 0;
    startScreenshotScan(
        &state, view.get(), [&](int, int) { ++progressCalls; },
        [&](const ScreenshotScanOutcome&) { told = true; }, library);
    library->waitForFetches(1);
    // The view goes while the fetch is held, so the callbacks lose their receiver before any
    // result exists.
    view.reset();
    library->openGate();
    // The find still reaches the list, because the write depends on the state and not on the view.
    ASSERT_TRUE(test::spinUntil(
        [&] { return state.photos()[0].mediaSubtype == PhotoItem::MediaSubtype::screenshot; }));
    // Lets events that are still queued run first, so that a late callback would show up in the
    // two checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(told);
    EXPECT_EQ(progressCalls, 0);
}

} // namespace
} // namespace orvanta

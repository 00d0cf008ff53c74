/*
 * Checks the location cleanup screen from its text and page rules up to real clicks on the map,
 * the chips and the photo tiles. The content tests feed plain inputs to a function that picks the
 * page and writes the counts. The view tests share one AppState between the view and a
 * LocationScan: the scan writes clusters to the state, the view shows them, and marks made in the
 * panel go back to the state. Scans run asynchronously, so the tests settle the scan before they
 * read its places.
 */
#include "ui/places/location_cleanup_view.h"

#include "places_view_fixture.h"
#include "support/fake_lookup_clock.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/browse/photo_row_grid_view.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/map_tiles.h"
#include "ui/kit/map_view.h"
#include "ui/kit/text_label.h"
#include "ui/places/place_chip_list.h"
#include "ui/places/place_detail_panel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHash>

namespace orvanta {
namespace {

using Content = LocationCleanupContent;
using Page = LocationCleanupContent::Page;

// Photo ids are the cluster id plus an index, so cluster("b", 1) holds the photo b0. Without a
// name the place name stays empty, which the screen shows as "Unknown".
LocationCluster cluster(const QString& id, qsizetype photos, std::optional<QString> name = {})
{
    LocationCluster c;
    c.id = id;
    c.placeName = std::move(name);
    for (qsizetype i = 0; i < photos; ++i)
        c.photos.append(test::photo(id + QString::number(i)));
    return c;
}

TEST(LocationCleanupContent, ChoosesThePageAndWritesTheCounts)
{
    // The sizes add up to 2000 + 1 + 1 = 2002, enough for the header count to need a thousands
    // separator.
    const QList<LocationCluster> clusters{cluster("a", 2000), cluster("b", 1), cluster("c", 1)};
    const QList<LocationCluster> none;
    struct Case {
        qsizetype photos;
        bool loading;
        const QList<LocationCluster>* clusters;
        Page page;
    };
    // The rows fix the precedence: having no photos wins over a running scan, a running scan wins
    // over clusters already found, and only then do the clusters decide between results and start.
    for (const Case c :
         {Case{0, true, &clusters, Page::noPhotos}, Case{5, true, &clusters, Page::progress},
          Case{5, false, &clusters, Page::results}, Case{5, false, &none, Page::start}}) {
        Content::Inputs in;
        // The inputs refer to the clusters by pointer, so the lists are named locals that live
        // past the call to make.
        in.photoCount = c.photos;
        in.isLoading = c.loading;
        in.clusters = c.clusters;
        EXPECT_EQ(Content::make(in).page, c.page) << int(c.page);
    }

    // A fixed locale keeps the digit grouping in the expected texts independent of the machine's
    // settings.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    Content::Inputs in;
    in.photoCount = 12345;
    in.clusters = &clusters;
    Content content = Content::make(in, english);
    EXPECT_EQ(content.headerCountText, "(3 locations • 2,002 photos)");
    EXPECT_EQ(content.startText,
              "Scan 12,345 photos for GPS location data and cluster them on a map.");
    EXPECT_FALSE(content.determinate);
    EXPECT_EQ(content.progressCountText, "12,345 photos");

    // With a total the progress becomes determinate and the text reads "1,000 of 12,345 photos".
    // Before this, with no total set, it named just the number of photos.
    in.isLoading = true;
    in.loadingProcessed = 1000;
    in.loadingTotal = 12345;
    content = Content::make(in, english);
    EXPECT_TRUE(content.determinate);
    EXPECT_EQ(content.progressCountText, "1,000 of 12,345 photos");
    EXPECT_EQ(content.progressMaximum, 12345);

    // Names, counts and pins.
    EXPECT_EQ(Content::placeNameText(cluster("x", 1)), "Unknown");
    EXPECT_EQ(Content::photoCountText(1), "1 photo");
    EXPECT_EQ(Content::photoCountText(0), "0 photos");

    // One of a kind reads in the singular everywhere.
    const QList<LocationCluster> single{cluster("s", 1)};
    Content::Inputs one;
    one.photoCount = 1;
    one.clusters = &single;
    content = Content::make(one, english);
    EXPECT_EQ(content.headerCountText, "(1 location • 1 photo)");
    EXPECT_EQ(content.startText, "Scan 1 photo for GPS location data and cluster them on a map.");
    EXPECT_EQ(content.progressCountText, "1 photo");
    // The noun follows the total and not the processed count: 0 of 1 still reads "photo", although
    // a plain zero reads "0 photos".
    one.isLoading = true;
    one.loadingProcessed = 0;
    one.loadingTotal = 1;
    EXPECT_EQ(Content::make(one, english).progressCountText, "0 of 1 photo");
    // The counts fall into three size steps: 9 gives a diameter of 28, 10 already gives 34 and 50
    // gives 40. The title is the bare count.
    const auto pins = Content::pins({cluster("p9", 9), cluster("p10", 10), cluster("p50", 50)});
    const MapPinStyle style = MapPinStyle::counted();
    QList<qreal> diameters;
    for (const MapPin& pin : pins) {
        EXPECT_EQ(pin.title, QString::number(pin.count));
        diameters.append(style.stepFor(pin.count).diameter);
    }
    EXPECT_EQ(diameters, (QList<qreal>{28, 34, 40}));
}

class LocationCleanupViewTest : public ::testing::Test {
protected:
    // Runs after the views local to a test are gone but before the fixture's members are
    // destroyed, so pending thumbnail loads are drained while the state still exists.
    void TearDown() override { test::drainThumbnailLoads(); }

    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    test::PlaceTable places;
    std::shared_ptr<test::FakeLookupClock> clock = std::make_shared<test::FakeLookupClock>();
    // Answers without delay and by latitude alone: 48.8566 lies above 40 and becomes Paris,
    // 38.7223 becomes Lisbon. A place added to these tests gets one of the two names.
    std::shared_ptr<test::ScriptedGeocoder> geocoder = std::make_shared<test::ScriptedGeocoder>(
        clock, std::chrono::milliseconds(0), [](double latitude, double) {
            return test::ScriptedGeocoder::Answer(
                QList{test::placeNamed(latitude > 40 ? "Paris" : "Lisbon")});
        });
    // Built from the state, the place table, the geocoder and the clock, so it must stay declared
    // after them. Members are destroyed in reverse order, so the scan also goes before the state.
    LocationScan scan{state, places.service(geocoder, clock)};

    std::unique_ptr<LocationCleanupView> makeView()
    {
        auto view = std::make_unique<LocationCleanupView>(state, scan,
                                                          std::make_shared<test::PictureSource>());
        view->resize(1000, 700);
        view->show();
        return view;
    }

    // Three photos in one place and two in the other, so the counts tell the two places apart.
    void scanTwoPlaces()
    {
        state.addPhotos(places.addPlace("paris", 3, 48.8566, 2.3522) +
                        places.addPlace("lisbon", 2, 38.7223, -9.1393));
    }
};

TEST_F(LocationCleanupViewTest, EmptyListOffersTheBrowser)
{
    // Clusters from an earlier scan are left in the state on purpose: without photos they must not
    // bring up the results page.
    state.setLocationClusters({cluster("old", 3)});
    auto view = makeView();
    EXPECT_EQ(view->page(), Page::noPhotos);
    auto* empty = view->findChild<EmptyStateView*>();
    ASSERT_TRUE(empty && empty->actionButton());
    EXPECT_EQ(empty->actionButton()->text(), "Open Browser");
    EXPECT_EQ(empty->secondaryActionButton(), nullptr);
    empty->actionButton()->click();
    EXPECT_EQ(state.currentScreen(), Screen::browser);
}

TEST_F(LocationCleanupViewTest, ScanShowsProgressThenPlacesAndCancelReturns)
{
    scanTwoPlaces();
    auto view = makeView();
    EXPECT_EQ(view->page(), Page::start);
    // Children are looked up by object name, so renaming one in the view makes findChild return
    // null here. The page must change within the click itself, before the scan is settled.
    view->findChild<QAbstractButton*>("scanButton")->click();
    EXPECT_EQ(view->page(), Page::progress);
    EXPECT_EQ(view->findChild<TextLabel*>("phaseText")->text(), "Scanning for GPS data…");
    test::settle(scan);
    EXPECT_EQ(view->page(), Page::results);
    EXPECT_EQ(view->findChild<TextLabel*>("headerCount")->text(), "(2 locations • 5 photos)");
    auto* chips = view->chipList();
    ASSERT_EQ(chips->model()->rowCount(), 2);
    EXPECT_EQ(chips->model()->index(0, 0).data(PlaceChipModel::PlaceNameRole), "Paris");
    EXPECT_EQ(view->mapView()->pins().size(), 2);
    EXPECT_EQ(view->mapView()->pins().first().count, 3);

    // Rescan, then cancel at once: the progress card goes and the places stay as they were.
    const QString firstID = state.locationClusters().first().id;
    view->findChild<QAbstractButton*>("rescanButton")->click();
    EXPECT_EQ(view->page(), Page::progress);
    view->findChild<QAbstractButton*>("cancelButton")->click();
    EXPECT_EQ(view->page(), Page::results);
    // Gives anything left of the cancelled scan time to arrive. The unchanged id then shows that
    // the places were not replaced.
    test::settle(scan);
    EXPECT_EQ(state.locationClusters().first().id, firstID);
}

TEST_F(LocationCleanupViewTest, SelectingAPlaceHighlightsItsChipOpensThePanelAndZooms)
{
    scanTwoPlaces();
    auto view = makeView();
    // Starts the scan on the shared object and not through the view's button; the view has to
    // follow it all the same.
    scan.scanLocations();
    test::settle(scan);
    EXPECT_TRUE(view->mapView()->isFramingPins());
    EXPECT_FALSE(view->detailPanel()->isVisible());
    MapView* map = view->mapView();

    // A pin selects its place.
    const LocationCluster paris = state.locationClusters().first();
    // The click point comes from the map's own projection of the place's coordinate, so it hits
    // the pin at whatever zoom the framing chose.
    test::click(map,
                map->positionOf(paris.coordinate.latitude, paris.coordinate.longitude).toPoint());
    ASSERT_TRUE(view->selectedCluster());
    EXPECT_EQ(view->selectedCluster()->id, paris.id);

    auto* chips = view->chipList();
    const QModelIndex second = chips->model()->index(1, 0);
    test::click(chips->viewport(), chips->visualRect(second).center());
    EXPECT_EQ(view->selectedCluster()->placeName, "Lisbon");
    EXPECT_TRUE(second.data(PlaceChipModel::SelectedRole).toBool());
    EXPECT_FALSE(chips->model()->index(0, 0).data(PlaceChipModel::SelectedRole).toBool());
    EXPECT_TRUE(view->detailPanel()->isVisible());
    EXPECT_EQ(view->detailPanel()->nameLabel()->text(), "Lisbon");
    EXPECT_EQ(view->detailPanel()->grid()->model()->rowCount(), 2);
    // Close in, but no closer than the outlines draw: the map shows the coast, land and sea.
    EXPECT_FALSE(map->isFramingPins());
    EXPECT_DOUBLE_EQ(map->zoom(), MapView::kMaxZoom);
    // The chosen place sits in the middle of the map's present width, within two pixels, with the
    // panel open.
    EXPECT_NEAR(map->positionOf(38.7223, -9.1393).x(), map->width() / 2.0, 2);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Grabbing renders the widget, so each poll makes the map paint before it is asked
            // which resolution it drew.
            map->grab();
            return map->drawnResolution() == MapView::resolutionForZoom(map->zoom());
        },
        180'000));
    const QImage picture = map->grab().toImage();
    QHash<QRgb, qsizetype> colours;
    // Takes every second pixel in both directions, a quarter of the picture. A picture of 400 by
    // 200 gives 200 × 100 = 20,000 samples, so land and sea must each fill more than 1,000 of
    // them. The colour count rules out a flat, unfinished picture.
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            ++colours[picture.pixel(x, y)];
    EXPECT_GT(colours.size(), 20);
    const qsizetype samples = (picture.width() / 2) * (picture.height() / 2);
    EXPECT_GT(colours.value(MapTiles::land().rgb()), samples / 20);
    EXPECT_GT(colours.value(MapTiles::ocean().rgb()), samples / 20);

    // A rescan keeps the camera and the panel's copy; no chip is highlighted.
    const QPointF centre = map->center();
    const QString lisbon = view->selectedCluster()->id;
    scan.scanLocations();
    test::settle(scan);
    EXPECT_EQ(map->center(), centre);
    EXPECT_EQ(view->selectedCluster()->id, lisbon);
    EXPECT_TRUE(view->detailPanel()->isVisible());
    // The index is fetched anew, because a QModelIndex taken before the rescan may no longer be
    // valid.
    EXPECT_FALSE(chips->model()->index(1, 0).data(PlaceChipModel::SelectedRole).toBool());
}

TEST_F(LocationCleanupViewTest, MarkAllFlipsUnlockedPhotosAndTapsFlipTiles)
{
    state.addPhotos(places.addPlace("p", 3, 48.8566, 2.3522));
    // The photos start as one unmarked, one marked and one locked. "Mark all" inverts each
    // unlocked mark instead of setting them all, so a second click brings back the starting marks.
    state.toggleMark("p1");
    state.toggleLock("p2");
    auto view = makeView();
    scan.scanLocations();
    test::settle(scan);
    view->selectCluster(state.locationClusters().first());
    // Looks the photos up again on each call, so every comparison sees the state as it is now.
    const auto marks = [&] {
        QList<bool> out;
        for (const QString id : {"p0", "p1", "p2"})
            out.append(state.photoWithID(id)->isMarked);
        return out;
    };
    auto* markAll = view->detailPanel()->markAllButton();
    markAll->click();
    EXPECT_EQ(marks(), (QList<bool>{true, false, false}));
    markAll->click();
    EXPECT_EQ(marks(), (QList<bool>{false, true, false}));

    // A tap flips the tile's mark and repaints it; a locked photo stays.
    PhotoRowGridView* grid = view->detailPanel()->grid();
    // Tile rectangles are valid only after the grid has laid out its rows, and the grab and clicks
    // below need them.
    ASSERT_TRUE(
        test::waitUntil([&] { return grid->visualRect(grid->model()->index(0, 0)).isValid(); }));
    const QRect first = grid->visualRect(grid->model()->index(0, 0));
    const QImage before = grid->viewport()->grab(first).toImage();
    test::click(grid->viewport(), first.center());
    EXPECT_TRUE(state.photoWithID("p0")->isMarked);
    // Lets queued updates reach the grid before the second grab. Without this the picture could
    // still show the old mark.
    QCoreApplication::processEvents();
    EXPECT_NE(grid->viewport()->grab(first).toImage(), before) << "the tile shows its new mark";

    const QRect locked = grid->visualRect(grid->model()->index(2, 0));
    test::click(grid->viewport(), locked.center());
    EXPECT_FALSE(state.photoWithID("p2")->isMarked);
    EXPECT_TRUE(state.photoWithID("p2")->isLocked);
}

} // namespace
} // namespace orvanta

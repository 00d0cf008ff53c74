// The photo browser's grid and table: the bar's switch and View > Grid View / List View (Ctrl+1,
// Ctrl+2) choose between them on the browser, a row's thumbnail opens the viewer; elsewhere the
// two commands keep choosing the results' mode. View > Toggle Media Browser shows the browser
// and goes back.

#include "app/browse_support.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/photo_list_row_delegate.h"
#include "ui/browse/photo_table_view.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

bool showsTable(const Journey& journey)
{
    auto* table = journey.findVisible<PhotoTableView>();
    return table && table->model() && !journey.findVisible<MasonryPhotoView>();
}

bool showsGrid(const Journey& journey)
{
    auto* grid = journey.findVisible<MasonryPhotoView>();
    return grid && grid->model() && !journey.findVisible<PhotoTableView>();
}

TEST(BrowseViewsJourney, GridAndTableByTheBarAndTheMenuAndTheMediaBrowserToggle)
{
    QTemporaryDir folder;
    const test::PhotoCollection photos = test::writePhotoCollection(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({photos.root}));
    ASSERT_TRUE(journey.waitForScreen(Screen::browser));
    ASSERT_TRUE(showsGrid(journey));

    // The menu and its shortcuts.
    ASSERT_TRUE(journey.menu("View", "List View"));
    ASSERT_TRUE(journey.waitFor([&] { return showsTable(journey); }));
    auto* table = journey.findVisible<PhotoTableView>();
    EXPECT_EQ(table->model()->rowCount(), journey.state().photos().size());
    journey.key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(journey.waitFor([&] { return showsGrid(journey); }));
    journey.key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(journey.waitFor([&] { return showsTable(journey); }));
    EXPECT_EQ(journey.state().resultViewMode(), ResultViewMode::allInOne)
        << "on the browser the results keep their mode";

    // A row's thumbnail opens the viewer with that photo.
    int row = 0;
    while (row < table->model()->rowCount() &&
           journey.state().photos().at(row).mediaType != PhotoItem::MediaType::image)
        ++row;
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    ASSERT_TRUE(journey.clickAt(table->viewport(),
                                PhotoListRowDelegate::thumbnailRect(cell).center().toPoint()));
    ASSERT_TRUE(journey.waitFor([] { return test::openViewer() != nullptr; }));
    test::expectViewerShowsThePhoto(journey, test::openViewer(),
                                    journey.state().photos().at(row).fileName);
    journey.key(Qt::Key_Escape);
    journey.settle();
    EXPECT_TRUE(journey.openWindows().isEmpty());

    // The bar's switch, where a user looks for it.
    ASSERT_TRUE(journey.click("Grid View"));
    EXPECT_TRUE(journey.waitFor([&] { return showsGrid(journey); }));
    ASSERT_TRUE(journey.click("List View"));
    EXPECT_TRUE(journey.waitFor([&] { return showsTable(journey); }));
    ASSERT_TRUE(journey.click("Grid View"));
    EXPECT_TRUE(journey.waitFor([&] { return showsGrid(journey); }));

    // Elsewhere the two commands choose the results' mode, as before.
    ASSERT_TRUE(journey.menu("View", "Results"));
    ASSERT_TRUE(journey.waitForScreen(Screen::results));
    journey.key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(journey.state().resultViewMode(), ResultViewMode::oneByOne);
    EXPECT_EQ(journey.state().browserViewMode(), BrowserViewMode::grid);
    journey.key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(journey.state().resultViewMode(), ResultViewMode::allInOne);

    // Toggle Media Browser shows the browser, and again goes back where it came from.
    ASSERT_TRUE(journey.menu("View", "Dashboard"));
    ASSERT_TRUE(journey.waitForScreen(Screen::dashboard));
    ASSERT_TRUE(journey.menu("View", "Toggle Media Browser"));
    ASSERT_TRUE(journey.waitForScreen(Screen::browser));
    EXPECT_TRUE(showsGrid(journey));
    journey.key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(journey.waitForScreen(Screen::dashboard));
    journey.key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(journey.waitForScreen(Screen::browser));
}

} // namespace
} // namespace orvanta

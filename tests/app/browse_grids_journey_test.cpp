// The preview button of a photo tile opens the full-size viewer in every grid that draws it,
// and never does what a click on the tile does (a mark on a group card, an unmark on the marked
// photos); the tiles of the results carry the photo menu of the browser.

#include "app/browse_support.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/marked_photos_view.h"
#include "ui/browse/photo_row_grid_view.h"
#include "ui/browse/photo_row_source.h"
#include "ui/review/group_card_list.h"
#include "ui/review/group_card_widget.h"

#include <QListView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

QString idOfRow(const QAbstractItemView* view, int row)
{
    return view->model()->index(row, 0).data(PhotoIDRole).toString();
}

// Opens the viewer from tile `row`, checks that it shows that photo, and closes it.
void previewAndClose(Journey& journey, QAbstractItemView* view, int row, bool byEscape)
{
    const QString id = idOfRow(view, row);
    const PhotoItem* photo = journey.state().photoWithID(id);
    ASSERT_TRUE(photo);
    PhotoDetailView* viewer = test::previewFromTile(journey, view, row);
    test::expectViewerShowsThePhoto(journey, viewer, photo->fileName);
    if (byEscape)
        journey.key(Qt::Key_Escape);
    else
        ASSERT_TRUE(journey.click("Close"));
    journey.settle();
    EXPECT_TRUE(journey.openWindows().isEmpty());
    EXPECT_EQ(test::viewersAlive(), 0);
}

TEST(BrowseGridsJourney, GroupCardsAndMarkedPhotosOpenTheViewerAndTheResultsHaveThePhotoMenu)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.compare("Duplicate Files"));
    ASSERT_TRUE(journey.waitForScreen(Screen::results));
    auto* cards = journey.findVisible<GroupCardList>();
    ASSERT_TRUE(cards);
    ASSERT_TRUE(journey.waitFor([&] { return !cards->visibleCards().isEmpty(); }));
    QListView* strip = cards->visibleCards().first()->strip();
    const QString first = idOfRow(strip, 0);

    // The button on a group card's tile opens the viewer and marks nothing.
    previewAndClose(journey, strip, 0, /*byEscape=*/false);
    EXPECT_EQ(journey.state().markedCount(), 0) << "the preview button marked the photo";
    // A click on the tile itself still marks it.
    ASSERT_TRUE(journey.clickAt(strip->viewport(),
                                strip->visualRect(strip->model()->index(0, 0)).center()));
    EXPECT_TRUE(journey.waitFor([&] { return journey.state().photoWithID(first)->isMarked; }));

    // The tiles of the results carry the browser's photo menu: Lock, then Show Info.
    const QString second = idOfRow(strip, 1);
    ASSERT_TRUE(test::chooseFromTileMenu(journey, strip, 1, "Lock"));
    EXPECT_TRUE(journey.state().photoWithID(second)->isLocked);
    ASSERT_TRUE(test::chooseFromTileMenu(journey, strip, 1, "Show Info"));
    EXPECT_TRUE(journey.waitForShown("Photo Information"));
    journey.key(Qt::Key_Escape);
    journey.settle();
    EXPECT_TRUE(journey.openWindows().isEmpty());

    // The marked photos: the button opens the viewer and leaves the photo marked.
    ASSERT_TRUE(journey.menu("View", "Marked Photos"));
    ASSERT_TRUE(journey.waitForScreen(Screen::markedPhotos));
    auto* marked = journey.findVisible<MarkedPhotosView>();
    ASSERT_TRUE(marked);
    ASSERT_EQ(marked->grid()->model()->rowCount(), 1);
    previewAndClose(journey, marked->grid(), 0, /*byEscape=*/true);
    EXPECT_TRUE(journey.state().photoWithID(first)->isMarked) << "the preview button unmarked it";
}

} // namespace
} // namespace orvanta

// Every grid cell opens the viewer: the preview button shows where the pointer rests and opens
// the full-size viewer in the photo compression grid and on the Live Photo rows, as on every
// other tile, and pressing it selects nothing.

#include "app/browse_support.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/photo_row_source.h"
#include "ui/cleanup/live_photo_list.h"
#include "ui/compression/compression_photo_grid.h"
#include "ui/compression/photo_compression_view.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// The preview button of item `row` of `view` as painted, with the pointer on the item or away.
QImage buttonArea(Journey& journey, QAbstractItemView* view, int row, bool pointerOnItem)
{
    const QModelIndex index = view->model()->index(row, 0);
    const QRect button = PhotoTileActions::previewButtonRect(*view, index).toAlignedRect();
    QWidget* window = view->window();
    const QPoint at = pointerOnItem ? button.center() : view->viewport()->rect().bottomRight();
    QTest::mouseMove(window->windowHandle(), view->viewport()->mapTo(window, at));
    journey.settle();
    return view->viewport()->grab(button).toImage();
}

// The pointer over the item draws its button; the button opens the viewer with the photo.
void expectPreviewButton(Journey& journey, QAbstractItemView* view, int row)
{
    const QImage away = buttonArea(journey, view, row, false);
    const QImage over = buttonArea(journey, view, row, true);
    EXPECT_NE(away, over) << "the pointer over the item shows no button";
    const PhotoItem* photo =
        journey.state().photoWithID(view->model()->index(row, 0).data(PhotoIDRole).toString());
    ASSERT_TRUE(photo);
    PhotoDetailView* viewer = test::previewFromTile(journey, view, row);
    test::expectViewerShowsThePhoto(journey, viewer, photo->fileName);
    journey.key(Qt::Key_Escape);
    journey.settle();
    EXPECT_EQ(test::viewersAlive(), 0);
}

TEST(ToolGridsJourney, PhotoCompressionTilesAndLivePhotoRowsOpenTheViewer)
{
    QTemporaryDir folder;
    const test::PhotoCollection collection = test::writePhotoCollection(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({collection.root}));

    ASSERT_TRUE(journey.openScreen(Screen::photoCompression));
    auto* compression = journey.findVisible<PhotoCompressionView>();
    ASSERT_TRUE(compression);
    CompressionPhotoGrid* grid = compression->grid();
    ASSERT_TRUE(journey.waitFor([&] { return grid->model()->rowCount() > 0; }));
    expectPreviewButton(journey, grid, 0);
    EXPECT_TRUE(grid->selection().isEmpty()) << "the preview button selected the photo";

    ASSERT_FALSE(collection.liveMovie.isEmpty()) << "ffmpeg is needed for the movie";
    ASSERT_TRUE(journey.openScreen(Screen::livePhotos));
    if (journey.shows("Scan for Live Photos")) {
        ASSERT_TRUE(journey.click("Scan for Live Photos"));
    }
    LivePhotoList* list = nullptr;
    ASSERT_TRUE(journey.waitFor([&] {
        list = journey.findVisible<LivePhotoList>();
        return list && list->model()->rowCount() == 1;
    }));
    expectPreviewButton(journey, list, 0);
}

} // namespace
} // namespace orvanta

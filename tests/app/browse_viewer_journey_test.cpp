// The full-size viewer and the information panel from the photo browser: a tile's preview
// button opens the photo in a window of its own, the keys and the mouse zoom and pan it, and the
// viewer and the panel close by their buttons and by Escape without leaving a window behind.

#include "app/browse_support.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/image_info_panel.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/photo_row_source.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// The rows of still photos (a video opens in the viewer too, but shows no picture).
QList<int> photoRows(const Journey& journey, const QAbstractItemView* grid)
{
    QList<int> rows;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QString id = grid->model()->index(row, 0).data(PhotoIDRole).toString();
        const PhotoItem* photo = journey.state().photoWithID(id);
        if (photo && photo->mediaType == PhotoItem::MediaType::image)
            rows.append(row);
    }
    return rows;
}

QString fileNameOfRow(const Journey& journey, const QAbstractItemView* grid, int row)
{
    const QString id = grid->model()->index(row, 0).data(PhotoIDRole).toString();
    const PhotoItem* photo = journey.state().photoWithID(id);
    return photo ? photo->fileName : QString();
}

ImageInfoPanel* openInfoPanel()
{
    for (QWidget* window : Journey::visibleWindows())
        if (auto* panel = qobject_cast<ImageInfoPanel*>(window))
            return panel;
    return nullptr;
}

// Nothing but the main window is left, and no viewer or panel lingers hidden.
void expectNoWindowLeft(Journey& journey)
{
    journey.settle();
    EXPECT_TRUE(journey.openWindows().isEmpty());
    EXPECT_EQ(test::viewersAlive(), 0);
    int panels = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        panels += qobject_cast<ImageInfoPanel*>(window) != nullptr;
    EXPECT_EQ(panels, 0);
}

TEST(BrowseViewerJourney, APreviewButtonOpensThePhotoToZoomPanAndCloseAndTheInfoPanelCloses)
{
    QTemporaryDir folder;
    const test::PhotoCollection photos = test::writePhotoCollection(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({photos.root}));
    ASSERT_TRUE(journey.waitForScreen(Screen::browser));
    auto* grid = journey.findVisible<MasonryPhotoView>();
    ASSERT_TRUE(grid);
    const QList<int> rows = photoRows(journey, grid);
    ASSERT_GE(rows.size(), 2);
    const QString name = fileNameOfRow(journey, grid, rows[0]);
    const QString id = grid->model()->index(rows[0], 0).data(PhotoIDRole).toString();

    // The preview button shows the photo in a window with its content, and selects nothing.
    PhotoDetailView* viewer = test::previewFromTile(journey, grid, rows[0]);
    test::expectViewerShowsThePhoto(journey, viewer, name);
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(journey.state().selectedPhotoIDs().isEmpty());
    EXPECT_EQ(journey.openWindows().size(), 1) << "one window: the viewer itself";

    // + and − zoom as the footer says; the magnifier buttons do the same.
    ZoomPanImageWidget* image = viewer->imageWidget();
    EXPECT_TRUE(journey.shows("100%"));
    journey.key(Qt::Key_Plus);
    EXPECT_EQ(image->zoomState().percentText(), "125%");
    ASSERT_TRUE(journey.click("Zoom in"));
    EXPECT_EQ(image->zoomState().percentText(), "156%");
    EXPECT_TRUE(journey.shows("156%"));
    journey.key(Qt::Key_Minus);
    EXPECT_EQ(image->zoomState().percentText(), "125%");

    // A drag pans; Reset View fits the photo again.
    const QPoint from = image->rect().center();
    QWindow* handle = viewer->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, image->mapTo(viewer, from));
    QTest::mouseMove(handle, image->mapTo(viewer, from + QPoint(30, 10)));
    QTest::mouseMove(handle, image->mapTo(viewer, from + QPoint(80, 40)));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, image->mapTo(viewer, from + QPoint(80, 40)));
    journey.settle();
    EXPECT_GT(image->zoomState().offset.x(), 40);
    ASSERT_TRUE(journey.click("Reset View"));
    EXPECT_TRUE(journey.waitFor([&] { return !image->zoomState().isZoomedOrPanned(); }));
    // A double click zooms to 300%.
    ASSERT_TRUE(journey.doubleClickAt(image, image->rect().center()));
    EXPECT_EQ(image->zoomState().percentText(), "300%");

    // Mark in the viewer marks the photo in the list.
    ASSERT_TRUE(journey.click("Mark"));
    EXPECT_TRUE(journey.state().photoWithID(id)->isMarked);
    EXPECT_TRUE(journey.shows("Unmark"));

    // Close leaves nothing behind.
    ASSERT_TRUE(journey.click("Close"));
    expectNoWindowLeft(journey);

    // Opened again, Escape closes it.
    viewer = test::previewFromTile(journey, grid, rows[1]);
    test::expectViewerShowsThePhoto(journey, viewer, fileNameOfRow(journey, grid, rows[1]));
    journey.key(Qt::Key_Escape);
    expectNoWindowLeft(journey);

    // The photo menu's Show Info opens the information panel; its Close leaves nothing behind.
    ASSERT_TRUE(test::chooseFromTileMenu(journey, grid, rows[0], "Show Info"));
    ASSERT_TRUE(journey.waitFor([] { return openInfoPanel() != nullptr; }));
    ImageInfoPanel* panel = openInfoPanel();
    EXPECT_EQ(panel->item().id, id);
    EXPECT_TRUE(journey.shows("Photo Information"));
    EXPECT_TRUE(journey.shows(name));
    EXPECT_TRUE(journey.shows("Marked for Deletion"));
    ASSERT_TRUE(journey.click("Close"));
    expectNoWindowLeft(journey);
    EXPECT_FALSE(journey.state().showInfoPanel());

    // View > Toggle Info Panel opens it for the selected photo; Escape closes it. Ctrl+I too.
    ASSERT_TRUE(journey.menu("View", "Toggle Info Panel"));
    ASSERT_TRUE(journey.waitFor([] { return openInfoPanel() != nullptr; }));
    journey.key(Qt::Key_Escape);
    expectNoWindowLeft(journey);
    EXPECT_FALSE(journey.state().showInfoPanel());
    journey.key(Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(journey.waitFor([] { return openInfoPanel() != nullptr; }));
    ASSERT_TRUE(journey.click("Close"));
    expectNoWindowLeft(journey);
    EXPECT_FALSE(journey.state().showInfoPanel());
}

} // namespace
} // namespace orvanta

#pragma once

// What the browse journeys share: opening the full-size viewer from the preview button of a
// photo tile in any grid, as a user does (the pointer comes over the tile, the button shows, a
// click on it), and looking at what the viewer shows.

#include "support/journey.h"
#include "ui/browse/photo_detail_view.h"
#include "ui/browse/photo_tile_actions.h"
#include "ui/browse/zoom_pan_image_widget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta::test {

// The viewer open on screen; null when none is.
inline PhotoDetailView* openViewer()
{
    for (QWidget* window : Journey::visibleWindows())
        if (auto* viewer = qobject_cast<PhotoDetailView*>(window))
            return viewer;
    return nullptr;
}

// Every viewer still alive, shown or not.
inline int viewersAlive()
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += qobject_cast<PhotoDetailView*>(window) != nullptr;
    return count;
}

// Clicks the preview button of the tile `row` of `grid` and waits for the viewer; null (and a
// failure) when none opened.
inline PhotoDetailView* previewFromTile(Journey& journey, QAbstractItemView* grid, int row = 0)
{
    if (!grid || !grid->model() || grid->model()->rowCount() <= row) {
        ADD_FAILURE() << "no tile " << row << " to preview";
        return nullptr;
    }
    const QPoint button =
        PhotoTileActions::previewButtonRect(*grid, grid->model()->index(row, 0)).center().toPoint();
    if (!journey.clickAt(grid->viewport(), button))
        return nullptr;
    if (!journey.waitFor([] { return openViewer() != nullptr; }, 10000)) {
        ADD_FAILURE() << "the preview button opened no viewer";
        return nullptr;
    }
    return openViewer();
}

// The photo drawn in the viewer: its image widget shown at a real size, with the loaded image
// painted into it (more than one colour where the photo lies).
inline void expectViewerShowsThePhoto(Journey& journey, PhotoDetailView* viewer,
                                      const QString& fileName)
{
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible() && viewer->isWindow());
    EXPECT_EQ(viewer->item().fileName, fileName);
    EXPECT_EQ(viewer->windowTitle(), fileName);
    ASSERT_TRUE(journey.waitFor([viewer] { return viewer->hasImage(); }))
        << "the photo never loaded: " << fileName.toStdString();
    ZoomPanImageWidget* image = viewer->imageWidget();
    ASSERT_TRUE(image->isVisible()) << "the image area still shows the spinner";
    EXPECT_GT(image->width(), 400);
    EXPECT_GT(image->height(), 300);
    EXPECT_FALSE(image->image().isNull());
    const QRect drawn = image->imageRect().toAlignedRect().intersected(image->rect());
    ASSERT_GT(drawn.width(), 100);
    ASSERT_GT(drawn.height(), 100);
    const QImage shot = image->grab(drawn.adjusted(4, 4, -4, -4)).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << "the image area paints no photo";
}

// A right click on the tile `row` of `view` and a click on `item` of the menu it opens.
inline bool chooseFromTileMenu(Journey& journey, QAbstractItemView* view, int row,
                               const QString& item)
{
    QWidget* window = view->window();
    const QPoint at =
        view->viewport()->mapTo(window, view->visualRect(view->model()->index(row, 0)).center());
    QTest::mouseMove(window->windowHandle(), at);
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
    QMenu* menu = nullptr;
    journey.waitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 5000);
    if (!menu) {
        ADD_FAILURE() << "a right click on the tile opened no menu";
        return false;
    }
    for (QAction* action : menu->actions())
        if (action->text() == item && action->isEnabled()) {
            QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                              menu->actionGeometry(action).center());
            journey.settle();
            return true;
        }
    ADD_FAILURE() << "the menu has no enabled " << item.toStdString();
    menu->close();
    return false;
}

} // namespace orvanta::test

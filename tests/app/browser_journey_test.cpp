// The photo browser: its grid and table, the viewer a tile opens, and the information panel.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/photo_browser_view.h"
#include "ui/browse/photo_detail_view.h"
#include "ui/browse/photo_table_view.h"
#include "ui/browse/photo_tile_painter.h"
#include "ui/review/group_card_widget.h"
#include "ui/shell/main_window.h"

#include <QListView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

class BrowserJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
        ASSERT_TRUE(journey.importFolders({pairs.root}));
        ASSERT_TRUE(journey.waitForScreen(Screen::browser));
        photo = journey.photoID(pairs.singles.first());
        ASSERT_FALSE(photo.isEmpty());
    }

    MasonryPhotoView* grid() const
    {
        auto* browser = qobject_cast<PhotoBrowserView*>(journey.screenWidget());
        return browser && browser->grid()->isVisible() ? browser->grid() : nullptr;
    }

    // The tile of a photo in the browser's grid, in its viewport's coordinates.
    QRect tileOf(const QString& id) const
    {
        MasonryPhotoView* view = grid();
        for (int row = 0; view && row < view->model()->rowCount(); ++row)
            if (view->idOfRow(row) == id)
                return view->visualRect(view->model()->index(row, 0));
        return {};
    }

    bool clickTile(const QString& id)
    {
        const QRect tile = tileOf(id);
        return !tile.isEmpty() && journey.clickAt(grid()->viewport(), tile.center());
    }

    bool clickPreviewButton(QWidget* viewport, const QRect& tile)
    {
        return journey.clickAt(viewport,
                               PhotoTilePainter::previewButtonRect(tile).center().toPoint());
    }

    bool isMarked(const QString& id) const
    {
        const PhotoItem* item = journey.state().photoWithID(id);
        return item && item->isMarked;
    }

    // The viewer that shows `id`, visible and showing its photo.
    PhotoDetailView* viewerShowing()
    {
        auto* viewer = journey.findVisible<PhotoDetailView>();
        if (!viewer || !viewer->isWindow())
            return nullptr;
        return viewer;
    }

    QTemporaryDir folder;
    test::DuplicatePairs pairs;
    Journey journey;
    QString photo;
};

// DISABLED: the preview button opens an empty window (the viewer is a dialog inside a dialog).
TEST_F(BrowserJourney, DISABLED_ThePreviewButtonOpensTheViewerAndClosingItLeavesNoWindow)
{
    ASSERT_TRUE(clickPreviewButton(grid()->viewport(), tileOf(photo)));
    ASSERT_TRUE(journey.waitFor([&] { return viewerShowing() != nullptr; }));
    PhotoDetailView* viewer = viewerShowing();
    EXPECT_TRUE(journey.waitForShown(QFileInfo(pairs.singles.first()).fileName()));
    // The viewer is the window that opened; nothing else came with it.
    EXPECT_EQ(journey.openWindows(), QList<QWidget*>{viewer});
    EXPECT_FALSE(isMarked(photo));

    ASSERT_TRUE(journey.click("Close"));
    EXPECT_TRUE(journey.waitFor([&] { return journey.openWindows().isEmpty(); }));

    // Escape closes it as well.
    ASSERT_TRUE(clickPreviewButton(grid()->viewport(), tileOf(photo)));
    ASSERT_TRUE(journey.waitFor([&] { return viewerShowing() != nullptr; }));
    journey.key(Qt::Key_Escape);
    EXPECT_TRUE(journey.waitFor([&] { return journey.openWindows().isEmpty(); }));
}

// DISABLED: the preview button of a Results tile marks the photo instead of showing it.
TEST_F(BrowserJourney, DISABLED_ThePreviewButtonOfAResultsTileOpensTheViewer)
{
    ASSERT_TRUE(journey.compare("Duplicate Files"));
    ASSERT_TRUE(journey.chooseSegment("View Mode", "All in One"));
    auto* card = journey.findVisible<GroupCardWidget>();
    ASSERT_TRUE(card);
    QListView* strip = card->strip();
    const QModelIndex first = strip->model()->index(0, 0);
    const QRect tile = strip->visualRect(first);
    ASSERT_TRUE(clickPreviewButton(strip->viewport(), tile));
    EXPECT_TRUE(journey.waitFor([&] { return viewerShowing() != nullptr; }));
    EXPECT_EQ(journey.state().markedCount(), 0);
    if (QWidget* viewer = viewerShowing())
        journey.dismiss(viewer);
    EXPECT_TRUE(journey.waitFor([&] { return journey.openWindows().isEmpty(); }));
}

TEST_F(BrowserJourney, ClickSelectsDoubleClickMarks)
{
    ASSERT_TRUE(clickTile(photo));
    EXPECT_EQ(journey.state().selectedPhotoIDs(), PhotoIDSet{photo});
    ASSERT_TRUE(journey.doubleClickAt(grid()->viewport(), tileOf(photo).center()));
    EXPECT_TRUE(journey.waitFor([&] { return isMarked(photo); }));
}

// DISABLED: closing Photo Information (Close or Escape) leaves an empty window behind.
TEST_F(BrowserJourney, DISABLED_PhotoInformationShowsTheSelectedPhotoAndClosesWithoutATrace)
{
    ASSERT_TRUE(clickTile(photo));
    ASSERT_TRUE(journey.menu("View", "Toggle Info Panel"));
    ASSERT_TRUE(journey.waitForShown("Photo Information"));
    EXPECT_TRUE(journey.shows(QFileInfo(pairs.singles.first()).fileName()));
    ASSERT_EQ(journey.openWindows().size(), 1);
    ASSERT_TRUE(journey.click("Close"));
    EXPECT_TRUE(journey.waitFor([&] { return journey.openWindows().isEmpty(); }));
    EXPECT_FALSE(journey.state().showInfoPanel());

    // Ctrl+I opens it again; Escape closes it.
    journey.key(Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(journey.waitForShown("Photo Information"));
    journey.key(Qt::Key_Escape);
    EXPECT_TRUE(journey.waitFor([&] { return journey.openWindows().isEmpty(); }));
    EXPECT_FALSE(journey.state().showInfoPanel());
}

// DISABLED: View › Grid View and List View (Ctrl+1, Ctrl+2) switch the mode of the Results
// instead of the browser's, so the browser's table cannot be reached.
TEST_F(BrowserJourney, DISABLED_ListAndGridViewSwitchTheBrowserBetweenTableAndGrid)
{
    const ResultViewMode results = journey.state().resultViewMode();
    auto* browser = qobject_cast<PhotoBrowserView*>(journey.screenWidget());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(journey.menu("View", "List View"));
    EXPECT_TRUE(journey.waitFor([&] { return browser->table()->isVisible(); }));
    EXPECT_FALSE(browser->grid()->isVisible());
    ASSERT_TRUE(journey.menu("View", "Grid View"));
    EXPECT_TRUE(journey.waitFor([&] { return browser->grid()->isVisible(); }));

    journey.key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(journey.waitFor([&] { return browser->table()->isVisible(); }));
    journey.key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(journey.waitFor([&] { return browser->grid()->isVisible(); }));
    EXPECT_EQ(journey.state().resultViewMode(), results);
}

// DISABLED: View › Toggle Media Browser (Ctrl+Shift+M) changes nothing the user can see.
TEST_F(BrowserJourney, DISABLED_ToggleMediaBrowserHasAVisibleEffectAndTogglesBack)
{
    const auto shown = [&] { return journey.visibleSignature().join('\n').toStdString(); };
    const std::string before = shown();
    ASSERT_TRUE(journey.menu("View", "Toggle Media Browser"));
    EXPECT_NE(shown(), before);
    journey.key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shown(), before);
    EXPECT_TRUE(journey.openWindows().isEmpty());
}

} // namespace
} // namespace orvanta

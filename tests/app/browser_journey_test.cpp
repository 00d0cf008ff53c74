// The photo browser: a click selects, a double click marks, and Toggle Media Browser leaves the
// browser and comes back. The table, the viewer a tile opens and the information panel are
// walked in the browse_* journeys.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/photo_browser_view.h"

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

    bool isMarked(const QString& id) const
    {
        const PhotoItem* item = journey.state().photoWithID(id);
        return item && item->isMarked;
    }

    QTemporaryDir folder;
    test::DuplicatePairs pairs;
    Journey journey;
    QString photo;
};

TEST_F(BrowserJourney, ClickSelectsDoubleClickMarks)
{
    ASSERT_TRUE(clickTile(photo));
    EXPECT_EQ(journey.state().selectedPhotoIDs(), PhotoIDSet{photo});
    ASSERT_TRUE(journey.doubleClickAt(grid()->viewport(), tileOf(photo).center()));
    EXPECT_TRUE(journey.waitFor([&] { return isMarked(photo); }));
}

TEST_F(BrowserJourney, ToggleMediaBrowserHasAVisibleEffectAndTogglesBack)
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

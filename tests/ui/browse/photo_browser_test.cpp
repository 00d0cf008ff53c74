/*
 * Drives a shown photo browser with synthetic mouse and key events and through its state object,
 * and checks that the two stay in step. Each test calls open, which fills the state before it
 * builds the view. Later changes enter by a click, a state setter or the filter text, and show up
 * as the current page, bar labels, selections or thumbnail requests. Results that arrive later,
 * such as imports, removals and image loads, are waited for; direct effects are checked at once.
 */
#include "state/app_state.h"
#include "support/fixtures.h"
#include "support/widget_events.h"
#include "ui/browse/browse_fixtures.h"
#include "ui/browse/browse_test_helpers.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/missing_photos_banner.h"
#include "ui/browse/photo_browser_bar.h"
#include "ui/browse/photo_filter_proxy.h"
#include "ui/browse/photo_list_row_delegate.h"
#include "ui/browse/photo_table_view.h"
#include "ui/browse/photo_tile_geometry.h"
#include "ui/browse/photo_tile_painter.h"
#include "ui/kit/action_button.h"
#include "ui/kit/desktop_launch.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace orvanta {
namespace {

using test::clickAt;

class BrowserTest : public ::testing::Test {
protected:
    void open(const QList<PhotoItem>& photos)
    {
        // The photos go in before the view exists, so the view has to read a state that is already
        // filled. Tests that need the update path add or change photos after this call.
        state.addPhotos(photos);
        browser = std::make_unique<PhotoBrowserView>(state, thumbnails.services());
        browser->resize(1280, 900);
        browser->show();
        // Tile rectangles are only useful once the shown window has been laid out. The second pass
        // gives a turn to work that handling the first batch may have queued.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Scans the rows of the grid's model for the id and returns the centre in viewport
    // coordinates, ready for a click. An unknown id records a failure but does not stop the test:
    // the caller goes on with the point (0, 0).
    QPoint tileCentre(const QString& id) const
    {
        const auto* grid = browser->grid();
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->idOfRow(row) == id)
                return grid->visualRect(grid->model()->index(row, 0)).center();
        ADD_FAILURE() << "no tile for " << id.toStdString();
        return {};
    }
    QWidget* gridViewport() const { return browser->grid()->viewport(); }

    // Members are destroyed in reverse order, so the browser goes before the state and the
    // thumbnail services it was built with. Keep it declared last.
    test::TestThumbnails thumbnails;
    AppState state;
    std::unique_ptr<PhotoBrowserView> browser;
};

TEST_F(BrowserTest, ShowsTheEmptyStateTheGridOrTheTable)
{
    open({});
    EXPECT_EQ(browser->content()->currentWidget(), browser->emptyState());
    ASSERT_TRUE(browser->emptyState()->actionButton());
    ASSERT_TRUE(browser->emptyState()->secondaryActionButton());

    // The view is already open here, so the page must change in answer to the state alone, with no
    // event processing in between.
    state.addPhotos(test::namedPhotos({"a.jpg", "b.jpg"}));
    EXPECT_EQ(browser->content()->currentWidget(), browser->grid());
    state.setBrowserViewMode(BrowserViewMode::list);
    EXPECT_EQ(browser->content()->currentWidget(), browser->table());
    state.setBrowserViewMode(BrowserViewMode::grid);

    // A filter that matches nothing keeps the grid and counts 0.
    browser->setFilterText("zzz");
    EXPECT_EQ(browser->content()->currentWidget(), browser->grid());
    EXPECT_EQ(browser->bar()->countLabel()->text(), "0 photos");
    // The filter is still "zzz" and the grid showed no rows before this call either. The empty
    // state therefore depends on the photo list itself, not on the number of rows that pass the
    // filter.
    state.clearPhotoList();
    EXPECT_EQ(browser->content()->currentWidget(), browser->emptyState());
}

TEST_F(BrowserTest, TheBarCountsTheShownPhotosAndAllMarks)
{
    using Inputs = PhotoBrowserBar::Inputs;
    EXPECT_EQ(PhotoBrowserBar::texts(Inputs{0, 0, 0}).count, "0 photos");
    EXPECT_EQ(PhotoBrowserBar::texts(Inputs{1, 0, 0}).count, "1 photos");
    EXPECT_FALSE(PhotoBrowserBar::texts(Inputs{12345, 0, 0}).markedCount);
    // The inputs are the shown count, the marked count and the marked bytes. Sizes use decimal
    // units: 7,500,000 / 1,000,000 gives 7.5 MB.
    const auto marked = PhotoBrowserBar::texts(Inputs{12, 3, 7'500'000});
    EXPECT_EQ(marked.count, "12 photos");
    EXPECT_EQ(marked.markedCount, "3 marked");
    EXPECT_EQ(marked.markedSize, "(7.5 MB)");

    open(test::namedPhotos({"IMG_1.jpg", "IMG_2.jpg", "DSC_3.jpg"}));
    PhotoBrowserBar* bar = browser->bar();
    EXPECT_EQ(bar->countLabel()->text(), "3 photos");
    EXPECT_TRUE(bar->markedLabel()->isHidden());
    // The fixture numbers its ids from p0 in the order of the names, so p2 is DSC_3.jpg, the one
    // photo that the filter "IMG" hides.
    state.toggleMark("p2");
    // Marks stay in the bar even when the filter hides every marked photo.
    browser->setFilterText("IMG");
    EXPECT_EQ(bar->countLabel()->text(), "2 photos");
    EXPECT_FALSE(bar->dotLabel()->isHidden());
    EXPECT_EQ(bar->markedLabel()->text(), "1 marked");
    EXPECT_EQ(bar->markedSizeLabel()->text(), "(2.5 MB)");
    EXPECT_EQ(bar->addFolderButton()->toolTip(), "Add photos from folder (Ctrl+O)");
    EXPECT_EQ(bar->clearButton()->toolTip(), "Clear photo list (Ctrl+Shift+Backspace)");
}

TEST_F(BrowserTest, ClicksSelectCtrlClicksToggleAndDoubleClicksMark)
{
    open(test::namedPhotos({"a.jpg", "b.jpg", "c.jpg"}));
    // The selection goes from {p0} to {p0, p1}, then {p1}, then empty. Each click builds on the
    // one before it, so the steps cannot be reordered.
    clickAt(gridViewport(), tileCentre("p0"));
    EXPECT_EQ(state.selectedPhotoIDs(), PhotoIDSet({"p0"}));
    clickAt(gridViewport(), tileCentre("p1"), Qt::ControlModifier);
    EXPECT_EQ(state.selectedPhotoIDs(), PhotoIDSet({"p0", "p1"}));
    clickAt(gridViewport(), tileCentre("p0"), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(state.selectedPhotoIDs(), PhotoIDSet({"p1"}));
    clickAt(gridViewport(), tileCentre("p1"), Qt::ControlModifier);
    EXPECT_TRUE(state.selectedPhotoIDs().isEmpty()) << "the only selected photo left";
    // With nothing selected, a Shift click selects just the clicked photo, as a plain click would.
    clickAt(gridViewport(), tileCentre("p2"), Qt::ShiftModifier);
    EXPECT_EQ(state.selectedPhotoIDs(), PhotoIDSet({"p2"})) << "Shift plays no part";
    EXPECT_EQ(browser->grid()->selectedIDs(), PhotoIDSet({"p2"}));

    test::doubleClickAt(gridViewport(), tileCentre("p1"));
    EXPECT_TRUE(state.photoWithID("p1")->isMarked);
    // The lock is set while p0 is unmarked, so the double click would have to add a mark for the
    // check below to fail.
    state.toggleLock("p0");
    test::doubleClickAt(gridViewport(), tileCentre("p0"));
    EXPECT_FALSE(state.photoWithID("p0")->isMarked) << "a locked photo is never marked";
}

TEST_F(BrowserTest, ThePreviewButtonAsksForThePreviewWithoutSelecting)
{
    open(test::namedPhotos({"a.jpg"}));
    QSignalSpy previews(browser.get(), &PhotoBrowserView::previewRequested);
    const QRect tile = browser->grid()->visualRect(browser->grid()->model()->index(0, 0));
    // The painter's own geometry gives the button's place, so the click follows the button if it
    // is moved within the tile.
    const QPoint button = PhotoTilePainter::previewButtonRect(tile).center().toPoint();
    // A move with no button held comes before the press, as it would from a real mouse, so the
    // grid can treat the tile as hovered.
    test::mouse(gridViewport(), QEvent::MouseMove, button, Qt::NoModifier, Qt::NoButton);
    clickAt(gridViewport(), button);
    ASSERT_EQ(previews.count(), 1);
    EXPECT_EQ(previews[0][0].toString(), "p0");
    EXPECT_TRUE(state.selectedPhotoIDs().isEmpty());

    state.setBrowserViewMode(BrowserViewMode::list);
    // The table has to be laid out after the switch before its cell rectangles can be used for
    // clicks.
    QApplication::processEvents();
    PhotoTableView* table = browser->table();
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    clickAt(table->viewport(), PhotoListRowDelegate::thumbnailRect(cell).center().toPoint());
    // The spy keeps counting across both views: one request came from the grid and the second from
    // the table.
    EXPECT_EQ(previews.count(), 2);
    EXPECT_TRUE(state.selectedPhotoIDs().isEmpty()) << "the thumbnail is a button of its own";
}

TEST_F(BrowserTest, ThePhotoMenuFollowsThePhotoAndActs)
{
    QList<PhotoItem> photos = test::namedPhotos({"a.jpg", "b.jpg"});
    photos[1].isLocked = true;
    photos[0].isMarked = true;
    open(photos);

    using Action = PhotoMenu::Action;
    // Flattens the entries to text: one without an action is a separator and becomes a dash, and a
    // disabled one gets " (off)". Whole menus can then be compared by order, text and enabled
    // state.
    const auto texts = [](const QList<PhotoMenu::Entry>& entries) {
        QStringList list;
        for (const auto& e : entries)
            list.append(e.action ? e.text + (e.enabled ? "" : " (off)") : "—");
        return list;
    };
    EXPECT_EQ(texts(PhotoMenu::entries(*state.photoWithID("p0"))),
              (QStringList{"Unmark", "Lock", "—", "Show in File Manager", "Show Info", "—",
                           "Remove from List"}));
    EXPECT_EQ(texts(PhotoMenu::entries(*state.photoWithID("p1"))).mid(0, 2),
              (QStringList{"Mark", "Unlock"}));
    // For a library photo the entry is disabled rather than left out, so it keeps index 3 and the
    // entries after it do not shift.
    EXPECT_EQ(texts(PhotoMenu::entries(test::tilePhoto({.id = "lib", .library = true})))[3],
              "Show in File Manager (off)");

    QString revealed;
    DesktopLaunch::setRevealer([&](const QStringList& paths, auto done) {
        revealed = paths.value(0);
        done(true);
    });
    browser->perform(Action::showInFileManager, "p0");
    // The lambda refers to the local string above, so it is taken out before that string goes out
    // of scope.
    DesktopLaunch::setRevealer({});
    EXPECT_EQ(revealed, "/photos/a.jpg");

    // A menu built for a photo performs on that photo.
    std::unique_ptr<QMenu> menu(browser->photoMenu("p1"));
    ASSERT_TRUE(menu);
    // The unique pointer owns the menu, so the menu must not delete itself on closing, or it would
    // be deleted twice.
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    // Separators count as actions too, so the indexes match the entry list: 0 is Mark, 4 is Show
    // Info and 6 is Remove from List.
    menu->actions().at(0)->trigger();
    EXPECT_FALSE(state.photoWithID("p1")->isMarked) << "Mark leaves a locked photo unmarked";
    menu->actions().at(4)->trigger();
    EXPECT_EQ(state.selectedPhotoIDs(), PhotoIDSet({"p1"}));
    EXPECT_TRUE(state.showInfoPanel());
    // Removal comes last because the earlier steps look p1 up in the state, where it no longer
    // exists afterwards.
    menu->actions().at(6)->trigger();
    EXPECT_EQ(state.photos().size(), 1);
    EXPECT_FALSE(state.photoWithID("p1"));
}

TEST_F(BrowserTest, OffersToRemovePhotosWhoseFilesAreGoneWithTheirMarks)
{
    QList<PhotoItem> photos;
    for (const char* name : {"kept.jpg", "gone.jpg", "also gone.jpg"}) {
        // Real files are needed, as the test later deletes two of them on disk. The file name also
        // serves as the photo's id.
        const QString path = QDir::homePath() + "/Vanishing/" + name;
        ASSERT_TRUE(test::writeBytes(path, "photo"));
        PhotoItem photo = test::tilePhoto({.id = name, .name = name, .marked = true});
        photo.fileURL = QUrl::fromLocalFile(path);
        photos.append(photo);
    }
    open(photos);
    auto* banner = browser->findChild<MissingPhotosBanner*>();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible()) << "nothing found missing yet";

    ASSERT_TRUE(QFile::remove(QDir::homePath() + "/Vanishing/gone.jpg"));
    ASSERT_TRUE(QFile::remove(QDir::homePath() + "/Vanishing/also gone.jpg"));
    // Two files are gone but only one is noted, so the banner speaks of 1 photo.
    state.noteMissingPhotos({"gone.jpg"}); // as the viewer notes it
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(browser->findChild<TextLabel*>("missingPhotosText")->text(),
              "1 photo is missing from its folder");
    EXPECT_EQ(MissingPhotosBanner::text(3), "3 photos are missing from their folders");

    clickAt(banner->removeButton(), banner->removeButton()->rect().center());
    // The list falls from 3 to 1 although only one id was noted, so "also gone.jpg" has to be
    // found by the removal itself. The result may arrive after the click returns, hence the wait.
    ASSERT_TRUE(test::waitUntil([&] { return state.photos().size() == 1; }));
    EXPECT_EQ(state.photos()[0].id, "kept.jpg");
    EXPECT_EQ(state.markedCount(), 1) << "the marks of the missing photos went with them";
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(BrowserTest, ClearingAsksFirstAndCountsEveryPhoto)
{
    test::ScriptedDialogs dialogs;
    open(test::namedPhotos({"a.jpg", "b.jpg", "c.jpg"}));
    // The filter leaves only a.jpg in view, yet the question must name all 3 photos, because
    // clearing also removes the hidden ones.
    browser->setFilterText("a.");

    // The scripted answer is an index into the request's buttons: 1 picks Cancel and 0 picks
    // Clear.
    dialogs.answer = 1;
    test::click(browser->bar()->clearButton());
    ASSERT_EQ(dialogs.questions.size(), 1);
    const QuestionRequest& asked = dialogs.questions.first();
    EXPECT_EQ(asked.title, "Clear 3 photos from Orvanta?");
    EXPECT_EQ(asked.text, "This removes all photos from the list. Your files will not be deleted.");
    EXPECT_EQ(asked.buttons, (QStringList{"Clear", "Cancel"}));
    EXPECT_EQ(asked.cancelButton, 1);
    EXPECT_EQ(asked.defaultButton, 1) << "Return must not clear the list";
    EXPECT_EQ(state.photos().size(), 3) << "Cancel changes nothing";

    dialogs.answer = 0;
    browser->askToClear();
    EXPECT_TRUE(state.photos().isEmpty());
    EXPECT_EQ(PhotoBrowserView::clearQuestion(1).title, "Clear 1 photo from Orvanta?");
}

TEST_F(BrowserTest, AddFolderImportsThroughTheImportRoad)
{
    test::ScriptedDialogs dialogs;
    open({});
    const QString folder = QDir::homePath() + "/Pictures/new";
    ASSERT_TRUE(test::writeJpeg(folder + "/IMG_1.jpg", test::patternImage(300, 200)));
    ASSERT_TRUE(test::writeJpeg(folder + "/IMG_2.jpg", test::patternImage(200, 300, 1)));

    // No folders are scripted yet, which stands for a cancelled chooser. The request is still
    // recorded, so its wording can be checked.
    browser->importFolders();
    ASSERT_EQ(dialogs.folderRequests.size(), 1);
    EXPECT_EQ(dialogs.folderRequests[0].title, "Import Photos");
    EXPECT_EQ(dialogs.folderRequests[0].message, "Select folders containing photos to scan");
    EXPECT_EQ(dialogs.folderRequests[0].prompt, "Import");
    EXPECT_FALSE(state.isScanning()) << "a cancelled chooser changes nothing";

    dialogs.folders = {folder};
    test::click(browser->bar()->addFolderButton());
    // Scanning is already on when the click returns, while the two photos only reach the list
    // later.
    EXPECT_TRUE(state.isScanning());
    ASSERT_TRUE(test::waitUntil([&] { return state.photos().size() == 2; }));
    EXPECT_EQ(browser->content()->currentWidget(), browser->grid());
    EXPECT_EQ(browser->bar()->countLabel()->text(), "2 photos");
}

TEST_F(BrowserTest, OnlyTilesInViewAndItsMarginAskForThumbnails)
{
    // Widths repeat every 7 photos and heights every 5, giving 35 different sizes from 3000 x 2000
    // up to 4800 x 4000, so the columns do not line up in even rows.
    QList<PhotoItem> photos;
    for (int i = 0; i < 10'000; ++i)
        photos.append(test::tilePhoto({.id = QStringLiteral("p%1").arg(i),
                                       .width = 3000 + (i % 7) * 300,
                                       .height = 2000 + (i % 5) * 500}));
    open(photos);
    MasonryPhotoView* grid = browser->grid();
    ThumbnailRequester* requester = browser->tileRequester();
    // Counts the tiles that touch the viewport extended by the load margin above and below. It
    // reads the scroll position and layout on each call, so it stays right after scrolling.
    const auto expected = [&] {
        const double top = grid->verticalScrollBar()->value();
        const double margin = grid->viewport()->height() * MasonryPhotoView::loadMargin;
        std::vector<int> rows;
        grid->masonry().itemsIn(top - margin, top + grid->viewport()->height() + margin, rows);
        return static_cast<int>(rows.size());
    };
    ASSERT_TRUE(test::waitUntil([&] { return requester->ticketCount() > 0; }));
    const int visible = static_cast<int>(grid->visibleRows().size());
    EXPECT_GT(visible, 20);
    EXPECT_EQ(requester->ticketCount(), expected());
    // A ticket may still be waiting for its load, so fewer loads than tickets is fine, but more
    // would mean that a tile was loaded twice or without need.
    EXPECT_LE(requester->loadsStarted(), expected());
    EXPECT_LT(expected(), 2 * visible);

    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
    QApplication::processEvents();
    EXPECT_EQ(requester->ticketCount(), expected()) << "tiles scrolled away left";
    // Loads add up over the whole test, so the limit covers two bands: the one at the top and the
    // one halfway down.
    EXPECT_LE(requester->loadsStarted(), 2 * expected());
    const int bucket = grid->requestPixels();
    EXPECT_EQ(bucket, PhotoTileGeometry::requestPixels(grid->masonry().columnInfo().width));

    // A resize within the bucket loads only the photos that came into view.
    const QSet<QString> before = requester->wantedIDs();
    const qint64 loads = requester->loadsStarted();
    browser->resize(1276, 900);
    QApplication::processEvents();
    // The resize check only makes sense if 4 points less width leaves the request size alone, so
    // the test stops here if it does not.
    ASSERT_EQ(grid->requestPixels(), bucket);
    // The set difference holds the ids wanted now but not before. A photo that stayed in the band
    // must not be loaded again.
    EXPECT_LE(requester->loadsStarted() - loads, (requester->wantedIDs() - before).size());

    // A new bucket is asked for only once the resize has rested.
    QElapsedTimer clock;
    // The clock starts before the size changes, so it never shows less time than the rest has
    // lasted. A reading below the rest means that the new size cannot be due yet.
    clock.start();
    browser->setGridSize(240);
    QApplication::processEvents();
    // (On a machine too busy to get here within the rest, the new size may already be asked.)
    if (clock.elapsed() < MasonryPhotoView::resizeRest.count()) {
        EXPECT_EQ(grid->requestPixels(), bucket) << "the held images are drawn scaled meanwhile";
    }
    // The layout takes the new column width at once, while the grid's request size lags behind
    // until the rest is over.
    const int newBucket = PhotoTileGeometry::requestPixels(grid->masonry().columnInfo().width);
    EXPECT_NE(newBucket, bucket);
    ASSERT_TRUE(test::waitUntil([&] { return grid->requestPixels() == newBucket; }));
}

// A tile-size change keeps the photos in view where they were, with the thumbnails they have
// drawn scaled until the new size arrives: no tile in view turns grey meanwhile.
TEST_F(BrowserTest, ATileSizeChangeKeepsThePhotosInViewWithTheirThumbnails)
{
    QList<PhotoItem> photos;
    for (int i = 0; i < 2'000; ++i)
        photos.append(test::tilePhoto({.id = QStringLiteral("p%1").arg(i),
                                       .width = 3000 + (i % 7) * 300,
                                       .height = 2000 + (i % 5) * 500}));
    open(photos);
    MasonryPhotoView* grid = browser->grid();
    ThumbnailRequester* requester = browser->tileRequester();
    // Lists the photos in view that have no image at all. An image of the old size counts as
    // present, since it can be drawn scaled.
    const auto inViewWithout = [&] {
        QStringList grey;
        for (int row : grid->visibleRows())
            if (requester->image(grid->idOfRow(row)).isNull())
                grey.append(grid->idOfRow(row));
        return grey;
    };
    // Halfway down, a change of tile size moves every photo's position a long way, so the view has
    // to follow its photos. At the very top the same photos would stay in view anyway.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
    ASSERT_TRUE(test::waitUntil([&] { return inViewWithout().isEmpty(); }));
    const QString top = grid->idOfRow(grid->visibleRows().front());

    // The decoder is slow now: no new thumbnail arrives while the tiles grow.
    thumbnails.source->gated = true;
    // The second step starts while the first size is still held back, so the old images have to
    // last through two changes in a row.
    for (const double size : {160.0, 200.0}) {
        browser->setGridSize(size);
        // Waiting 50 ms past the rest lets the new size be requested while the gate is shut. The
        // old images must survive that request as well as the new layout.
        QTest::qWait(int(MasonryPhotoView::resizeRest.count()) + 50);
        EXPECT_EQ(inViewWithout(), QStringList()) << "at " << size << " points";
        EXPECT_TRUE(requester->wantedIDs().contains(top));
    }
    // The held loads are let go before the fixture is torn down.
    thumbnails.source->openGate();
}

TEST_F(BrowserTest, TheTableSelectionIsBoundToTheSelectedIDs)
{
    open(test::namedPhotos({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    state.setBrowserViewMode(BrowserViewMode::list);
    QApplication::processEvents();
    PhotoTableView* table = browser->table();
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), PhotoTableView::rowHeight);
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), "Name");

    state.setSelectedPhotoIDs({"p1", "p2"});
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 2);

    // Clicks go to column 2 because the thumbnail in column 0 acts as a preview button and does
    // not select.
    const auto rowCentre = [&](int row) {
        return table->visualRect(table->model()->index(row, 2)).center();
    };
    // A plain click replaces the selection {p1, p2} made through the state, and the Ctrl click
    // after it adds to the new one.
    clickAt(table->viewport(), rowCentre(3));
    EXPECT_EQ(state.selectedPhotoIDs(), PhotoIDSet({"p3"}));
    clickAt(table->viewport(), rowCentre(0), Qt::ControlModifier);
    EXPECT_EQ(state.selectedPhotoIDs(), PhotoIDSet({"p0", "p3"}));

    // Filtered-out rows keep their selection in the state.
    browser->setFilterText("a.");
    // Only a.jpg passes the filter, so the table can show one selected row. Losing the row of p3
    // must not be written back to the state as a deselection.
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(state.selectedPhotoIDs(), PhotoIDSet({"p0", "p3"}));
}

TEST_F(BrowserTest, TheFilterFieldIsBoundToTheFilterText)
{
    open(test::namedPhotos({"IMG_1.jpg", "DSC_2.jpg"}));
    // The caller owns the field that the browser creates, hence the unique pointer.
    std::unique_ptr<QLineEdit> field(browser->createFilterField());
    EXPECT_EQ(field->placeholderText(), "Filter by filename…");
    // Typing "dsc" finds DSC_2.jpg, so the match ignores case.
    QTest::keyClicks(field.get(), "dsc");
    EXPECT_EQ(browser->filterText(), "dsc");
    EXPECT_EQ(browser->filteredModel()->rowCount(), 1);
    // The binding also runs the other way: setting the text on the browser empties the field and
    // brings both rows back.
    browser->setFilterText(QString());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(browser->filteredModel()->rowCount(), 2);
}

} // namespace
} // namespace orvanta

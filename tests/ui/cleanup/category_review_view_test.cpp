/*
 * Exercises the screen that reviews cleanup suggestions by category. Each test builds a Review,
 * gives its AppState photos and a CleanupSummary, and makes a view on that state; button presses
 * and tile clicks are then checked against the state's marks or the view's open sections. The last
 * test saves a picture of the screen instead of checking values.
 */
#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/gallery.h"
#include "support/widget_events.h"
#include "ui/browse/browse_test_helpers.h"
#include "ui/browse/sectioned_photo_grid_view.h"
#include "ui/cleanup/category_review_view.h"
#include "ui/kit/action_button.h"
#include "ui/kit/animations.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"

#include "smart_cleanup_ui_fixtures.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>

namespace orvanta {
namespace {

// Owns what the view refers to, so a Review must be declared before its view and outlive it. The
// state stays open to changes both before and after make().
struct Review {
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    test::TestThumbnails thumbnails;

    std::unique_ptr<CategoryReviewView> make(std::shared_ptr<ThumbnailSource> source = {})
    {
        // With animations off, a section that is opened or closed is in its final state right
        // after the click, so the tests can check it without waiting.
        Animations::setSpeedFactor(0);
        Theme::apply(*qApp);
        CategoryReviewServices services;
        // Without an argument the fixture's own source is used; the gallery test passes one that
        // serves pictures.
        services.tileThumbnails = source ? source : thumbnails.source;
        // Raw pointers to members of this Review, which is why it may not go away before the view.
        services.thumbnailEnvironment = {&thumbnails.cache, &thumbnails.limiter, &thumbnails.pool};
        auto view = std::make_unique<CategoryReviewView>(state, services);
        view->resize(1280, 900);
        return view;
    }
};

TEST(CategoryReviewView, EmptyWithoutSummaryOrCategories)
{
    Review r;
    auto view = r.make();
    EXPECT_TRUE(view->content().isEmpty);
    EXPECT_TRUE(view->emptyState()->isVisibleTo(view.get()));
    // A summary without categories counts as empty just like no summary at all. It is set after
    // the view was made, so the view has to cope with the change.
    r.state.setCleanupSummary(CleanupSummary{});
    EXPECT_TRUE(view->content().isEmpty);
    view->emptyState()->actionButton()->click();
    EXPECT_EQ(r.state.currentScreen(), Screen::smartCleanup);
}

TEST(CategoryReviewView, HeaderFiguresAreTheSummarysOwn)
{
    Review r;
    r.state.addPhotos({test::photo("a")});
    CleanupSummary summary;
    // The entry claims three photos but holds one, so a figure counted from the photos would
    // differ from the expected one.
    summary.categories = {{CleanupCategory::blurry, 3, 2048, {test::photo("a")}}};
    summary.blurryCount = 3;
    summary.livePhotoCount = 4; // counted though no entry holds it
    summary.totalRecoverableSpace = 2048;
    r.state.setCleanupSummary(summary);
    auto view = r.make();
    EXPECT_EQ(view->titleLabel()->text(), "1 Category");
    // Three blurry and four Live Photos make 7, although the sole entry is the blurry one; 2048
    // bytes read as 2 KB.
    EXPECT_EQ(view->subtitleLabel()->text(), "7 items — 2 KB recoverable");
    ASSERT_EQ(view->content().sections.size(), 1);
    EXPECT_EQ(view->content().sections.at(0).countText, "3");
}

TEST(CategoryReviewView, MarksTheRecommendedItemsAndTilesFollowTheList)
{
    Review r;
    const test::RealisticResult result = test::realisticResult();
    r.state.addPhotos(result.photos);
    r.state.setCleanupSummary(result.summary);
    auto view = r.make();
    view->show();
    QApplication::processEvents();

    // A section's Mark All marks that category only.
    SectionedPhotoGridView* grid = view->grid();
    // Stops the test here if the section has no button, since the next line uses the pointer.
    ASSERT_NE(grid->buttonOfSection(0), nullptr);
    grid->buttonOfSection(0)->click();
    EXPECT_EQ(r.state.markedCount(), 6);
    // Mark All Recommended, twice: the second press changes nothing.
    view->markAllRecommendedButton()->click();
    const qsizetype marked = r.state.markedCount();
    // 34 in all. The six of the first section are marked already and are not counted or flipped a
    // second time.
    EXPECT_EQ(marked, 6 + 5 + 9 + 2 + 12);
    view->markAllRecommendedButton()->click();
    EXPECT_EQ(r.state.markedCount(), marked);

    // A click on a tile flips that photo's mark, and the tile shows the list's mark.
    const QModelIndex first = grid->model()->index(0, 0);
    const QString id = grid->idOfRow(0);
    // The click is expected to clear a mark, so the photo in row 0 must have one from the step
    // before.
    ASSERT_TRUE(r.state.photoWithID(id)->isMarked);
    test::clickAt(grid->viewport(), grid->visualRect(first).center());
    EXPECT_FALSE(r.state.photoWithID(id)->isMarked);
    r.state.toggleMark(id);
    EXPECT_TRUE(r.state.photoWithID(id)->isMarked);
}

TEST(CategoryReviewView, CollapseAndExpandAll)
{
    Review r;
    const test::RealisticResult result = test::realisticResult();
    r.state.addPhotos(result.photos);
    r.state.setCleanupSummary(result.summary);
    auto view = r.make();
    view->show();
    EXPECT_EQ(view->toggleAllButton()->text(), "Collapse All");
    view->toggleAllButton()->click();
    EXPECT_TRUE(view->expandedCategories().isEmpty());
    EXPECT_EQ(view->toggleAllButton()->text(), "Expand All");
    // Closed sections keep their headers but have no tile rows in view.
    EXPECT_TRUE(view->grid()->visibleRows().empty());
    view->toggleAllButton()->click();
    // Exactly the categories the summary has.
    EXPECT_EQ(view->expandedCategories(),
              (QSet<CleanupCategory>{CleanupCategory::duplicates, CleanupCategory::blurry,
                                     CleanupCategory::screenshots, CleanupCategory::largeVideos,
                                     CleanupCategory::similar}));
    // A click on a header closes only its section.
    test::clickAt(view->grid()->viewport(),
                  view->grid()->headerRectInViewport(0).topLeft() + QPoint(30, 20));
    EXPECT_FALSE(view->expandedCategories().contains(CleanupCategory::duplicates));
    // One open section is enough for the button to offer collapsing, and four are still open.
    EXPECT_EQ(view->toggleAllButton()->text(), "Collapse All");
}

TEST(CategoryReviewView, Gallery)
{
    Review r;
    const test::RealisticResult result = test::realisticResult(3);
    r.state.addPhotos(result.photos);
    r.state.setCleanupSummary(result.summary);
    // Two marks and a lock are set beforehand so that the picture shows tiles in these states too.
    r.state.toggleMark("d1b");
    r.state.toggleMark("d2b");
    r.state.toggleLock("b1");
    auto pictures = std::make_shared<test::PictureThumbnails>();
    auto owned = r.make(pictures);
    // Taken before release(), after which the unique_ptr is empty; the test still needs the view
    // to close a section.
    CategoryReviewView* view = owned.get();
    test::Backdrop backdrop(owned.release(), Screen::categoryReview);
    backdrop.show();
    view->toggleSection(1); // the blurry photos closed
    // Time for the thumbnails in view to load.
    QElapsedTimer waited;
    waited.start();
    // The pool is also idle before the first load, so the number served and a minimum of 300 ms
    // are required with it. After 15 seconds the wait ends regardless, and the picture is saved
    // with whatever has loaded.
    test::spinUntil([&] {
        return (pictures->served >= 30 && r.thumbnails.pool.activeThreadCount() == 0 &&
                waited.elapsed() > 300) ||
               waited.elapsed() > 15000;
    });
    test::saveToGallery(backdrop, "category_review");
}

} // namespace
} // namespace orvanta

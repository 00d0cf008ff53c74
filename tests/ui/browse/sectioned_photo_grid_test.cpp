/*
 * Checks the sectioned photo grid at three levels: the layout's arithmetic, the view's pooled
 * header buttons and click routing, and the model's answer to a changed mark. The layout test
 * works on plain numbers without a widget. The other two share a fixture whose model and tile
 * delegate read the same application state, so a change made there reaches both. Rows are numbered
 * straight through the sections and headers take no row; the expected row numbers rest on that.
 */
#include "state/app_state.h"
#include "support/photo_builder.h"
#include "ui/browse/browse_test_helpers.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/sectioned_grid_layout.h"
#include "ui/browse/sectioned_photo_grid_view.h"
#include "ui/browse/sectioned_photo_model.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

namespace orvanta {
namespace {

SectionedGridLayout::Spec layoutSpec()
{
    // Minimum and maximum column are both 100, so spare width does not stretch a cell: 400 points
    // hold 3 columns (3·100 + 2·10 = 320), as a fourth would need 430.
    SectionedGridLayout::Spec spec;
    spec.padding = 20;
    spec.sectionSpacing = 16;
    spec.headerHeight = 50;
    spec.grid = {.minimumColumn = 100,
                 .maximumColumn = 100,
                 .columnSpacing = 10,
                 .rowSpacing = 10,
                 .padding = 10,
                 .cellWidth = 100};
    return spec;
}

TEST(SectionedGridLayout, ClosingASectionMovesTheOnesBelowAndHidesItsCells)
{
    // Width 460: 420 inside the padding, 400 inside the grid's: 3 columns of 100.
    SectionedGridLayout layout;
    layout.build({std::vector<double>(7, 100), {}, std::vector<double>(2, 50)}, 460, layoutSpec());
    ASSERT_EQ(layout.rowCount(), 9);
    EXPECT_EQ(layout.grid(0).columnCount(), 3);
    // Section 0: header 20…70, grid of 3 rows 70…(10 + 3·100 + 2·10 + 10 = 340) → 410.
    EXPECT_EQ(layout.headerRect(0), QRectF(20, 20, 420, 50));
    EXPECT_EQ(layout.gridRect(0), QRectF(20, 70, 420, 340));
    EXPECT_EQ(layout.headerRect(1).top(), 426);
    EXPECT_EQ(layout.headerRect(2).top(), 426 + 50 + 20 + 16) << "an empty grid keeps its padding";
    EXPECT_EQ(layout.sectionOfRow(7), 2) << "the empty section holds no row";
    EXPECT_EQ(layout.itemRect(7).top(), layout.gridRect(2).top() + 10);

    // Kept from before the closing: the same point, 130 down, is probed again afterwards, when the
    // header of section 1 (86 to 136) has moved up over it.
    const QPointF firstCell = layout.itemRect(0).center();
    EXPECT_EQ(layout.itemAt(firstCell), 0);
    EXPECT_EQ(layout.headerAt(layout.headerRect(2).center()), 2);

    layout.setExpanded({false, true, true});
    EXPECT_TRUE(layout.gridRect(0).isEmpty());
    EXPECT_TRUE(layout.itemRect(3).isEmpty());
    EXPECT_EQ(layout.itemAt(firstCell), std::nullopt);
    EXPECT_EQ(layout.headerRect(1).top(), 20 + 50 + 16);
    // Even when asked for the whole height, the layout leaves out the closed section's rows 0 to
    // 6.
    std::vector<int> rows;
    layout.itemsIn(0, layout.contentHeight(), rows);
    EXPECT_EQ(rows, (std::vector<int>{7, 8}));

    // An empty list closes all three sections: what remains is the padding at both ends, the
    // headers and the two gaps, 20 + 150 + 32 + 20 = 222.
    layout.setExpanded({});
    EXPECT_EQ(layout.contentHeight(), 20 + 3 * 50 + 2 * 16 + 20);
}

// Members are built in the order they are declared, so the state and the thumbnails must stand
// before the requester, model and delegate that take them.
struct SectionedGrid {
    AppState state;
    test::TestThumbnails thumbnails;
    ThumbnailRequester requester{thumbnails.source,
                                 {&thumbnails.cache, &thumbnails.limiter, &thumbnails.pool}};
    SectionedPhotoModel model{state};
    SectionedPhotoGridView view{
        {.layout = layoutSpec(), .gridBackground = QColor(255, 255, 255, 9)}};
    PhotoTileDelegate delegate{state, &requester};

    struct Headers : SectionHeaderDelegate {
        // Mutable because makeButton() is const. It counts buttons created, not buttons bound
        // again.
        mutable int made = 0;
        void paintHeader(QPainter&, const QRectF&, int, bool, bool) const override {}
        QAbstractButton* makeButton() const override
        {
            ++made;
            return new QPushButton(QStringLiteral("Mark All"));
        }
        void bindButton(QAbstractButton& button, int section) const override
        {
            // The name records the section a button was last bound to, so the test can tell that a
            // reused button was really bound anew.
            button.setObjectName(QString::number(section));
        }
    } headers;

    SectionedGrid()
    {
        view.setItemDelegate(&delegate);
        view.setSectionedModel(&model);
        view.setThumbnailRequester(&requester);
        view.setHeaderDelegate(&headers);
        view.resize(480, 600);
        view.show();
    }
};

TEST(SectionedPhotoGridView, PoolsHeaderButtonsAndRoutesClicks)
{
    SectionedGrid grid;
    // 40 sections of 3 photos: only the headers in view hold buttons.
    QList<QList<PhotoItem>> sections;
    for (int s = 0; s < 40; ++s)
        sections.append(test::photos({QStringLiteral("p%1a").arg(s), QStringLiteral("p%1b").arg(s),
                                      QStringLiteral("p%1c").arg(s)}));
    grid.model.setSections(sections);
    QApplication::processEvents();
    const int inView = int(grid.view.visibleButtons().size());
    EXPECT_GE(inView, 2);
    EXPECT_LE(inView, 4);

    QSignalSpy buttonClicks(&grid.view, &SectionedPhotoGridView::headerButtonClicked);
    QSignalSpy headerClicks(&grid.view, &SectionedPhotoGridView::headerClicked);
    QSignalSpy photoClicks(&grid.view, &SectionedPhotoGridView::photoClicked);
    grid.view.buttonOfSection(1)->click();
    ASSERT_EQ(buttonClicks.count(), 1);
    EXPECT_EQ(buttonClicks.at(0).at(0).toInt(), 1);
    // Lands near the header's corner, clear of its button. The counts of 1 below also show that
    // the button's own click was not taken for a click on the header or on a photo.
    test::clickAt(grid.view.viewport(), grid.view.headerRectInViewport(0).topLeft() + QPoint(8, 8));
    ASSERT_EQ(headerClicks.count(), 1);
    EXPECT_EQ(headerClicks.at(0).at(0).toInt(), 0);
    // Section 0 holds rows 0 to 2, so row 3 is p1a and row 4 is p1b.
    test::clickAt(grid.view.viewport(), grid.view.visualRect(grid.model.index(4)).center());
    ASSERT_EQ(photoClicks.count(), 1);
    EXPECT_EQ(photoClicks.at(0).at(0).toString(), "p1b");

    // Scrolling far hands the same buttons to other sections.
    grid.view.verticalScrollBar()->setValue(grid.view.verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_LE(grid.headers.made, inView + 1) << "buttons are reused, not made per section";
    EXPECT_EQ(grid.view.buttonOfSection(1), nullptr);
    EXPECT_NE(grid.view.buttonOfSection(39), nullptr);
    EXPECT_EQ(grid.view.buttonOfSection(39)->objectName(), "39");
    // Emptied so that entry 0 is the click that follows, not the earlier one on section 1.
    buttonClicks.clear();
    grid.view.buttonOfSection(39)->click();
    EXPECT_EQ(buttonClicks.at(0).at(0).toInt(), 39);

    // Closing every section leaves headers only.
    grid.view.setExpanded(std::vector<bool>(40, false));
    EXPECT_TRUE(grid.view.visibleRows().empty());
}

TEST(SectionedPhotoModel, AMarkMadeAnywhereUpdatesEveryRowShowingThePhoto)
{
    SectionedGrid grid;
    grid.state.addPhotos(test::photos({"a", "b", "c"}));
    // The summary's copies: "a" stands in two sections, "x" is no longer listed.
    grid.model.setSections({test::photos({"a", "b"}), test::photos({"x", "a"})});
    QSignalSpy changed(&grid.model, &QAbstractItemModel::dataChanged);
    grid.state.toggleMark("a");
    QList<int> rows;
    for (const auto& args : changed)
        rows.append(args.at(0).value<QModelIndex>().row());
    // Sorted so that the order in which the rows are announced does not matter. Section 0 holds a
    // and b, section 1 holds x and a, which puts "a" at rows 0 and 3.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, QList<int>({0, 3}));

    // The tile reads the list's mark, not the copy's.
    const auto shown = grid.delegate.currentItem(grid.model.index(3));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isMarked);
    EXPECT_FALSE(grid.model.photoAtRow(3)->isMarked);
    EXPECT_EQ(grid.model.photoAtRow(2)->id, "x");
    // Two sections of two photos end at row 3, and a row past the end gives null.
    EXPECT_EQ(grid.model.photoAtRow(4), nullptr);
}

} // namespace
} // namespace orvanta

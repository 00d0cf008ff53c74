/*
 * Checks the sidebar at two levels: the static functions of SidebarNavigation, which turn plain
 * inputs into rows and texts, and the live SidebarView, which follows an AppState. Tests drive the
 * view by changing the state or by sending it synthetic mouse and hover events, then read back
 * rows, badges, selection, width and tooltips. Animations are off unless a test turns them on, so
 * results can be read straight after the call that causes them. The last test saves pictures of
 * both layouts.
 */
#include "state/app_state.h"
#include "support/gallery.h"
#include "support/photo_builder.h"
#include "ui/kit/animations.h"
#include "ui/kit/theme.h"
#include "ui/shell/sidebar_divider.h"
#include "ui/shell/sidebar_navigation.h"
#include "ui/shell/sidebar_row.h"
#include "ui/shell/sidebar_toggle.h"
#include "ui/shell/sidebar_tooltip_bubble.h"
#include "ui/shell/sidebar_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace orvanta {
namespace {

// GoogleTest makes a new fixture object for each test, so state changed in one test does not reach
// the next.
class SidebarTest : public ::testing::Test {
protected:
    // Runs before each test, which also undoes a speed factor that an earlier test left changed.
    void SetUp() override
    {
        Animations::setSpeedFactor(0);
        Theme::apply(*qApp);
    }

    // Flattens the items into one list that can be compared whole, order included. An item without
    // a row is a separator and becomes "|".
    static QStringList titles(const QList<SidebarItem>& items)
    {
        QStringList list;
        for (const SidebarItem& item : items)
            list.append(item.row ? item.row->title : QStringLiteral("|"));
        return list;
    }

    // Pointer into and out of a row's box, as the window system reports it.
    static void enter(QWidget* w)
    {
        // The event is sent directly, so the real pointer does not matter. The local point also
        // stands in for the scene position.
        const QPointF local = w->rect().center();
        QEnterEvent event(local, local, w->mapToGlobal(local));
        QApplication::sendEvent(w, &event);
    }
    static void leave(QWidget* w)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }
    // Sends press and release at the centre of the widget. The button state of a release excludes
    // the button just let go, hence NoButton in the second event.
    static void click(QWidget* w)
    {
        const QPointF local = w->rect().center();
        const QPointF global = w->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }

    AppState appState;
};

TEST_F(SidebarTest, RowsPerSourceAndSummary)
{
    using Inputs = SidebarNavigation::Inputs;
    // Default inputs have no photo source. The result is the reference for the files source below,
    // which must give the same list.
    const QStringList empty = titles(SidebarNavigation::items(Inputs{}));
    EXPECT_EQ(
        empty,
        (QStringList{"|",          "Dashboard",     "Photo List",  "|",           "Smart Cleanup",
                     "Duplicates", "Blurry Photos", "Screenshots", "Live Photos", "Photos",
                     "Videos",     "Locations",     "|",           "Results",     "|",
                     "Organize",   "History",       "|",           "Marked",      "Memories"}));
    // 20 entries less 5 separators. The live view is held to the same two numbers in
    // FollowsTheApplicationState.
    EXPECT_EQ(empty.size() - empty.count("|"), 15);

    EXPECT_EQ(titles(SidebarNavigation::items(Inputs{PhotoSource::files, false, 0, 0})), empty);

    const QStringList library =
        titles(SidebarNavigation::items(Inputs{PhotoSource::photosLibrary, true, 0, 0}));
    // Against the files list, Live Photos, Photos, Organize and History go, Videos becomes Large
    // Videos, and Categories appears because the second input is true. That leaves 12 rows between
    // the same 5 separators.
    EXPECT_EQ(library,
              (QStringList{"|", "Dashboard", "Photo List", "|", "Smart Cleanup", "Duplicates",
                           "Blurry Photos", "Screenshots", "Large Videos", "Locations", "|",
                           "Results", "Categories", "|", "|", "Marked", "Memories"}))
        << "the separators around the hidden Organize/History pair stay, one after the other";

    // Each row's colour is its screen's accent; Memories and History share a symbol.
    for (const SidebarItem& item : SidebarNavigation::items(Inputs{std::nullopt, true, 3, 4})) {
        if (!item.row)
            continue;
        EXPECT_EQ(item.row->color, Theme::accentColor(item.row->screen))
            << item.row->title.toStdString();
        // The inputs 3 and 4 differ so that swapped counts would show. Rows other than Results and
        // Marked must carry 0.
        const qsizetype expectedBadge = item.row->screen == Screen::results        ? 3
                                        : item.row->screen == Screen::markedPhotos ? 4
                                                                                   : 0;
        EXPECT_EQ(item.row->badgeCount, expectedBadge) << item.row->title.toStdString();
    }
}

TEST_F(SidebarTest, BadgeAndTooltipTexts)
{
    // From 1000 on the count is cut to whole thousands, not rounded: 1999 gives "1k" and 12345
    // gives "12k".
    const std::pair<qsizetype, const char*> badges[] = {{1, "1"},      {7, "7"},     {999, "999"},
                                                        {1000, "1k"},  {1999, "1k"}, {12345, "12k"},
                                                        {25000, "25k"}};
    for (const auto& [count, text] : badges)
        EXPECT_EQ(SidebarNavigation::badgeText(count), QString::fromLatin1(text)) << count;

    // The text depends on the screen alone, so it can differ from the row's title: this row may be
    // called Large Videos, yet its tooltip stays Videos.
    EXPECT_EQ(SidebarNavigation::tooltipText(Screen::videoCompression), "Videos");
    EXPECT_EQ(SidebarNavigation::tooltipText(Screen::organizeHistory), "Organize History");
    EXPECT_EQ(SidebarNavigation::tooltipText(Screen::browser), "Photo List");
    EXPECT_EQ(SidebarNavigation::tooltipText(Screen::vault), "Vault");
    EXPECT_EQ(SidebarNavigation::tooltipText(Screen::contacts), "Contacts")
        << "other screens use their title";
    EXPECT_EQ(SidebarNavigation::tooltipText(Screen::settings), "Settings");
}

TEST_F(SidebarTest, FollowsTheApplicationState)
{
    SidebarView sidebar(appState, false);
    sidebar.resize(SidebarView::collapsedWidth, 800);
    sidebar.show();
    EXPECT_EQ(sidebar.width(), SidebarView::collapsedWidth);
    // With no photos loaded the view shows the same rows and separators as the default inputs.
    EXPECT_EQ(sidebar.rows().size(), 15);
    EXPECT_EQ(sidebar.findChildren<SidebarDivider*>().size(), 5);
    EXPECT_EQ(sidebar.row(Screen::videoCompression)->item().title, "Videos");
    EXPECT_EQ(sidebar.row(Screen::categoryReview), nullptr);
    EXPECT_TRUE(sidebar.row(Screen::dashboard)->isSelected());

    // Library photos switch the view to the library rows without any separate source setting. Two
    // of the three are marked, hence the badge "2" below.
    appState.setPhotos({test::photo({.id = "a", .marked = true, .library = true}),
                        test::photo({.id = "b", .marked = true, .library = true}),
                        test::libraryPhoto("c")});
    EXPECT_EQ(sidebar.row(Screen::livePhotos), nullptr);
    EXPECT_EQ(sidebar.row(Screen::organize), nullptr);
    EXPECT_EQ(sidebar.row(Screen::videoCompression)->item().title, "Large Videos");
    EXPECT_EQ(sidebar.row(Screen::markedPhotos)->shownBadge(), "2");
    EXPECT_EQ(sidebar.row(Screen::results)->shownBadge(), "") << "no groups, no badge";

    // An empty summary is enough: its presence, not its content, brings up the Categories row.
    appState.setCleanupSummary(CleanupSummary{});
    // Rows come and go with the state, so look them up again with row() after a change instead of
    // keeping a pointer.
    ASSERT_NE(sidebar.row(Screen::categoryReview), nullptr);
    sidebar.setExpanded(true);
    EXPECT_NE(sidebar.row(Screen::categoryReview), nullptr) << "in both layouts";
    appState.setCleanupSummary(std::nullopt);
    EXPECT_EQ(sidebar.row(Screen::categoryReview), nullptr);

    // Replacing the list with one unmarked file brings back the hidden rows, restores the Videos
    // title and empties the Marked badge.
    appState.setPhotos({test::photo({.id = "d", .path = "/photos/d.jpg"})});
    EXPECT_NE(sidebar.row(Screen::livePhotos), nullptr);
    EXPECT_NE(sidebar.row(Screen::organizeHistory), nullptr);
    EXPECT_EQ(sidebar.row(Screen::videoCompression)->item().title, "Videos");
    EXPECT_EQ(sidebar.row(Screen::markedPhotos)->shownBadge(), "");

    GroupList groups;
    // The groups hold no photos, so the badge can only come from the number of groups: 1200 shows
    // as "1k".
    for (int i = 0; i < 1200; ++i)
        groups.append(PhotoGroup({}, 0, ComparisonMode::similarPhotos));
    appState.setGroups(groups);
    EXPECT_EQ(sidebar.row(Screen::results)->shownBadge(), "1k");

    // A screen without a row, or with a hidden one, selects nothing.
    for (Screen screen : {Screen::settings, Screen::contacts, Screen::categoryReview}) {
        // The categoryReview row is hidden at this point because the summary was cleared above.
        // The loop over all rows also proves that the former selection is dropped.
        appState.setCurrentScreen(screen);
        for (SidebarRow* r : sidebar.rows())
            EXPECT_FALSE(r->isSelected()) << toRaw(screen).toStdString();
    }
}

TEST_F(SidebarTest, ClickSelectsTheScreenOnlyWhenItChanges)
{
    SidebarView sidebar(appState, true);
    sidebar.resize(SidebarView::expandedWidth, 800);
    sidebar.show();
    // Counts the signal itself, since a repeated click would leave the same screen and could not
    // be noticed from the state.
    int announcements = 0;
    QObject::connect(&appState, &AppState::currentScreenChanged, [&] { ++announcements; });

    click(sidebar.row(Screen::duplicates));
    EXPECT_EQ(appState.currentScreen(), Screen::duplicates);
    EXPECT_EQ(announcements, 1);
    EXPECT_TRUE(sidebar.row(Screen::duplicates)->isSelected());
    EXPECT_FALSE(sidebar.row(Screen::dashboard)->isSelected());
    click(sidebar.row(Screen::duplicates));
    EXPECT_EQ(announcements, 1) << "clicking the current screen announces nothing";
}

TEST_F(SidebarTest, ToggleSwitchesWidthAndLayout)
{
    SidebarView sidebar(appState, false);
    sidebar.resize(SidebarView::collapsedWidth, 800);
    sidebar.show();
    QList<bool> reported;
    QObject::connect(&sidebar, &SidebarView::isExpandedChanged,
                     [&](bool expanded) { reported.append(expanded); });

    // With a speed factor of 0 the new width is in place when click() returns, so it can be
    // checked without running the event loop.
    click(sidebar.toggle());
    EXPECT_TRUE(sidebar.isExpanded());
    EXPECT_EQ(sidebar.width(), SidebarView::expandedWidth);
    EXPECT_TRUE(sidebar.row(Screen::dashboard)->isExpanded());
    EXPECT_EQ(sidebar.row(Screen::dashboard)->height(), 34);
    click(sidebar.toggle());
    EXPECT_FALSE(sidebar.isExpanded());
    EXPECT_EQ(sidebar.width(), SidebarView::collapsedWidth);
    // Collapsed, the row draws a 36 by 36 box set in 10 from the left; expanded, the whole row is
    // 34 high.
    EXPECT_EQ(sidebar.row(Screen::dashboard)->box(), QRectF(10, 0, 36, 36));
    EXPECT_EQ(reported, (QList<bool>{true, false}));

    // With animations the width eases over to the new value.
    Animations::setSpeedFactor(1);
    click(sidebar.toggle());
    // The animation has only begun when the click returns, so the width must still be short of its
    // target.
    EXPECT_LT(sidebar.width(), SidebarView::expandedWidth);
    // An upper limit, not a delay: the loop ends as soon as the width is reached. If it never is,
    // the check after the loop fails instead of the test hanging.
    QDeadlineTimer deadline(20000);
    while (sidebar.width() != SidebarView::expandedWidth && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(sidebar.width(), SidebarView::expandedWidth);
    // The factor is set through a static call and outlives this test, so it is put back.
    Animations::setSpeedFactor(0);
}

TEST_F(SidebarTest, TooltipsOnlyWhenCollapsed)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the window the parent, which then deletes the sidebar. The window is also
    // wider than the sidebar, leaving space for the bubble beside it.
    auto* sidebar = new SidebarView(appState, false);
    layout->addWidget(sidebar);
    layout->addStretch();
    window.resize(500, 800);
    window.show();

    SidebarRow* duplicates = sidebar->row(Screen::duplicates);
    enter(duplicates);
    EXPECT_EQ(sidebar->hoveredScreen(), Screen::duplicates);
    EXPECT_TRUE(duplicates->isHovered());
    // 18 is half the 36 of a collapsed row. The mapping gives the row's middle in sidebar
    // coordinates, the system the anchor uses.
    const qreal middle = duplicates->mapTo(sidebar, QPoint(0, 18)).y();
    EXPECT_EQ(sidebar->tooltipAnchor(), QPointF(0, middle));
    ASSERT_NE(sidebar->rowTooltip(), nullptr);
    EXPECT_TRUE(sidebar->rowTooltip()->isVisible());
    EXPECT_EQ(sidebar->rowTooltip()->text(), "Duplicates");
    EXPECT_EQ(sidebar->rowTooltip()->parentWidget(), &window)
        << "above the detail area, not clipped";
    // The bubble starts 4 to the right of the 56 wide sidebar and 11 above the row's middle: a
    // middle at y = 100 would put it at (60, 89).
    EXPECT_EQ(sidebar->rowTooltip()->bubbleTopLeft(), QPoint(56 + 4, int(middle) - 11));

    // The toggle's "Menu" waits while a row is still hovered.
    enter(sidebar->toggle());
    EXPECT_TRUE(sidebar->isToggleHovered());
    // Either outcome is accepted: the bubble was not created yet, or it exists but is not
    // presented.
    EXPECT_TRUE(!sidebar->toggleTooltip() || !sidebar->toggleTooltip()->isPresented());
    // Ending the row's hover hides its bubble and lets the waiting "Menu" appear, with no new
    // event sent to the toggle.
    leave(duplicates);
    EXPECT_FALSE(sidebar->rowTooltip()->isVisible());
    ASSERT_NE(sidebar->toggleTooltip(), nullptr);
    EXPECT_TRUE(sidebar->toggleTooltip()->isPresented());
    EXPECT_EQ(sidebar->toggleTooltip()->text(), "Menu");
    leave(sidebar->toggle());
    EXPECT_FALSE(sidebar->toggleTooltip()->isVisible());
    EXPECT_EQ(sidebar->tooltipAnchor(), QPointF(0, middle)) << "the anchor keeps its last value";

    // Moving quickly between rows: the order of the events decides.
    SidebarRow* blurry = sidebar->row(Screen::blurry);
    SidebarRow* videos = sidebar->row(Screen::videoCompression);
    // Leave before enter is the plain order: the hover passes to Videos and its bubble takes the
    // new text.
    enter(blurry);
    leave(blurry);
    enter(videos);
    EXPECT_EQ(sidebar->hoveredScreen(), Screen::videoCompression);
    EXPECT_EQ(sidebar->rowTooltip()->text(), "Videos") << "the bubble reads Videos";
    // Here the new row is entered before the old one is left. The late leave clears the hover even
    // though the pointer is now on Blurry Photos, so no screen is hovered.
    enter(blurry);
    leave(videos);
    EXPECT_EQ(sidebar->hoveredScreen(), std::nullopt);

    // Expanded: no bubble, whatever is hovered.
    sidebar->setExpanded(true);
    enter(sidebar->row(Screen::memories));
    // Hover is still tracked when expanded; only the bubble is held back.
    EXPECT_EQ(sidebar->hoveredScreen(), Screen::memories);
    EXPECT_FALSE(sidebar->rowTooltip()->isVisible());
    enter(sidebar->toggle());
    // The pointer can be used without a null check because the bubble was created earlier in this
    // test.
    EXPECT_TRUE(!sidebar->toggleTooltip()->isVisible());
}

// A backdrop like the root view's: the screen gradient with the sidebar on its left.
class ShellBackdrop : public QWidget {
protected:
    // Fills the whole widget; the sidebar is a child and so is painted over the gradient.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::backgroundGradient(Screen::dashboard).over(QRectF(rect())));
    }
};

// Two marked photos and twelve groups give both badges something to show, and Duplicates is the
// selected row.
TEST_F(SidebarTest, GalleryRendersBothLayouts)
{
    appState.setPhotos({test::photo({.id = "a", .marked = true, .path = "/photos/a.jpg"}),
                        test::photo({.id = "b", .marked = true, .path = "/photos/b.jpg"}),
                        test::photo({.id = "c", .path = "/photos/c.jpg"})});
    GroupList groups;
    for (int i = 0; i < 12; ++i)
        groups.append(PhotoGroup({}, 0, ComparisonMode::similarPhotos));
    appState.setGroups(groups);
    appState.setCurrentScreen(Screen::duplicates);

    // Each pass builds a new window and sidebar over the same state, and both are gone when the
    // pass ends.
    for (bool expanded : {false, true}) {
        ShellBackdrop window;
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* sidebar = new SidebarView(appState, expanded);
        layout->addWidget(sidebar);
        layout->addStretch();
        window.resize(expanded ? 320 : 200, 700);
        window.show();
        // Lets showing and layout finish, so the hover events below meet rows in their final
        // places.
        QApplication::processEvents();
        leave(sidebar->toggle()); // wherever the offscreen pointer was left
        enter(sidebar->row(Screen::screenshots));
        // Handles what the hover has queued before the picture is taken.
        QApplication::processEvents();
        test::saveToGallery(window, expanded ? "sidebar_expanded" : "sidebar_collapsed");
    }
}

} // namespace
} // namespace orvanta

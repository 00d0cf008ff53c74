#include "ui/places/memories_view.h"

#include "places_view_fixture.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/kit/desktop_launch.h"
#include "ui/kit/text_label.h"
#include "ui/places/photo_strip_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QStackedWidget>

namespace orvanta {
namespace {

// The fixed "today", 14 June 2026. Sample photos are all taken on a 14 June, so the year alone
// decides whether one is a memory.
const QDateTime kNow(QDate(2026, 6, 14), QTime(10, 0), QTimeZone::utc());

// Makes a photo taken at 09:00 UTC on 14 June of the year. With file set to false it is a library
// item without a path, which leaves nothing to reveal in a file manager.
PhotoItem takenOn(const QString& id, int year, bool file = true)
{
    test::PhotoSpec spec;
    spec.id = id;
    spec.created = QDateTime(QDate(year, 6, 14), QTime(9, 0), QTimeZone::utc());
    if (file)
        spec.path = "/pictures/" + id + ".jpg";
    else
        spec.library = true;
    return test::photo(spec);
}

class MemoriesViewTest : public ::testing::Test {
protected:
    void TearDown() override { test::drainThumbnailLoads(); }

    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};

    std::unique_ptr<MemoriesView> makeView()
    {
        // The clock and zone are passed in, because with the machine's own the tests would pass or
        // fail depending on the day they run.
        MemoriesView::Environment environment;
        environment.now = [] { return kNow; };
        environment.zone = QTimeZone::utc();
        environment.thumbnails = std::make_shared<test::PictureSource>();
        auto view = std::make_unique<MemoriesView>(state, environment);
        view->resize(1000, 700);
        view->show();
        // This has to be EXPECT: the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(test::waitUntil([&] { return !view->isLoading(); }));
        return view;
    }

    // Collects the texts in the order findChildren gives them. The tests compare whole lists, so
    // they check the order of the sections as well as their words.
    QStringList texts(QWidget& view, const QString& name)
    {
        QStringList out;
        for (auto* label : view.findChildren<TextLabel*>(name))
            out.append(label->text());
        return out;
    }
};

TEST_F(MemoriesViewTest, OneSectionPerEarlierYearNewestFirst)
{
    PhotoList photos;
    for (int i = 0; i < 25; ++i)
        photos.append(takenOn(QStringLiteral("one%1").arg(i), 2025));
    photos.append(takenOn("two", 2024));
    photos.append(takenOn("five", 2021));
    // A photo from the current year is no memory and must not get a section.
    photos.append(takenOn("this-year", 2026));
    state.addPhotos(photos);
    auto view = makeView();
    EXPECT_EQ(texts(*view, "yearsAgo"), (QStringList{"1 year ago", "2 years ago", "5 years ago"}));
    EXPECT_EQ(texts(*view, "yearText"), (QStringList{"— 2025", "— 2024", "— 2021"}));
    EXPECT_EQ(texts(*view, "photoCount"), (QStringList{"25 photos", "1 photo", "1 photo"}));
    ASSERT_EQ(view->strips().size(), 3);
    // The strip is limited to kTilesPerYear tiles, while the label above still counts all 25
    // photos.
    EXPECT_EQ(view->strips()[0]->model()->rowCount(), MemoriesView::kTilesPerYear);
    EXPECT_EQ(view->strips()[0]->idOfRow(0), "one0");
}

// Many years are built over several turns; a reload in the middle starts over, never doubling
// sections, and loading ends only once every year is there, newest first.
TEST_F(MemoriesViewTest, ManyYearsAreAllShownInOrderAcrossAReload)
{
    PhotoList photos;
    // The years 1900 to 2025 make 126 sections, the number the waits and checks below rely on.
    for (int year = 1900; year < 2026; ++year)
        photos.append(takenOn(QStringLiteral("y%1").arg(year), year));
    state.addPhotos(photos);
    auto view = makeView();
    view->loadMemories();
    // Stops while some but not all sections exist, so that the next reload meets a half-built
    // screen. If the view built everything in one turn, this wait would fail.
    ASSERT_TRUE(test::waitUntil([&] {
        return view->isLoading() && !view->strips().isEmpty() && view->strips().size() < 126;
    }));
    view->loadMemories();
    ASSERT_TRUE(test::waitUntil([&] { return !view->isLoading(); }));
    const QStringList years = texts(*view, "yearText");
    ASSERT_EQ(years.size(), 126);
    ASSERT_EQ(view->strips().size(), 126);
    EXPECT_EQ(years.first(), "— 2025");
    EXPECT_EQ(years.last(), "— 1900");
    EXPECT_EQ(view->strips().last()->idOfRow(0), "y1900");
}

TEST_F(MemoriesViewTest, NothingOnThisDayShowsTheEmptyState)
{
    state.addPhotos({takenOn("this-year", 2026)});
    auto view = makeView();
    EXPECT_TRUE(view->memories().isEmpty());
    EXPECT_TRUE(view->strips().isEmpty());
    bool shown = false;
    // Visibility counts too, since a label on a hidden page is also found among the children.
    for (auto* label : view->findChildren<QLabel*>())
        shown = shown || (label->text() == "No Memories Today" && label->isVisible());
    EXPECT_TRUE(shown);
}

TEST_F(MemoriesViewTest, TheMenuKeepsMarksRevealsFiles)
{
    state.addPhotos({takenOn("file", 2025), takenOn("locked", 2025)});
    state.toggleLock("locked");
    auto view = makeView();
    // Asks for a new menu each time, checks that its entries are the same whatever the photo's
    // state, and triggers the one with the given text. The menu belongs to the caller, who deletes
    // it.
    const auto trigger = [&](const QString& id, const QString& text) {
        QMenu* menu = view->photoMenu(id);
        QStringList entries;
        for (QAction* action : menu->actions())
            entries.append(action->isSeparator() ? "-" : action->text());
        EXPECT_EQ(entries, (QStringList{"Keep", "Mark for Deletion", "-", "Show in File Manager"}));
        for (QAction* action : menu->actions())
            if (action->text() == text)
                action->trigger();
        delete menu;
    };
    trigger("file", "Mark for Deletion");
    EXPECT_TRUE(state.photoWithID("file")->isMarked);
    trigger("file", "Mark for Deletion");
    EXPECT_FALSE(state.photoWithID("file")->isMarked);
    trigger("file", "Keep"); // an unmarked photo stays unmarked
    EXPECT_FALSE(state.photoWithID("file")->isMarked);
    // "Keep" clears a mark and does not toggle it: it left the unmarked photo alone above and here
    // removes the mark just set.
    trigger("file", "Mark for Deletion");
    trigger("file", "Keep");
    EXPECT_FALSE(state.photoWithID("file")->isMarked);
    // A locked photo offers the same entries, but marking it has no effect.
    trigger("locked", "Mark for Deletion");
    EXPECT_FALSE(state.photoWithID("locked")->isMarked);

    QStringList revealed;
    // Records the paths instead of opening a file manager, and reports success through done.
    DesktopLaunch::setRevealer([&](const QStringList& paths, auto done) {
        for (const QString& path : paths)
            revealed.append(path);
        done(true);
    });
    trigger("file", "Show in File Manager");
    // Must be reset before the test returns, because the installed function holds a reference to
    // the local list.
    DesktopLaunch::setRevealer({});
    EXPECT_EQ(revealed, QStringList{"/pictures/file.jpg"});
}

TEST_F(MemoriesViewTest, ALibraryItemIsNotRevealed)
{
    state.addPhotos({takenOn("asset", 2024, false)});
    auto view = makeView();
    QStringList revealed;
    DesktopLaunch::setRevealer([&](const QStringList& paths, auto done) {
        for (const QString& path : paths)
            revealed.append(path);
        done(true);
    });
    QMenu* menu = view->photoMenu("asset");
    // Triggers the last entry, the place where a photo with a file has "Show in File Manager". No
    // path may reach the revealer for a library item.
    menu->actions().last()->trigger();
    delete menu;
    DesktopLaunch::setRevealer({});
    EXPECT_TRUE(revealed.isEmpty());
}

} // namespace
} // namespace orvanta

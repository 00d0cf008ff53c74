/*
 * Checks the screenshot screen with a fixed clock and a scan that the test plays by hand.
 * ScriptedScan keeps the callbacks the view passes to its scan starter, so the test decides when
 * progress and the outcome arrive. Photos reach the view through AppState, and their age against
 * kNow decides their section and whether the quick action covers them. Confirmations are answered
 * by ScriptedDialogs with a button index, after which the marks are read back from the state.
 */
#include "ui/cleanup/screenshot_cleanup_view.h"

#include "common/byte_count_formatter.h"

#include "support/photo_builder.h"
#include "support/scripted_dialogs.h"
#include "ui/browse/sectioned_photo_grid_view.h"
#include "ui/cleanup/cleanup_fixtures.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// A Friday in the middle of a month, which keeps the sections apart: 2 days back is Wednesday of
// the same week, 12 days back is 3 March, and 40 days back is 4 February.
const QDateTime kNow(QDate(2024, 3, 15), QTime(15, 0), QTimeZone("Europe/Berlin"));

// Age is given in whole days before kNow. The size feeds the amounts on buttons and in dialogs, so
// changing the default of 1000 changes the expected texts.
PhotoItem shot(const QString& id, int daysAgo, std::int64_t size = 1000)
{
    PhotoItem item = test::photo(
        {.id = id, .name = id + ".png", .size = size, .created = kNow.addDays(-daysAgo)});
    item.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
    return item;
}

// Stands in for the scan. The callbacks are empty until the view has started one, and calling an
// empty std::function throws, so a test must start the scan before it reports progress or an
// outcome.
struct ScriptedScan {
    int started = 0;
    std::function<void(int, int)> progress;
    std::function<void(const ScreenshotScanOutcome&)> finished;
    ScreenshotScanStarter starter()
    {
        // Captures this, so the ScriptedScan must stay in place while the view can start a scan. A
        // second start replaces the callbacks of the first.
        return [this](AppState*, QObject*, auto onProgress, auto onFinished) {
            ++started;
            progress = std::move(onProgress);
            finished = std::move(onFinished);
        };
    }
};

struct ShotsScreen {
    std::unique_ptr<AppState> state = test::freshState();
    test::TestThumbnailEnvironment thumbnails;
    ScriptedScan scan;
    std::unique_ptr<ScreenshotCleanupView> view;

    void open()
    {
        // The service gets its own clock, locale and time zone, so sections do not shift with the
        // day or machine of the run. The German locale starts its week on Monday.
        view = std::make_unique<ScreenshotCleanupView>(
            *state, ScreenshotCleanupServices{
                        thumbnails.source, thumbnails.environment(), scan.starter(),
                        ScreenshotService([] { return kNow; }, QLocale(QLocale::German),
                                          QTimeZone("Europe/Berlin"))});
        view->resize(1000, 700);
        view->show();
    }
    // Looks a child up by type and object name. It returns null when either differs, and the
    // callers here use the result unchecked.
    template <class T>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }
};

TEST(ScreenshotCleanupView, AgeCutoffRawValues)
{
    using V = ScreenshotCleanupView;
    // Each label must lead back to the age it came from.
    for (auto age : {V::AgeCutoff::oneWeek, V::AgeCutoff::oneMonth, V::AgeCutoff::threeMonths,
                     V::AgeCutoff::sixMonths})
        EXPECT_EQ(V::ageCutoff(V::label(age)), age);
    EXPECT_EQ(V::days(V::AgeCutoff::threeMonths), 90);
    // A text that is not exactly a label gives nullopt instead of falling back to some age.
    EXPECT_EQ(V::ageCutoff("1 month"), std::nullopt);
}

TEST(ScreenshotCleanupView, PromptScanAndNoneFound)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ShotsScreen screen;
    screen.open();
    EXPECT_EQ(screen.view->content(), ScreenshotCleanupView::Content::noPhotos);
    QList<PhotoItem> photos;
    // Every fourth item is a video, 300 of the 1200, yet the texts below speak of 1,200 photos:
    // the count covers the whole list.
    for (int i = 0; i < 1200; ++i)
        photos.append(test::photo(
            {.id = QStringLiteral("p%1").arg(i),
             .mediaType = i % 4 ? PhotoItem::MediaType::image : PhotoItem::MediaType::video}));
    screen.state->setPhotos(photos);
    EXPECT_EQ(screen.view->content(), ScreenshotCleanupView::Content::prompt);
    EXPECT_EQ(screen.find<TextLabel>("scanPromptText")->text(),
              "Scan 1,200 photos to find screenshots.");

    screen.find<ActionButton>("scanButton")->click();
    EXPECT_EQ(screen.view->content(), ScreenshotCleanupView::Content::scanning);
    // The click has already run the starter, so the callback is set by now. A first report of 0
    // must show the total as well.
    screen.scan.progress(0, 1200);
    EXPECT_EQ(screen.find<TextLabel>("scanCount")->text(), "0 of 1,200 photos");
    screen.scan.progress(500, 1200);
    EXPECT_EQ(screen.find<TextLabel>("scanCount")->text(), "500 of 1,200 photos");
    // An empty outcome changes no photo, so the view ends on noneFound.
    screen.scan.finished({});
    EXPECT_EQ(screen.view->content(), ScreenshotCleanupView::Content::noneFound);
    bool subtitle = false;
    for (TextLabel* label : screen.view->findChildren<TextLabel*>())
        subtitle |= label->text() == "None of your 1,200 photos are screenshots.";
    EXPECT_TRUE(subtitle);

    // A scan's write-back (one flags-only change) brings the sections.
    screen.state->modifyPhotosWithIDs({"p1", "p2"}, [](PhotoItem& item) {
        item.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
    });
    // The page follows the photos themselves: it leaves noneFound without another scan.
    EXPECT_EQ(screen.view->content(), ScreenshotCleanupView::Content::screenshots);
    EXPECT_EQ(screen.find<TextLabel>("screenshotsTitle")->text(), "2 Screenshots");
}

TEST(ScreenshotCleanupView, SectionsQuickActionAndMarking)
{
    ShotsScreen screen;
    PhotoItem locked = shot("locked", 40);
    // Locked photos count in titles, amounts and questions, but marking passes over them.
    locked.isLocked = true;
    PhotoItem marked = shot("marked", 200);
    marked.isMarked = true;
    screen.state->setPhotos({shot("today", 0, 100), shot("week", 2, 200), shot("month", 12, 400),
                             locked, marked, test::photo({.id = "plain"})});
    screen.open();
    ASSERT_EQ(screen.view->content(), ScreenshotCleanupView::Content::screenshots);
    QStringList labels;
    for (const auto& group : screen.view->groups())
        labels.append(group.label);
    EXPECT_EQ(labels, (QStringList{"Today", "This Week", "This Month", "Older"}));
    EXPECT_EQ(screen.find<TextLabel>("screenshotsTitle")->text(), "5 Screenshots");

    auto* markOld = screen.find<ActionButton>("markOldButton");
    // The preset age covers the items of 40 and 200 days but not the one of 12 days: 1000 + 1000
    // bytes read as 2 KB. At six months only the item of 200 days is left.
    EXPECT_EQ(markOld->text(), "Mark 2 Screenshots (2 KB)");
    screen.view->setSelectedAge(ScreenshotCleanupView::AgeCutoff::sixMonths);
    EXPECT_EQ(markOld->text(), "Mark 1 Screenshot (1 KB)");
    screen.view->setSelectedAge(ScreenshotCleanupView::AgeCutoff::oneWeek);
    EXPECT_EQ(test::idsOf(screen.view->olderThanSelected()),
              (QStringList{"month", "locked", "marked"}));

    // The dialog's Cancel (its default) does nothing; its first button marks, adding only.
    test::ScriptedDialogs dialogs(1);
    screen.view->askToMarkOld();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0].title, "Mark Old Screenshots?");
    EXPECT_EQ(dialogs.questions[0].text,
              "This will mark 3 screenshots older than 1 Week to be moved to the Trash.");
    EXPECT_EQ(dialogs.questions[0].buttons, (QStringList{"Mark 3 Screenshots", "Cancel"}));
    EXPECT_EQ(dialogs.questions[0].defaultButton, 1);
    EXPECT_FALSE(screen.state->photoWithID("month")->isMarked);
    dialogs.answer = 0;
    screen.view->askToMarkOld();
    EXPECT_TRUE(screen.state->photoWithID("month")->isMarked);
    // Was marked before the question. It must stay so, which a toggle would break.
    EXPECT_TRUE(screen.state->photoWithID("marked")->isMarked);
    // The question spoke of 3 screenshots, but the locked one among them is left alone.
    EXPECT_FALSE(screen.state->photoWithID("locked")->isMarked);

    // The scripted answer is still 0, so this call marks too. The 2700 bytes are 100 + 200 + 400 +
    // 1000 + 1000, with the locked item included and the plain photo left out.
    screen.view->askToMarkAll();
    EXPECT_EQ(dialogs.questions.last().title, "Mark All Screenshots?");
    EXPECT_EQ(dialogs.questions.last().text, "This will mark all 5 screenshots (" +
                                                 ByteCountFormatter::string(2700) +
                                                 ") to be moved to the Trash.");
    EXPECT_EQ(dialogs.questions.last().buttons, (QStringList{"Mark All 5 Screenshots", "Cancel"}));
    for (const QString id : {"today", "week", "month", "marked"})
        EXPECT_TRUE(screen.state->photoWithID(id)->isMarked) << id.toStdString();
    EXPECT_FALSE(screen.state->photoWithID("locked")->isMarked);
    EXPECT_FALSE(screen.state->photoWithID("plain")->isMarked);

    // A click on a cell unmarks; "Mark Section" marks again.
    screen.state->toggleMark("today");
    // Lets the grid take in the changed mark before its section button is fetched and clicked.
    QApplication::processEvents();
    // Section 0 is "Today", which holds the one photo that was just unmarked.
    QAbstractButton* markSection = screen.view->grid()->buttonOfSection(0);
    ASSERT_NE(markSection, nullptr);
    markSection->click();
    EXPECT_TRUE(screen.state->photoWithID("today")->isMarked);
}

} // namespace
} // namespace orvanta

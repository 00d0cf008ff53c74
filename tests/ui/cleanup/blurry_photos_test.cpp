/*
 * Covers finding blurry photos from the ordered list up to the screen. BlurryList and the scan
 * summary are checked as plain functions of their input; the view is driven through its buttons
 * and grid, and the outcome is read from AppState as well as from the view. No photo is measured:
 * ScriptedScan stands in for the scan, keeps the callbacks it is given and lets the test decide
 * when progress and scores arrive. Tests that need existing photos or scores put them into the
 * state before open() builds the view.
 */
#include "cleanup/blur_scan.h"
#include "ui/cleanup/blurry_list.h"
#include "ui/cleanup/blurry_photos_view.h"
#include "ui/cleanup/captioned_tile_grid_view.h"

#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/cleanup/cleanup_fixtures.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"

#include <QLocale>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// A photo is listed if it has a score strictly below the threshold and is neither a favourite nor
// a video. The fixture has one photo for each exclusion, and a score, "gone", that belongs to no
// photo.
TEST(BlurryList, ListsScoredPhotosBelowTheThresholdLowestFirst)
{
    PhotoItem favourite = test::photo({.id = "fav", .size = 1, .favorite = true});
    PhotoItem video = test::photo({.id = "video", .mediaType = PhotoItem::MediaType::video});
    const QList<PhotoItem> photos{
        test::photo({.id = "b", .size = 10}),        favourite,
        test::photo({.id = "a", .size = 20}),        video,
        test::photo({.id = "unscored", .size = 40}), test::photo({.id = "c", .size = 80}),
        test::photo({.id = "d", .size = 160})};
    // The favourite and the video score 0, so they would head the list if they were let in; "a"
    // and "b" tie at 12 to show which comes first.
    const QHash<QString, double> scores{{"a", 12},  {"b", 12},    {"c", 3},   {"d", 15},
                                        {"fav", 0}, {"video", 0}, {"gone", 1}};
    BlurryList list;
    list.rebuild(photos, scores);

    // The sizes follow from the ids: c, b and a give 80 + 10 + 20 = 110, and d adds 160 to make
    // 270. At 15, d is still out because its score equals the threshold.
    const struct {
        double threshold;
        QStringList ids;
        std::int64_t size;
    } cases[] = {
        {0, {}, 0},
        {3, {}, 0},                   // equal to the threshold: not listed
        {12.5, {"c", "b", "a"}, 110}, // equal scores keep the list's order
        {15, {"c", "b", "a"}, 110},
        {100, {"c", "b", "a", "d"}, 270},
    };
    // The list, the count and the total size are separate queries, so each is held against the
    // same row to keep them in agreement.
    for (const auto& c : cases) {
        EXPECT_EQ(test::idsOf(list.photosBelow(c.threshold)), c.ids) << c.threshold;
        EXPECT_EQ(list.countBelow(c.threshold), c.ids.size());
        EXPECT_EQ(list.sizeBelow(c.threshold), c.size);
    }
}

TEST(BlurScanSummary, SpreadWithOneDecimalWhateverTheLocale)
{
    // Kept to be restored at the end, since the default locale is shared by the whole process and
    // would leak into later tests. A German locale would write 12,5 if the summary followed it.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QHash<QString, double> scores{{"a", 0},    {"b", 5},  {"c", 12.5}, {"d", 30},
                                        {"e", 48.1}, {"f", 60}, {"g", 70.2}, {"h", 100}};
    // The figures are elements of the sorted scores, not interpolated. With eight scores p25 is
    // v[2] = 12.5, the median v[4] = 48.1, p75 v[6] = 70.2 and p90 v[7] = 100. Three scores, 0, 5
    // and 12.5, are below 15.
    EXPECT_EQ(blurScanSummary(scores),
              "[BlurScan] n=8 min=0.0 p10=0.0 p25=12.5 median=48.1 p75=70.2 p90=100.0 "
              "max=100.0 below15=3");
    // Five scores: p75 is v[15/4] = v[3].
    EXPECT_EQ(blurScanSummary({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}}),
              "[BlurScan] n=5 min=1.0 p10=1.0 p25=2.0 median=3.0 p75=4.0 p90=5.0 max=5.0 "
              "below15=5");
    EXPECT_TRUE(blurScanSummary({}).isEmpty());
    QLocale::setDefault(before);
}

// A scan the test finishes itself.
struct ScriptedScan {
    int started = 0;
    std::function<void(qint64, qint64)> progress;
    std::function<void()> finished;
    AppState* state = nullptr;

    // The returned function holds a pointer to this object, so the object must stay in place for
    // as long as a view may start a scan. A later start overwrites the callbacks of the one
    // before.
    BlurScanStarter starter()
    {
        return [this](AppState* s, QObject*, auto onProgress, auto onFinished) {
            ++started;
            state = s;
            progress = std::move(onProgress);
            finished = std::move(onFinished);
        };
    }
    // Needs a started scan, because state and finished are set by the starter. The scores go into
    // the state before finished() runs, so the callback finds them there.
    void finish(QHash<QString, double> scores)
    {
        state->setBlurScores(std::move(scores));
        state->setBlurScoreVersion(4);
        finished();
    }
};

// The view is declared last and therefore destroyed first, while the state, the thumbnails and the
// scan it refers to still exist.
struct BlurryScreen {
    std::unique_ptr<AppState> state = test::freshState();
    test::TestThumbnailEnvironment thumbnails;
    ScriptedScan scan;
    std::unique_ptr<BlurryPhotosView> view;

    // Separate from construction so that a test can fill the state first and see how the view
    // opens on it.
    void open()
    {
        view = std::make_unique<BlurryPhotosView>(
            *state,
            BlurryPhotosServices{thumbnails.source, thumbnails.environment(), scan.starter()});
        view->resize(1000, 700);
        view->show();
    }
    // Looks a child up by object name and type. It gives null when none matches, and the tests use
    // the result directly, so renaming a widget makes them crash instead of failing an
    // expectation.
    template <class T>
    T* find(const char* name) const
    {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
};

TEST(BlurryPhotosView, StartCardScanningAndResults)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    BlurryScreen screen;
    screen.open();
    EXPECT_EQ(screen.view->content(), BlurryPhotosView::Content::noPhotos);
    screen.view->findChild<EmptyStateView*>()->actionButton()->click();
    EXPECT_EQ(screen.state->currentScreen(), Screen::browser);

    QList<PhotoItem> photos;
    for (int i = 0; i < 1234; ++i)
        photos.append(test::photo({.id = QStringLiteral("p%1").arg(i), .size = 1000}));
    // A video and a favourite, which the prompt still counts among its 1,234 photos although they
    // are not measured.
    photos[0].mediaType = PhotoItem::MediaType::video;
    photos[1].isFavorite = true;
    screen.state->setPhotos(photos);
    EXPECT_EQ(screen.view->content(), BlurryPhotosView::Content::start);
    EXPECT_EQ(screen.find<TextLabel>("scanPromptText")->text(),
              "Scan 1,234 photos to find blurry ones using edge sharpness analysis.");

    screen.find<ActionButton>("scanButton")->click();
    ASSERT_EQ(screen.scan.started, 1);
    EXPECT_EQ(screen.view->content(), BlurryPhotosView::Content::scanning);
    EXPECT_EQ(screen.find<TextLabel>("scanCount")->text(), "0 of 1234 photos");
    // 1,232 photos measured; the count runs against all 1,234.
    screen.scan.progress(616, 1232);
    // Half of the measured photos are done, 616 of 1,232, and half of 1,234 is 617.
    EXPECT_EQ(screen.find<TextLabel>("scanCount")->text(), "617 of 1234 photos");

    QHash<QString, double> scores;
    // 37 and 100 share no factor, so a hundred ids in a row get each score from 0 to 99 once; p3,
    // for example, gets 111 % 100 = 11.
    for (int i = 2; i < 1234; ++i)
        scores.insert(QStringLiteral("p%1").arg(i), (i * 37) % 100);
    // Low scores for the video and the favourite, so that their absence below is due to what they
    // are and not to a missing score.
    scores.insert("p0", 1);
    scores.insert("p1", 1);
    screen.scan.finish(scores);
    EXPECT_EQ(screen.view->content(), BlurryPhotosView::Content::results);
    EXPECT_DOUBLE_EQ(screen.view->scanProgress(), 1);
    const QList<PhotoItem> listed = screen.view->blurryPhotos();
    // The number is parsed from the title's first word. This works while the count is under 1,000,
    // as toInt() gives 0 for text with a grouping comma.
    EXPECT_EQ(listed.size(), screen.find<TextLabel>("blurryTitle")->text().split(' ')[0].toInt());
    for (const PhotoItem& item : listed) {
        EXPECT_LT(scores.value(item.id), 15);
        EXPECT_NE(item.id, "p0");
        EXPECT_NE(item.id, "p1");
    }

    // The threshold takes a prefix; at 0 nothing is listed and the empty state says so.
    screen.view->setThreshold(5);
    EXPECT_EQ(test::idsOf(screen.view->blurryPhotos()),
              test::idsOf(listed.mid(0, screen.view->blurryPhotos().size())));
    screen.view->setThreshold(0);
    EXPECT_EQ(screen.find<TextLabel>("blurryTitle")->text(), "0 blurry photos");
    bool saysZero = false;
    // Labels of the hidden pages are children too, so the text counts only where the label would
    // show along with the view.
    for (TextLabel* label : screen.view->findChildren<TextLabel*>())
        saysZero |= label->isVisibleTo(screen.view.get()) &&
                    label->text() == "All your photos are sharp at the current threshold of 0.";
    EXPECT_TRUE(saysZero);
}

TEST(BlurryPhotosView, MarkAllAddsMarksOnlyAndSelectAllKeepsTheSelection)
{
    BlurryScreen screen;
    PhotoItem locked = test::photo({.id = "locked", .locked = true});
    screen.state->setPhotos({test::photo({.id = "a"}),
                             test::photo({.id = "marked", .marked = true}), locked,
                             test::photo({.id = "sharp"})});
    // With scores present before open(), the view starts on its results and no scan is needed.
    screen.state->setBlurScores({{"a", 2}, {"marked", 3}, {"locked", 4}, {"sharp", 90}});
    screen.state->setSelectedPhotoIDs({"sharp"});
    screen.open();
    ASSERT_EQ(screen.view->content(), BlurryPhotosView::Content::results);

    QSignalSpy flags(screen.state.get(), &AppState::photoFlagsChanged);
    screen.find<ActionButton>("markAllButton")->click();
    EXPECT_EQ(flags.count(), 1);
    // Just "a" is reported: "marked" already has its mark, "locked" is passed over and "sharp"
    // scores 90, above the threshold.
    EXPECT_EQ(flags.at(0).at(0).value<QList<QString>>(), QList<QString>{"a"});
    screen.find<ActionButton>("markAllButton")->click();
    EXPECT_EQ(flags.count(), 1) << "a second press changes nothing";
    EXPECT_TRUE(screen.state->photoWithID("marked")->isMarked);
    EXPECT_FALSE(screen.state->photoWithID("locked")->isMarked);

    screen.find<ActionButton>("selectAllButton")->click();
    // The listed photos join the existing selection, so "sharp" stays although it is not listed. A
    // lock prevents marking here but not selecting.
    EXPECT_EQ(screen.state->selectedPhotoIDs(), (PhotoIDSet{"a", "marked", "locked", "sharp"}));
}

TEST(BlurryPhotosView, RescanThenCancelReturnsToTheStartCard)
{
    BlurryScreen screen;
    screen.state->setPhotos(test::photos({"a", "b"}));
    screen.state->setBlurScores({{"a", 2}, {"b", 50}});
    screen.open();
    // Rescanning empties the scores at once, which is why the cancel below leads to the start card
    // and not back to the old results.
    screen.find<ActionButton>("rescanButton")->click();
    EXPECT_TRUE(screen.state->blurScores().isEmpty());
    EXPECT_EQ(screen.view->content(), BlurryPhotosView::Content::scanning);
    screen.find<ActionButton>("cancelButton")->click();
    EXPECT_EQ(screen.view->content(), BlurryPhotosView::Content::start);
    // The measuring went on; its scores still arrive and are shown.
    screen.scan.finish({{"a", 4}, {"b", 60}});
    EXPECT_EQ(screen.view->content(), BlurryPhotosView::Content::results);
    EXPECT_EQ(test::idsOf(screen.view->blurryPhotos()), QStringList{"a"});
}

TEST(BlurryPhotosView, ClicksToggleMarksAndAFavouriteLeavesTheList)
{
    BlurryScreen screen;
    screen.state->setPhotos(test::photos({"a", "b", "c"}));
    screen.state->setBlurScores({{"a", 2}, {"b", 5}, {"c", 9}});
    screen.open();
    // Lets the grid lay out its tiles; the rectangle read next gives the click its position.
    QApplication::processEvents();
    auto* grid = screen.view->grid();
    // Row 0 is "a", the lowest score. The rectangle serves both clicks, as marking a photo does
    // not move its tile.
    const QRect first = grid->visualRect(grid->model()->index(0, 0));
    ASSERT_FALSE(first.isEmpty());
    test::click(grid->viewport(), first.center());
    EXPECT_TRUE(screen.state->photoWithID("a")->isMarked);
    test::click(grid->viewport(), first.center());
    EXPECT_FALSE(screen.state->photoWithID("a")->isMarked);

    const qsizetype b = *screen.state->photoPosition("b");
    // The score of 5 remains in the state; the flag alone takes "b" off the list, without a new
    // scan.
    screen.state->modifyPhotoAt(b, [](PhotoItem& item) { item.isFavorite = true; });
    EXPECT_EQ(test::idsOf(screen.view->blurryPhotos()), (QStringList{"a", "c"}));
}

// What a widget was asked to paint.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    // Returning false passes the event on, so the widget still paints as usual while the regions
    // add up. Qt drops the filter when the log is destroyed.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// As the list is ordered by score, a new threshold adds or removes rows at its end and leaves the
// earlier ones in place. The test shows that the grid makes use of this: no model reset, no
// needless painting and no jump in the scroll position.
TEST(BlurryPhotosView, AThresholdStepChangesOnlyTheRowsPastTheShorterList)
{
    BlurryScreen screen;
    QList<PhotoItem> photos;
    QHash<QString, double> scores;
    for (int i = 0; i < 600; ++i) {
        photos.append(test::photo({.id = QStringLiteral("p%1").arg(i)}));
        // Scores run from 0 to 99, so threshold 100 lists all 600 photos, 90 lists 540 and 50
        // lists 300.
        scores.insert(photos.last().id, i % 100); // six photos per step
    }
    screen.state->setPhotos(photos);
    screen.state->setBlurScores(scores);
    screen.open();
    screen.view->setThreshold(100);
    auto* grid = screen.view->grid();
    // The thumbnails of the tiles in view have come and been painted.
    int quietRounds = 0;
    // A late thumbnail would repaint its tile and spoil the check below, so three rounds in a row
    // must pass without painting. One paint sets the count back to 0, and 500 rounds of at least
    // 20 ms bound the wait.
    for (int i = 0; i < 500 && quietRounds < 3; ++i) {
        PaintLog probe(grid->viewport());
        QThread::msleep(20);
        QApplication::processEvents();
        quietRounds = probe.painted.isEmpty() ? quietRounds + 1 : 0;
    }
    ASSERT_EQ(quietRounds, 3);
    QScrollBar* bar = grid->verticalScrollBar();
    const int fullRange = bar->maximum();
    // Without a scroll range the removed rows could be in view, and the next steps would prove
    // nothing.
    ASSERT_GT(fullRange, 0);
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);

    // Rows far below the view change: the view keeps its tiles and paints none of them.
    PaintLog log(grid->viewport());
    screen.view->setThreshold(90);
    QApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), 540);
    EXPECT_LT(bar->maximum(), fullRange);
    EXPECT_TRUE(log.painted.isEmpty());

    // At the end of the list the view follows the shorter list, then the longer one again.
    bar->setValue(bar->maximum());
    screen.view->setThreshold(50);
    QApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), 300);
    // The old position lies beyond the end of the shorter list, so the bar is pulled back to its
    // new maximum.
    EXPECT_EQ(bar->value(), bar->maximum());
    const std::vector<int> rows = grid->visibleRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), 299);
    const int offset = bar->value();
    screen.view->setThreshold(100);
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), fullRange);
    // The tiles in view stay where they were; the space below them fills.
    EXPECT_EQ(bar->value(), offset);
    EXPECT_EQ(grid->visibleRows().front(), rows.front());
    EXPECT_GT(grid->visibleRows().back(), 299);
    EXPECT_EQ(resets.count(), 0);
}

} // namespace
} // namespace orvanta

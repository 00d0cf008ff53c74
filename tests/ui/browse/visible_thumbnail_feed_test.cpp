/*
 * Checks when the feed asks a list view for the rows in sight and hands them to the thumbnail
 * requester. The collecting callback counts its calls and reports the rows the test has set, so
 * the tests can tell how often the feed asked and what reached the requester. schedule() only
 * notes that an ask is due; the ask itself happens on the next turn of the event loop, and only
 * while the view is shown.
 */
#include "sources/thumbnail_cache.h"
#include "sources/thumbnail_load_limiter.h"
#include "support/widget_events.h"
#include "ui/browse/fake_thumbnail_source.h"
#include "ui/browse/visible_thumbnail_feed.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QStringListModel>
#include <QThreadPool>

#include <memory>

namespace orvanta {
namespace {

// A list of ten rows whose thumbnails are all in the memory cache, so that what the feed asks
// for shows at once; the rows it collects are the test's to say.
class FeedTest : public ::testing::Test {
protected:
    FeedTest()
    {
        QStringList ids;
        for (int row = 0; row < 10; ++row) {
            ids.append(QStringLiteral("p%1").arg(row));
            // Stored under the same name and size of 64 that the callback asks for; with another
            // size the lookup would miss and start a load.
            cache.store(test::solidImage(Qt::green), ids.back(), 64, 64, false);
        }
        model.setStringList(ids);
        view.setModel(&model);
        view.resize(200, 300);
        // The callback reads the rows at the moment it runs, not when the ask was scheduled.
        feed = new VisibleThumbnailFeed(view, &requester, [this] {
            ++collected;
            QList<VisibleThumbnailFeed::Wanted> wants;
            for (int row : inView)
                wants.append({{ThumbnailSubject{QStringLiteral("p%1").arg(row), std::nullopt,
                                                QStringLiteral("/p%1.jpg").arg(row), false},
                               64},
                              row});
            return wants;
        });
    }
    // Runs before the members are destroyed, so no task is left that could still use the cache or
    // the limiter.
    ~FeedTest() override { pool.waitForDone(); }

    void turn() { QCoreApplication::processEvents(); }

    ThumbnailCache cache{500, 0};
    ThumbnailLoadLimiter limiter;
    QThreadPool pool;
    ThumbnailRequester requester{std::make_shared<test::FakeThumbnailSource>(),
                                 ThumbnailRequester::Environment{&cache, &limiter, &pool}};
    QStringListModel model;
    QListView view;
    VisibleThumbnailFeed* feed = nullptr;
    QList<int> inView{0, 1, 2};
    int collected = 0;
};

TEST_F(FeedTest, AShownViewAsksForItsRowsOnceATurnAndAHiddenOneForNone)
{
    feed->schedule();
    turn();
    EXPECT_EQ(collected, 0) << "a view never shown asks for nothing";
    EXPECT_TRUE(requester.wantedIDs().isEmpty());

    view.show();
    turn();
    // Showing the view is enough to make the feed ask.
    EXPECT_EQ(requester.wantedIDs(), (QSet<QString>{"p0", "p1", "p2"}));
    EXPECT_EQ(feed->rowOf("p2"), 2);
    EXPECT_FALSE(feed->rowOf("p5"));

    // A scroll: many changes in one turn are one ask, for the rows in view then.
    collected = 0;
    inView = {4, 5};
    for (int i = 0; i < 5; ++i)
        feed->schedule();
    turn();
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(requester.wantedIDs(), (QSet<QString>{"p4", "p5"}));
    EXPECT_EQ(feed->rowOf("p5"), 5);
    EXPECT_FALSE(feed->rowOf("p0")) << "rows no longer in view are forgotten";

    view.hide();
    // Checked without a turn in between: hiding drops the wanted rows directly instead of
    // scheduling it.
    EXPECT_TRUE(requester.wantedIDs().isEmpty()) << "hiding clears at once";
    EXPECT_FALSE(feed->rowOf("p5"));
    collected = 0;
    feed->schedule();
    turn();
    EXPECT_EQ(collected, 0);
    EXPECT_TRUE(requester.wantedIDs().isEmpty());

    view.show();
    // No schedule() here: the feed asks again by itself, for the rows set before the view was
    // hidden.
    turn();
    EXPECT_EQ(requester.wantedIDs(), (QSet<QString>{"p4", "p5"})) << "shown again, asked again";
}

TEST_F(FeedTest, ANewGenerationOrRequesterAsksAgain)
{
    view.show();
    turn();
    collected = 0;
    feed->setGeneration(feed->generation());
    turn();
    EXPECT_EQ(collected, 0) << "the same generation asks nothing";
    feed->setGeneration(feed->generation() + 1);
    turn();
    EXPECT_EQ(collected, 1);

    ThumbnailRequester other{std::make_shared<test::FakeThumbnailSource>(),
                             ThumbnailRequester::Environment{&cache, &limiter, &pool}};
    feed->setRequester(&other);
    turn();
    EXPECT_EQ(other.wantedIDs(), (QSet<QString>{"p0", "p1", "p2"}));
    // The other requester is local and ends with this test, while the feed lives on, so the feed
    // is handed back to the fixture's requester first.
    feed->setRequester(&requester);
}

} // namespace
} // namespace orvanta

/*
 * Follows thumbnails from a list of wanted subjects through the memory cache, the permit limiter
 * and the thread pool back to the image a tile draws. Each test passes a list to setWanted(),
 * which replaces the one before, then watches the fake source, the limiter's counts and the cache.
 * Closing the source's gate holds loads in flight, so a test can change what is wanted, or destroy
 * the requester, at a known moment. Results need the event loop to arrive, which is why the tests
 * wait on conditions. The teardown then checks that permits and waiters are back to their starting
 * counts.
 */
#include "sources/thumbnail_cache.h"
#include "sources/thumbnail_load_limiter.h"
#include "support/widget_events.h"
#include "ui/browse/fake_thumbnail_source.h"
#include "ui/browse/thumbnail_requester.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace orvanta {
namespace {

using test::FakeThumbnailSource;

// Has a path and no library identifier, which makes it a file item: one quick load and no
// high-quality pass.
ThumbnailSubject fileSubject(const QString& id)
{
    return ThumbnailSubject{id, std::nullopt, "/photos/" + id + ".jpg", false};
}

// The reverse of fileSubject(): a library identifier and no path, so a high-quality pass follows
// the quick one.
ThumbnailSubject librarySubject(const QString& id)
{
    return ThumbnailSubject{id, id, std::nullopt, false};
}

// A missing image gives an invalid colour, which equals no valid one, so a wait for a colour
// simply goes on until the image is there.
QColor colorOf(const QImage& image)
{
    return image.isNull() ? QColor() : QColor(image.pixel(0, 0));
}

// A requester over its own cache, limiter and pool, so that tests see every permit.
class RequesterTest : public ::testing::Test {
protected:
    // Held loads each keep a thread: the pool has one for every permit even on a machine of two
    // cores, where a pool sized by the processors would leave a permit's load unstarted.
    RequesterTest() { pool.setMaxThreadCount(ThumbnailLoadLimiter::limit + 2); }

    void TearDown() override
    {
        // The order matters. Held loads must be let go first, or waitForDone() would wait on them
        // without end; the pool must be idle before the last events are delivered; and the permits
        // can be counted only after that.
        source->openGate();
        requester.reset();
        pool.waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(limiter.availablePermits(), ThumbnailLoadLimiter::limit)
            << "every granted permit came back";
        EXPECT_EQ(limiter.waiterCount(), 0);
        EXPECT_EQ(source->guiThreadCalls, 0) << "nothing is decoded on the GUI thread";
    }

    // Replaces the whole list: a subject left out is no longer wanted, and an earlier place in the
    // list means an earlier load.
    void want(const QList<ThumbnailSubject>& subjects, int pixels = 256, int generation = 0)
    {
        QList<ThumbnailRequester::Want> wants;
        for (const ThumbnailSubject& subject : subjects)
            wants.append({subject, pixels});
        requester->setWanted(wants, generation);
    }

    bool settle(const std::function<bool()>& done) { return test::waitUntil(done, 10000); }

    // The requester holds plain pointers to the cache, limiter and pool, so it is declared last
    // and destroyed first. The pool goes before the limiter and the cache, and its destructor
    // waits for tasks that may still use them.
    ThumbnailCache cache{500, 0};
    ThumbnailLoadLimiter limiter;
    QThreadPool pool;
    std::shared_ptr<FakeThumbnailSource> source = std::make_shared<FakeThumbnailSource>();
    std::unique_ptr<ThumbnailRequester> requester = std::make_unique<ThumbnailRequester>(
        source, ThumbnailRequester::Environment{&cache, &limiter, &pool});
};

TEST_F(RequesterTest, AMemoryHitShowsAtOnceWithoutAPermit)
{
    cache.store(test::solidImage(Qt::green), "a", 256, 256, false);
    QSignalSpy changed(requester.get(), &ThumbnailRequester::thumbnailChanged);
    want({fileSubject("a")});
    EXPECT_EQ(colorOf(requester->image("a")), QColor(Qt::green)) << "shown before any event";
    // The one signal was sent from within setWanted(), as no event has been processed yet.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(requester->loadsStarted(), 0);
    EXPECT_EQ(limiter.availablePermits(), ThumbnailLoadLimiter::limit);

    // A file item is loaded once: no high-quality pass follows.
    QTest::qWait(2 * ThumbnailRequester::highQualityDelay.count());
    EXPECT_EQ(source->quickCalls + source->highQualityCalls, 0);
}

TEST_F(RequesterTest, LibraryItemsAskForHighQualityAfterTheirQuickImageAndFilesDoNot)
{
    QElapsedTimer clock;
    clock.start();
    want({librarySubject("lib/1"), fileSubject("file")});
    ASSERT_TRUE(settle([&] {
        return colorOf(requester->image("lib/1")) == FakeThumbnailSource::highQualityColor();
    }));
    EXPECT_GE(clock.elapsed(), ThumbnailRequester::highQualityDelay.count());
    EXPECT_EQ(colorOf(requester->image("file")), FakeThumbnailSource::quickColor());
    EXPECT_TRUE(cache.hasHighQuality("lib/1", 256, 256));
    EXPECT_EQ(source->highQualityCalls, 1);

    // Shown again later, the high-quality image comes from memory and nothing more is asked.
    want({});
    // The empty list dropped both subjects, so this is a fresh request and not a repeat of a held
    // one.
    want({librarySubject("lib/1")});
    EXPECT_EQ(colorOf(requester->image("lib/1")), FakeThumbnailSource::highQualityColor());
    QTest::qWait(2 * ThumbnailRequester::highQualityDelay.count());
    EXPECT_EQ(source->highQualityCalls, 1);
    // One quick load each for the library item and the file; the second showing added none.
    EXPECT_EQ(source->quickCalls, 2);
}

TEST_F(RequesterTest, AQuickImageNeverReplacesAHighQualityOneStoredMeanwhile)
{
    source->gated = true;
    want({librarySubject("lib/2")});
    ASSERT_TRUE(settle([&] { return source->inFlight == 1; }));
    // Another tile of the same photo and size stored its high-quality image in the meantime.
    cache.store(test::solidImage(Qt::green), "lib/2", 256, 256, true);
    source->openGate();
    ASSERT_TRUE(settle([&] { return !requester->image("lib/2").isNull(); }));
    // Green rather than the quick colour: the finished load gave way to the better image already
    // in the cache, and the requester shows that one.
    EXPECT_EQ(colorOf(requester->image("lib/2")), QColor(Qt::green));
    EXPECT_EQ(colorOf(*cache.cachedImage("lib/2", 256, 256)), QColor(Qt::green));
    QTest::qWait(2 * ThumbnailRequester::highQualityDelay.count());
    EXPECT_EQ(source->highQualityCalls, 0) << "the held high-quality image is final";
}

TEST_F(RequesterTest, ADroppedTicketLeavesTheQueueAndItsResultIsNeitherStoredNorShown)
{
    source->gated = true;
    want(
        {fileSubject("1"), fileSubject("2"), fileSubject("3"), fileSubject("4"), fileSubject("5")});
    // Three permits are taken by photos 1 to 3, which leaves 4 and 5 in the limiter's queue.
    ASSERT_TRUE(settle([&] { return source->inFlight == 3; }));
    EXPECT_EQ(limiter.availablePermits(), 0);
    EXPECT_EQ(limiter.waiterCount(), 2);

    // Scrolled on: only photo 5 (still waiting) stays wanted.
    want({fileSubject("5")});
    EXPECT_EQ(limiter.waiterCount(), 1) << "photo 4 left the queue at once";
    EXPECT_EQ(requester->ticketCount(), 1);

    source->openGate();
    ASSERT_TRUE(settle([&] { return !requester->image("5").isNull(); }));
    // Loads 1 to 3 were already running and end only now. Without waiting for the pool and then
    // for the events, the checks below could pass before a late result had had its chance to
    // appear.
    pool.waitForDone();
    QCoreApplication::processEvents();
    for (const QString id : {"1", "2", "3", "4"}) {
        EXPECT_TRUE(requester->image(id).isNull()) << id.toStdString();
        EXPECT_FALSE(cache.cachedImage(id, 256, 256)) << id.toStdString();
    }
    // Photos 1, 2 and 3 were being decoded when they were dropped, and 5 came after them.
    EXPECT_EQ(source->quickCalls, 4) << "photo 4 was never decoded";
}

TEST_F(RequesterTest, TilesThatComeIntoViewLoadBeforeTheOnesStillWaiting)
{
    source->gated = true;
    // Lets a dropped load leave the closed gate, so its permit comes free while the loads still
    // wanted stay held.
    source->gateHonoursStop = true;
    QList<ThumbnailSubject> before;
    for (int i = 0; i < 12; ++i)
        before.append(fileSubject(QStringLiteral("old%1").arg(i)));
    want(before);
    ASSERT_TRUE(settle([&] { return source->inFlight == ThumbnailLoadLimiter::limit; }));
    // A few ask the limiter; the rest wait in the requester, not in the shared queue.
    EXPECT_EQ(requester->askingCount(), ThumbnailRequester::askingAtOnce);
    EXPECT_EQ(requester->waitingCount(), 12 - ThumbnailRequester::askingAtOnce);
    EXPECT_EQ(limiter.waiterCount(),
              ThumbnailRequester::askingAtOnce - ThumbnailLoadLimiter::limit);

    // Scrolled on: three new tiles in view first, the old ones not yet begun below them.
    const QStringList begun = source->quickIDs();
    QList<ThumbnailSubject> after = {fileSubject("new0"), fileSubject("new1"), fileSubject("new2")};
    // Leaves out the old tiles that had already asked for a permit, so their loads are stopped and
    // their places in the queue given up.
    after.append(before.mid(ThumbnailRequester::askingAtOnce));
    want(after);
    ASSERT_TRUE(settle([&] {
        return source->quickIDs().size() == begun.size() + ThumbnailLoadLimiter::limit &&
               source->inFlight == ThumbnailLoadLimiter::limit;
    }));
    const QStringList next = source->quickIDs().mid(begun.size());
    // Compared as a set, because loads on several threads may begin in any order.
    EXPECT_EQ(QSet<QString>(next.begin(), next.end()), (QSet<QString>{"new0", "new1", "new2"}))
        << next.join(' ').toStdString();

    source->openGate();
    ASSERT_TRUE(settle([&] {
        for (const ThumbnailSubject& subject : after)
            if (requester->image(subject.id).isNull())
                return false;
        return true;
    }));
    EXPECT_EQ(requester->askingCount(), 0);
    EXPECT_EQ(requester->waitingCount(), 0);
}

TEST_F(RequesterTest, ANewSizeKeepsTheHeldImageUntilItsOwnArrives)
{
    want({fileSubject("a")});
    ASSERT_TRUE(settle([&] { return !requester->image("a").isNull(); }));
    source->gated = true;
    want({fileSubject("a")}, 320);
    EXPECT_FALSE(requester->image("a").isNull()) << "drawn scaled meanwhile";
    ASSERT_TRUE(settle([&] { return source->inFlight == 1; }));
    source->openGate();
    // The cache is asked, not the requester, whose image was there all along and would not show
    // that the new size had arrived.
    ASSERT_TRUE(settle([&] { return cache.cachedImage("a", 320, 320).has_value(); }));

    // A failed load leaves the placeholder; a library item still gets its high-quality pass.
    source->quickFails = true;
    want({fileSubject("a")}, 384);
    // Unlike a load still under way, a failed one takes the held image away.
    ASSERT_TRUE(settle([&] { return requester->image("a").isNull(); }));
    want({librarySubject("b")});
    ASSERT_TRUE(settle([&] { return !requester->image("b").isNull(); }));
    EXPECT_EQ(colorOf(requester->image("b")), FakeThumbnailSource::highQualityColor());
}

TEST_F(RequesterTest, ARequesterDestroyedWhileLoadingDropsItsResults)
{
    source->gated = true;
    want({fileSubject("1"), fileSubject("2"), fileSubject("3"), fileSubject("4")});
    ASSERT_TRUE(settle([&] { return source->inFlight == 3; }));
    // Three loads are running and one waits. The waiting one must leave the queue at once; the
    // permits of the running ones are checked in the teardown, where this second reset does
    // nothing.
    requester.reset();
    EXPECT_EQ(limiter.waiterCount(), 0);
    source->openGate();
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(cache.cachedImage("1", 256, 256));
}

} // namespace
} // namespace orvanta

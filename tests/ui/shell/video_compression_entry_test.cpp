/*
 * Checks that the video screen is reached in two ways: as a screen of its own, and as the content
 * of the results review when the large videos category is under review.
 */
#include "shell_fixture.h"
#include "support/widget_events.h"
#include "ui/compression/video_compression_view.h"
#include "ui/review/results_container_view.h"
#include "ui/review/results_review_frame.h"
#include "ui/shell/content_view.h"
#include "ui/shell/screen_factory.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(VideoCompressionEntry, TheScreenAndTheLargeVideosReviewShowTheVideoScreen)
{
    test::ShellFixture f;
    ContentView& view = *f.window().contentView();
    f.state.setCurrentScreen(Screen::videoCompression);
    EXPECT_TRUE(qobject_cast<VideoCompressionView*>(view.currentScreenWidget()));

    // Category and review flag are set first, so the results screen finds both when it opens.
    f.state.setSmartCleanupReviewCategory(SmartCleanupReviewCategory::largeVideos);
    f.state.setIsReviewingSmartCleanup(true);
    f.state.setCurrentScreen(Screen::results);
    auto* results = qobject_cast<ResultsContainerView*>(view.currentScreenWidget());
    ASSERT_TRUE(results);
    // The review page may come up later; content() is read only once it is current.
    ASSERT_TRUE(test::waitUntil([&] { return results->currentWidget() == results->reviewPage(); }));
    EXPECT_TRUE(qobject_cast<VideoCompressionView*>(results->reviewPage()->content()));
}

} // namespace
} // namespace orvanta

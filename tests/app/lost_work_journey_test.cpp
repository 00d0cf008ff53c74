// Nothing the user did is lost without a question: the Marked Photos screen's Unmark All asks,
// quitting while a comparison runs asks (Cancel the default) and the next launch says the run
// was interrupted, and a restored session opens on the results it was left on, where the
// matching level regroups again.

#include "comparison/comparison_engine.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/marked_photos_view.h"
#include "ui/kit/action_button.h"
#include "ui/review/matching_level_slider.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace orvanta {
namespace {

using test::Journey;

// The question that is open: its Cancel is what Return chooses.
bool cancelIsTheDefault(Journey& journey)
{
    auto* box = journey.findVisible<QMessageBox>();
    return box && box->defaultButton() && box->defaultButton()->text() == "Cancel";
}

TEST(LostWorkJourney, UnmarkAllOnTheMarkedPhotosScreenAsksWithTheCount)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.compare("Duplicate Files"));
    ASSERT_TRUE(journey.clickToolbar("Auto Mark"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));
    ASSERT_TRUE(journey.menu("View", "Marked Photos"));
    auto* screen = journey.findVisible<MarkedPhotosView>();
    ASSERT_TRUE(screen);

    ASSERT_TRUE(journey.click(screen->unmarkAllButton()));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("2 photos are marked"))
        << journey.questionText().toStdString();
    EXPECT_TRUE(cancelIsTheDefault(journey));
    ASSERT_TRUE(journey.answer("Cancel"));
    EXPECT_EQ(journey.state().markedCount(), 2);

    ASSERT_TRUE(journey.click(screen->unmarkAllButton()));
    ASSERT_TRUE(journey.answer("Unmark All"));
    EXPECT_EQ(journey.state().markedCount(), 0);
    EXPECT_TRUE(journey.waitFor([&] { return screen->content().showsEmptyState; }));
}

// A similar-photo run that waits in its feature phase until the test lets it go on.
class HeldComparison {
public:
    void hold(AppState& state)
    {
        state.setComparisonEngineFactory([this] {
            auto engine = std::make_shared<ComparisonEngine>();
            engine->setFeaturePhase(
                [this](const QList<PhotoItem>&, const ComparisonSettings&, ComparisonRunContext&) {
                    std::unique_lock lock(m_mutex);
                    m_opened.wait(lock, [this] { return m_open; });
                    return FeatureMap{};
                });
            return engine;
        });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }
    ~HeldComparison() { release(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

TEST(LostWorkJourney, QuittingDuringAComparisonAsksAndTheNextLaunchSaysItWasInterrupted)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    HeldComparison held;
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    int quits = 0;
    journey.app().setQuitAction([&] { ++quits; });
    held.hold(journey.state());
    ASSERT_TRUE(journey.menu("Compare", "Similar Photos"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().isComparing(); }));

    // Ctrl+Q asks, Cancel first: the run goes on.
    journey.keys(QKeySequence(QStringLiteral("Ctrl+Q")));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("A comparison is still running"))
        << journey.questionText().toStdString();
    EXPECT_TRUE(cancelIsTheDefault(journey));
    ASSERT_TRUE(journey.answer("Cancel"));
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(journey.state().isComparing());

    // Closing the window asks the same and stays open on Cancel.
    QCloseEvent close;
    QCoreApplication::sendEvent(&journey.window(), &close);
    EXPECT_FALSE(close.isAccepted());
    ASSERT_TRUE(journey.waitForQuestion());
    ASSERT_TRUE(journey.answer("Cancel"));
    EXPECT_TRUE(journey.window().isVisible());
    EXPECT_EQ(quits, 0);

    // Agreed, it quits; the next launch says the run did not finish, once.
    ASSERT_TRUE(journey.menu("File", "Quit"));
    ASSERT_TRUE(journey.answer("Quit"));
    EXPECT_EQ(quits, 1);
    held.release();
    journey.relaunch();
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains(
        "A comparison was running when Orvanta quit and did not finish"))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("OK"));
    journey.relaunch();
    journey.settle();
    EXPECT_FALSE(journey.questionText().contains("did not finish"));
}

TEST(LostWorkJourney, ARestoreOpensTheResultsItWasLeftOnWithAWorkingMatchingLevel)
{
    QTemporaryDir folder;
    const test::PhotoCollection photos = test::writePhotoCollection(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({photos.root}));
    ASSERT_TRUE(journey.compare("Similar Photos"));
    ASSERT_FALSE(journey.state().groups().isEmpty());
    ASSERT_TRUE(journey.clickToolbar("Auto Mark"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() > 0; }));
    const qsizetype marked = journey.state().markedCount();
    const qsizetype groups = journey.state().groups().size();

    journey.relaunch();
    ASSERT_TRUE(journey.answer("Restore Library"));
    ASSERT_TRUE(journey.waitFor([&] { return !journey.state().photos().isEmpty(); }));
    ASSERT_TRUE(journey.waitUntilIdle());
    EXPECT_EQ(journey.screen(), Screen::results);
    EXPECT_EQ(journey.state().groups().size(), groups);
    EXPECT_EQ(journey.state().markedCount(), marked);

    auto* level = journey.findVisible<MatchingLevelSlider>();
    ASSERT_TRUE(level);
    ASSERT_TRUE(journey.waitFor([&] { return level->slider()->isEnabled(); }));
    // Clicks at the slider's low end take it down to the lowest level.
    QSlider* slider = level->slider();
    for (int click = 0; click < 20 && slider->value() > slider->minimum(); ++click)
        ASSERT_TRUE(journey.clickAt(slider, QPoint(4, slider->height() / 2)));
    ASSERT_TRUE(journey.waitFor(
        [&] { return journey.state().comparisonSettings().matchingLevel == slider->minimum(); }));
    ASSERT_TRUE(journey.waitUntilIdle());
    // Regrouped at the lowest level, the groups keep the marks the list holds.
    EXPECT_GE(journey.state().groups().size(), 1);
    EXPECT_EQ(journey.state().markedCount(), marked);
    for (const PhotoGroup& group : journey.state().groups())
        for (const PhotoItem& copy : group.photos)
            EXPECT_EQ(copy.isMarked, journey.state().photoWithID(copy.id)->isMarked);
}

} // namespace
} // namespace orvanta

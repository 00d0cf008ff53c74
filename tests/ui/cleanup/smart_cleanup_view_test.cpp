/*
 * Takes the smart cleanup screen through its pages, from no photos over start and analysing to the
 * result, and checks what its buttons do to AppState. Screen_ builds the view with a scripted
 * analysis: a test waits until a comparison has been handed over, moves its progress and finishes
 * it with groups of its choice. Some page changes arrive only once events have run, hence the
 * waits. The last test draws the pages and the confirmation for the gallery.
 */
#include "cleanup/smart_cleanup_fakes.h"
#include "cleanup/smart_cleanup_orchestrator.h"
#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/gallery.h"
#include "support/scripted_dialogs.h"
#include "support/widget_events.h"
#include "ui/cleanup/smart_cleanup_cards.h"
#include "ui/cleanup/smart_cleanup_result_view.h"
#include "ui/cleanup/smart_cleanup_view.h"
#include "ui/kit/action_button.h"
#include "ui/kit/animations.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/transition_stack.h"
#include "ui/kit/widget_dialog_service.h"

#include "smart_cleanup_ui_fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QSlider>

namespace orvanta {
namespace {

using Page = SmartCleanupContent::Page;

// Holds what the view refers to. A test declares it before the view made from it, so that the view
// goes first.
struct Screen_ {
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    test::ScriptedAnalysis script;
    // Answers with button 1, which confirms here, because the question lists Cancel first.
    test::ScriptedDialogs dialogs{1};

    std::unique_ptr<SmartCleanupView> make()
    {
        // Stops animations so that page switches take no time. This runs on each call, so a test
        // that wants them must raise the factor after make().
        Animations::setSpeedFactor(0);
        Theme::apply(*qApp);
        SmartCleanupController::Services services;
        services.loadVaultedPhotoIDs = [] { return QSet<QString>(); };
        // The library and thumbnail factories return null pointers and no photo counts as vaulted:
        // these tests need only the scripted comparison.
        services.makeLibrary = [] { return std::shared_ptr<PhotoLibraryService>(); };
        services.makeThumbnails = [] { return std::shared_ptr<ThumbnailCache>(); };
        // Runs for each orchestrator the controller prepares, which is how the script gets hold of
        // its comparisons. It captures this, so Screen_ must outlive the view.
        services.prepareOrchestrator = [this](SmartCleanupOrchestrator& o) { script.install(o); };
        auto view = std::make_unique<SmartCleanupView>(state, dialogs, services);
        view->resize(1280, 900);
        return view;
    }
};

TEST(SmartCleanupView, GoesFromStartToAnalysingToResultAndBack)
{
    Screen_ s;
    s.state.setCleanupSummary(CleanupSummary{});
    auto view = s.make();
    // No photos wins over a summary; its action opens the browser.
    EXPECT_EQ(view->page(), Page::noPhotos);
    view->emptyState()->actionButton()->click();
    EXPECT_EQ(s.state.currentScreen(), Screen::browser);

    // Adding photos leads to the start page, not to the result, although a summary was set before.
    s.state.addPhotos({test::photo({.id = "a", .size = 5}), test::photo({.id = "b", .size = 5})});
    EXPECT_EQ(view->page(), Page::start);
    EXPECT_EQ(view->content().thresholdText, "92%");
    // The slider works in whole percent and writes straight to the state; the text on the card
    // follows.
    view->startCard()->slider()->setValue(80);
    EXPECT_EQ(s.state.smartCleanupSimilarMatchingLevel(), 80);
    EXPECT_EQ(view->content().thresholdText, "80%");

    view->startCard()->startButton()->click();
    EXPECT_EQ(view->page(), Page::analysing);
    EXPECT_EQ(view->content().phaseText, "Finding duplicates…");
    // The comparison is handed over some time after the click, so compares.at(0) must not be
    // touched before this.
    ASSERT_TRUE(s.script.waitForCompare(1));
    // This is the progress of the duplicate comparison alone. It is one phase of several, so 0.93
    // here shows as 18% overall.
    s.script.compares.at(0).engine->setProgress(0.93);
    ASSERT_TRUE(test::spinUntil([&] { return view->content().percentText == "18% complete"; }));

    // Cancel: the start card at once, then the partial result.
    view->analysingCard()->cancelButton()->click();
    EXPECT_EQ(view->page(), Page::start);
    // Finishes the comparison that was running when the analysis was cancelled. What it found is
    // still used: one duplicate group gives one card.
    s.script.finish(0, {test::groupOf("d", {test::photo({.id = "a", .size = 5}),
                                            test::photo({.id = "b", .size = 5})})});
    ASSERT_TRUE(test::spinUntil([&] { return view->page() == Page::result; }));
    EXPECT_EQ(view->resultView()->cards().size(), 1);

    // Re-Analyze starts again from no summary.
    view->resultView()->reanalyzeButton()->click();
    EXPECT_EQ(view->page(), Page::analysing);
    EXPECT_FALSE(s.state.cleanupSummary());
    // Emptying the list during a running analysis must lead away from the analysing page too.
    s.state.clearPhotoList();
    EXPECT_EQ(view->page(), Page::noPhotos);
}

TEST(SmartCleanupView, AnimatedSwitchesSettleOnThePageOfTheState)
{
    Screen_ s;
    s.state.addPhotos({test::photo({.id = "a", .size = 5}), test::photo({.id = "b", .size = 5})});
    auto view = s.make();
    // The helper below asks for isVisible(), which is false for a child of a window that was not
    // shown.
    view->show();
    // Has to follow make(), which sets the factor to 0.
    Animations::setSpeedFactor(1);
    // Derives the expected widget from the page the view reports, then checks that the stack has
    // that widget current and visible. It may be called in the middle of an animation.
    auto shown = [&] {
        QWidget* expected = view->emptyState();
        if (view->page() == Page::analysing)
            expected = view->analysingCard();
        else if (view->page() == Page::result)
            expected = view->resultView();
        else if (view->page() == Page::start)
            expected = view->startCard();
        return view->pages()->currentWidget() == expected && expected->isVisible();
    };

    // Waits for the end of the animation first, so a switch that ends on the wrong widget is
    // caught.
    auto settled = [&] {
        return test::spinUntil([&] { return !view->pages()->isAnimating(); }) && shown();
    };

    view->startCard()->startButton()->click();
    EXPECT_EQ(view->page(), Page::analysing);
    EXPECT_TRUE(view->pages()->isAnimating());
    EXPECT_TRUE(shown()) << "the page is chosen at once, only drawn over time";
    ASSERT_TRUE(s.script.waitForCompare(1));
    // Cancel while the switch still runs: the start card, then the partial result.
    view->analysingCard()->cancelButton()->click();
    EXPECT_EQ(view->page(), Page::start);
    s.script.finish(0, {test::groupOf("d", {test::photo({.id = "a", .size = 5}),
                                            test::photo({.id = "b", .size = 5})})});
    ASSERT_TRUE(test::spinUntil([&] { return view->page() == Page::result; }));
    EXPECT_TRUE(settled());
    // An effect left on the page after the switch would go on changing how it is drawn.
    EXPECT_EQ(view->resultView()->graphicsEffect(), nullptr) << "drawn plainly once settled";

    view->resultView()->reanalyzeButton()->click();
    EXPECT_EQ(view->page(), Page::analysing);
    EXPECT_TRUE(settled());
    s.state.clearPhotoList();
    EXPECT_EQ(view->page(), Page::noPhotos);
    EXPECT_TRUE(settled());
    // The factor is global to the process, so it is set back for the tests that follow.
    Animations::setSpeedFactor(0);
}

TEST(SmartCleanupView, TheResultOpensCategoriesAndCleansAllAfterAsking)
{
    Screen_ s;
    const test::RealisticResult r = test::realisticResult();
    // Photos go in before the summary, because adding photos afterwards leads back to the start
    // page.
    s.state.addPhotos(r.photos);
    s.state.setCleanupSummary(r.summary);
    auto view = s.make();
    ASSERT_EQ(view->page(), Page::result);
    ASSERT_EQ(view->resultView()->cards().size(), 5);
    // The 34 are 6 duplicates, 5 blurry photos, 9 screenshots, 2 videos and 12 similar photos. The
    // list holds 46, and the other 12 are the ones each group keeps.
    EXPECT_EQ(view->content().itemsText, "34 items across 5 categories");

    view->resultView()->cleanAllButton()->click();
    ASSERT_EQ(s.dialogs.questions.size(), 1);
    // Refers into the list of recorded questions, so it holds only until another question is
    // appended.
    const QuestionRequest& asked = s.dialogs.questions.at(0);
    EXPECT_EQ(asked.title, "Clean All Recommended?");
    EXPECT_EQ(asked.text, QStringLiteral("This will mark 34 items (%1) for cleanup. You can "
                                         "review them before moving them to the Trash.")
                              .arg(view->content().freeableText));
    EXPECT_EQ(asked.buttons, (QStringList{"Cancel", "Mark for Cleanup"}));
    // Each duplicate pair keeps one photo, each similar trio its first.
    EXPECT_EQ(s.state.markedCount(), 6 + 5 + 9 + 2 + 12);
    EXPECT_FALSE(s.state.photoWithID("d0a")->isMarked);

    // A card opens its category in the results screen's review.
    const auto similarCard = view->resultView()->cards().at(4);
    EXPECT_EQ(similarCard->category(), CleanupCategory::similar);
    similarCard->click();
    EXPECT_EQ(s.state.currentScreen(), Screen::results);
    EXPECT_TRUE(s.state.isReviewingSmartCleanup());
    EXPECT_EQ(s.state.smartCleanupReviewCategory(), SmartCleanupReviewCategory::similar);
    // The review takes over whole groups, six trios at scale 1, and not just their removable
    // photos.
    EXPECT_EQ(s.state.groups().size(), 6);

    // A summary without categories: nothing to clean or review, Re-Analyze still offered.
    s.state.setCleanupSummary(CleanupSummary{});
    // The result page stays up for an empty summary, so its buttons have to reflect that there is
    // nothing to act on.
    EXPECT_FALSE(view->resultView()->cleanAllButton()->isEnabled());
    EXPECT_FALSE(view->resultView()->reviewButton()->isEnabled());
    EXPECT_TRUE(view->resultView()->reanalyzeButton()->isEnabled());
    view->resultView()->reviewButton()->setEnabled(true);
}

TEST(SmartCleanupView, Gallery)
{
    Screen_ s;
    s.dialogs.answer = 0;
    const test::RealisticResult r = test::realisticResult();
    s.state.addPhotos(r.photos);
    {
        // The block ends the life of this view before the next one is built on the same state.
        auto view = s.make();
        test::Backdrop backdrop(view.release(), Screen::smartCleanup);
        test::saveToGallery(backdrop, "smart_cleanup_start");
    }
    {
        auto owned = s.make();
        // Kept as a plain pointer because release() on the next line empties the owner, while the
        // view is still needed to drive the analysis.
        SmartCleanupView* view = owned.get();
        test::Backdrop backdrop(owned.release(), Screen::smartCleanup);
        view->controller().startAnalysis();
        ASSERT_TRUE(s.script.waitForCompare(1));
        // The numbers agree with each other, 463 / 1240 being about 0.373, so the picture shows a
        // believable moment. The wait below ends when the counts have reached the phase text.
        s.script.compares.last().engine->setTotalPhotos(1240);
        s.script.compares.last().engine->setPhotosProcessed(463);
        s.script.compares.last().engine->setProgress(0.373);
        ASSERT_TRUE(
            test::spinUntil([&] { return view->content().phaseText.endsWith("(463 of 1240)"); }));
        test::saveToGallery(backdrop, "smart_cleanup_analysing");
        // Ends the analysis while the view and its controller still exist; the block is about to
        // destroy them.
        view->controller().cancelAnalysis();
    }
    // Set before make(), so the new view opens on its result page.
    s.state.setCleanupSummary(r.summary);
    auto owned = s.make();
    test::Backdrop backdrop(owned.release(), Screen::smartCleanup);
    test::saveToGallery(backdrop, "smart_cleanup_result");

    // The confirmation as the window shows it.
    WidgetDialogService service(&backdrop);
    // A second view on the same state, given the real dialog service instead of the scripted one.
    // Its services stay empty, as it only asks the question and starts no analysis.
    SmartCleanupView confirming(s.state, service, {});
    confirming.askToCleanAll();
    QMessageBox* box = nullptr;
    // The box is looked for among the top-level widgets, and hidden message boxes are passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
            box = b;
    ASSERT_NE(box, nullptr);
    test::saveToGallery(*box, "smart_cleanup_confirmation");
    box->reject();
    EXPECT_EQ(s.state.markedCount(), 0) << "Cancel marks nothing";
}

} // namespace
} // namespace orvanta

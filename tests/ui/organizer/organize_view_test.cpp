/*
 * Drives the whole organize wizard through its real widget, with an engine and dialogs that the
 * tests control. A test changes the shared wizard state, clicks or presses keys, then completes
 * the pending scan or plan by its index, so every intermediate screen can be checked while the
 * work is still open. The view follows the state: the assertions compare the step in the state
 * with the screen on display. Scripted dialogs record each question and answer it with a preset
 * button index, so no test stops at a modal window.
 */
#include "ui/organizer/organize_view.h"

#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/organizer/custom_template_view.h"

#include "state/app_state.h"
#include "support/widget_events.h"
#include "ui/organizer/folder_picker_view.h"
#include "ui/organizer/generating_preview_card.h"
#include "ui/organizer/organize_complete_view.h"
#include "ui/organizer/organize_options_view.h"
#include "ui/organizer/organize_preview_view.h"
#include "ui/organizer/step_indicator.h"
#include "wizard_fixture.h"
#include <QAbstractButton>

#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Step = OrganizeStep;

class OrganizeViewTest : public ::testing::Test {
protected:
    // Not part of the fixture's construction, because a test may need to prepare appState before
    // the first show, as the pending system test does.
    void showView()
    {
        view = std::make_unique<OrganizeView>(wizard.state, appState);
        view->resize(1280, 900);
        view->show();
        // Qt matches window shortcuts against the active window, so without activation the key
        // presses below could go unanswered.
        QApplication::setActiveWindow(view.get());
        view->activateWindow();
        QApplication::processEvents();
    }
    // Sends the key to the view itself and not to a button, so what is tested is the shortcut's
    // route to the primary button of the current screen.
    void pressCtrl(int key)
    {
        QTest::keyClick(view.get(), Qt::Key(key), Qt::ControlModifier);
        QApplication::processEvents();
    }

    test::WizardFixture wizard;
    AppState appState;
    // Declared last and so destroyed first, while the two states it was built on still exist.
    std::unique_ptr<OrganizeView> view;
};

TEST_F(OrganizeViewTest, ShortcutPressesOnlyAnEnabledPrimaryButton)
{
    showView();
    pressCtrl(Qt::Key_Return); // "Next" is disabled without a source
    EXPECT_TRUE(wizard.engine->scans.empty());
    wizard.state.setSourceFolder(QUrl::fromLocalFile("/photos"));
    pressCtrl(Qt::Key_Return);
    EXPECT_EQ(wizard.state.currentStep(), Step::selectFolder); // not in place, no output folder
    wizard.state.setOrganizeInPlace(true);
    // Key_Enter is the keypad key and Key_Return the main one; the shortcut has to accept both.
    pressCtrl(Qt::Key_Enter);
    EXPECT_EQ(wizard.engine->scans.size(), 1u);
    EXPECT_EQ(wizard.state.currentStep(), Step::scanning);
    // The scan step has no primary button: the shortcut does nothing there.
    pressCtrl(Qt::Key_Return);
    EXPECT_EQ(wizard.engine->scans.size(), 1u);
    // Index 0 is the first scan the engine recorded. An empty result still counts as a success and
    // leads to the results step.
    wizard.engine->finishScan(0,
                              buildScanResult(QUrl::fromLocalFile("/photos"), {}, {}, {}, {}, {}));
    EXPECT_EQ(wizard.state.currentStep(), Step::results);
    pressCtrl(Qt::Key_Return);
    EXPECT_EQ(wizard.state.currentStep(), Step::system);
    pressCtrl(Qt::Key_Return);
    EXPECT_EQ(wizard.state.currentStep(), Step::configure);
}

TEST_F(OrganizeViewTest, ErrorAlertAndReturnToTheFirstStep)
{
    showView();
    wizard.state.setSourceFolder(QUrl::fromLocalFile("/photos/gone"));
    wizard.state.startScan();
    EXPECT_EQ(view->currentScreen(), view->screen(Step::scanning));
    // The failure is handled inside this call: the checks below run without processing events, and
    // already find the question asked, the error flag cleared and the first screen back.
    wizard.engine->finishScan(0, std::unexpected(OrganizationError::folderNotAccessible(
                                     QUrl::fromLocalFile("/photos/gone"))));
    // Asserted, not expected, because the next lines index into the list.
    ASSERT_EQ(wizard.dialogs.questions.size(), 1);
    EXPECT_EQ(wizard.dialogs.questions[0].title, "Error");
    EXPECT_EQ(wizard.dialogs.questions[0].text, "Cannot access folder: /photos/gone");
    EXPECT_EQ(wizard.dialogs.questions[0].buttons, QStringList{"OK"});
    EXPECT_FALSE(wizard.state.showError());
    EXPECT_EQ(view->currentScreen(), view->screen(Step::selectFolder));
}

TEST_F(OrganizeViewTest, PendingSystemIsTakenOverWhenShown)
{
    // Has to come before showView(), since the view picks up the pending system on being shown. It
    // then resets the value to nullopt, so one request is applied once.
    appState.setPendingOrganizeSystem(OrganizationSystem::eventBased);
    showView();
    EXPECT_EQ(wizard.state.config().system, OrganizationSystem::eventBased);
    EXPECT_EQ(appState.pendingOrganizeSystem(), std::nullopt);
    // Set while on screen, it waits for the next appearance.
    appState.setPendingOrganizeSystem(OrganizationSystem::cameraFirst);
    EXPECT_EQ(wizard.state.config().system, OrganizationSystem::eventBased);
    view->hide();
    view->show();
    EXPECT_EQ(wizard.state.config().system, OrganizationSystem::cameraFirst);
}

TEST_F(OrganizeViewTest, GeneratingCardStepsAndANewSource)
{
    // The planning label groups digits by the default locale, so 1500 reads "1,500" just where
    // that locale uses commas.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    showView();
    const QUrl source = QUrl::fromLocalFile("/photos");
    QList<FileAnalysis> files;
    for (int i = 0; i < 1500; ++i)
        files.append(test::sampleFile(QStringLiteral("/photos/IMG_%1.JPG").arg(i)));
    wizard.scanned(source, buildScanResult(source, files, {}, {}, {}, {}));
    wizard.state.goToStep(Step::system);
    wizard.state.goToStep(Step::configure);
    auto* options = static_cast<OrganizeOptionsView*>(view->currentScreen());
    // The cast above is unchecked; this comparison proves that the current screen is the options
    // view before the pointer is used.
    ASSERT_EQ(options, view->screen(Step::configure));
    EXPECT_FALSE(options->templateEditor()->isVisible());
    OrganizationConfig custom = wizard.state.config();
    custom.system = OrganizationSystem::custom;
    wizard.state.setConfig(custom);
    EXPECT_TRUE(options->templateEditor()->isVisible());

    // The plan stays open until finishPlan(0), which keeps the generating card on screen long
    // enough to be checked.
    test::click(options->primaryButton()); // "Generate Preview"
    EXPECT_EQ(view->currentScreen(), view->generatingCard());
    EXPECT_EQ(view->generatingCard()->planningLabel()->text(), "Planning moves for 1,500 files");
    wizard.engine->finishPlan(0);
    EXPECT_EQ(view->currentScreen(), view->screen(Step::preview));
    test::click(static_cast<OrganizePreviewView*>(view->currentScreen())->backButton());
    EXPECT_EQ(wizard.state.currentStep(), Step::configure);

    // A new source after the preview: the later chips are disabled again.
    test::click(view->indicator()->chip(Step::selectFolder));
    // The scripted answer for the folder dialog that chooseSourceFolder() opens; it must be in
    // place before the call.
    wizard.dialogs.folders = {"/elsewhere"};
    static_cast<FolderPickerView*>(view->currentScreen())->chooseSourceFolder();
    for (Step step : {Step::scanning, Step::results, Step::preview})
        EXPECT_FALSE(view->indicator()->chip(step)->isEnabled());
    // The default locale belongs to the whole process, so it goes back to C for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

TEST_F(OrganizeViewTest, EmptyFoldersGoOnlyAfterTheConfirmationWhichDefaultsToCancel)
{
    showView();
    OrganizationPlan plan;
    // Moving, unlike copying, is what can leave empty folders behind in the source.
    plan.config.operationMode = OrganizationConfig::OperationMode::move;
    wizard.previewed(plan);
    wizard.dialogs.answer = 0; // "Cancel" (and the verification's "OK")
    ExecutionReport report;
    report.saved = true;
    wizard.ran(report);
    // The verification finishes later, through the event loop, hence the wait of up to 5 seconds.
    ASSERT_TRUE(test::waitUntil([&] { return wizard.dialogs.questions.size() == 1; }, 5000));
    // The verification, and no question about the emptied folders until the user asks.
    EXPECT_EQ(wizard.dialogs.questions[0].title, "Verification Complete");
    // Gives a second question that might be queued the chance to appear before the count is
    // checked again.
    QApplication::processEvents();
    ASSERT_EQ(wizard.dialogs.questions.size(), 1);
    auto* complete = static_cast<OrganizeCompleteView*>(view->screen(Step::done));
    test::click(complete->deleteEmptyButton());
    ASSERT_EQ(wizard.dialogs.questions.size(), 2);
    // A reference into the list, so it must not be used once the next click appends a third
    // question.
    const QuestionRequest& asked = wizard.dialogs.questions[1];
    EXPECT_EQ(asked.title, "Delete Empty Folders?");
    EXPECT_EQ(asked.text, "This will remove all empty folders from the source directory. "
                          "Non-empty folders will be kept.");
    EXPECT_EQ(asked.buttons, (QStringList{"Cancel", "Delete"}));
    EXPECT_TRUE(asked.destructive);
    EXPECT_EQ(asked.cancelButton, 0);
    EXPECT_EQ(asked.defaultButton, 0);
    // A queued removal would run here, so the empty list below shows that "Cancel" really stopped
    // it.
    QApplication::processEvents();
    EXPECT_TRUE(wizard.engine->emptyFolderRemovals.isEmpty());

    // Asked again, "Delete" removes them.
    wizard.dialogs.answer = 1;
    test::click(complete->deleteEmptyButton());
    ASSERT_EQ(wizard.dialogs.questions.size(), 3);
    EXPECT_EQ(wizard.dialogs.questions[2].title, "Delete Empty Folders?");
    EXPECT_EQ(wizard.engine->emptyFolderRemovals, QList<QUrl>{QUrl::fromLocalFile("/photos")});
}

} // namespace
} // namespace orvanta

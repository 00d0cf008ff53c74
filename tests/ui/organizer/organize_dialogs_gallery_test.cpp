// The organiser's alerts as the main window shows them, at the window's two sizes: each title
// must fit the title bar with room for its buttons, and each message must show whole. Renders
// them to <build>/ui-gallery/organize_dialog_*.png.
#include "organizer/organization_history_state.h"
#include "state/app_state.h"
#include "support/gallery.h"
#include "support/widget_events.h"
#include "ui/kit/action_button.h"
#include "ui/kit/widget_dialog_service.h"
#include "ui/organizer/organize_complete_view.h"
#include "ui/organizer/organize_preview_view.h"
#include "ui/organizer/organize_progress_view.h"
#include "ui/organizer/organize_view.h"
#include "ui/organizer/wizard_step.h"
#include "wizard_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The requests the organiser's screens make, as they make them.
QList<QuestionRequest> organizerQuestions()
{
    test::WizardFixture wizard;
    AppState appState;
    OrganizeView view(wizard.state, appState);
    view.show();
    // The preview's confirmation, the run's stop question, then the run's end.
    OrganizationPlan plan;
    plan.config.operationMode = OrganizationConfig::OperationMode::move;
    plan.moves.resize(1234);
    wizard.previewed(plan);
    wizard.dialogs.answer = 0;
    test::click(
        static_cast<OrganizePreviewView*>(view.screen(OrganizeStep::preview))->primaryButton());
    wizard.state.executePlan();
    test::click(
        static_cast<OrganizeProgressView*>(view.screen(OrganizeStep::execute))->cancelButton());
    ExecutionReport report;
    report.saved = true;
    wizard.engine->finishExecution(0, report);
    test::waitUntil([&] { return wizard.dialogs.questions.size() >= 3; }, 5000);
    // The question about the emptied folders, asked from the completion's button.
    test::click(
        static_cast<OrganizeCompleteView*>(view.screen(OrganizeStep::done))->deleteEmptyButton());
    test::waitUntil([&] { return wizard.dialogs.questions.size() >= 4; }, 5000);
    QList<QuestionRequest> questions = wizard.dialogs.questions;

    // The history's alerts, with a long folder name.
    ManifestSummary target;
    target.moveCount = 12345;
    target.timestamp = QDateTime(QDate(2024, 11, 28), QTime(18, 42), Qt::UTC);
    target.destinationFolder = QUrl::fromLocalFile(
        "/media/sam/Backup Drive/Scanned albums sorted by decade and then by occasion");
    for (const auto& [title, text] :
         {std::pair{QStringLiteral("Undo Organization?"), rollbackConfirmationMessage(target)},
          {QStringLiteral("Drive May Be Offline"), unreachableWarningMessage(target)}})
        questions.append({title, text, {"Cancel", "Undo"}, 0, 0, true});
    RollbackReport partly;
    partly.result = {9, 3};
    partly.total = 12;
    partly.kept = true;
    const HistoryAlert result = resultAlert(partly);
    questions.append({result.title, result.message, result.buttons, 0, 0, false});
    return questions;
}

TEST(OrganizeDialogsGallery, TitlesAndTextsShowWholeAtBothWindowSizes)
{
    const QList<QuestionRequest> questions = organizerQuestions();
    QStringList titles;
    for (const QuestionRequest& q : questions)
        titles.append(q.title);
    for (const char* expected :
         {"Confirm Organization", "Cancel Organization?", "Verification Complete",
          "Delete Empty Folders?", "Undo Organization?", "Rollback Partially Complete"})
        EXPECT_TRUE(titles.contains(expected)) << expected;

    for (const QSize size : {QSize(1280, 900), QSize(1100, 700)}) {
        QWidget window;
        window.resize(size);
        window.show();
        WidgetDialogService service(&window);
        for (const QuestionRequest& request : questions) {
            SCOPED_TRACE(request.title.toStdString() + " at " + std::to_string(size.width()));
            service.ask(request, {});
            QMessageBox* box = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                    box = b;
            ASSERT_NE(box, nullptr);
            QApplication::processEvents();
            // The title with room for a title bar's buttons, inside the window.
            QFont bold = box->font();
            bold.setWeight(QFont::Bold);
            const int titleWidth = QFontMetrics(bold).horizontalAdvance(request.title);
            EXPECT_GE(box->width(), titleWidth + 140) << box->width();
            EXPECT_LE(box->width(), size.width());
            EXPECT_LE(box->height(), size.height());
            // Every line of the message is there, none cut by the box.
            auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), request.text);
            EXPECT_GE(text->height(), text->heightForWidth(text->width()));
            if (request.title == "Undo Organization?" || request.title == "Verification Complete" ||
                request.title == "Delete Empty Folders?")
                test::saveToGallery(*box, QStringLiteral("organize_dialog_%1_%2")
                                              .arg(request.title.section(' ', 0, 0).toLower())
                                              .arg(size.width()));
            box->done(0);
            QApplication::processEvents();
        }
    }
}

} // namespace
} // namespace orvanta

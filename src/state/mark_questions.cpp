/*
 * Puts a confirmation in front of actions that discard marks. startComparison wraps the state's
 * own call and hands it to beforeComparison, which reads the number of marks and passes it with
 * the question to askThen; that one either runs the action at once or leaves it to the dialog's
 * answer.
 */
#include "state/mark_questions.h"

#include "common/destructive_question.h"
#include "common/plural.h"
#include "state/app_state.h"

#include <QPointer>

namespace orvanta::markQuestions {

namespace {

QString photosAre(qsizetype count)
{
    return counted(count, u"photo is", u"photos are");
}

} // namespace

QuestionRequest newComparison(qsizetype marked)
{
    return destructiveQuestion(
        QStringLiteral("Start a new comparison?"),
        photosAre(marked) + QStringLiteral(" marked for removal. A new comparison replaces the "
                                           "current results, and these marks are lost."),
        QStringLiteral("Compare"));
}

QuestionRequest clearAllMarks(qsizetype marked, const QString& action)
{
    return destructiveQuestion(
        QStringLiteral("Clear all marks?"),
        photosAre(marked) + QStringLiteral(" marked for removal. Clearing unmarks all of them; "
                                           "no file is touched."),
        action);
}

void askThen(qsizetype marked, const QuestionRequest& question, std::function<void()> proceed,
             DialogService& dialogs)
{
    if (marked < 1) {
        proceed();
        return;
    }
    // The action moves into the callback, so it stays available however late the answer comes.
    // Answer 0 is the first button, the confirming one; any other answer drops the action.
    dialogs.ask(question, [proceed = std::move(proceed)](int answer) {
        if (answer == 0)
            proceed();
    });
}

void beforeComparison(const AppState& state, std::function<void()> start, DialogService& dialogs)
{
    // Read once, so the number in the question is the one that decides whether to ask.
    const qsizetype marked = state.markedCount();
    askThen(marked, newComparison(marked), std::move(start), dialogs);
}

void startComparison(AppState& state, ComparisonMode mode, DialogService& dialogs)
{
    // The answer may arrive after the state is gone; the guarded pointer is then null and nothing
    // starts.
    QPointer<AppState> alive(&state);
    beforeComparison(
        state,
        [alive, mode] {
            if (alive)
                alive->startComparison(mode);
        },
        dialogs);
}

} // namespace orvanta::markQuestions

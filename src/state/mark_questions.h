#pragma once

#include "common/dialog_service.h"
#include "model/comparison_mode.h"

#include <QtGlobal>

#include <functional>

namespace orvanta {

class AppState;

// The roads that throw away the marks of a review say so first: one question with the number
// of marked photos, destructive, with Cancel the default. Nothing is asked while nothing is
// marked.
namespace markQuestions {

// A new comparison replaces the groups, and the marks made in their review go with them.
QuestionRequest newComparison(qsizetype marked);
// "Clear All Marks" and "Unmark All"; `action` names the confirming button.
QuestionRequest clearAllMarks(qsizetype marked,
                              const QString& action = QStringLiteral("Clear All Marks"));

// Runs `proceed` at once when `marked` is 0, else once the user agreed to `question` (never when
// the question was cancelled).
void askThen(qsizetype marked, const QuestionRequest& question, std::function<void()> proceed,
             DialogService& dialogs = DialogService::instance());

// AppState::startComparison of `mode`, asked first while photos are marked.
void startComparison(AppState& state, ComparisonMode mode,
                     DialogService& dialogs = DialogService::instance());
// Runs `start` (a comparison that replaces the groups) asked first while photos are marked.
void beforeComparison(const AppState& state, std::function<void()> start,
                      DialogService& dialogs = DialogService::instance());

} // namespace markQuestions

} // namespace orvanta

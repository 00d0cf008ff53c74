#pragma once

#include "common/dialog_service.h"
#include "state/trash_refusal.h"

#include <QFuture>
#include <QMetaObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace orvanta {

class AppState;
class TrashConfirmationAlert;

// The application's one road into the Trash, as every screen that offers "Move to Trash" takes
// it (the marked photos, the results, the main window's toolbar and menu): the confirmation,
// the move, the tidying of the groups, and the report of what stayed. Only this file knows
// which AppState members do the work.
namespace trash_run {

// Fills `alert` for the photos `ids` (the marked photos the screen shows: the move takes
// exactly these) and shows it; its "Move to Trash" runs moveAndReport. The question names the
// groups the move would leave without a photo. Does nothing while a move runs.
void confirm(TrashConfirmationAlert& alert, AppState& appState, const QSet<QString>& ids);

// Moves the photos to the Trash; once that run has finished, drops the groups left with fewer
// than two photos and, when something stayed, shows what and why (refusalReport), offering to
// check again and to take photos whose files are gone off the list. All of it is tied to the
// state, not to the screen that asked, so it happens even when that screen is gone by then.
// Starts nothing while a move runs.
void moveAndReport(AppState& appState, const QSet<QString>& ids);

// Moves the photos to the Trash; the future gives the number removed and finishes on the GUI
// thread once the state is up to date. While a move runs, starts nothing and gives 0.
QFuture<int> start(AppState& appState, const QSet<QString>& ids);
bool isRunning(const AppState& appState);
// Calls `changed` on `context`'s thread whenever a move starts or ends.
QMetaObject::Connection onRunningChanged(AppState& appState, QObject* context,
                                         std::function<void()> changed);

// The answers of the report.
enum class ReportAnswer { ok, checkAgain, removeMissing };
// "Some Items Could Not Be Deleted": the state's error text, then each refused file with why
// (a few by name in the message, all of them with their folders in the details). "OK" (the
// default), "Check Again" while a file stayed, and "Remove Missing from List" while some are
// gone. `answerOf` tells what a button index means.
QuestionRequest refusalReport(const QString& error, const TrashRefusals& refusals);
ReportAnswer answerOf(const QuestionRequest& report, int chosen);

} // namespace trash_run
} // namespace orvanta

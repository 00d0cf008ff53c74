/*
 * Takes photos to the Trash, from the question to the report. confirm counts the asked photos and
 * arms the alert, whose button runs moveAndReport; that starts the move through AppState, tidies
 * the groups when it finishes, and opens a report if an error or a refusal is left. The report's
 * Check Again leads back into moveAndReport with the photos still listed, so the cycle can repeat.
 * AppState holds the running flag, the error and the refusals that these steps share.
 */
#include "ui/browse/trash_run.h"

#include "common/when_finished.h"
#include "state/app_state.h"
#include "state/emptied_groups.h"
#include "ui/kit/trash_confirmation_alert.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace orvanta::trash_run {

namespace {

// Files named in the message itself; the details list every one.
constexpr qsizetype kFilesNamed = 8;

// answerOf recognises a pressed button by these texts, so refusalReport must put the same
// constants in the request.
const QString kCheckAgain = QStringLiteral("Check Again");
const QString kRemoveMissing = QStringLiteral("Remove Missing from List");

void report(AppState& appState, const QSet<QString>& tried)
{
    const QuestionRequest request =
        refusalReport(appState.lastTrashError().value_or(QString()), appState.lastTrashRefusals());
    // What is still listed stayed: refused files and library items alike.
    QSet<QString> stayed;
    for (const QString& id : tried)
        if (appState.photoWithID(id))
            stayed.insert(id);
    // The answer may come after the state is gone, so the callback holds a guarded pointer and its
    // own copies of the request and the ids.
    const QPointer<AppState> state(&appState);
    DialogService::instance().ask(request, [state, request, stayed](int chosen) {
        if (!state)
            return;
        // Cleared before a new move, because moveAndReport looks at the error again once that run
        // ends.
        state->setLastTrashError(std::nullopt);
        switch (answerOf(request, chosen)) {
        case ReportAnswer::checkAgain:
            moveAndReport(*state, stayed);
            break;
        case ReportAnswer::removeMissing:
            (void)state->removeMissingPhotos();
            break;
        case ReportAnswer::ok:
            break;
        }
    });
}

} // namespace

void confirm(TrashConfirmationAlert& alert, AppState& appState, const QSet<QString>& ids)
{
    if (appState.isTrashing() || alert.isPresented() || ids.isEmpty())
        return;
    int libraryCount = 0;
    int fileCount = 0;
    std::int64_t size = 0;
    for (const PhotoItem& item : appState.markedPhotos()) {
        if (!ids.contains(item.id))
            continue;
        ++(item.isFromLibrary ? libraryCount : fileCount);
        size += item.fileSize;
    }
    alert.setFigures(libraryCount + fileCount, size, libraryCount, fileCount);
    alert.setEmptiedGroups(groupsEmptiedBy(appState, ids));
    const QPointer<AppState> state(&appState);
    alert.setOnConfirm([state, ids] {
        if (state)
            moveAndReport(*state, ids);
    });
    alert.setPresented(true);
}

void moveAndReport(AppState& appState, const QSet<QString>& ids)
{
    if (appState.isTrashing() || ids.isEmpty())
        return;
    AppState* state = &appState;
    whenFinished(start(appState, ids), &appState, [state, ids](int) {
        // The groups are tidied after a finished run even when nothing was refused, and before the
        // report opens.
        state->removeSmallGroups();
        if (state->lastTrashError() || !state->lastTrashRefusals().isEmpty())
            report(*state, ids);
    });
}

QFuture<int> start(AppState& appState, const QSet<QString>& ids)
{
    return appState.trashMarked(ids);
}

bool isRunning(const AppState& appState)
{
    return appState.isTrashing();
}

// The connection ends by itself when either appState or context is destroyed.
QMetaObject::Connection onRunningChanged(AppState& appState, QObject* context,
                                         std::function<void()> changed)
{
    return QObject::connect(&appState, &AppState::isTrashingChanged, context, std::move(changed));
}

// Ten refusals, for example, give eight lines by file name and then "and 2 more", while the
// details hold all ten with their paths. With an empty error the lines come first, without the
// blank line that otherwise separates them.
QuestionRequest refusalReport(const QString& error, const TrashRefusals& refusals)
{
    QuestionRequest request;
    request.title = QStringLiteral("Some Items Could Not Be Deleted");
    QStringList lines;
    QStringList details;
    bool missing = false;
    for (const TrashRefusal& refusal : refusals) {
        const QString why = refusal.reasonText();
        if (lines.size() < kFilesNamed)
            lines.append(QStringLiteral("%1 \u2014 %2").arg(refusal.fileName(), why));
        details.append(
            QStringLiteral("%1 \u2014 %2").arg(QDir::toNativeSeparators(refusal.path), why));
        missing = missing || refusal.failure.reason == TrashFailure::Reason::noLongerExists;
    }
    if (refusals.size() > kFilesNamed)
        lines.append(QStringLiteral("and %1 more").arg(refusals.size() - kFilesNamed));
    request.text = error;
    if (!lines.isEmpty())
        request.text +=
            (request.text.isEmpty() ? QString() : QStringLiteral("\n\n")) + lines.join(u'\n');
    request.details = details.join(u'\n');
    request.buttons = {QStringLiteral("OK"), kCheckAgain};
    if (missing)
        request.buttons.append(kRemoveMissing);
    // Both point at OK, which must therefore stay first in the list.
    request.defaultButton = 0;
    request.cancelButton = 0;
    return request;
}

// An index outside the list, such as -1, gives a text that matches neither label and so counts as
// OK.
ReportAnswer answerOf(const QuestionRequest& report, int chosen)
{
    const QString button = report.buttons.value(chosen);
    if (button == kCheckAgain)
        return ReportAnswer::checkAgain;
    if (button == kRemoveMissing)
        return ReportAnswer::removeMissing;
    return ReportAnswer::ok;
}

} // namespace orvanta::trash_run

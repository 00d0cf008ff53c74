// The sheets, alerts and the launch check of ContentView.

#include "common/dialog_service.h"
#include "common/user_defaults.h"
#include "state/app_state.h"
#include "state/restore_routine.h"
#include "state/save_failures.h"
#include "state/session_manager.h"
#include "ui/browse/trash_run.h"
#include "ui/home/welcome_view.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/trash_confirmation_alert.h"
#include "ui/shell/content_view.h"
#include "ui/shell/screen_factory.h"
#include "ui/shell/sheet_dialog.h"

#include <QFile>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <climits>

namespace orvanta {

namespace {
// The single button is both default and cancel, so accepting and dismissing give the same index
// and the callbacks can ignore it. A missing message becomes an empty text.
QuestionRequest okAlert(const QString& title, const std::optional<QString>& message)
{
    QuestionRequest request;
    request.title = title;
    request.text = message.value_or(QString());
    request.buttons = {QStringLiteral("OK")};
    request.defaultButton = 0;
    request.cancelButton = 0;
    return request;
}
} // namespace

// Connects first, then calls the three raise methods directly, because a message set before this
// view existed sends no further signal. Each of them returns at once when there is no message.
void ContentView::connectAlerts()
{
    connect(&m_appState, &AppState::sourceMismatchMessageChanged, this,
            &ContentView::raiseSourceMismatch);
    connect(&m_appState, &AppState::sessionRestoreErrorChanged, this,
            &ContentView::raiseSessionRestoreError);
    connect(&SaveFailures::instance(), &SaveFailures::messageChanged, this,
            &ContentView::raiseSaveFailure);
    connect(&m_appState, &AppState::showInfoPanelChanged, this, &ContentView::updateInfoSheet);
    raiseSourceMismatch();
    raiseSessionRestoreError();
    raiseSaveFailure();
}

// ---- Alerts ----

void ContentView::raiseSourceMismatch()
{
    // The flag keeps a further change of the message from opening a second alert over the first.
    if (m_sourceMismatchShown || !m_appState.sourceMismatchMessage())
        return;
    m_sourceMismatchShown = true;
    QPointer<ContentView> self(this);
    m_context.dialogs.ask(
        okAlert(QStringLiteral("Clear Current Scan First"), m_appState.sourceMismatchMessage()),
        [self](int) {
            if (!self)
                return;
            // The flag is reset before the message is cleared. If clearing signals a change,
            // raiseSourceMismatch runs again, finds no message and stops.
            self->m_sourceMismatchShown = false;
            self->m_appState.setSourceMismatchMessage(std::nullopt);
        });
}

// Works like raiseSourceMismatch but with a flag of its own, so one kind of alert being open does
// not hold back the other.
void ContentView::raiseSessionRestoreError()
{
    if (m_restoreErrorShown || !m_appState.sessionRestoreError())
        return;
    m_restoreErrorShown = true;
    QPointer<ContentView> self(this);
    m_context.dialogs.ask(okAlert(QStringLiteral("Saved Library Could Not Be Restored"),
                                  m_appState.sessionRestoreError()),
                          [self](int) {
                              if (!self)
                                  return;
                              self->m_restoreErrorShown = false;
                              self->m_appState.setSessionRestoreError(std::nullopt);
                          });
}

// The message lives in the shared SaveFailures instance rather than in AppState, so the answer
// clears it there, once the flag is down.
void ContentView::raiseSaveFailure()
{
    if (m_saveFailureShown || !SaveFailures::instance().message())
        return;
    m_saveFailureShown = true;
    QPointer<ContentView> self(this);
    m_context.dialogs.ask(
        okAlert(QStringLiteral("Not Everything Was Saved"), SaveFailures::instance().message()),
        [self](int) {
            if (!self)
                return;
            self->m_saveFailureShown = false;
            SaveFailures::instance().clear();
        });
}

// ---- Move to the Trash ----

void ContentView::showTrashConfirmation()
{
    // The move takes exactly the photos the confirmation counted.
    PhotoIDSet ids;
    for (const PhotoItem& item : m_appState.markedPhotos())
        ids.insert(item.id);
    trash_run::confirm(*m_trashConfirmation, m_appState, ids);
}

// ---- Sheets ----

void ContentView::showCompareSettings()
{
    // Visibility is tested as well as the pointer, because a closed sheet may still exist for a
    // while and must not block a new one.
    if (m_compareSheet && m_compareSheet->isVisible())
        return;
    QPointer<ContentView> self(this);
    // The sheet does not exist yet when this is made, so the callback looks up m_compareSheet when
    // it is called instead of capturing a pointer.
    auto dismiss = [self] {
        if (self && self->m_compareSheet)
            self->m_compareSheet->close();
    };
    // Starts the comparison and leaves the sheet alone; closing it is the task of dismiss.
    auto onCompare = [self] {
        if (self)
            self->m_appState.compareFromSheet();
    };
    m_compareSheet =
        openSheet(ScreenFactory::makeCompareSettingsSheet(m_context, dismiss, onCompare, nullptr));
}

void ContentView::showWelcome()
{
    if (m_welcomeSheet && m_welcomeSheet->isVisible())
        return;
    auto* welcome = new WelcomeView(m_appState, m_context.restores);
    m_welcomeSheet = openSheet(welcome);
    m_welcomeSheet->setFixedSize(WelcomeView::pageWidth, WelcomeView::pageHeight);
    // The connection holds this very sheet, not the member, so a late signal from an old welcome
    // page cannot close a newer sheet.
    QPointer<SheetDialog> sheet = m_welcomeSheet;
    connect(welcome, &WelcomeView::dismissed, this, [sheet] {
        if (sheet)
            sheet->close();
    });
}

std::optional<PhotoItem> ContentView::infoPhoto(const AppState& appState)
{
    const PhotoIDSet& selected = appState.selectedPhotoIDs();
    // The first element is read below, which an empty set does not have.
    if (selected.isEmpty())
        return std::nullopt;
    const QString& id = *selected.cbegin();
    if (const auto position = appState.photoPosition(id))
        return appState.photos().at(*position);
    return std::nullopt;
}

// Keeps the flag in AppState and the sheet in step both ways: a cleared flag closes the sheet, and
// a finished sheet clears the flag. Which kind of sheet appears is decided on opening; a later
// change of selection does not come through here.
void ContentView::updateInfoSheet()
{
    if (!m_appState.showInfoPanel()) {
        if (m_infoSheet)
            m_infoSheet->close();
        return;
    }
    if (m_infoSheet && m_infoSheet->isVisible())
        return; // a closed sheet is on its way out
    if (const auto photo = infoPhoto(m_appState)) {
        // The panel is a window of its own: closing it leaves nothing behind.
        m_infoSheet = ScreenFactory::presentInfoPanel(m_context, *photo, this);
    } else {
        auto* content = new EmptyStateView(
            QStringLiteral("photo.badge.exclamationmark"), QStringLiteral("No Photo Selected"),
            QStringLiteral("Select a photo to view its information."));
        content->setObjectName(QStringLiteral("noPhotoSelected"));
        m_infoSheet = openSheet(content, QSize(420, 320));
    }
    QPointer<ContentView> self(this);
    // Connected for both kinds of sheet. Without it the flag would stay set after the user closes
    // the sheet, and the next request to show it would change nothing.
    connect(m_infoSheet, &QDialog::finished, this, [self] {
        if (self)
            self->m_appState.setShowInfoPanel(false);
    });
}

// ---- The launch check and the restore prompt ----

bool ContentView::restoreSessionOnLaunchEnabled()
{
    // A setting that was never stored counts as on; just a stored false switches the offer off.
    const QString key = QStringLiteral("restoreSessionOnLaunch");
    return !UserDefaults::contains(key) || UserDefaults::boolValue(key, true);
}

QString ContentView::restorePromptText(int itemCount)
{
    // A count below 1 gives no useful number, so the text leaves it out. Otherwise the locale
    // groups the digits: 12500 reads "12,500" in US English.
    if (itemCount < 1)
        return QStringLiteral("A saved photo library is available to restore.");
    return QStringLiteral("Your saved session contains ") + QLocale().toString(itemCount) +
           QStringLiteral(" photos. Restoring it may take a little while.");
}

void ContentView::checkForSavedSession()
{
    // A first launch ends here with the welcome sheet and does not use up the one restore attempt.
    if (!UserDefaults::boolValue(QStringLiteral("hasLaunchedBefore"), false)) {
        showWelcome();
        return;
    }
    if (m_didAttemptSessionRestore || !restoreSessionOnLaunchEnabled())
        return;
    if (!QFile::exists(SessionManager::sessionFilePath()))
        return;
    // Set after the checks, so a missing file or a switched-off setting leaves the attempt open
    // for a later show. Set before the counting starts, so showing the view again meanwhile does
    // not start a second count.
    m_didAttemptSessionRestore = true;
    // Counting what can come back reads the disk and asks the photo library, so it runs off the
    // GUI thread and the prompt follows a moment later.
    QPointer<ContentView> self(this);
    m_context.restores.prepareLaunchOffer([self](SessionManager::LaunchOffer offer) {
        if (!self || !offer.offer)
            return;
        // A list filled meanwhile is never replaced by this restore: nothing to offer then.
        if (!self->m_appState.photos().isEmpty() || self->m_appState.isScanning() ||
            self->m_appState.isRestoringSession())
            return;
        // The summary's count can be wider than int, so it is capped: 3,000,000,000 becomes
        // 2,147,483,647 instead of wrapping to a negative number, which would select the text
        // without a count.
        self->m_savedSessionItemCount =
            static_cast<int>(std::min<qsizetype>(offer.summary.itemCount, INT_MAX));
        self->m_savedSessionNeedsFileSourceAccess = offer.summary.needsFileSourceAccess;
        self->showSessionRestorePrompt();
    });
}

void ContentView::showSessionRestorePrompt()
{
    QuestionRequest request;
    request.title = QStringLiteral("Restore your previous library?");
    request.text = restorePromptText(m_savedSessionItemCount);
    // The order of the buttons is a contract with the indices below and with the callback: 0
    // restores, 1 declines. The wording of the first tells the user beforehand that a folder must
    // be chosen.
    request.buttons = {m_savedSessionNeedsFileSourceAccess
                           ? QStringLiteral("Choose Folder & Restore")
                           : QStringLiteral("Restore Library"),
                       QStringLiteral("Open Dashboard")};
    request.defaultButton = 0;
    request.cancelButton = 1;
    QPointer<ContentView> self(this);
    // Declining or cancelling gives 1 and starts nothing, so the current screen stays as it is.
    m_context.dialogs.ask(request, [self](int chosen) {
        if (self && chosen == 0)
            self->m_context.restores.restoreSavedSession();
    });
}

} // namespace orvanta

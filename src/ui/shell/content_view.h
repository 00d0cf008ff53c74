#pragma once

#include "model/photo_item.h"
#include "state/screen.h"
#include "ui/shell/screen_context.h"
#include "ui/shell/sheet_dialog.h" // the sheet accessors convert QPointers

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QVariantAnimation;
class QVBoxLayout;

namespace orvanta {

class BusyOverlay;
class MainToolbar;
class SheetDialog;
class SidebarView;
class TrashConfirmationAlert;
class UpdateBanner;

// The main window's content: the painted background of the current screen, the sidebar, the
// update banner above the current screen, and the busy overlay while photos are imported or a
// session is restored. It owns the window's sheets and alerts, carries out the toolbar's
// actions, takes dropped files and checks for a saved session when first shown.
class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(const ScreenContext& context, QWidget* parent = nullptr);
    ~ContentView() override;

    // The toolbar whose actions this view carries out and where screens put their widget.
    void setToolbar(MainToolbar* toolbar);

    // ---- What is shown ----
    QWidget* currentScreenWidget() const { return m_screen; }
    Screen shownScreen() const { return m_shownScreen; }
    SidebarView* sidebar() const { return m_sidebar; }
    UpdateBanner* banner() const { return m_banner; }
    BusyOverlay* overlay() const { return m_overlay; }
    QWidget* mainRow() const { return m_mainRow; }
    bool isSidebarExpanded() const { return m_isSidebarExpanded; }
    // The open sheets (null when closed).
    SheetDialog* welcomeSheet() const { return m_welcomeSheet; }
    SheetDialog* compareSheet() const { return m_compareSheet; }
    // The information panel of the selected photo, a window of its own, or the sheet that says
    // no photo is selected.
    QDialog* infoSheet() const { return m_infoSheet; }
    bool didAttemptSessionRestore() const { return m_didAttemptSessionRestore; }
    int savedSessionItemCount() const { return m_savedSessionItemCount; }
    bool savedSessionNeedsFileSourceAccess() const { return m_savedSessionNeedsFileSourceAccess; }

    // ---- Actions ----
    // A toolbar action by its id ("add", "compare", "automark", "trash", "clear").
    void toolbarAction(const QString& id);
    void addPhotosFromPanel();
    // Imports local file URLs dropped on the window, in drop order; others are ignored.
    void handleDrop(const QList<QUrl>& urls);
    void showCompareSettings();
    void showTrashConfirmation();
    void showWelcome();
    // The launch check: the welcome sheet on a first launch, else the offer to restore, which
    // comes once what can be restored is counted (off the GUI thread).
    void checkForSavedSession();
    void cancelBusyWork();

    // The photo the information sheet shows: the first selected id that is still listed.
    static std::optional<PhotoItem> infoPhoto(const AppState& appState);
    static QString restorePromptText(int itemCount);
    static bool restoreSessionOnLaunchEnabled();

    // True when the drop offers at least one local file.
    static bool acceptsDrop(const QList<QUrl>& urls);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showScreen();
    void updateBusy();
    void updateBanner();
    void animateBackground(Screen from);
    void paintBackground(QPainter& painter, Screen screen, qreal opacity);
    SheetDialog* openSheet(QWidget* content, QSize minimumSize = {});

    // Alerts (content_view_dialogs.cpp).
    void connectAlerts();
    void raiseSourceMismatch();
    void raiseSessionRestoreError();
    void raiseSaveFailure();
    void showSessionRestorePrompt();
    void updateInfoSheet();

    ScreenContext m_context;
    AppState& m_appState;
    MainToolbar* m_toolbar = nullptr;
    QWidget* m_mainRow;
    SidebarView* m_sidebar;
    QWidget* m_detail;
    QVBoxLayout* m_detailLayout;
    UpdateBanner* m_banner;
    QPointer<QWidget> m_screen;
    Screen m_shownScreen;
    BusyOverlay* m_overlay;
    TrashConfirmationAlert* m_trashConfirmation;

    bool m_isSidebarExpanded = false;
    bool m_didAttemptSessionRestore = false;
    int m_savedSessionItemCount = 0;
    bool m_savedSessionNeedsFileSourceAccess = false;
    bool m_sourceMismatchShown = false;
    bool m_restoreErrorShown = false;
    bool m_saveFailureShown = false;
    QPointer<SheetDialog> m_welcomeSheet;
    QPointer<SheetDialog> m_compareSheet;
    QPointer<QDialog> m_infoSheet;

    Screen m_backgroundFrom;
    qreal m_backgroundBlend = 1; // 1: only the current screen's background
    QPointer<QVariantAnimation> m_backgroundAnimation;
};

} // namespace orvanta

#pragma once

// The harness of the journey tests: the whole application (OrvantaApp with its main window, the
// real AppState and services) in the test's own HOME and XDG folders, driven as a user drives
// it. Controls are found by what the user sees (their text, accessible name or tooltip) and
// clicked with real mouse events at their centre through the window system, so a hidden,
// covered, disabled or modal-blocked control cannot be clicked; keys go to the focused widget
// through the window system, shortcuts included. Question boxes are answered by clicking their
// buttons; folder and save panels are scripted (JourneyDialogs). Every Qt warning printed while
// a journey lives fails it.

#include "app/orvanta_app.h"
#include "state/screen.h"
#include "support/journey_dialogs.h"
#include "support/qt_warning_log.h"

#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMessageBox;
class QWidget;

namespace orvanta {
class AppState;
class MainWindow;
} // namespace orvanta

namespace orvanta::test {

// A generous bound for background work under the sanitizers; waits poll, they never sleep.
inline constexpr int kJourneyTimeoutMs = 180000;

// Takes the addresses the application asks the desktop to open (files in the file manager or a
// player, pages in the browser), so that a journey launches nothing and can see what was asked.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

class Journey {
public:
    struct Options {
        // Leaves "hasLaunchedBefore" as it is, so that a first launch shows the welcome sheet.
        bool firstLaunch = false;
        // Answers the Photos library prompt ahead (true: allowed) unless it was decided before.
        bool photoAccess = true;
        // Folder and save panels without a queued answer show the real dialog.
        bool realPanels = false;
        // Fail the test on any Qt warning printed while the journey lives.
        bool failOnWarnings = true;
        // Processes the events still queued when the application is closed; false leaves them
        // to the process's end, as a real quit does.
        bool settleAtClose = true;
    };

    Journey();
    explicit Journey(Options options);
    // Closes the application as quitting does (the session is saved), then checks the warnings.
    ~Journey();
    Journey(const Journey&) = delete;
    Journey& operator=(const Journey&) = delete;

    OrvantaApp& app() const { return *m_app; }
    AppState& state() const;
    MainWindow& window() const;
    JourneyDialogs& dialogs() const { return *m_dialogs; }
    QtWarningLog& warningLog() { return m_warnings; }
    // What the application asked the desktop to open, in order.
    const QList<QUrl>& openedUrls() const { return m_opened.urls; }
    // From now on the desktop opens nothing: every open fails, as when no program is there for
    // the file (the offscreen platform opens nothing by itself).
    void failOpeningUrls();

    // Quits and starts the application again over the same folders (a relaunch).
    void relaunch();
    // Quits: what quitting does (the final save), then the windows go. app() is gone after.
    void quit();

    // ---- Finding what the user sees ----
    // The visible widgets, in the main window, its dialogs and other windows, whose text,
    // accessible name, tooltip (shortcut part ignored) or object name is `label`; those of the
    // top modal window first when one is open. `within` limits the search.
    QList<QWidget*> findAll(const QString& label, QWidget* within = nullptr) const;
    QWidget* find(const QString& label, QWidget* within = nullptr) const;
    template <class T>
    T* find(const QString& label, QWidget* within = nullptr) const
    {
        for (QWidget* widget : findAll(label, within))
            if (auto* typed = qobject_cast<T*>(widget))
                return typed;
        return nullptr;
    }
    // The first visible widget of type T in the open windows (the modal one first).
    template <class T>
    T* findVisible() const
    {
        for (QWidget* root : searchRoots()) {
            if (auto* typed = qobject_cast<T*>(root))
                return typed;
            for (T* widget : root->findChildren<T*>())
                if (widget->isVisible())
                    return widget;
        }
        return nullptr;
    }
    // The first text a visible widget shows that matches `pattern`; empty when none does.
    QString shownText(const QRegularExpression& pattern) const;
    // True when a visible widget shows `label` (text, accessible name, tooltip or object name).
    bool shows(const QString& label) const { return find(label) != nullptr; }
    // Every text a visible widget of `root`'s window(s) shows (labels, buttons, titles).
    static QStringList visibleTexts(QWidget* root);
    QStringList visibleTexts() const;
    // What the windows show, in words: each visible widget's kind and text, window by window.
    // Equal before and after an action that changed nothing one can see (hover aside).
    QStringList visibleSignature() const;
    // The id of the listed photo of the file at `path`; empty when it is not listed.
    QString photoID(const QString& path) const;
    // The current screen's widget (ContentView's), and the screen AppState says is shown.
    QWidget* screenWidget() const;
    Screen screen() const;

    // ---- Acting as the user ----
    // Clicks the control at its centre. Fails the test (and returns false) when no such control
    // is visible, or it is disabled, covered, or blocked by a modal window.
    bool click(const QString& label, QWidget* within = nullptr);
    bool click(QWidget* widget);
    // Clicks one of the main toolbar's actions ("Add Photos", "Start Comparison", "Auto Mark",
    // "Trash Marked", "Clear Photos").
    bool clickToolbar(const QString& label);
    // A click at `pos` in `widget`'s coordinates (a tile of a grid, a segment of a picker).
    bool clickAt(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers = {});
    bool doubleClickAt(QWidget* widget, QPoint pos);
    // A click of the right button (a context menu opens as a window of its own).
    bool rightClickAt(QWidget* widget, QPoint pos);
    // Why a click at `pos` in `widget` would not reach it (hidden, disabled, behind a modal
    // window, covered by another widget or clipped away); empty when it would.
    static QString whyNotClickable(QWidget* widget, QPoint pos);
    // Chooses `item` in the drop-down list that now shows `current`, by opening it and clicking.
    bool choose(const QString& current, const QString& item);
    // Chooses a segment of a segmented picker by its title.
    bool chooseSegment(const QString& pickerName, const QString& segmentTitle);
    // A key press and release, to whatever has the focus in the active window (shortcuts
    // first, as the window system delivers them).
    void key(int key, Qt::KeyboardModifiers modifiers = {});
    void keys(const QKeySequence& sequence);
    void type(const QString& text);
    // Opens a menu of the menu bar with the mouse and clicks one of its items. Fails the test
    // when the menu or the item is missing, hidden or disabled.
    bool menu(const QString& menuTitle, const QString& itemText);
    QAction* menuAction(const QString& menuTitle, const QString& itemText) const;
    // Gives the keyboard focus to `widget` by clicking it (where the user would).
    bool focus(QWidget* widget);
    // Makes a sidebar row current by clicking it.
    bool openScreen(Screen screen);

    // ---- Waiting (never sleeping) ----
    bool waitFor(const std::function<bool()>& done, int timeoutMs = kJourneyTimeoutMs);
    bool waitForShown(const QString& label, int timeoutMs = kJourneyTimeoutMs);
    bool waitForScreen(Screen screen, int timeoutMs = kJourneyTimeoutMs);
    // Until no import, restore, comparison or trash is running.
    bool waitUntilIdle(int timeoutMs = kJourneyTimeoutMs);
    // Lets queued work and deferred deletions run.
    void settle();

    // ---- Windows and questions ----
    // Visible top-level windows (menus and tooltips excepted), the main window included.
    static QList<QWidget*> visibleWindows();
    // Visible windows other than the main window (dialogs, sheets, panels, viewers).
    QList<QWidget*> openWindows() const;
    // The visible message box, waiting for one to appear; null when none came.
    QMessageBox* waitForQuestion(int timeoutMs = kJourneyTimeoutMs);
    // Clicks `buttonText` in the visible message box (waiting for it). False when none showed.
    bool answer(const QString& buttonText, int timeoutMs = kJourneyTimeoutMs);
    // Closes a window as a user who wants nothing changed does: a question by its cancel (or
    // only) button, a panel or sheet by Escape, any other window by closing it. False when it
    // is still open afterwards.
    bool dismiss(QWidget* window);
    // The text of the visible message box (title, text and informative text), or empty.
    QString questionText() const;

    // ---- Roads that many journeys share ----
    // Imports folders through the toolbar's "Add Photos" and its (scripted) panel, and waits
    // until the photos are listed. The import's summary of the files it left out (a fixture's
    // tiny video, say) is acknowledged unless `acknowledgeLeftOut` is false.
    bool importFolders(const QStringList& folders, bool acknowledgeLeftOut = true);
    // Runs a comparison from the Compare menu and waits for its end.
    bool compare(const QString& compareMenuItem);

private:
    // The windows searched: the modal one on top first, then every visible window.
    static QList<QWidget*> searchRoots();
    void start();
    void tearDown();

    Options m_options;
    QtWarningLog m_warnings;
    OpenedUrls m_opened;
    std::unique_ptr<OrvantaApp> m_app;
    std::unique_ptr<JourneyDialogs> m_dialogs;
};

// ---- The freedesktop Trash of the test's XDG_DATA_HOME ----
QString trashFilesFolder();
// Names of the files in the Trash.
QStringList trashedNames();
// The original path a .trashinfo of the Trash records for the trashed `name`; empty when the
// info file is missing or has no Path.
QString trashedOriginalPath(const QString& name);

} // namespace orvanta::test

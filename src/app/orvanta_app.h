#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "ui/shell/settings_window.h" // the accessor converts a QPointer

#include <functional>
#include <memory>

class QApplication;

namespace orvanta {

class AppCommands;
class AppState;
class ImportRoutine;
class LocationScan;
class MainWindow;
class OrganizeWizardState;
class PhotoCompressionBatch;
class RestoreRoutine;
class UpdateManager;
class Updater;
class VideoCompressionRuns;
class WidgetDialogService;

// The application itself, over an existing QApplication: the one AppState, the update wrapper
// and its updater (started at once), the main window and the settings window. Saves the session
// whenever the application stops being active, and once more, waiting for it, when it quits.
class OrvantaApp : public QObject {
    Q_OBJECT
public:
    // What the application object needs before an OrvantaApp is made: its names (the settings
    // file lives under them), the dark look, and one thread per decode. main() and the journey
    // tests both use it, so that the tests run the application as it is run.
    static void setUpApplication(QApplication& application);

    explicit OrvantaApp(QObject* parent = nullptr);
    ~OrvantaApp() override;

    AppState& appState() const { return *m_appState; }
    UpdateManager& updateManager() const { return *m_updateManager; }
    Updater& updater() const { return *m_updater; }
    ImportRoutine& imports() const { return *m_imports; }
    RestoreRoutine& restores() const { return *m_restores; }
    MainWindow& mainWindow() const { return *m_window; }
    AppCommands& commands() const { return *m_commands; }
    PhotoCompressionBatch& photoCompression() const { return *m_photoCompression; }
    VideoCompressionRuns& videoCompression() const { return *m_videoCompression; }
    // Null until first opened.
    SettingsWindow* settingsWindow() const { return m_settings; }

    // Shows the main window.
    void show();
    void showSettings();
    void showAbout();

    // What each save does; tests count saves.
    void setSessionSaver(std::function<void(const AppState&)> save) { m_save = std::move(save); }
    void setFinalSessionSaver(std::function<void(const AppState&)> save)
    {
        m_finalSave = std::move(save);
    }

    // The long work under way that quitting would stop, as words of a sentence ("a
    // comparison"), in a fixed order: comparison, import, compressions, organisation.
    QStringList runningWork() const;
    // Quit (the menu's Quit, or closing the main window): while work runs it asks first, Cancel
    // the default, and remembers what it stopped for the next launch to tell. Then the session
    // is saved and written; when that fails the user is asked whether to try again, quit anyway
    // or stay.
    void requestQuit();
    // What ends the application once agreed and saved; QCoreApplication::quit by default (tests
    // record it).
    void setQuitAction(std::function<void()> quit) { m_quitAction = std::move(quit); }

    // A change of the application's state: inactive, hidden and suspended save the session.
    void applicationStateChanged(Qt::ApplicationState state);
    // Quitting: a running restore or import stops, and the session is saved and written.
    void prepareToQuit();

protected:
    // Closing the main window quits, asked as requestQuit asks.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The second half of quitting: the session written, or the user asked about its failure.
    void quitAfterSaving();

    std::unique_ptr<UpdateManager> m_updateManager;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<WidgetDialogService> m_dialogs;
    ImportRoutine* m_imports = nullptr;
    RestoreRoutine* m_restores = nullptr;
    // Beside the state, so that a scan outlives the location screen.
    LocationScan* m_locationScan = nullptr;
    // Beside the state too, so that a compression outlives its screen.
    PhotoCompressionBatch* m_photoCompression = nullptr;
    VideoCompressionRuns* m_videoCompression = nullptr;
    // Beside the state too, so that quitting knows whether an organisation runs.
    OrganizeWizardState* m_organizeWizard = nullptr;
    AppCommands* m_commands = nullptr;
    std::unique_ptr<MainWindow> m_window;
    QPointer<SettingsWindow> m_settings;
    std::function<void(const AppState&)> m_save;
    std::function<void(const AppState&)> m_finalSave;
    bool m_quitting = false;
    // The user agreed to quit and the session is saved: closing the window no longer asks.
    bool m_quitAgreed = false;
    bool m_askingToQuit = false;
    std::function<void()> m_quitAction;
};

} // namespace orvanta

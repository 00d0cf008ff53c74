#include "app/orvanta_app.h"

#include "common/app_version.h"
#include "common/dialog_service.h"
#include "common/notification_center.h"
#include "compression/photo_compression_batch.h"
#include "compression/photo_compression_service.h"
#include "compression/video_compression_backend.h"
#include "compression/video_compression_runs.h"
#include "organizer/organize_wizard_state.h"
#include "places/location_scan.h"
#include "platform/image_io.h"
#include "platform/library_logging.h"
#include "platform/native_libraries.h"
#include "platform/updater.h"
#include "sources/thumbnail_cache.h"
#include "state/app_commands.h"
#include "state/app_state.h"
#include "state/import_routine.h"
#include "state/interrupted_work.h"
#include "state/restore_routine.h"
#include "state/save_failures.h"
#include "state/session_manager.h"
#include "state/session_writer.h"
#include "state/update_manager.h"
#include "ui/kit/theme.h"
#include "ui/kit/widget_dialog_service.h"
#include "ui/shell/app_menu_bar.h"
#include "ui/shell/main_window.h"
#include "ui/shell/settings_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace orvanta {

namespace {

QuestionRequest libraryFailureAlert(const NativeLibraryFailure& failure)
{
    QString unavailable;
    switch (failure.library.value_or(NativeLibrary::imageLibrary)) {
    case NativeLibrary::imageLibrary:
        unavailable = QStringLiteral("Photos are listed, but their pictures cannot be shown, "
                                     "compared or compressed.");
        break;
    case NativeLibrary::ffmpeg:
        unavailable = QStringLiteral("Videos cannot be read, shown or compressed.");
        break;
    case NativeLibrary::netcdf:
        unavailable = QStringLiteral("The map shows no coastlines or borders.");
        break;
    }
    const QString packages = failure.packages.join(QStringLiteral(" "));
    QuestionRequest request;
    request.title = QStringLiteral("%1 Is Not Available").arg(failure.name);
    request.text =
        QStringLiteral("%1 could not be loaded. %2 Everything else works as usual.\n\nInstall "
                       "the package %3 (sudo apt install %3) and start Orvanta again.\n\nThe "
                       "system reported: %4")
            .arg(failure.name, unavailable, packages, failure.reason);
    request.buttons = {QStringLiteral("OK")};
    request.cancelButton = 0;
    return request;
}

} // namespace

void OrvantaApp::setUpApplication(QApplication& application)
{
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QApplication::setApplicationVersion(appVersion());
    LibraryLogging::install();
    Theme::apply(application);
    // Decodes run side by side on pools of their own (thumbnails, imports, comparisons): one
    // thread each leaves the other cores, the GUI thread's among them, free.
    ImageIo::setThreadsPerDecode(1);
}

OrvantaApp::OrvantaApp(QObject* parent)
    : QObject(parent)
    , m_updateManager(std::make_unique<UpdateManager>())
    , m_save([](const AppState& state) { SessionManager::saveSession(state); })
    , m_finalSave([](const AppState& state) { SessionManager::saveSessionAndWait(state); })
    , m_quitAction([] { QCoreApplication::quit(); })
{
    // The updater checks at once, telling the update wrapper what it found.
    m_updater = std::make_unique<Updater>(m_updateManager.get());
    m_updater->startUpdater();
    // Thumbnails of older versions on disk are of no use to this one.
    QTimer::singleShot(0, this, [] { ThumbnailCache::clearDiskCacheOfOlderVersion(); });

    m_appState = std::make_unique<AppState>();
    m_dialogs = std::make_unique<WidgetDialogService>();
    DialogService::setInstance(m_dialogs.get());
    m_imports = new ImportRoutine(*m_appState, this);
    m_restores = new RestoreRoutine(*m_appState, this);
    m_locationScan = new LocationScan(*m_appState, {}, this);
    m_photoCompression =
        new PhotoCompressionBatch(std::make_shared<PhotoCompressionService>(), this);
    m_videoCompression = new VideoCompressionRuns(VideoCompressionBackend::system(), this);
    m_organizeWizard = new OrganizeWizardState(this);

    ScreenContext context{*m_appState, *m_imports, *m_restores, *m_updateManager, *m_dialogs};
    context.locationScan = m_locationScan;
    context.photoCompression = m_photoCompression;
    context.videoCompression = m_videoCompression;
    context.organizeWizard = m_organizeWizard;
    m_window = std::make_unique<MainWindow>(context);
    m_dialogs->setWindow(m_window.get());
    m_window->installEventFilter(this);

    // The menu bar carries every command, "Settings..." and "Quit" included.
    m_commands = new AppCommands(*m_appState, *m_imports, *m_restores, m_updater.get(), {}, this);
    AppMenuHooks hooks;
    hooks.openSettings = [this] { showSettings(); };
    hooks.quit = [this] { requestQuit(); };
    hooks.about = [this] { showAbout(); };
    m_window->setMenuBar(new AppMenuBar(*m_commands, std::move(hooks), m_window.get()));
    m_window->installEventFilter(this);

    // A native library that cannot be loaded is told once, naming it and its package; the
    // features that need it say they are unavailable and the rest goes on.
    QPointer<OrvantaApp> self(this);
    NativeLibraries::setFailureHandler([self](const NativeLibraryFailure& failure) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, failure] {
                if (self)
                    self->m_dialogs->ask(libraryFailureAlert(failure), [](int) {});
            },
            Qt::QueuedConnection);
    });

    // A session that cannot be written is told once, when saving starts failing; the console
    // line stays. The writer hears it on its own thread.
    SessionWriter::shared().setFailureHandler([](const std::optional<QString>& reason) {
        if (reason)
            SaveFailures::instance().report(SaveFailures::sessionSaveText(*reason));
    });

    // "Update Now" in the banner, from any sender.
    connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, this,
            [this](const QString& name, QObject*) {
                if (name == QLatin1String(NotificationCenter::checkForUpdate))
                    m_updater->checkForUpdates();
            });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &OrvantaApp::applicationStateChanged);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &OrvantaApp::prepareToQuit);
}

OrvantaApp::~OrvantaApp()
{
    NativeLibraries::setFailureHandler({});
    SessionWriter::shared().setFailureHandler({});
    // What this run could not save is no news for the next one in the same process.
    SaveFailures::instance().clear();
    SaveFailures::instance().setHistoryFailure(std::nullopt);
    if (m_settings)
        delete m_settings.data();
    m_window.reset();
    // Before the state it reads, and after the screens that read it. The compressions stop
    // and wait for the work under way.
    delete std::exchange(m_locationScan, nullptr);
    delete std::exchange(m_photoCompression, nullptr);
    delete std::exchange(m_videoCompression, nullptr);
    delete std::exchange(m_organizeWizard, nullptr);
    if (&DialogService::instance() == m_dialogs.get())
        DialogService::setInstance(nullptr);
}

void OrvantaApp::show()
{
    // The photo library is asked for when the user asks for it (the welcome's "Grant Access",
    // adding from the library), never at launch.
    m_window->show();
}

void OrvantaApp::showSettings()
{
    if (!m_settings) {
        ScreenContext context{*m_appState, *m_imports, *m_restores, *m_updateManager, *m_dialogs};
        context.locationScan = m_locationScan;
        context.photoCompression = m_photoCompression;
        context.videoCompression = m_videoCompression;
        m_settings = new SettingsWindow(context);
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_settings->presentBeside(m_window.get());
}

void OrvantaApp::showAbout()
{
    QuestionRequest request;
    request.title = QStringLiteral("About Orvanta");
    request.text = QStringLiteral("Orvanta %1\nCleans up and organises your photo collection.")
                       .arg(m_updater->currentVersion().toString());
    request.buttons = {QStringLiteral("OK")};
    request.cancelButton = 0;
    m_dialogs->ask(request, [](int) {});
}

QStringList OrvantaApp::runningWork() const
{
    QStringList running;
    if (m_appState->isComparing())
        running.append(QStringLiteral("a comparison"));
    if (m_appState->isScanning())
        running.append(QStringLiteral("an import"));
    if (m_photoCompression->isCompressing())
        running.append(QStringLiteral("a photo compression"));
    if (m_videoCompression->isCompressing())
        running.append(QStringLiteral("a video compression"));
    if (m_organizeWizard->isScanRunning())
        running.append(QStringLiteral("an organiser scan"));
    if (m_organizeWizard->isExecuting())
        running.append(QStringLiteral("an organisation"));
    return running;
}

void OrvantaApp::requestQuit()
{
    const QStringList running = runningWork();
    if (running.isEmpty()) {
        quitAfterSaving();
        return;
    }
    QPointer<OrvantaApp> self(this);
    DialogService::instance().ask(interruptedWork::quitQuestion(running), [self](int answer) {
        if (!self || answer != 0)
            return;
        // What runs now, which may have ended while the question was open.
        const QStringList stopped = self->runningWork();
        if (!stopped.isEmpty())
            interruptedWork::record(stopped);
        self->quitAfterSaving();
    });
}

void OrvantaApp::applicationStateChanged(Qt::ApplicationState state)
{
    if (m_quitting)
        return;
    if (state == Qt::ApplicationInactive || state == Qt::ApplicationHidden ||
        state == Qt::ApplicationSuspended)
        m_save(*m_appState);
}

void OrvantaApp::prepareToQuit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    // What a stopped restore or import loaded is not applied; the list as it is gets saved.
    m_restores->cancel();
    m_imports->cancel();
    m_window->savePlacement();
    m_finalSave(*m_appState);
}

void OrvantaApp::quitAfterSaving()
{
    if (m_quitting || m_askingToQuit)
        return;
    m_finalSave(*m_appState);
    const std::optional<QString> sessionFailure = SessionWriter::shared().lastFailure();
    // A history that could not be written is written again now, and waited for.
    if (SaveFailures::instance().historyFailure())
        m_appState->saveCleanupHistory();
    const std::optional<QString> historyFailure = SaveFailures::instance().historyFailure();
    if (!sessionFailure && !historyFailure) {
        m_quitAgreed = true;
        m_quitAction();
        return;
    }
    QStringList lost;
    if (sessionFailure)
        lost.append(SaveFailures::sessionSaveText(*sessionFailure));
    if (historyFailure)
        lost.append(SaveFailures::historySaveText(*historyFailure));
    QuestionRequest request;
    request.title = QStringLiteral("Quit Without Saving?");
    request.text = lost.join(QStringLiteral("\n\n")) +
                   QStringLiteral("\n\nQuitting now loses what was not saved.");
    request.buttons = {QStringLiteral("Try Again"), QStringLiteral("Quit Anyway"),
                       QStringLiteral("Cancel")};
    request.defaultButton = 0;
    request.cancelButton = 2;
    m_askingToQuit = true;
    QPointer<OrvantaApp> self(this);
    m_dialogs->ask(request, [self](int chosen) {
        if (!self)
            return;
        self->m_askingToQuit = false;
        // The question itself was the alert: nothing more to show about these failures.
        SaveFailures::instance().clear();
        if (chosen == 0)
            self->quitAfterSaving();
        else if (chosen == 1) {
            self->m_quitAgreed = true;
            self->m_quitAction();
        }
    });
}

bool OrvantaApp::eventFilter(QObject* watched, QEvent* event)
{
    // Closing the main window is quitting: it asks and waits for the session like "Quit" does,
    // once; the close that quitting itself sends passes.
    if (watched == m_window.get() && event->type() == QEvent::Close && !m_quitting &&
        !m_quitAgreed) {
        event->ignore();
        requestQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvanta

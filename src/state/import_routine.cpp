/*
 * Runs imports of chosen files and folders from the question to the user through to the final
 * report. Each import is a shared Run that moves from importing to pausing to done. The importer
 * works on its own threads and posts counts back; its result arrives in imported(), which changes
 * the photo list and starts the pause, and finishRun() then ends the run. Several runs can overlap
 * and share the state's scanning fields, so those are cleared only when the last run has gone. The
 * routine's own members are touched on the GUI thread only.
 */
#include "state/import_routine.h"

#include "common/dialog_service.h"
#include "common/plural.h"
#include "common/post_to.h"
#include "common/when_finished.h"
#include "state/app_state.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <stop_token>

namespace orvanta {

namespace {
// Lets a caller shorten or drop the pauses: 1500 ms at scale 0.5 gives 750 ms, and a negative
// scale gives 0. Fractions of a millisecond are cut off.
std::chrono::milliseconds scaled(std::chrono::milliseconds pause, double scale)
{
    return std::chrono::milliseconds(
        static_cast<std::int64_t>(static_cast<double>(pause.count()) * std::max(0.0, scale)));
}
} // namespace

ImportFinish ImportFinish::panel(double pauseScale)
{
    return {.startPhase = QString(),
            .openBrowserBeforePause = true,
            .pause = scaled(std::chrono::milliseconds(1500), pauseScale)};
}

ImportFinish ImportFinish::drop(double pauseScale)
{
    return {.startPhase = QStringLiteral("Discovering files…"),
            .openBrowserBeforePause = false,
            .pause = scaled(std::chrono::milliseconds(1000), pauseScale)};
}

ImportFinish ImportFinish::dashboard(double pauseScale)
{
    return {.startPhase = QStringLiteral("Discovering files…"),
            .openBrowserBeforePause = false,
            .pause = scaled(std::chrono::milliseconds(1000), pauseScale),
            .opensBrowserFromAnyScreen = true,
            .showsScanningPhase = false};
}

ImportFinish ImportFinish::menu(double pauseScale)
{
    return {.startPhase = QStringLiteral("Discovering files…"),
            .openBrowserBeforePause = false,
            .pause = scaled(std::chrono::milliseconds(1000), pauseScale),
            .opensBrowser = false};
}

// Held by shared pointer because the importer's callbacks and the pause timer keep using it after
// it has left m_runs.
struct ImportRoutine::Run {
    enum class Stage { importing, pausing, done };
    ImportFinish finish;
    PhotoItem::SourceSide side = PhotoItem::SourceSide::none;
    std::function<void(qsizetype)> done;
    std::stop_source stop;
    Stage stage = Stage::importing;
    // Set on the GUI thread by cancel() and read there by each posted step, so reports already
    // queued when the user cancels change nothing.
    bool cancelled = false;
    // Stays 0 until imported() has added the items, which is why a run cancelled while importing
    // reports 0.
    qsizetype added = 0;
    // The files the import met and did not add, with why; told at its end.
    QList<LeftOutFile> leftOut;
    // Written by the batch callback only, which the importer never calls twice at once.
    std::int64_t loaded = 0;
};

// What an import hands to the GUI thread: the prepared list, what the importer left out, and each
// imported file's id and path (to name the files the list already held).
struct ImportRoutine::Delivered {
    AppState::PreparedPhotos prepared;
    QList<LeftOutFile> leftOut;
    QList<std::pair<QString, QString>> files; // id, path
};

ImportRoutine::ImportRoutine(AppState& state, QObject* parent)
    : QObject(parent)
    , m_state(state)
{
}

ImportRoutine::~ImportRoutine()
{
    // Only asks the importers to stop and does not wait for them. The runs' done callbacks are not
    // called from here.
    for (const auto& run : m_runs)
        run->stop.request_stop();
}

QuestionRequest ImportRoutine::sideQuestion(qsizetype itemCount)
{
    QuestionRequest request;
    request.title = QStringLiteral("Add to Which List?");
    request.text = itemCount == 1 ? QStringLiteral("Choose the list the chosen item joins.")
                                  : QStringLiteral("Choose the list the %1 chosen items join.")
                                        .arg(QLocale().toString(itemCount));
    // The order matters: importAndAdd() reads answer 0 as left and 1 as right, and takes every
    // other answer as declined.
    request.buttons = {QStringLiteral("Add to the Left List"),
                       QStringLiteral("Add to the Right List"), QStringLiteral("Cancel")};
    request.defaultButton = 0;
    request.cancelButton = 2;
    return request;
}

void ImportRoutine::addPhotosFromPanel(const ImportFinish& finish)
{
    FolderChoiceRequest request;
    request.title = QStringLiteral("Add Photos");
    request.message = QStringLiteral("Select photos, videos, or folders to scan");
    request.prompt = QStringLiteral("Scan");
    request.allowsMultiple = true;
    request.canChooseFiles = true;
    QPointer<ImportRoutine> self(this);
    // The answer may come after the routine is gone, so the callback holds a guarded pointer
    // instead of a bare this. An empty choice ends here, with no run and no signal.
    DialogService::instance().chooseFolders(request, [self, finish](QStringList paths) {
        if (!self || paths.isEmpty())
            return;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        self->importAndAdd(urls, finish);
    });
}

void ImportRoutine::importAndAdd(const QList<QUrl>& urls, const ImportFinish& finish,
                                 std::function<void(qsizetype)> done)
{
    // No run is created for an empty list, so done hears 0 but importFinished is not emitted.
    // Declining the side question below ends the same way.
    if (urls.isEmpty()) {
        if (done)
            done(0);
        return;
    }
    if (m_state.operatingMode() != OperatingMode::sideToSide) {
        importToSide(urls, PhotoItem::SourceSide::none, finish, std::move(done));
        return;
    }
    // Both lists fill only from what the user adds, so each add says which one it joins.
    QPointer<ImportRoutine> self(this);
    DialogService::instance().ask(sideQuestion(urls.size()), [self, urls, finish,
                                                              done = std::move(done)](int answer) {
        if (!self)
            return;
        if (answer != 0 && answer != 1) {
            if (done)
                done(0);
            return;
        }
        self->importToSide(urls,
                           answer == 0 ? PhotoItem::SourceSide::left : PhotoItem::SourceSide::right,
                           finish, done);
    });
}

void ImportRoutine::importToSide(const QList<QUrl>& urls, PhotoItem::SourceSide side,
                                 const ImportFinish& finish, std::function<void(qsizetype)> done)
{
    auto run = std::make_shared<Run>();
    run->finish = finish;
    run->side = side;
    run->done = std::move(done);
    // Registered before the scanning state is set, so another run that finishes meanwhile sees
    // this one and leaves the overlay up.
    m_runs.append(run);

    m_state.setIsScanning(true);
    m_state.setScanPhase(finish.startPhase);
    m_state.setScanDiscoveredCount(0);
    m_state.setScanLoadedCount(0);

    QPointer<ImportRoutine> self(this);
    // Each report carries an absolute count and is applied on the GUI thread in order. The
    // importer's threads post through a box: the routine may be destroyed meanwhile.
    auto box = PostBox::to(this);
    auto onFound = [box, self, run](std::int64_t count) {
        box->post([self, run, count] {
            if (!self || run->cancelled)
                return;
            self->m_state.setScanDiscoveredCount(static_cast<int>(count));
            // Fills in the text for a finish that starts with an empty phase, such as panel(). A
            // phase already showing is left alone.
            if (self->m_state.scanPhase().isEmpty())
                self->m_state.setScanPhase(QStringLiteral("Discovering files…"));
        });
    };
    auto onBatch = [box, self, run](QList<PhotoItem> batch) {
        run->loaded += batch.size();
        // The total is copied into the posted step because run->loaded keeps growing on the
        // importer's side. Batches of 40 and 25 post 40 and then 65, whenever the GUI thread gets
        // to them.
        const std::int64_t total = run->loaded;
        box->post([self, run, total] {
            if (!self || run->cancelled)
                return;
            self->m_state.setScanLoadedCount(static_cast<int>(total));
            if (run->finish.showsScanningPhase)
                self->m_state.setScanPhase(QStringLiteral("Scanning photos…"));
        });
    };
    // The routine may go before the importer ends (a closed window); its result is then dropped.
    // The list is tagged with its side and its index keys are worked out on the importer's
    // worker, so that the GUI thread only takes it over.
    whenFinished(FileImporter::importInBackground(urls, m_state.filterSettings(), onFound, onBatch,
                                                  run->stop.get_token(), m_importEnv)
                     .then([side](FileImporter::Imported result) {
                         auto delivered = std::make_shared<Delivered>();
                         // Sides and paths have to be taken in this loop, before the items are
                         // moved into preparePhotos() below. Items without a file URL get no entry
                         // in files, so they are never named as already listed.
                         for (PhotoItem& item : result.items) {
                             if (side != PhotoItem::SourceSide::none)
                                 item.sourceSide = side;
                             if (item.fileURL)
                                 delivered->files.append({item.id, item.fileURL->toLocalFile()});
                         }
                         delivered->leftOut = std::move(result.leftOut);
                         delivered->prepared =
                             AppState::preparePhotos(std::move(result.items), result.identities);
                         return delivered;
                     }),
                 this, [this, run](std::shared_ptr<Delivered> delivered) {
                     imported(run, std::move(*delivered));
                 });
}

void ImportRoutine::imported(const std::shared_ptr<Run>& run, Delivered delivered)
{
    // cancel() has already finished this run, so a late result must not touch the list or start a
    // pause.
    if (run->cancelled)
        return;
    m_state.setScanPhase(QStringLiteral("Loading images…"));

    // New items go to the end of the list, so everything from this index on came from this import.
    // Both the already-listed check and the side lists below rely on it.
    const qsizetype before = m_state.photos().size();
    // Files of another source are refused with a message of their own.
    const bool sameSource = m_state.currentSource() != PhotoSource::photosLibrary;
    run->added = m_state.addPhotos(std::move(delivered.prepared));
    run->leftOut = std::move(delivered.leftOut);
    // With 10 files delivered and 7 added, the 3 whose ids are not in the new tail of the list are
    // reported as already listed. The source is read before adding, because adding may change it.
    if (sameSource && run->added < delivered.files.size()) {
        QSet<QString> appended;
        for (qsizetype i = before; i < m_state.photos().size(); ++i)
            appended.insert(m_state.photos().at(i).id);
        for (const auto& [id, path] : delivered.files)
            if (!appended.contains(id))
                run->leftOut.append({path, LeftOutFile::Reason::alreadyListed});
        // Merges the importer's own left-out files with the ones just appended into a single order
        // by path.
        std::sort(run->leftOut.begin(), run->leftOut.end(),
                  [](const LeftOutFile& a, const LeftOutFile& b) { return a.path < b.path; });
    }
    if (run->side != PhotoItem::SourceSide::none && run->added > 0) {
        // What was appended joins its side as well.
        const PhotoList appended = m_state.photos().mid(before);
        if (run->side == PhotoItem::SourceSide::left)
            m_state.setLeftPhotos(m_state.leftPhotos() + appended);
        else
            m_state.setRightPhotos(m_state.rightPhotos() + appended);
    }
    m_state.refreshStorageInfo();
    // Saved only after the side lists are updated, so the state handed over already holds the
    // whole import.
    SessionManager::saveSession(m_state, m_sessionEnv);

    if (run->finish.opensBrowser && run->finish.openBrowserBeforePause)
        openBrowser(run->finish);
    run->stage = Run::Stage::pausing;
    // cancel() may finish the run during the pause. The stage is then done and the timer does
    // nothing, so done and importFinished are not triggered twice.
    QTimer::singleShot(run->finish.pause, this, [this, run] {
        if (run->stage == Run::Stage::pausing)
            finishRun(run);
    });
}

void ImportRoutine::finishRun(const std::shared_ptr<Run>& run)
{
    // The stage and the removal come first: the stage disarms a pending pause timer, and
    // leaveScanningIfIdle() has to see the list without this run. The callback and the signal
    // follow, so their receivers find the scanning state already left unless another run is
    // active.
    run->stage = Run::Stage::done;
    m_runs.removeOne(run);
    leaveScanningIfIdle();
    if (!run->cancelled && run->finish.opensBrowser && !run->finish.openBrowserBeforePause)
        openBrowser(run->finish);
    if (run->done)
        run->done(run->added);
    Q_EMIT importFinished(run->added);
    // Comes last, so the message appears after the overlay has gone and the browser has opened. A
    // cancelled run says nothing about left-out files.
    if (!run->cancelled)
        tellLeftOut(run);
}

void ImportRoutine::tellLeftOut(const std::shared_ptr<Run>& run)
{
    // A clean import shows no message at all. Otherwise there is a single OK button and the answer
    // is ignored.
    if (run->leftOut.isEmpty())
        return;
    QuestionRequest request;
    request.title = QStringLiteral("Some Files Were Not Added");
    request.text =
        QStringLiteral("%1 added. ").arg(counted(run->added, u"item was", u"items were", true)) +
        leftOutSummary(run->leftOut);
    request.details = leftOutDetails(run->leftOut);
    request.buttons = {QStringLiteral("OK")};
    request.cancelButton = 0;
    DialogService::instance().ask(request, [](int) {});
}

void ImportRoutine::cancel()
{
    // Works on a copy because finishRun() removes each run from m_runs while the loop is going.
    const auto runs = m_runs;
    for (const auto& run : runs) {
        if (run->stage == Run::Stage::importing) {
            // Whatever the importer still delivers is dropped.
            run->cancelled = true;
            run->stop.request_stop();
        }
        // A pausing run is not marked cancelled, since its items are already in the list: it still
        // opens the browser if its finish asks for that, reports its real count and names its
        // left-out files.
        finishRun(run);
    }
    leaveScanningIfIdle();
}

void ImportRoutine::openBrowser(const ImportFinish& finish)
{
    // Unless the finish allows any screen, a user who has moved on from the dashboard during the
    // import stays where they are.
    if (finish.opensBrowserFromAnyScreen || m_state.currentScreen() == Screen::dashboard)
        m_state.setCurrentScreen(Screen::browser);
}

void ImportRoutine::leaveScanningIfIdle()
{
    // A second import still running keeps its overlay.
    if (!m_runs.isEmpty())
        return;
    m_state.setIsScanning(false);
    m_state.setScanPhase(QString());
    m_state.setScanDiscoveredCount(0);
    m_state.setScanLoadedCount(0);
}

} // namespace orvanta

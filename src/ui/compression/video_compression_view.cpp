#include "ui/compression/video_compression_view.h"

#include "common/dialog_service.h"
#include "common/post_to.h"
#include "common/when_finished.h"
#include "compression/results_summary.h"
#include "compression/trash_originals.h"
#include "compression/video_codec_loader.h"
#include "compression/video_compression_backend.h"
#include "compression/video_file_presence.h"
#include "platform/file_reveal.h"
#include "platform/trash/trash_service.h"
#include "sources/photo_library_service.h"
#include "state/app_state.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/compression/results_sheet.h"
#include "ui/compression/video_compression_header.h"
#include "ui/compression/video_library_header.h"
#include "ui/compression/video_preview_source.h"
#include "ui/compression/video_row_list.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/theme.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QMenu>
#include <QStackedWidget>
#include <QThreadPool>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// Several rows may export at once; more wait for a thread.
constexpr int kExportThreads = 4;
// A running export reports its fraction to the screen in steps of this size at most.
constexpr double kFractionStep = 0.005;

// Posts an export's fraction through `box`, dropping reports that would not move the bar.
template <class Apply>
std::function<void(double)> fractionReporter(std::shared_ptr<PostBox> box, Apply apply)
{
    auto last = std::make_shared<double>(-1.0);
    return [box = std::move(box), apply, last](double fraction) {
        if (fraction < 1.0 && *last >= 0 && fraction - *last < kFractionStep)
            return;
        *last = fraction;
        box->post([apply, fraction] { apply(fraction); });
    };
}

bool wasCancelled(const VideoCompressionFailure& failure)
{
    return failure.code == CompressionError::exportCancelled;
}

} // namespace

VideoCompressionView::VideoCompressionView(AppState& appState, QWidget* parent)
    : VideoCompressionView(appState, Environment{}, parent)
{
}

VideoCompressionView::VideoCompressionView(AppState& appState, Environment environment,
                                           QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_environment(std::move(environment))
    , m_box(PostBox::to(this))
    , m_exportPool(new QThreadPool(this))
{
    if (!m_environment.trash)
        m_environment.trash = TrashService::system();
    if (!m_environment.backend)
        m_environment.backend = VideoCompressionBackend::system(m_environment.trash);
    if (!m_environment.library)
        m_environment.library = std::make_shared<PhotoLibraryService>();
    m_exportPool->setMaxThreadCount(kExportThreads);

    m_requester = new ThumbnailRequester(
        std::make_shared<VideoPreviewSource>(m_environment.backend, m_environment.library), this);
    m_codecLoader = new VideoCodecLoader(m_environment.backend, this);
    m_presence = new VideoFilePresence(m_environment.backend, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);

    m_content = new QWidget(m_stack);
    auto* contentColumn = new QVBoxLayout(m_content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    m_filesHeader = new VideoCompressionHeader(m_content);
    m_libraryHeader = new VideoLibraryHeader(m_content);
    contentColumn->addWidget(m_filesHeader);
    contentColumn->addWidget(m_libraryHeader);
    auto* line = new QFrame(m_content);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.12); border: none;"));
    contentColumn->addWidget(line);
    m_list = new VideoRowList(*this, Theme::accentColor(Screen::videoCompression), m_content);
    contentColumn->addWidget(m_list, 1);
    m_stack->addWidget(m_content);

    connect(m_filesHeader, &VideoCompressionHeader::presetChosen, this,
            &VideoCompressionView::setSelectedPreset);
    connect(m_filesHeader, &VideoCompressionHeader::selectAllRequested, this,
            &VideoCompressionView::selectAllCompressible);
    connect(m_filesHeader, &VideoCompressionHeader::clearRequested, this,
            &VideoCompressionView::clearSelection);
    connect(m_filesHeader, &VideoCompressionHeader::compressRequested, this,
            &VideoCompressionView::compressSelection);
    connect(m_filesHeader, &VideoCompressionHeader::cancelRequested, this,
            &VideoCompressionView::cancelCompression);
    connect(m_libraryHeader, &VideoLibraryHeader::markAllRequested, this,
            &VideoCompressionView::markAllVideos);
    connect(m_libraryHeader, &VideoLibraryHeader::unmarkAllRequested, this,
            &VideoCompressionView::unmarkAllVideos);
    connect(m_libraryHeader, &VideoLibraryHeader::reviewMarkedRequested, this,
            &VideoCompressionView::reviewMarked);

    connect(m_list, &VideoRowList::checkboxClicked, this,
            [this](int row) { toggleChecked(videoAt(row).id); });
    connect(m_list, &VideoRowList::thumbnailClicked, this,
            [this](int row) { openVideo(videoAt(row).id); });
    connect(m_list, &VideoRowList::actionClicked, this, &VideoCompressionView::rowAction);
    connect(m_list, &VideoRowList::visibleRowsChanged, this, &VideoCompressionView::refreshWanted);
    connect(
        m_requester, &ThumbnailRequester::thumbnailChanged, this,
        [this](const QString& previewID) { rowChanged(VideoPreviewSource::videoID(previewID)); });
    connect(m_codecLoader, &VideoCodecLoader::codecLoaded, this,
            [this](const QString& id, const QString& codec) {
                const bool wasCompressible = m_lists.isCompressible(id);
                if (!m_lists.setCodec(id, codec))
                    return;
                rowChanged(id);
                if (m_lists.isCompressible(id) != wasCompressible)
                    refreshHeader();
            });
    connect(m_presence, &VideoFilePresence::changed, this,
            [this] { m_list->rowModel()->allRowsChanged(); });

    connect(&m_appState, &AppState::photosChanged, this, &VideoCompressionView::photosChanged);
    connect(&m_appState, &AppState::fileAccessGenerationChanged, this, [this] {
        refreshWanted();
        refreshFiles();
    });
    // Quitting stops the exports before the windows go.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &VideoCompressionView::cancelAll);

    m_lists.setPhotos(m_appState.photos());
    m_libraryMode = isLibraryMode();
    m_list->rowModel()->reset();
    refresh();
    refreshFiles();
}

VideoCompressionView::~VideoCompressionView()
{
    // Nothing reports to the screen any more; the exports stop and remove what they wrote
    // before the screen is gone.
    m_box->close();
    cancelAll();
    m_exportPool->waitForDone();
    closeSheet();
}

bool VideoCompressionView::isLibraryMode() const
{
    return m_appState.currentSource() == PhotoSource::photosLibrary;
}

int VideoCompressionView::generation() const
{
    return m_appState.fileAccessGeneration();
}

bool VideoCompressionView::fileExists(const QString& id) const
{
    return m_presence->exists(id);
}

QImage VideoCompressionView::thumbnail(const QString& id) const
{
    return m_requester->image(VideoPreviewSource::previewID(id));
}

// ---- Rows ----

int VideoCompressionView::videoCount() const
{
    return int(m_lists.videos().size());
}

const PhotoItem& VideoCompressionView::videoAt(int row) const
{
    return m_lists.videos().at(row);
}

VideoRowValues VideoCompressionView::rowValues(int row) const
{
    const PhotoItem& item = videoAt(row);
    VideoRowInputs in;
    in.item = &item;
    in.libraryMode = m_libraryMode;
    in.preset = m_lists.preset();
    in.codec = m_lists.codec(item.id);
    in.isChecked = m_libraryMode ? item.isMarked : m_lists.selection().contains(item.id);
    in.batchRunning = m_isCompressing;
    if (const auto running = m_running.constFind(item.id); running != m_running.cend()) {
        in.isRunning = true;
        in.runningFraction = running->fraction;
    }
    if (const auto result = m_singleResults.constFind(item.id); result != m_singleResults.cend())
        in.result = &*result;
    in.fileExists = m_presence->exists(item.id);
    return videoRowValues(in);
}

std::optional<VideoRowValues> VideoCompressionView::rowValues(const QString& id) const
{
    const auto at = m_lists.position(id);
    if (!at)
        return std::nullopt;
    return rowValues(int(*at));
}

QImage VideoCompressionView::thumbnailAt(int row) const
{
    return thumbnail(videoAt(row).id);
}

void VideoCompressionView::rowChanged(const QString& id)
{
    if (const auto at = m_lists.position(id))
        m_list->rowModel()->rowChanged(int(*at));
}

// ---- State ----

void VideoCompressionView::photosChanged()
{
    m_lists.setPhotos(m_appState.photos());
    // Ids that left the list leave the selection.
    QSet<QString> kept;
    for (const QString& id : m_lists.selection())
        if (m_lists.position(id))
            kept.insert(id);
    m_lists.setSelection(kept);
    const bool library = isLibraryMode();
    if (m_appState.isFlagsOnlyChange() && library == m_libraryMode) {
        m_list->rowModel()->allRowsChanged();
    } else {
        m_libraryMode = library;
        m_list->rowModel()->reset();
        refreshFiles();
    }
    refresh();
}

void VideoCompressionView::refresh()
{
    if (m_lists.videos().isEmpty()) {
        const QString subtitle =
            m_appState.currentSource() == PhotoSource::photosLibrary
                ? QStringLiteral("No videos were found in this Photos Library.")
                : QStringLiteral("Add videos to your library to compress them.");
        if (!m_empty || m_empty->property("subtitle").toString() != subtitle) {
            delete m_empty;
            m_empty = new EmptyStateView(QStringLiteral("video"), QStringLiteral("No Videos Found"),
                                         subtitle, std::nullopt, {}, std::nullopt, {}, m_stack);
            m_empty->setProperty("subtitle", subtitle);
            m_stack->addWidget(m_empty);
        }
        m_stack->setCurrentWidget(m_empty);
    } else {
        m_stack->setCurrentWidget(m_content);
    }
    m_filesHeader->setVisible(!m_libraryMode);
    m_libraryHeader->setVisible(m_libraryMode);
    refreshHeader();
}

void VideoCompressionView::refreshHeader()
{
    if (m_libraryMode) {
        VideoLibraryHeader::Content content;
        content.videoCount = m_lists.videos().size();
        content.videosSize = m_lists.totalSize();
        content.markedCount = m_lists.markedCount();
        content.markedSize = m_lists.markedSize();
        content.canMarkAll = m_lists.markableCount() > 0;
        m_libraryHeader->setContent(content);
        return;
    }
    VideoCompressionHeader::Content content;
    content.videoCount = m_lists.videos().size();
    content.videosSize = m_lists.totalSize();
    content.hasVideosWithoutFile = m_lists.hasVideosWithoutFile();
    content.alreadyAtTarget = m_lists.alreadyAtTargetCount();
    content.preset = m_lists.preset();
    content.isCompressing = m_isCompressing;
    content.done = m_done;
    content.total = m_total;
    content.currentFraction = m_batchFraction;
    content.selectedCount = m_lists.selectedCompressibleVideos().size();
    content.estimatedSavings = m_lists.estimatedSavings();
    content.canSelectAll = !m_lists.compressibleVideos().isEmpty();
    content.canClear = !m_lists.selection().isEmpty();
    m_filesHeader->setContent(content);
}

void VideoCompressionView::refreshWanted()
{
    QList<ThumbnailRequester::Want> wants;
    QList<PhotoItem> codecWants;
    if (isVisible() && m_stack->currentWidget() == m_content) {
        const auto [first, last] = m_list->visibleRange();
        for (int row = first; row <= last; ++row) {
            const PhotoItem& item = videoAt(row);
            ThumbnailSubject subject = ThumbnailSubject::of(item);
            subject.id = VideoPreviewSource::previewID(item.id);
            subject.isVideo = true;
            ThumbnailRequester::Want want;
            want.subject = std::move(subject);
            want.pixels = VideoPreviewSource::previewSize.width();
            want.height = VideoPreviewSource::previewSize.height();
            want.highQualityPass = false;
            wants.append(std::move(want));
            if (item.fileURL)
                codecWants.append(item);
        }
    }
    m_requester->setWanted(wants, generation());
    m_codecLoader->setWanted(codecWants, generation());
}

void VideoCompressionView::refreshFiles()
{
    m_presence->refresh(m_lists.videos());
}

void VideoCompressionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshWanted();
}

void VideoCompressionView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_requester->clear();
    m_codecLoader->setWanted({}, generation());
}

void VideoCompressionView::setSelection(QSet<QString> ids)
{
    if (!m_lists.setSelection(ids))
        return;
    m_list->rowModel()->allRowsChanged();
    refreshHeader();
}

void VideoCompressionView::setSelectedPreset(CompressionPreset preset)
{
    if (!m_lists.setPreset(preset))
        return;
    m_list->rowModel()->allRowsChanged();
    refreshHeader();
}

void VideoCompressionView::toggleChecked(const QString& id)
{
    const auto values = rowValues(id);
    if (!values || !values->checkboxEnabled)
        return;
    if (m_libraryMode) {
        m_appState.toggleMark(id);
        return;
    }
    QSet<QString> ids = m_lists.selection();
    if (values->isChecked)
        ids.remove(id);
    else
        ids.insert(id);
    setSelection(std::move(ids));
}

void VideoCompressionView::selectAllCompressible()
{
    QSet<QString> ids;
    for (const PhotoItem& item : m_lists.compressibleVideos())
        ids.insert(item.id);
    setSelection(std::move(ids));
}

void VideoCompressionView::clearSelection()
{
    setSelection({});
}

void VideoCompressionView::markAllVideos()
{
    QList<QString> ids;
    for (const PhotoItem& item : m_lists.videos())
        if (!item.isMarked && !item.isLocked)
            ids.append(item.id);
    for (const QString& id : ids)
        m_appState.toggleMark(id);
}

void VideoCompressionView::unmarkAllVideos()
{
    QList<QString> ids;
    for (const PhotoItem& item : m_lists.videos())
        if (item.isMarked)
            ids.append(item.id);
    for (const QString& id : ids)
        m_appState.toggleMark(id);
}

void VideoCompressionView::reviewMarked()
{
    if (m_lists.markedCount() > 0)
        m_appState.setCurrentScreen(Screen::markedPhotos);
}

// ---- Batch ----

void VideoCompressionView::compressSelection()
{
    if (m_isCompressing || m_libraryMode)
        return;
    // A video whose own export runs stays out of the batch (and in the selection).
    QList<PhotoItem> videos;
    for (const PhotoItem& item : m_lists.selectedCompressibleVideos())
        if (!m_running.contains(item.id))
            videos.append(item);
    if (videos.isEmpty())
        return;
    m_isCompressing = true;
    m_done = 0;
    m_total = int(videos.size());
    m_batchFraction = 0;
    m_batchStop = std::make_shared<std::stop_source>();
    VideoCompressionService::BatchOptions options;
    for (const PhotoItem& item : m_appState.photos())
        if (item.fileURL && item.fileURL->isLocalFile())
            options.listedPaths.append(item.fileURL->toLocalFile());
    options.stop = m_batchStop->get_token();
    const auto stop = m_batchStop;
    options.exportProgress = fractionReporter(m_box, [this, stop](double fraction) {
        if (m_batchStop != stop || !m_isCompressing)
            return;
        m_batchFraction = fraction;
        refreshHeader();
    });
    auto progress = [box = m_box, stop, this](int done, int total) {
        box->post([this, stop, done, total] {
            if (m_batchStop != stop || !m_isCompressing)
                return;
            m_done = done;
            m_total = total;
            m_batchFraction = 0;
            refreshHeader();
        });
    };
    m_list->rowModel()->allRowsChanged();
    refreshHeader();
    m_exportPool->start([backend = m_environment.backend, box = m_box, videos = std::move(videos),
                         preset = m_lists.preset(), options = std::move(options), progress, stop,
                         this] {
        const QList<CompressionResult> results =
            backend->compressBatch(videos, preset, progress, options);
        const bool cancelled = stop->stop_requested();
        box->post([this, results, cancelled, stop] {
            if (m_batchStop == stop)
                batchEnded(results, cancelled);
        });
    });
}

void VideoCompressionView::cancelCompression()
{
    if (m_isCompressing && m_batchStop)
        m_batchStop->request_stop();
}

void VideoCompressionView::batchEnded(const QList<CompressionResult>& results, bool cancelled)
{
    m_batchStop.reset();
    m_batchResults = results;
    QSet<QString> ids = m_lists.selection();
    for (const CompressionResult& result : results)
        ids.remove(result.item.id);
    m_lists.setSelection(ids);
    m_isCompressing = false;
    m_batchFraction = 0;
    m_list->rowModel()->allRowsChanged();
    refreshHeader();
    refreshFiles();
    closeSheet();
    // A batch cancelled before any video finished has nothing to report.
    if (!(cancelled && results.isEmpty())) {
        m_sheet = ResultsSheet::present(
            ResultsSheetContent::of(m_batchResults), [this] { moveOriginalsToTrash(); },
            [this] { closeSheet(); }, this);
    }
    Q_EMIT batchFinished();
}

void VideoCompressionView::closeSheet()
{
    ResultsSheet::dismiss(m_sheet);
}

void VideoCompressionView::moveOriginalsToTrash()
{
    moveOriginalsFromSheet(trashableOriginals(m_batchResults), m_environment.trash, this,
                           m_trashing, [this](const QSet<QString>& moved) {
                               if (!moved.isEmpty())
                                   m_appState.removePhotos(moved);
                               refreshFiles();
                               closeSheet();
                               Q_EMIT trashFinished();
                           });
}

// ---- One video ----

void VideoCompressionView::compressSingle(const QString& id)
{
    const auto values = rowValues(id);
    if (!values || values->action != VideoRowAction::compress || !values->compressEnabled ||
        m_running.contains(id))
        return;
    const PhotoItem item = *m_lists.video(id);
    auto stop = std::make_shared<std::stop_source>();
    m_running.insert(id, RunningExport{stop, 0});
    VideoCompressionService::Options options;
    options.stop = stop->get_token();
    options.progress = fractionReporter(m_box, [this, id, stop](double fraction) {
        const auto running = m_running.find(id);
        if (running == m_running.end() || running->stop != stop)
            return;
        running->fraction = fraction;
        rowChanged(id);
    });
    rowChanged(id);
    refreshHeader();
    m_exportPool->start([backend = m_environment.backend, box = m_box, item,
                         preset = m_lists.preset(), options = std::move(options), stop, this] {
        auto outcome = backend->compress(item, preset, options);
        box->post([this, id = item.id, stop, outcome = std::move(outcome)] {
            singleEnded(id, stop, outcome);
        });
    });
}

void VideoCompressionView::cancelSingle(const QString& id)
{
    if (const auto running = m_running.constFind(id); running != m_running.cend())
        running->stop->request_stop();
}

void VideoCompressionView::singleEnded(
    const QString& id, const std::shared_ptr<std::stop_source>& stop,
    const std::expected<VideoExport, VideoCompressionFailure>& outcome)
{
    const auto running = m_running.constFind(id);
    if (running == m_running.cend() || running->stop != stop)
        return;
    m_running.erase(running);
    // A failure stays on its row; a cancel leaves no trace.
    const bool cancelled = !outcome && (stop->stop_requested() || wasCancelled(outcome.error()));
    if (const PhotoItem* item = m_lists.video(id); item && !cancelled)
        m_singleResults.insert(id, VideoCompressionService::resultOf(*item, outcome));
    rowChanged(id);
    refreshHeader();
    refreshFiles();
    Q_EMIT singleFinished(id);
}

void VideoCompressionView::rowAction(int row, const QPoint& globalPosition)
{
    const QString id = videoAt(row).id;
    const VideoRowValues values = rowValues(row);
    switch (values.action) {
    case VideoRowAction::compress:
        compressSingle(id);
        break;
    case VideoRowAction::running:
        cancelSingle(id);
        break;
    case VideoRowAction::resultActions: {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Reveal Compressed File"), this,
                        [this, id] { revealCompressed(id); });
        menu->addAction(QStringLiteral("Move Original to Trash…"), this,
                        [this, id] { moveOriginalToTrash(id); });
        menu->popup(globalPosition);
        break;
    }
    default:
        break;
    }
}

void VideoCompressionView::revealCompressed(const QString& id)
{
    const auto result = m_singleResults.constFind(id);
    if (result != m_singleResults.cend() && result->outputURL)
        FileReveal::reveal(result->outputURL->toLocalFile());
}

void VideoCompressionView::openVideo(const QString& id)
{
    const PhotoItem* item = m_lists.video(id);
    if (item && item->fileURL)
        QDesktopServices::openUrl(*item->fileURL);
}

void VideoCompressionView::moveOriginalToTrash(const QString& id)
{
    const auto found = m_singleResults.constFind(id);
    if (found == m_singleResults.cend() || !found->isSuccess())
        return;
    const CompressionResult result = *found;
    QuestionRequest request;
    request.title = QStringLiteral("Move original to Trash?");
    request.text = QStringLiteral(
        "The compressed copy will remain. You can recover the original from Trash if needed.");
    request.buttons = {QStringLiteral("Move to Trash"), QStringLiteral("Cancel")};
    request.defaultButton = 1;
    request.cancelButton = 1;
    request.destructive = true;
    QPointer<VideoCompressionView> self(this);
    DialogService::instance().ask(request, [self, result](int answer) {
        if (!self || answer != 0 || !result.item.fileURL)
            return;
        whenFinished(trashOriginals(trashableOriginals(QList<CompressionResult>{result}),
                                    self->m_environment.trash),
                     self.data(), [self, id = result.item.id](QSet<QString> moved) {
                         if (!self)
                             return;
                         if (moved.contains(id))
                             self->m_appState.removePhotos({id});
                         self->refreshFiles();
                         Q_EMIT self->trashFinished();
                     });
    });
}

void VideoCompressionView::cancelAll()
{
    if (m_batchStop)
        m_batchStop->request_stop();
    for (const RunningExport& running : std::as_const(m_running))
        running.stop->request_stop();
}

} // namespace orvanta

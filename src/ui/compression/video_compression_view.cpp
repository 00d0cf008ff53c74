/*
 * Lists the videos of the current source and has them exported, one at a time or as a batch.
 * m_lists holds the videos, selection, preset and codecs, while m_runs does the exports and keeps
 * their results. Row values are worked out anew on each call, so a change of state has to be
 * followed by a row or header refresh to become visible. Checkboxes mean marks in AppState when
 * the source is the Photos Library, and the selection in m_lists otherwise. A finished batch opens
 * the results sheet, from which originals can go to the Trash and then leave AppState.
 */
#include "ui/compression/video_compression_view.h"

#include "common/destructive_question.h"
#include "common/dialog_service.h"
#include "common/when_finished.h"
#include "compression/results_summary.h"
#include "compression/trash_originals.h"
#include "compression/video_codec_loader.h"
#include "compression/video_compression_backend.h"
#include "compression/video_compression_runs.h"
#include "compression/video_file_presence.h"
#include "platform/trash/trash_service.h"
#include "sources/photo_library_service.h"
#include "state/app_state.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/compression/results_sheet.h"
#include "ui/compression/video_compression_header.h"
#include "ui/compression/video_library_header.h"
#include "ui/compression/video_preview_source.h"
#include "ui/compression/video_row_list.h"
#include "ui/kit/desktop_launch.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/theme.h"

#include <QFrame>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orvanta {

VideoCompressionView::VideoCompressionView(AppState& appState, QWidget* parent)
    : VideoCompressionView(appState, Environment{}, parent)
{
}

VideoCompressionView::VideoCompressionView(AppState& appState, Environment environment,
                                           QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_environment(std::move(environment))
    , m_runs(m_environment.runs)
{
    // The trash service is settled first because the default backend below is built with it.
    if (!m_environment.trash)
        m_environment.trash = TrashService::system();
    // Runs handed in bring their own backend, which replaces one set in the environment, so that
    // previews, codecs and file checks use the same backend as the exports. Such runs are not
    // owned and outlive this screen; runs made here are owned and are deleted in the destructor.
    if (m_runs) {
        m_environment.backend = m_runs->backend();
    } else {
        if (!m_environment.backend)
            m_environment.backend = VideoCompressionBackend::system(m_environment.trash);
        m_runs = new VideoCompressionRuns(m_environment.backend, this);
        m_ownsRuns = true;
    }
    if (!m_environment.library)
        m_environment.library = std::make_shared<PhotoLibraryService>();

    // The helpers take the backend and library as they are at this moment, so they can only be
    // made once the defaults above are in place.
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

    // The row number is turned into an id at once, since rows can shift when the photos change
    // while an id keeps naming the same video.
    connect(m_list, &VideoRowList::checkboxClicked, this,
            [this](int row) { toggleChecked(videoAt(row).id); });
    connect(m_list, &VideoRowList::thumbnailClicked, this,
            [this](int row) { openVideo(videoAt(row).id); });
    connect(m_list, &VideoRowList::actionClicked, this, &VideoCompressionView::rowAction);
    connect(m_list, &VideoRowList::visibleRowsChanged, this, &VideoCompressionView::refreshWanted);
    // The requester knows previews by their own ids, so the id is mapped back to the video's
    // before its row is looked up.
    connect(
        m_requester, &ThumbnailRequester::thumbnailChanged, this,
        [this](const QString& previewID) { rowChanged(VideoPreviewSource::videoID(previewID)); });
    connect(m_codecLoader, &VideoCodecLoader::codecLoaded, this,
            [this](const QString& id, const QString& codec) {
                // Read before setCodec, because a newly known codec can change whether the video
                // counts as compressible. The header is refreshed only when that answer flips,
                // which spares it an update for each codec that arrives while scrolling.
                const bool wasCompressible = m_lists.isCompressible(id);
                if (!m_lists.setCodec(id, codec))
                    return;
                rowChanged(id);
                if (m_lists.isCompressible(id) != wasCompressible)
                    refreshHeader();
            });
    // The signal names no video, so the whole list is redrawn.
    connect(m_presence, &VideoFilePresence::changed, this,
            [this] { m_list->rowModel()->allRowsChanged(); });

    connect(&m_appState, &AppState::photosChanged, this, &VideoCompressionView::photosChanged);
    // Wanted previews and codecs carry the generation number, so they are asked for again under
    // the new one, and the files are checked again too.
    connect(&m_appState, &AppState::fileAccessGenerationChanged, this, [this] {
        refreshWanted();
        refreshFiles();
    });
    // A running batch is an input of each row's values, not just of the rows being exported, so
    // the whole list is redrawn along with the header's progress.
    connect(m_runs, &VideoCompressionRuns::batchChanged, this, [this] {
        m_list->rowModel()->allRowsChanged();
        refreshHeader();
    });
    connect(m_runs, &VideoCompressionRuns::batchFinished, this, &VideoCompressionView::batchEnded);
    connect(m_runs, &VideoCompressionRuns::singleChanged, this,
            &VideoCompressionView::singleChanged);
    connect(m_runs, &VideoCompressionRuns::singleFinished, this,
            &VideoCompressionView::singleEnded);

    // The connections above report only later changes, so the present state is read here. The mode
    // has to be set before refresh, which picks the header by it.
    m_lists.setPhotos(m_appState.photos());
    m_libraryMode = isLibraryMode();
    m_list->rowModel()->reset();
    refresh();
    refreshFiles();
    // A batch that ended while the screen was away shows its results now.
    if (m_runs->hasUnseenBatchResults() && !m_runs->isCompressing())
        QTimer::singleShot(0, this, [this] {
            // Asked again when the timer fires: by then a new batch may have started or the
            // results may have been shown.
            if (m_runs->hasUnseenBatchResults() && !m_runs->isCompressing())
                presentBatchResults();
        });
}

// The sheet goes first because its callbacks hold this view. Runs that were handed in are left
// alone, so their exports go on and a later screen can show results still unseen.
VideoCompressionView::~VideoCompressionView()
{
    closeSheet();
    // The screen's own exports stop with it (and remove what they wrote) before it is gone.
    if (m_ownsRuns)
        delete std::exchange(m_runs, nullptr);
}

bool VideoCompressionView::isCompressing() const
{
    return m_runs->isCompressing();
}

std::pair<int, int> VideoCompressionView::compressProgress() const
{
    return {m_runs->done(), m_runs->total()};
}

double VideoCompressionView::currentExportFraction() const
{
    return m_runs->currentFraction();
}

const QList<CompressionResult>& VideoCompressionView::batchResults() const
{
    return m_runs->batchResults();
}

const QHash<QString, CompressionResult>& VideoCompressionView::singleResults() const
{
    return m_runs->singleResults();
}

bool VideoCompressionView::isExporting(const QString& id) const
{
    return m_runs->isExporting(id);
}

QList<QString> VideoCompressionView::runningIDs() const
{
    return m_runs->runningIDs();
}

// Reads the source as it is now. m_libraryMode is the mode the rows and headers were last set up
// for; photosChanged compares the two to notice a switch.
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

// The row must lie between 0 and videoCount() - 1; there is no check that returns something else
// for a row outside.
const PhotoItem& VideoCompressionView::videoAt(int row) const
{
    return m_lists.videos().at(row);
}

// Gathers what the view knows of one video and leaves the decisions to videoRowValues. The inputs
// point into m_lists and m_runs rather than copying, so they must be used up before either
// changes.
VideoRowValues VideoCompressionView::rowValues(int row) const
{
    const PhotoItem& item = videoAt(row);
    VideoRowInputs in;
    in.item = &item;
    in.libraryMode = m_libraryMode;
    in.preset = m_lists.preset();
    in.codec = m_lists.codec(item.id);
    in.isChecked = m_libraryMode ? item.isMarked : m_lists.selection().contains(item.id);
    in.batchRunning = m_runs->isCompressing();
    // This covers only a video's own export. A batch reaches the row through batchRunning instead.
    if (m_runs->isExporting(item.id)) {
        in.isRunning = true;
        in.runningFraction = m_runs->singleFraction(item.id);
    }
    const QHash<QString, CompressionResult>& results = m_runs->singleResults();
    if (const auto result = results.constFind(item.id); result != results.cend())
        in.result = &*result;
    in.fileExists = m_presence->exists(item.id);
    return videoRowValues(in);
}

// Gives nothing for an id that is not listed, which callers use as their check that the video is
// still there.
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

// An id that is no longer listed is ignored, as a preview or codec can arrive after its video has
// left.
void VideoCompressionView::rowChanged(const QString& id)
{
    if (const auto at = m_lists.position(id))
        m_list->rowModel()->rowChanged(int(*at));
}

// ---- State ----

void VideoCompressionView::photosChanged()
{
    // The new list has to be in place before the selection is filtered, because position looks the
    // ids up in it.
    m_lists.setPhotos(m_appState.photos());
    // Ids that left the list leave the selection.
    QSet<QString> kept;
    for (const QString& id : m_lists.selection())
        if (m_lists.position(id))
            kept.insert(id);
    // Set on m_lists directly and not through the view's own setSelection, since the rows and
    // header are refreshed below in either case.
    m_lists.setSelection(kept);
    const bool library = isLibraryMode();
    // When only flags such as marks changed, the rows are still the same videos, so they are just
    // redrawn. A new list or a switch of mode resets the model and checks the files again.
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
        // The empty page is kept while its text still fits and is rebuilt when the source calls
        // for the other one. The subtitle is stored as a property on the page to make that
        // comparison possible.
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
    // Both headers live in the content page, and one is visible at a time.
    m_filesHeader->setVisible(!m_libraryMode);
    m_libraryHeader->setVisible(m_libraryMode);
    refreshHeader();
}

void VideoCompressionView::refreshHeader()
{
    // Only the header of the current mode is filled. The other keeps its old values until a change
    // of mode, when refresh comes back here.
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
    content.isCompressing = m_runs->isCompressing();
    content.done = m_runs->done();
    content.total = m_runs->total();
    content.currentFraction = m_runs->currentFraction();
    // Counts only the selected videos that can be compressed, whereas canClear looks at the whole
    // selection. With 3 ids selected and 1 of them not compressible, the count is 2; with only
    // that one left, the count is 0 but Clear stays enabled.
    content.selectedCount = m_lists.selectedCompressibleVideos().size();
    content.estimatedSavings = m_lists.estimatedSavings();
    content.canSelectAll = !m_lists.compressibleVideos().isEmpty();
    content.canClear = !m_lists.selection().isEmpty();
    m_filesHeader->setContent(content);
}

// Builds the complete set of wanted previews and codecs each time. While the screen is hidden or
// shows the empty page both lists stay empty, and handing those over withdraws the earlier wishes.
void VideoCompressionView::refreshWanted()
{
    QList<ThumbnailRequester::Want> wants;
    QList<PhotoItem> codecWants;
    if (isVisible() && m_stack->currentWidget() == m_content) {
        // Both ends belong to the range, so rows 4 to 9 ask for six previews.
        const auto [first, last] = m_list->visibleRange();
        for (int row = first; row <= last; ++row) {
            const PhotoItem& item = videoAt(row);
            ThumbnailSubject subject = ThumbnailSubject::of(item);
            // The preview id takes the place of the video's own id; thumbnail() has to look images
            // up by the same mapping.
            subject.id = VideoPreviewSource::previewID(item.id);
            subject.isVideo = true;
            ThumbnailRequester::Want want;
            want.subject = std::move(subject);
            want.pixels = VideoPreviewSource::previewSize.width();
            want.height = VideoPreviewSource::previewSize.height();
            want.highQualityPass = false;
            wants.append(std::move(want));
            // A video without a file has nothing to read a codec from.
            if (item.fileURL)
                codecWants.append(item);
        }
    }
    m_requester->setWanted(wants, generation());
    m_codecLoader->setWanted(codecWants, generation());
}

// Starts a new check of the listed videos' files; when something has changed, the presence's
// signal redraws the rows.
void VideoCompressionView::refreshFiles()
{
    m_presence->refresh(m_lists.videos());
}

void VideoCompressionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshWanted();
}

// Hiding the screen drops the previews and codec reads it was waiting for. The exports are not
// touched and go on.
void VideoCompressionView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_requester->clear();
    m_codecLoader->setWanted({}, generation());
}

void VideoCompressionView::setSelection(QSet<QString> ids)
{
    // When m_lists answers false, nothing is redrawn.
    if (!m_lists.setSelection(ids))
        return;
    m_list->rowModel()->allRowsChanged();
    refreshHeader();
}

// The preset is an input of each row's values and of the header's totals, so both are refreshed.
void VideoCompressionView::setSelectedPreset(CompressionPreset preset)
{
    if (!m_lists.setPreset(preset))
        return;
    m_list->rowModel()->allRowsChanged();
    refreshHeader();
}

void VideoCompressionView::toggleChecked(const QString& id)
{
    // The values the row is drawn from also decide whether the click counts, so a disabled
    // checkbox or a video that has left the list does nothing.
    const auto values = rowValues(id);
    if (!values || !values->checkboxEnabled)
        return;
    // Marks belong to AppState. Nothing is redrawn here, as that happens in photosChanged once
    // AppState reports the change.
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

// Replaces the selection rather than adding to it, so ids that are not compressible drop out.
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
    // The ids are collected before the first toggle, because a toggle can lead to photosChanged,
    // which replaces the list being walked. Marked videos must be left out, as toggling would
    // unmark them. Of 5 videos with 2 marked and 1 other locked, 2 are toggled.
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
    // Unlike marking, this does not pass over locked videos: one that is marked loses its mark as
    // well.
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
    // The library source has no batch here; its videos are marked instead. A second batch cannot
    // start while one is running.
    if (m_runs->isCompressing() || m_libraryMode)
        return;
    // The paths come from the whole photo list, not only from the videos or the selection. Items
    // without a file or with a URL that is not local are left out.
    QList<QString> listedPaths;
    for (const PhotoItem& item : m_appState.photos())
        if (item.fileURL && item.fileURL->isLocalFile())
            listedPaths.append(item.fileURL->toLocalFile());
    // A video whose own export runs stays out of the batch (and in the selection).
    m_runs->startBatch(m_lists.selectedCompressibleVideos(), m_lists.preset(), listedPaths);
}

void VideoCompressionView::cancelCompression()
{
    m_runs->cancelBatch();
}

void VideoCompressionView::batchEnded()
{
    // Any result, be it success, skip or failure, takes its video out of the selection, while
    // videos that got none stay selected. If 5 were selected and the batch ended with 2 results, 3
    // remain for another go.
    const QList<CompressionResult>& results = m_runs->batchResults();
    QSet<QString> ids = m_lists.selection();
    for (const CompressionResult& result : results)
        ids.remove(result.item.id);
    m_lists.setSelection(ids);
    m_list->rowModel()->allRowsChanged();
    refreshHeader();
    refreshFiles();
    // A sheet from an earlier batch is closed even when there are no new results to show.
    closeSheet();
    if (m_runs->hasUnseenBatchResults())
        presentBatchResults();
    Q_EMIT batchFinished();
}

void VideoCompressionView::presentBatchResults()
{
    // Marked as seen before the sheet opens, so the check queued by the constructor does not
    // present the same batch again.
    m_runs->markBatchResultsSeen();
    // The sheet's Trash action works from this copy, so it concerns the batch on show even if the
    // runs' results change later.
    m_sheetResults = m_runs->batchResults();
    closeSheet();
    m_sheet = ResultsSheet::present(
        ResultsSheetContent::of(m_sheetResults), [this] { moveOriginalsToTrash(); },
        [this] { closeSheet(); }, this);
}

void VideoCompressionView::closeSheet()
{
    ResultsSheet::dismiss(m_sheet);
}

void VideoCompressionView::moveOriginalsToTrash()
{
    moveOriginalsFromSheet(trashableOriginals(m_sheetResults), m_environment.trash, this,
                           m_trashing, [this](const QSet<QString>& moved) {
                               // Only originals that were really moved leave AppState; one that
                               // could not be moved stays listed. The file check, the closing of
                               // the sheet and the signal follow in either case.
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
    // The row's own values act as the gate, so an export starts only where the row would offer an
    // enabled Compress.
    const auto values = rowValues(id);
    if (!values || values->action != VideoRowAction::compress || !values->compressEnabled ||
        m_runs->isExporting(id))
        return;
    // The dereference relies on the id being listed, which rowValues has just confirmed.
    m_runs->startSingle(*m_lists.video(id), m_lists.preset());
}

void VideoCompressionView::cancelSingle(const QString& id)
{
    m_runs->cancelSingle(id);
}

void VideoCompressionView::singleChanged(const QString& id)
{
    rowChanged(id);
    refreshHeader();
}

void VideoCompressionView::singleEnded(const QString& id)
{
    refreshFiles();
    Q_EMIT singleFinished(id);
}

void VideoCompressionView::rowAction(int row, const QPoint& globalPosition)
{
    // The id is copied because the menu below stays open after this method returns, and by then
    // the row may hold another video.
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
        // popup returns at once, so the menu has to delete itself when it closes.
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
    // The result is looked up when the entry is chosen, not when the menu opened, so one that has
    // gone or has no output simply does nothing.
    const QHash<QString, CompressionResult>& results = m_runs->singleResults();
    const auto result = results.constFind(id);
    if (result != results.cend() && result->outputURL)
        DesktopLaunch::showInFileManager({result->outputURL->toLocalFile()});
}

void VideoCompressionView::openVideo(const QString& id)
{
    const PhotoItem* item = m_lists.video(id);
    if (item && item->fileURL)
        DesktopLaunch::open(*item->fileURL);
}

void VideoCompressionView::moveOriginalToTrash(const QString& id)
{
    const QHash<QString, CompressionResult>& results = m_runs->singleResults();
    const auto found = results.constFind(id);
    if (found == results.cend() || !found->isSuccess())
        return;
    // A copy is needed, as the answer comes later and the runs' results may have changed by then.
    const CompressionResult result = *found;
    const QuestionRequest request = destructiveQuestion(
        QStringLiteral("Move original to Trash?"),
        QStringLiteral(
            "The compressed copy will remain. You can recover the original from Trash if needed."),
        QStringLiteral("Move to Trash"));
    // The view can be closed while the question is open or while the move is running, so both
    // callbacks check this pointer before using it.
    QPointer<VideoCompressionView> self(this);
    DialogService::instance().ask(request, [self, result](int answer) {
        // Answer 0 goes ahead; any other leaves the original where it is.
        if (!self || answer != 0 || !result.item.fileURL)
            return;
        whenFinished(trashOriginals(trashableOriginals(QList<CompressionResult>{result}),
                                    self->m_environment.trash),
                     self.data(), [self, id = result.item.id](QSet<QString> moved) {
                         if (!self)
                             return;
                         // The photo is removed only if its id is among those moved. After a
                         // failed move it stays listed, but the files are still checked again and
                         // trashFinished is still sent.
                         if (moved.contains(id))
                             self->m_appState.removePhotos({id});
                         self->refreshFiles();
                         Q_EMIT self->trashFinished();
                     });
    });
}

void VideoCompressionView::cancelAll()
{
    m_runs->cancelAll();
}

} // namespace orvanta

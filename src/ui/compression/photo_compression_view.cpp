/*
 * Joins the photo list, the user's choices and a compression batch into one screen. A change of
 * photos, selection or method runs through selectionChanged(), which works out what a batch would
 * take and updates the grid, and then refreshHeader(); quality, longest edge and batch progress
 * need only the latter. compressSelection() hands the batch a request, batchEnded() opens the
 * results sheet, and the sheet calls back to move originals or to close.
 */
#include "ui/compression/photo_compression_view.h"

#include "common/when_finished.h"
#include "compression/photo_compression_batch.h"
#include "compression/photo_compression_selection.h"
#include "compression/photo_compression_service.h"
#include "compression/results_summary.h"
#include "compression/trash_originals.h"
#include "platform/trash/trash_service.h"
#include "state/app_state.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/compression/compression_photo_grid.h"
#include "ui/compression/photo_compression_header.h"
#include "ui/compression/results_sheet.h"

#include <QFrame>
#include <QTimer>
#include <QVBoxLayout>

namespace orvanta {

using namespace PhotoCompressionSelection;

PhotoCompressionView::PhotoCompressionView(AppState& appState, QWidget* parent)
    : PhotoCompressionView(appState, Environment{}, parent)
{
}

PhotoCompressionView::PhotoCompressionView(AppState& appState, Environment environment,
                                           QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_environment(std::move(environment))
{
    if (!m_environment.service)
        m_environment.service = std::make_shared<PhotoCompressionService>(
            PhotoCompressionService::Environment{m_environment.trash, {}});
    if (!m_environment.trash)
        m_environment.trash = TrashService::system();
    if (!m_environment.thumbnails)
        m_environment.thumbnails = MediaThumbnailSource::gridTiles();

    // A batch passed in is only borrowed: m_ownsBatch stays false and the destructor leaves it
    // running.
    m_batch = m_environment.batch;
    if (!m_batch) {
        m_batch = new PhotoCompressionBatch(m_environment.service, this);
        m_ownsBatch = true;
    }
    if (m_environment.batchWidth > 0)
        m_batch->setWidth(m_environment.batchWidth);
    m_requester = new ThumbnailRequester(m_environment.thumbnails, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new PhotoCompressionHeader(this);
    column->addWidget(m_header);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.12); border: none;"));
    column->addWidget(line);
    m_grid = new CompressionPhotoGrid(appState, m_requester, this);
    column->addWidget(m_grid, 1);

    connect(m_header, &PhotoCompressionHeader::methodChosen, this,
            &PhotoCompressionView::setSelectedMethod);
    connect(m_header, &PhotoCompressionHeader::qualityChosen, this,
            &PhotoCompressionView::setQuality);
    connect(m_header, &PhotoCompressionHeader::maxDimensionChosen, this,
            &PhotoCompressionView::setMaxDimension);
    connect(m_header, &PhotoCompressionHeader::selectAllRequested, this,
            &PhotoCompressionView::selectAll);
    connect(m_header, &PhotoCompressionHeader::clearRequested, this,
            &PhotoCompressionView::clearSelection);
    connect(m_header, &PhotoCompressionHeader::compressRequested, this,
            &PhotoCompressionView::compressSelection);
    connect(m_header, &PhotoCompressionHeader::cancelRequested, this,
            &PhotoCompressionView::cancelCompression);
    connect(m_grid, &CompressionPhotoGrid::photoClicked, this, &PhotoCompressionView::togglePhoto);
    // A shared batch may outlive this view. Qt drops these connections when the view is destroyed,
    // so the batch does not call into a screen that is gone.
    connect(m_batch, &PhotoCompressionBatch::progressChanged, this,
            &PhotoCompressionView::refreshHeader);
    connect(m_batch, &PhotoCompressionBatch::finished, this, &PhotoCompressionView::batchEnded);
    connect(m_batch, &PhotoCompressionBatch::isCompressingChanged, this,
            &PhotoCompressionView::refreshHeader);
    connect(&m_appState, &AppState::photosChanged, this, &PhotoCompressionView::photosChanged);

    // The signal tells only of later changes, so the list is read once here. The header, grid and
    // batch must exist by now, since this ends in refreshHeader().
    photosChanged();
    // A batch that ended while the screen was away shows its results now.
    if (m_batch->hasUnseenResults() && !m_batch->isCompressing())
        QTimer::singleShot(0, this, [this] {
            // Looked at again, because by the time the event loop gets here the batch may have
            // been started anew or its results seen.
            if (m_batch->hasUnseenResults() && !m_batch->isCompressing())
                presentResults();
        });
}

PhotoCompressionView::~PhotoCompressionView()
{
    closeSheet();
    // The screen's own batch is cancelled and its photos under way are waited for before
    // anything it reports to is gone; the application's goes on.
    if (m_ownsBatch)
        delete std::exchange(m_batch, nullptr);
}

bool PhotoCompressionView::isCompressing() const
{
    return m_batch->isCompressing();
}

std::int64_t PhotoCompressionView::estimatedSavings() const
{
    return PhotoCompressionSelection::estimatedSavings(m_selectedCompressible, m_method, m_quality);
}

// Rebuilds what depends on the list alone, so that refreshHeader() can run on every progress
// signal without walking the whole list. For example, images of 2, 3 and 5 MB of which the last
// has no fileURL give a size of 10 MB, a compressible count of 2 and the header's note on library
// items.
void PhotoCompressionView::photosChanged()
{
    const QList<PhotoItem>& photos = m_appState.photos();
    m_images = imagePhotos(photos);
    m_compressibleCount = 0;
    m_imagesSize = 0;
    m_hasLibraryImages = false;
    for (const PhotoItem& item : std::as_const(m_images)) {
        m_imagesSize += item.fileSize;
        if (item.fileURL)
            ++m_compressibleCount;
        else
            m_hasLibraryImages = true;
    }
    m_grid->setPhotos(m_images);
    selectionChanged();
}

// m_selectedIDs is what the user picked, m_selectedCompressible what a batch would take under the
// current method. The two can differ: a photo picked under one method may be left out under
// another, yet its id is kept, so switching back can bring it in again.
void PhotoCompressionView::selectionChanged()
{
    m_selectedCompressible =
        PhotoCompressionSelection::selectedCompressiblePhotos(m_images, m_selectedIDs, m_method);
    m_grid->setSelection(m_selectedIDs);
    m_grid->setMethod(m_method);
    refreshHeader();
}

void PhotoCompressionView::refreshHeader()
{
    PhotoCompressionHeader::Content content;
    content.imageCount = m_images.size();
    content.imagesSize = m_imagesSize;
    content.hasLibraryImages = m_hasLibraryImages;
    content.method = m_method;
    content.quality = m_quality;
    content.maxDimension = m_maxDimension;
    content.isCompressing = isCompressing();
    content.progress = m_batch->progress();
    content.selectedCount = m_selectedCompressible.size();
    content.estimatedSavings = estimatedSavings();
    content.canSelectAll = m_compressibleCount > 0;
    // Looks at the ids, not at the compressible photos, so picks that the method rules out can
    // still be cleared.
    content.canClear = !m_selectedIDs.isEmpty();
    m_header->setContent(content);
}

void PhotoCompressionView::setSelectedMethod(CompressionMethod method)
{
    if (m_method == method)
        return;
    m_method = method;
    selectionChanged();
}

// The value is snapped to a slider step before it is compared. After the first change both sides
// come out of qualityForStep(), so comparing doubles with == works. Quality does not decide which
// photos are taken, so refreshing the header, estimate included, is enough.
void PhotoCompressionView::setQuality(double quality)
{
    const double stepped = qualityForStep(stepForQuality(quality));
    if (m_quality == stepped)
        return;
    m_quality = stepped;
    refreshHeader();
}

void PhotoCompressionView::setMaxDimension(int pixels)
{
    if (m_maxDimension == pixels)
        return;
    m_maxDimension = pixels;
    refreshHeader();
}

// Ids not among the images, and photos the current method rules out, are ignored. remove() returns
// false when the id was not selected, and that turns the click into an insert.
void PhotoCompressionView::togglePhoto(const QString& id)
{
    const auto it = std::find_if(m_images.cbegin(), m_images.cend(),
                                 [&](const PhotoItem& item) { return item.id == id; });
    if (it == m_images.cend() || isUnavailable(*it, m_method))
        return;
    if (!m_selectedIDs.remove(id))
        m_selectedIDs.insert(id);
    selectionChanged();
}

// Replaces the selection with every image that has a file, whatever the method. selectionChanged()
// then filters by method, so a batch may take fewer.
void PhotoCompressionView::selectAll()
{
    QSet<QString> ids;
    for (const PhotoItem& item : std::as_const(m_images))
        if (item.fileURL)
            ids.insert(item.id);
    m_selectedIDs = std::move(ids);
    selectionChanged();
}

void PhotoCompressionView::clearSelection()
{
    m_selectedIDs.clear();
    selectionChanged();
}

void PhotoCompressionView::compressSelection()
{
    if (isCompressing() || m_selectedCompressible.isEmpty())
        return;
    // The request holds its own copies, so later changes to the selection or settings do not reach
    // a batch already started.
    PhotoCompressionRequest request;
    request.photos = m_selectedCompressible;
    request.method = m_method;
    request.quality = m_quality;
    if (m_method == CompressionMethod::resolutionDownscale)
        request.maxDimension = m_maxDimension;
    // These paths cover the whole photo list, not just the selection.
    for (const PhotoItem& item : m_appState.photos())
        if (item.fileURL)
            request.listedPaths.append(item.fileURL->toLocalFile());
    m_batch->start(std::move(request));
    refreshHeader();
}

void PhotoCompressionView::cancelCompression()
{
    m_batch->cancel();
}

void PhotoCompressionView::batchEnded()
{
    refreshHeader();
    if (m_batch->hasUnseenResults())
        presentResults();
    Q_EMIT batchFinished();
}

void PhotoCompressionView::presentResults()
{
    // Marked first, so the same results are not offered again when the screen is rebuilt.
    // moveOriginalsToTrash() later works from the copy in m_batchResults, whatever the batch does
    // meanwhile. The old sheet has to go before m_sheet is overwritten, or it would stay open with
    // nothing here pointing to it.
    m_batch->markResultsSeen();
    m_batchResults = m_batch->results();
    closeSheet();
    m_sheet = ResultsSheet::present(
        ResultsSheetContent::of(m_batchResults), [this] { moveOriginalsToTrash(); },
        [this] { closeSheet(); }, this);
}

void PhotoCompressionView::closeSheet()
{
    ResultsSheet::dismiss(m_sheet);
}

// Only the ids that come back as moved leave the photo list and the selection. With an empty set
// both stay as they are, but the sheet still closes and trashFinished is still sent. A call while
// m_trashing is set does nothing and sends no signal.
void PhotoCompressionView::moveOriginalsToTrash()
{
    moveOriginalsFromSheet(trashableOriginals(m_batchResults), m_environment.trash, this,
                           m_trashing, [this](const QSet<QString>& moved) {
                               if (!moved.isEmpty()) {
                                   m_appState.removePhotos(moved);
                                   m_selectedIDs.subtract(moved);
                                   selectionChanged();
                               }
                               closeSheet();
                               Q_EMIT trashFinished();
                           });
}

} // namespace orvanta

#pragma once

#include "compression/compression_preset.h"
#include "compression/compression_result.h"
#include "compression/video_compression_lists.h"
#include "compression/video_compression_service.h"
#include "ui/compression/results_sheet.h"
#include "ui/compression/video_row_delegate.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class QStackedWidget;

namespace orvanta {

class AppState;
class EmptyStateView;
class PhotoLibraryService;
class ThumbnailRequester;
class TrashService;
class VideoCodecLoader;
class VideoCompressionBackend;
class VideoCompressionHeader;
class VideoCompressionRuns;
class VideoFilePresence;
class VideoLibraryHeader;
class VideoRowList;

// The video compression screen: every video of the photo list, largest first. Over files the
// user picks a preset, selects videos and compresses them into MP4 copies beside the originals,
// alone from a row or as a batch (with progress and Cancel), after which the results sheet offers
// the originals of the good copies to the Trash. Over the Photos library the list is a review:
// videos are marked for deletion and removed from the marked-photos screen.
//
// One export per video: a video whose own export runs cannot be started again, selected or
// taken by a batch. The exports belong to a VideoCompressionRuns: the application's goes on
// while another screen is shown, and a screen built later shows them, and the results of a
// batch that ended meanwhile; a screen without one keeps its own, which stops with it. Nothing
// here touches the disk on the GUI thread: stills, codecs and file checks come from workers.
class VideoCompressionView : public QWidget, private VideoRowSource {
    Q_OBJECT
public:
    struct Environment {
        std::shared_ptr<VideoCompressionBackend> backend; // the video service when null
        std::shared_ptr<TrashService> trash;              // the system's Trash when null
        std::shared_ptr<PhotoLibraryService> library;     // a new one when null
        // The exports, which outlive the screen; the screen's own (over `backend`) when null.
        VideoCompressionRuns* runs = nullptr;
    };

    explicit VideoCompressionView(AppState& appState, QWidget* parent = nullptr);
    VideoCompressionView(AppState& appState, Environment environment, QWidget* parent = nullptr);
    ~VideoCompressionView() override;

    bool isLibraryMode() const;
    CompressionPreset selectedPreset() const { return m_lists.preset(); }
    const QSet<QString>& selectedVideoIDs() const { return m_lists.selection(); }
    const VideoCompressionLists& lists() const { return m_lists; }
    bool isCompressing() const;
    std::pair<int, int> compressProgress() const;
    double currentExportFraction() const;
    const QList<CompressionResult>& batchResults() const;
    bool showResults() const { return m_sheet != nullptr; }
    ResultsSheet* sheet() const { return m_sheet; }
    const QHash<QString, CompressionResult>& singleResults() const;
    bool isExporting(const QString& id) const;
    QList<QString> runningIDs() const;
    VideoCompressionRuns* runs() const { return m_runs; }
    bool fileExists(const QString& id) const;
    QImage thumbnail(const QString& id) const;

    VideoCompressionHeader* filesHeader() const { return m_filesHeader; }
    VideoLibraryHeader* libraryHeader() const { return m_libraryHeader; }
    VideoRowList* list() const { return m_list; }
    EmptyStateView* emptyState() const { return m_empty; }
    ThumbnailRequester* thumbnailRequester() const { return m_requester; }
    VideoCodecLoader* codecLoader() const { return m_codecLoader; }
    VideoFilePresence* filePresence() const { return m_presence; }

    // What a row shows, by its video's id.
    std::optional<VideoRowValues> rowValues(const QString& id) const;

    void setSelectedPreset(CompressionPreset preset);
    void toggleChecked(const QString& id);
    void selectAllCompressible();
    void clearSelection();
    void markAllVideos();
    void unmarkAllVideos();
    void reviewMarked();
    void compressSelection();
    void cancelCompression();
    void moveOriginalsToTrash();
    void compressSingle(const QString& id);
    void cancelSingle(const QString& id);
    void moveOriginalToTrash(const QString& id);
    void revealCompressed(const QString& id);
    void openVideo(const QString& id);
    // Stops every export of the screen: the batch and each row's.
    void cancelAll();

Q_SIGNALS:
    void batchFinished();
    void singleFinished(const QString& id);
    void trashFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // VideoRowSource
    int videoCount() const override;
    const PhotoItem& videoAt(int row) const override;
    VideoRowValues rowValues(int row) const override;
    QImage thumbnailAt(int row) const override;

    void photosChanged();
    void refresh();
    void refreshHeader();
    void refreshWanted();
    void refreshFiles();
    void rowChanged(const QString& id);
    void setSelection(QSet<QString> ids);
    void rowAction(int row, const QPoint& globalPosition);
    void singleChanged(const QString& id);
    void singleEnded(const QString& id);
    void batchEnded();
    void presentBatchResults();
    void closeSheet();
    int generation() const;

    AppState& m_appState;
    Environment m_environment;
    VideoCompressionRuns* m_runs;
    bool m_ownsRuns = false;
    VideoCompressionLists m_lists;
    // The batch whose results the sheet shows (the runs may start another meanwhile).
    QList<CompressionResult> m_sheetResults;
    QPointer<ResultsSheet> m_sheet;
    bool m_trashing = false;
    bool m_libraryMode = false;

    ThumbnailRequester* m_requester;
    VideoCodecLoader* m_codecLoader;
    VideoFilePresence* m_presence;
    QStackedWidget* m_stack;
    EmptyStateView* m_empty = nullptr;
    QWidget* m_content;
    VideoCompressionHeader* m_filesHeader;
    VideoLibraryHeader* m_libraryHeader;
    VideoRowList* m_list;
};

} // namespace orvanta

#pragma once

#include "compression/compression_method.h"
#include "compression/photo_compression_result.h"
#include "model/photo_item.h"
#include "ui/compression/results_sheet.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

namespace orvanta {

class AppState;
class CompressionPhotoGrid;
class PhotoCompressionBatch;
class PhotoCompressionHeader;
class PhotoCompressionService;
class ThumbnailRequester;
class ThumbnailSource;
class TrashService;

// The photo compression screen: every image of the photo list in a grid to choose from, one
// of three methods with its setting, an estimate of what the selection saves, and a batch that
// writes the copies beside the originals (with progress and Cancel), after which the results
// sheet offers the originals of the good copies to the Trash. The batch belongs to a
// PhotoCompressionBatch: the application's goes on while another screen is shown, and this
// screen, built again, shows its progress or the results it left; a screen without one keeps
// its own, which stops with it.
class PhotoCompressionView : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        std::shared_ptr<PhotoCompressionService> service; // a new one when null
        std::shared_ptr<TrashService> trash;              // the system's Trash when null
        std::shared_ptr<ThumbnailSource> thumbnails;      // the grids' own when null
        int batchWidth = 0;                               // photos at once; 0: the core count
        // The batch, which outlives the screen; the screen's own (over `service`) when null.
        PhotoCompressionBatch* batch = nullptr;
    };

    explicit PhotoCompressionView(AppState& appState, QWidget* parent = nullptr);
    PhotoCompressionView(AppState& appState, Environment environment, QWidget* parent = nullptr);
    ~PhotoCompressionView() override;

    CompressionMethod selectedMethod() const { return m_method; }
    double quality() const { return m_quality; }
    int maxDimension() const { return m_maxDimension; }
    const QSet<QString>& selectedIDs() const { return m_selectedIDs; }
    bool isCompressing() const;
    bool showResults() const { return m_sheet != nullptr; }
    const QList<PhotoCompressionResult>& batchResults() const { return m_batchResults; }
    // What a batch would compress now, and its estimate.
    const QList<PhotoItem>& selectedCompressiblePhotos() const { return m_selectedCompressible; }
    std::int64_t estimatedSavings() const;

    PhotoCompressionBatch* batch() const { return m_batch; }
    PhotoCompressionHeader* header() const { return m_header; }
    CompressionPhotoGrid* grid() const { return m_grid; }
    ResultsSheet* sheet() const { return m_sheet; }
    ThumbnailRequester* thumbnailRequester() const { return m_requester; }

    void setSelectedMethod(CompressionMethod method);
    void setQuality(double quality);
    void setMaxDimension(int pixels);
    void togglePhoto(const QString& id);
    void selectAll();
    void clearSelection();
    void compressSelection();
    void cancelCompression();
    void moveOriginalsToTrash();

Q_SIGNALS:
    void batchFinished();
    void trashFinished();

private:
    void photosChanged();
    void selectionChanged();
    void refreshHeader();
    void batchEnded();
    void presentResults();
    void closeSheet();

    AppState& m_appState;
    Environment m_environment;
    CompressionMethod m_method = CompressionMethod::heifConversion;
    double m_quality = 0.7;
    int m_maxDimension = 4096;
    QSet<QString> m_selectedIDs;
    QList<PhotoCompressionResult> m_batchResults;
    // Derived from the photo list, kept until the photos, selection, method or quality change.
    QList<PhotoItem> m_images;
    qsizetype m_compressibleCount = 0;
    bool m_hasLibraryImages = false;
    std::int64_t m_imagesSize = 0;
    QList<PhotoItem> m_selectedCompressible;

    PhotoCompressionBatch* m_batch;
    bool m_ownsBatch = false;
    ThumbnailRequester* m_requester;
    PhotoCompressionHeader* m_header;
    CompressionPhotoGrid* m_grid;
    QPointer<ResultsSheet> m_sheet;
    bool m_trashing = false;
};

} // namespace orvanta

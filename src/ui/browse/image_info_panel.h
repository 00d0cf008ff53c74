#pragma once

#include "model/photo_item.h"
#include "platform/map/map_outlines.h"
#include "sources/image_metadata.h"
#include "ui/browse/image_info_rows.h"

#include <QDialog>
#include <QHash>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace orvanta {

class HistogramView;
class MapView;
class MetadataService;
class TextLabel;

// The sheet "Photo Information": a photo's file facts, source, dates, camera settings, RGB
// histogram, the place it was taken on a map with its name, and its status. Metadata and the
// place name are read off the GUI thread when the panel is first shown; what arrives after the
// panel closed is dropped. The panel only reads.
class ImageInfoPanel : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{420, 560};

    ImageInfoPanel(PhotoItem item, std::shared_ptr<MetadataService> metadataService,
                   QWidget* parent = nullptr,
                   std::shared_ptr<MapOutlines> outlines = MapOutlines::shared());

    // Opens a panel for `item` over `parent`'s window with a new metadata service; it deletes
    // itself when closed.
    static ImageInfoPanel* present(const PhotoItem& item, QWidget* parent);

    const PhotoItem& item() const { return m_item; }
    const std::optional<ImageMetadata>& metadata() const { return m_metadata; }
    const std::optional<QString>& placeName() const { return m_placeName; }
    // True once metadata and, where it has a position, the place name have been asked for and
    // answered.
    bool hasFinishedLoading() const { return m_finished; }
    // The photo's file was found gone: the panel says where it was, and shows no camera
    // settings or histogram of a file it cannot read.
    bool showsFileMissing() const { return m_fileMissing; }

    // The titles of the groups shown, in order, and the value of a row by its label.
    QStringList groupTitles() const;
    std::optional<QString> rowValue(const QString& label) const;
    MapView* mapView() const { return m_map; }
    HistogramView* histogramView() const { return m_histogram; }

Q_SIGNALS:
    // The photo's file is no longer there (its id).
    void fileMissing(const QString& photoID);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startLoading();
    void metadataLoaded(std::optional<ImageMetadata> metadata, bool fileGone);
    void showFileMissing();
    void placeNameLoaded(std::optional<QString> placeName);
    QWidget* rowsBox(const QList<InfoRow>& rows);
    QWidget* locationBox(double latitude, double longitude, const QString& coordinates);
    QWidget* statusBox();
    // Adds a titled group before the status group (at the end when there is none yet).
    void addGroup(const QString& title, QWidget* content);

    PhotoItem m_item;
    std::shared_ptr<MetadataService> m_metadataService;
    std::shared_ptr<MapOutlines> m_outlines;
    std::optional<ImageMetadata> m_metadata;
    std::optional<QString> m_placeName;
    bool m_started = false;
    bool m_finished = false;
    bool m_fileMissing = false;

    QVBoxLayout* m_groups = nullptr;
    QWidget* m_statusGroup = nullptr;
    QStringList m_groupTitles;
    QHash<QString, TextLabel*> m_values;
    HistogramView* m_histogram = nullptr;
    MapView* m_map = nullptr;
    TextLabel* m_placeLabel = nullptr;
};

} // namespace orvanta

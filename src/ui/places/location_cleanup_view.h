/*
 * Declares a screen that holds no scan results of its own beyond the selected place: the clusters
 * stay in AppState and the progress in LocationScan. What is on display is kept as one content
 * value, rebuilt on changes, which the accessors hand out. The widgets are raw pointers owned
 * through Qt's parent tree.
 */
#pragma once

#include "model/location_cluster.h"
#include "ui/places/location_cleanup_content.h"

#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;
class QProgressBar;

namespace orvanta {

class ActionButton;
class AppState;
class EmptyStateView;
class LocationScan;
class MapOutlines;
class MapView;
class PlaceChipList;
class PlaceDetailPanel;
class TextLabel;
class ThumbnailSource;

// The "Location Cleanup" screen: scans the photo list for places (through the application's
// LocationScan, which outlives the screen), shows them as chips and counted pins on the offline
// map, and opens a panel with a place's photos for marking.
class LocationCleanupView : public QWidget {
    Q_OBJECT
public:
    // Height and width, in metres, of the region the map is asked to show for a selected place.
    static constexpr double kRegionMetres = 2000;

    // Both references are stored and must outlive the view. Null outlines are replaced by the
    // shared ones.
    LocationCleanupView(AppState& appState, LocationScan& scan,
                        std::shared_ptr<ThumbnailSource> thumbnails = {},
                        std::shared_ptr<MapOutlines> outlines = {}, QWidget* parent = nullptr);
    ~LocationCleanupView() override;

    void scanLocations();
    // Takes a cluster directly, without checking that it is in the state's list; clicks come in by
    // id through selectByID instead.
    void selectCluster(const LocationCluster& cluster);
    void markAllInCluster(const LocationCluster& cluster);
    void openBrowser();

    // Empty until a place is first selected; after that it is replaced but not cleared.
    const std::optional<LocationCluster>& selectedCluster() const { return m_selectedCluster; }
    // The page as of the last refresh.
    LocationCleanupContent::Page page() const { return m_content.page; }
    const LocationCleanupContent& content() const { return m_content; }

    MapView* mapView() const { return m_map; }
    PlaceChipList* chipList() const { return m_chips; }
    PlaceDetailPanel* detailPanel() const { return m_panel; }

protected:
    // Watches the map area for resizes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildStartCard();
    QWidget* buildProgressCard();
    QWidget* buildResults(std::shared_ptr<ThumbnailSource> thumbnails,
                          std::shared_ptr<MapOutlines> outlines);
    void refresh();
    void clustersChanged();
    void selectByID(const QString& id);
    void placePanel();

    AppState& m_appState;
    LocationScan& m_scan;
    LocationCleanupContent m_content;
    // A copy taken at selection, not a reference into the state's list.
    std::optional<LocationCluster> m_selectedCluster;

    // Indexed by the value of LocationCleanupContent::Page.
    QStackedWidget* m_pages = nullptr;
    EmptyStateView* m_empty = nullptr;
    TextLabel* m_startText = nullptr;
    TextLabel* m_phase = nullptr;
    TextLabel* m_progressCount = nullptr;
    QProgressBar* m_bar = nullptr;
    TextLabel* m_headerCount = nullptr;
    ActionButton* m_rescan = nullptr;
    PlaceChipList* m_chips = nullptr;
    // Parent of the map and the panel, which are positioned by placePanel rather than by a layout.
    QWidget* m_mapArea = nullptr;
    MapView* m_map = nullptr;
    PlaceDetailPanel* m_panel = nullptr;
};

} // namespace orvanta

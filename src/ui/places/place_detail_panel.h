#pragma once

#include "model/location_cluster.h"

#include <QWidget>

#include <memory>

namespace orvanta {

class ActionButton;
class AppState;
class PhotoListModel;
class PhotoRowGridView;
class TextLabel;
class ThumbnailRequester;
class ThumbnailSource;

// The photos of one place over the bottom of the map: its name, "Mark All", and a grid of its
// photos whose tiles show the marks and locks AppState holds; a click flips a photo's mark.
class PlaceDetailPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 200;
    static constexpr int kTileSize = 70;

    PlaceDetailPanel(AppState& appState, std::shared_ptr<ThumbnailSource> thumbnails,
                     QWidget* parent = nullptr);

    void setCluster(const LocationCluster& cluster);

    PhotoRowGridView* grid() const { return m_grid; }
    ActionButton* markAllButton() const { return m_markAll; }
    TextLabel* nameLabel() const { return m_name; }

Q_SIGNALS:
    void markAllRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState& m_appState;
    TextLabel* m_name;
    ActionButton* m_markAll;
    PhotoListModel* m_model;
    ThumbnailRequester* m_requester;
    PhotoRowGridView* m_grid;
};

} // namespace orvanta

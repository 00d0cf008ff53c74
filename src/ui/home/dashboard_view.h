#pragma once

#include "state/source_roads.h"
#include "ui/home/dashboard_content.h"

#include <QList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QScrollArea;

namespace orvanta {

class AppState;
class DashboardSourceCard;
class DashboardStorageCard;
class DashboardToolTile;

// The home screen: the storage card, the source card and two rows of tool tiles, in a scroll
// view. It keeps nothing of its own; what it shows follows AppState, and its buttons start the
// source roads, open the tool screens or start a comparison.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    DashboardView(AppState& appState, SourceRoads roads, QWidget* parent = nullptr);

    DashboardStorageCard* storageCard() const { return m_storageCard; }
    DashboardSourceCard* sourceCard() const { return m_sourceCard; }
    QList<DashboardToolTile*> tiles() const;
    DashboardToolTile* tile(const QString& title) const;

    // The actions of the buttons; the roads return at once.
    void importFolders();
    void importPhotosLibrary();
    void restoreFolderAccess();
    void compareOrOpenDuplicates(ComparisonMode mode);
    void activateTile(const ToolTileSpec& spec);

protected:
    void showEvent(QShowEvent* event) override;

private:
    DashboardInputs inputs() const;
    void refreshSource();
    void refreshStorage();
    void rebuildTiles();

    AppState& m_appState;
    SourceRoads m_roads;
    QScrollArea* m_scroll;
    DashboardStorageCard* m_storageCard;
    DashboardSourceCard* m_sourceCard;
    QHBoxLayout* m_tileRows[2];
    QList<DashboardToolTile*> m_tiles;
    std::optional<DashboardInputs> m_shownInputs;
    std::optional<bool> m_tilesForLibrary;
    bool m_wasShown = false;
};

} // namespace orvanta

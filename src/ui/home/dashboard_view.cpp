/*
 * Builds the home screen once, then keeps it in step with AppState through signals. Source-related
 * changes go through refreshSource, which compares a snapshot of the inputs with the one last
 * shown and rebuilds the tiles only when the kind of source changes. Storage changes go through
 * refreshStorage, which refills the storage card without comparing. Clicks travel the other way:
 * the source card's actions go to the source roads, and tiles either start a comparison or switch
 * the current screen.
 */
#include "ui/home/dashboard_view.h"

#include "state/app_state.h"
#include "ui/home/dashboard_source_card.h"
#include "ui/home/dashboard_storage_card.h"
#include "ui/home/dashboard_tool_tile.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace orvanta {

DashboardView::DashboardView(AppState& appState, SourceRoads roads, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_roads(std::move(roads))
    , m_scroll(new QScrollArea(this))
    , m_storageCard(nullptr)
    , m_sourceCard(nullptr)
{
    setObjectName(QStringLiteral("dashboard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the viewport's width, so with both scroll bars off it can still only
    // need scrolling where its minimum size exceeds the viewport.
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    m_storageCard = new DashboardStorageCard(content);
    m_sourceCard = new DashboardSourceCard(content);
    column->addWidget(m_storageCard);
    column->addWidget(m_sourceCard);
    // The loop variable is a reference to the pointer, so the new layouts are stored in m_tileRows
    // itself for rebuildTiles to fill.
    for (QHBoxLayout*& row : m_tileRows) {
        row = new QHBoxLayout;
        row->setSpacing(16);
        column->addLayout(row);
    }
    // Takes up spare height, so the cards and tiles stay together at the top of a tall window.
    column->addStretch(1);
    m_scroll->setWidget(content);
    // The screen's painted background shows through (setWidget turns filling on).
    content->setAutoFillBackground(false);

    connect(m_sourceCard, &DashboardSourceCard::actionRequested, this,
            [this](SourceCardAction action) {
                switch (action) {
                case SourceCardAction::restoreFolderAccess:
                    restoreFolderAccess();
                    break;
                case SourceCardAction::importFolders:
                    importFolders();
                    break;
                case SourceCardAction::importPhotosLibrary:
                    importPhotosLibrary();
                    break;
                }
            });

    connect(&m_appState, &AppState::photosChanged, this, [this] {
        // A mark or lock changes neither the count nor the source.
        if (!m_appState.isFlagsOnlyChange())
            refreshSource();
    });
    for (auto signal :
         {&AppState::isRestoringSessionChanged, &AppState::requiresFileSourceAccessChanged})
        connect(&m_appState, signal, this, &DashboardView::refreshSource);
    for (auto signal : {&AppState::bootStorageInfoChanged, &AppState::externalVolumesChanged})
        connect(&m_appState, signal, this, &DashboardView::refreshStorage);

    // The signals report later changes only, so the first state is fetched here. This has to come
    // after the cards, the tile rows and the scroll area's widget are set up, as both calls use
    // them.
    refreshStorage();
    refreshSource();
}

DashboardInputs DashboardView::inputs() const
{
    return {.isRestoringSession = m_appState.isRestoringSession(),
            .photoCount = m_appState.photos().size(),
            .requiresFileSourceAccess = m_appState.requiresFileSourceAccess(),
            .currentSource = m_appState.currentSource()};
}

void DashboardView::refreshSource()
{
    // Several signals lead here, and one state change may raise more than one of them; equal
    // inputs end the call early. m_shownInputs starts empty and equals no inputs, so the first
    // call goes through.
    const DashboardInputs now = inputs();
    if (m_shownInputs == now)
        return;
    m_shownInputs = now;
    m_sourceCard->setContent(DashboardContent::sourceCard(now));
    const bool forLibrary = now.currentSource == PhotoSource::photosLibrary;
    // The empty optional differs from both true and false, so the first call builds the tiles
    // whatever the source. Afterwards a move between two sources that are both not the photos
    // library leaves the tiles alone.
    if (m_tilesForLibrary != forLibrary) {
        m_tilesForLibrary = forLibrary;
        rebuildTiles();
    }
}

void DashboardView::refreshStorage()
{
    // Without figures from launch, the home folder's volume with no category sizes.
    const StorageInfo boot = m_appState.bootStorageInfo().value_or(StorageInfo::forVolume());
    m_storageCard->setVolumes(boot, m_appState.externalVolumes());
}

void DashboardView::rebuildTiles()
{
    // Deleting a widget also takes it out of its layout, so the rows need no clearing. The list
    // has to be emptied too, since its pointers are now dangling.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    const auto rows = DashboardContent::toolTiles(m_appState.currentSource());
    // m_tileRows has two entries, so the index is held below 2 whatever number of rows the content
    // gives.
    for (qsizetype r = 0; r < rows.size() && r < 2; ++r) {
        for (const ToolTileSpec& spec : rows.at(r)) {
            auto* tile = new DashboardToolTile(spec, m_scroll->widget());
            connect(tile, &QAbstractButton::clicked, this,
                    [this, tile] { activateTile(tile->spec()); });
            m_tileRows[r]->addWidget(tile, 1);
            m_tiles.append(tile);
        }
    }
}

QList<DashboardToolTile*> DashboardView::tiles() const
{
    return m_tiles;
}

// Returns the first tile whose title matches exactly, or null. The pointer is good only until the
// next rebuildTiles.
DashboardToolTile* DashboardView::tile(const QString& title) const
{
    for (DashboardToolTile* tile : m_tiles)
        if (tile->spec().title == title)
            return tile;
    return nullptr;
}

void DashboardView::activateTile(const ToolTileSpec& spec)
{
    // A comparison takes precedence over a screen when a spec has both, and a spec with neither
    // does nothing. The current screen is not set again when it is already the one to open.
    if (spec.compares)
        compareOrOpenDuplicates(*spec.compares);
    else if (spec.opens && m_appState.currentScreen() != *spec.opens)
        m_appState.setCurrentScreen(*spec.opens);
}

void DashboardView::importFolders()
{
    m_roads.importFolders();
}

void DashboardView::importPhotosLibrary()
{
    m_roads.importPhotosLibrary();
}

void DashboardView::restoreFolderAccess()
{
    m_roads.restoreFolderAccess();
}

void DashboardView::compareOrOpenDuplicates(ComparisonMode mode)
{
    SourceRoads::compareOrOpenDuplicates(m_appState, mode);
}

void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The figures of the listed photos are brought up to date each time the screen appears.
    if (!m_wasShown && !event->spontaneous() && !m_appState.photos().isEmpty())
        m_appState.refreshStorageInfo();
    m_wasShown = true;
}

} // namespace orvanta

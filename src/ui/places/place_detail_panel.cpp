/*
 * Shows one place's photos in a fixed-height panel with a name, a button and a scrolling grid.
 * setCluster replaces the name and the photos together. A click on a photo goes straight to
 * AppState, while "Mark All" is only signalled and left to the receiver. The panel paints its own
 * translucent background, and the grid is made transparent to let it through.
 */
#include "ui/places/place_detail_panel.h"

#include "state/app_state.h"
#include "ui/browse/photo_list_model.h"
#include "ui/browse/photo_row_grid_view.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"
#include "ui/places/location_cleanup_content.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {

namespace {

RowGridLayout::Spec panelSpec()
{
    RowGridLayout::Spec spec;
    spec.minimumColumn = 70;
    spec.maximumColumn = 90;
    spec.columnSpacing = 4;
    spec.rowSpacing = 4;
    spec.padding = 4;
    // kTileSize equals minimumColumn, both 70, so a cell is no wider than the narrowest column
    // allowed. Keep them in step.
    spec.cellWidth = PlaceDetailPanel::kTileSize;
    return spec;
}

} // namespace

// The label, the button and the grid are created without a parent; adding them to the layouts
// installed on this panel gives them one, and with it an owner.
PlaceDetailPanel::PlaceDetailPanel(AppState& appState, std::shared_ptr<ThumbnailSource> thumbnails,
                                   QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_name(new TextLabel({}, TextStyles::font(TextStyle::headline), Theme::textPrimary()))
    , m_markAll(new ActionButton(QStringLiteral("Mark All"), ActionButton::Style::bordered))
    , m_model(new PhotoListModel(appState, PhotoListModel::OwnList{}, this))
    , m_requester(new ThumbnailRequester(
          thumbnails ? std::move(thumbnails) : MediaThumbnailSource::gridTiles(), this))
    , m_grid(new PhotoRowGridView(panelSpec()))
{
    setObjectName(QStringLiteral("placeDetailPanel"));
    setFixedHeight(kHeight);
    m_name->setObjectName(QStringLiteral("placeName"));
    m_markAll->setObjectName(QStringLiteral("markAllButton"));
    m_markAll->setControlSize(ActionButton::ControlSize::small);
    m_markAll->setTint(Theme::textSecondary());
    m_markAll->setFocusPolicy(Qt::NoFocus);

    auto* column = new QVBoxLayout(this);
    // The 1 point top margin keeps the header clear of the divider that paintEvent draws there.
    column->setContentsMargins(0, 1, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 8, 0);
    header->addWidget(m_name, 1);
    header->addWidget(m_markAll);
    column->addLayout(header);

    m_grid->setItemDelegate(new PhotoTileDelegate(appState, m_requester, m_grid));
    m_grid->setModel(m_model);
    m_grid->setThumbnailRequester(m_requester);
    // Sets the starting value; the connection below passes on later changes.
    m_grid->setFileAccessGeneration(appState.fileAccessGeneration());
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette clear = m_grid->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    m_grid->setPalette(clear);
    // The grid takes all the height the header leaves of kHeight.
    column->addWidget(m_grid, 1);

    connect(m_markAll, &QAbstractButton::clicked, this, &PlaceDetailPanel::markAllRequested);
    connect(m_grid, &PhotoRowGridView::photoClicked, &m_appState, &AppState::toggleMark);
    connect(&m_appState, &AppState::fileAccessGenerationChanged, this,
            [this] { m_grid->setFileAccessGeneration(m_appState.fileAccessGeneration()); });
}

// The cluster itself is not kept, so a changed cluster has to be passed in again to be seen.
void PlaceDetailPanel::setCluster(const LocationCluster& cluster)
{
    m_name->setText(LocationCleanupContent::placeNameText(cluster));
    m_model->setPhotos(cluster.photos);
}

void PlaceDetailPanel::paintEvent(QPaintEvent*)
{
    // A thin material over the map, with a divider along the top.
    QPainter p(this);
    p.fillRect(rect(), rgb(0.11, 0.12, 0.14, 0.92));
    p.fillRect(QRect(0, 0, width(), 1), white(0.12));
}

} // namespace orvanta

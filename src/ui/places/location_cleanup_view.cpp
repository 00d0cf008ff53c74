/*
 * Runs the location screen as a stack of four pages driven by two sources, the application state
 * and the scan. Their signals lead to refresh, which gathers the inputs, lets
 * LocationCleanupContent decide on texts and page, and copies the result into the widgets. A new
 * cluster list goes through clustersChanged first, which feeds the chips and the map. Clicks on a
 * chip or a pin meet in selectByID, and selectCluster then moves the map and opens the detail
 * panel over its lower edge.
 */
#include "ui/places/location_cleanup_view.h"

#include "places/location_scan.h"
#include "platform/map/map_outlines.h"
#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/activity_spinner.h"
#include "ui/kit/divider.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/glass_card.h"
#include "ui/kit/map_view.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/places/place_chip_list.h"
#include "ui/places/place_detail_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvanta {

namespace {

using Page = LocationCleanupContent::Page;

QColor pinColor()
{
    return rgb(0.92, 0.92, 0.92);
}

// A card of at most 460 points, centred in the page.
QWidget* centredCard(QWidget* content, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* card = new GlassCard({20, 36}, page);
    card->setMaximumWidth(460);
    card->contentLayout()->addWidget(content);
    auto* outer = new QVBoxLayout(page);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return page;
}

} // namespace

// Builds the four pages up front, then connects the signals, then fills the widgets once by hand.
// The state and the scan are kept as references, so both must outlive the view.
LocationCleanupView::LocationCleanupView(AppState& appState, LocationScan& scan,
                                         std::shared_ptr<ThumbnailSource> thumbnails,
                                         std::shared_ptr<MapOutlines> outlines, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_scan(scan)
{
    setObjectName(QStringLiteral("locationCleanup"));
    m_pages = new QStackedWidget(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pages);

    m_empty = new EmptyStateView(QStringLiteral("map"), QStringLiteral("No Photos Loaded"),
                                 QStringLiteral("Add photos from your library or a folder first."),
                                 QStringLiteral("Open Browser"), [this] { openBrowser(); });
    // The pages go in by the order of the Page enum, 0 to 3, because refresh uses the enum value
    // as the stack index. insertWidget appends when the index is past the end, so adding them in
    // another order would shift the numbers.
    m_pages->insertWidget(int(Page::noPhotos), m_empty);
    m_pages->insertWidget(int(Page::progress), buildProgressCard());
    // Without outlines from the caller the map gets the shared ones. Both pointers are moved on
    // and must not be used below this call.
    m_pages->insertWidget(int(Page::results),
                          buildResults(std::move(thumbnails),
                                       outlines ? std::move(outlines) : MapOutlines::shared()));
    m_pages->insertWidget(int(Page::start), buildStartCard());

    // A change of flags alone leaves the photo count as it was, and the count is what refresh
    // reads from the list, so that case is skipped.
    connect(&m_appState, &AppState::photosChanged, this, [this] {
        if (!m_appState.isFlagsOnlyChange())
            refresh();
    });
    connect(&m_appState, &AppState::locationClustersChanged, this,
            &LocationCleanupView::clustersChanged);
    // The four signals share one signature, which lets a single loop connect them. Each one causes
    // a full refresh, so a scan that reports its progress often runs refresh just as often.
    for (auto signal : {&LocationScan::isLoadingChanged, &LocationScan::loadingPhaseChanged,
                        &LocationScan::loadingProcessedChanged, &LocationScan::loadingTotalChanged})
        connect(&m_scan, signal, this, &LocationCleanupView::refresh);
    // Signals report later changes only, so clusters already in the state are picked up here. It
    // has to come after the pages are built, since it writes to widgets on several of them.
    clustersChanged();
}

LocationCleanupView::~LocationCleanupView() = default;

// Builds the page offered when there are photos but no clusters. m_startText stays empty here;
// refresh fills in the number of photos.
QWidget* LocationCleanupView::buildStartCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new SymbolView(QStringLiteral("map"), 48, Theme::textSecondary()), 0,
                      Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("Location Cleanup"),
                                    TextStyles::font(TextStyle::title2, QFont::DemiBold),
                                    Theme::textPrimary()),
                      0, Qt::AlignHCenter);
    m_startText = new TextLabel({}, TextStyles::font(TextStyle::body), Theme::textSecondary());
    m_startText->setObjectName(QStringLiteral("startText"));
    m_startText->setWordWrap(true);
    m_startText->setAlignment(Qt::AlignHCenter);
    // A fixed width gives the wrapped text a definite line length, from which its height follows.
    m_startText->setFixedWidth(340);
    column->addWidget(m_startText, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    auto* scan =
        new ActionButton(QStringLiteral("Scan Locations"), ActionButton::Style::borderedProminent,
                         ActionButton::ControlSize::large);
    scan->setObjectName(QStringLiteral("scanButton"));
    // Without a focus policy the button takes neither clicks nor Tab as a reason to move the
    // keyboard focus. The Cancel and Rescan buttons are set up the same way.
    scan->setFocusPolicy(Qt::NoFocus);
    scan->setTint(Theme::accentColor(Screen::locationCleanup));
    connect(scan, &QAbstractButton::clicked, this, &LocationCleanupView::scanLocations);
    column->addWidget(scan, 0, Qt::AlignHCenter);
    return centredCard(content, this);
}

// Builds the page shown while a scan runs. The spinner is there throughout, while refresh hides
// the bar as long as the total is unknown.
QWidget* LocationCleanupView::buildProgressCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(new ActivitySpinner({}, 32), 0, Qt::AlignHCenter);
    m_phase = new TextLabel({}, TextStyles::font(TextStyle::headline), Theme::textPrimary());
    m_phase->setObjectName(QStringLiteral("phaseText"));
    column->addWidget(m_phase, 0, Qt::AlignHCenter);
    auto* counts = new QVBoxLayout;
    counts->setSpacing(8);
    m_progressCount =
        new TextLabel({}, TextStyles::font(TextStyle::subheadline), Theme::textSecondary());
    m_progressCount->setObjectName(QStringLiteral("progressCount"));
    counts->addWidget(m_progressCount, 0, Qt::AlignHCenter);
    m_bar = new QProgressBar;
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(300);
    m_bar->setFixedHeight(6);
    counts->addWidget(m_bar, 0, Qt::AlignHCenter);
    column->addLayout(counts);
    auto* cancel = new ActionButton(QStringLiteral("Cancel"), ActionButton::Style::bordered);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setTint(Theme::textSecondary());
    // Goes straight to the scan and changes no page here: the view leaves the progress page when
    // the scan's own signals bring on a refresh that finds it no longer loading.
    connect(cancel, &QAbstractButton::clicked, &m_scan, &LocationScan::cancel);
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    return centredCard(content, this);
}

// Builds the results page from top to bottom: header with count and Rescan, the row of chips, a
// divider, and the map area, which takes the remaining height. The thumbnails go on to the detail
// panel and the outlines to the map.
QWidget* LocationCleanupView::buildResults(std::shared_ptr<ThumbnailSource> thumbnails,
                                           std::shared_ptr<MapOutlines> outlines)
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 10, 16, 10);
    header->setSpacing(8);
    header->addWidget(new SymbolView(QStringLiteral("map"), 20, pinColor()));
    header->addWidget(new TextLabel(QStringLiteral("Location Cleanup"),
                                    TextStyles::font(TextStyle::title2, QFont::DemiBold),
                                    Theme::textPrimary()));
    m_headerCount = new TextLabel({}, TextStyles::font(TextStyle::body), Theme::textSecondary());
    m_headerCount->setObjectName(QStringLiteral("headerCount"));
    header->addWidget(m_headerCount);
    header->addStretch(1);
    m_rescan = new ActionButton(QStringLiteral("Rescan"), ActionButton::Style::bordered);
    m_rescan->setObjectName(QStringLiteral("rescanButton"));
    m_rescan->setFocusPolicy(Qt::NoFocus);
    m_rescan->setSymbol(QStringLiteral("arrow.clockwise"));
    m_rescan->setTint(Theme::textSecondary());
    connect(m_rescan, &QAbstractButton::clicked, this, &LocationCleanupView::scanLocations);
    header->addWidget(m_rescan);
    column->addLayout(header);

    m_chips = new PlaceChipList(page);
    m_chips->setObjectName(QStringLiteral("placeChips"));
    auto* chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(12, 0, 12, 8);
    chipRow->addWidget(m_chips);
    column->addLayout(chipRow);
    connect(m_chips, &PlaceChipList::placeClicked, this, &LocationCleanupView::selectByID);
    column->addWidget(new Divider(page));

    // The map and the panel overlap, so this area has no layout. placePanel sets both geometries
    // by hand, and a further child put in here would need the same treatment.
    m_mapArea = new QWidget(page);
    m_map = new MapView(m_mapArea, std::move(outlines));
    m_map->setPinStyle(MapPinStyle::counted());
    m_map->setShowsControls(true);
    connect(m_map, &MapView::pinClicked, this, &LocationCleanupView::selectByID);
    m_panel = new PlaceDetailPanel(m_appState, std::move(thumbnails), m_mapArea);
    m_panel->hide();
    // The panel does not say which place it means; the view uses the one last selected and does
    // nothing when there is none.
    connect(m_panel, &PlaceDetailPanel::markAllRequested, this, [this] {
        if (m_selectedCluster)
            markAllInCluster(*m_selectedCluster);
    });
    // Lets the view learn of size changes of the area, which stand in for the missing layout.
    m_mapArea->installEventFilter(this);
    column->addWidget(m_mapArea, 1);
    return page;
}

// Acts on a resize of the map area and still passes the event on, so the area handles it as usual.
bool LocationCleanupView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mapArea && event->type() == QEvent::Resize)
        placePanel();
    return QWidget::eventFilter(watched, event);
}

// Gives the map the whole area and lays the panel along the bottom at full width. If the area is
// shorter than the panel, y turns negative: the lower edges still meet and the top of the panel is
// cut off. The panel is placed even while hidden.
void LocationCleanupView::placePanel()
{
    const QRect area = m_mapArea->rect();
    m_map->setGeometry(area);
    m_panel->setGeometry(0, area.height() - PlaceDetailPanel::kHeight, area.width(),
                         PlaceDetailPanel::kHeight);
}

// Rebuilds the content from scratch and writes it to the widgets of each page, the hidden ones
// included. It keeps no record of what changed, so it may be called at any time after construction
// and repeated calls give the same result.
void LocationCleanupView::refresh()
{
    LocationCleanupContent::Inputs in;
    in.photoCount = m_appState.photos().size();
    in.isLoading = m_scan.isLoading();
    in.loadingPhase = m_scan.loadingPhase();
    in.loadingProcessed = m_scan.loadingProcessed();
    in.loadingTotal = m_scan.loadingTotal();
    // The pointer into the state's list is used during make only; the content that is kept holds
    // finished texts and numbers.
    in.clusters = &m_appState.locationClusters();
    m_content = LocationCleanupContent::make(in);

    m_startText->setText(m_content.startText);
    m_phase->setText(m_content.phaseText);
    m_progressCount->setText(m_content.progressCountText);
    m_bar->setVisible(m_content.determinate);
    m_bar->setRange(0, m_content.progressMaximum);
    m_bar->setValue(m_content.progressValue);
    m_headerCount->setText(m_content.headerCountText);
    m_rescan->setEnabled(!m_scan.isLoading());
    // Relies on the stack holding its pages in enum order, as the constructor inserts them.
    m_pages->setCurrentIndex(int(m_content.page));
}

// Passes a new cluster list to the chips and the map, then refreshes, because the header count and
// the choice between start and results page depend on it too.
void LocationCleanupView::clustersChanged()
{
    const LocationClusterList& clusters = m_appState.locationClusters();
    m_chips->chips()->setClusters(clusters);
    m_chips->chips()->setSelectedID(m_selectedCluster ? m_selectedCluster->id : QString());
    // A rescan keeps the camera where the user left it.
    if (!m_map->pins().isEmpty())
        m_map->holdCamera();
    // On the first list the map has no pins yet, so the camera was not held above; from then on it
    // is held before the pins are replaced.
    m_map->setPins(LocationCleanupContent::pins(clusters));
    refresh();
}

void LocationCleanupView::scanLocations()
{
    m_scan.scanLocations();
}

// Finds the cluster in the current list by its id and selects the first match. An id that is no
// longer in the list is ignored, leaving the selection as it was.
void LocationCleanupView::selectByID(const QString& id)
{
    for (const LocationCluster& cluster : m_appState.locationClusters())
        if (cluster.id == id) {
            // The reference points into the state's list, so the loop ends right after the call
            // instead of going on over a list that may have changed.
            selectCluster(cluster);
            return;
        }
}

// Selects a place: remembers it, highlights its chip, moves the map there and opens the panel.
// Calling it for another place while the panel is open swaps the panel's content.
void LocationCleanupView::selectCluster(const LocationCluster& cluster)
{
    // Stored as a copy, so the selection does not hang on the state's list, which a rescan can
    // replace.
    m_selectedCluster = cluster;
    m_chips->chips()->setSelectedID(cluster.id);
    m_map->setRegion(cluster.coordinate.latitude, cluster.coordinate.longitude, kRegionMetres,
                     kRegionMetres);
    m_panel->setCluster(cluster);
    // Places the panel before it is shown, so it appears at its final position.
    placePanel();
    // Reports the strip the panel covers, since the map itself still reaches down behind it.
    m_map->setBottomInset(PlaceDetailPanel::kHeight);
    m_panel->show();
    // The map and the panel are siblings in the same area, so the panel has to be on top to be
    // seen and clicked.
    m_panel->raise();
}

void LocationCleanupView::markAllInCluster(const LocationCluster& cluster)
{
    for (const PhotoItem& photo : cluster.photos)
        if (!photo.isLocked)
            m_appState.toggleMark(photo.id);
}

void LocationCleanupView::openBrowser()
{
    m_appState.setCurrentScreen(Screen::browser);
}

} // namespace orvanta

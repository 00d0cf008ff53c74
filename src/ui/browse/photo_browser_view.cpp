/*
 * Builds the browsing screen and ties it to AppState, which holds the photos, marks, selection and
 * view mode; the filter text and the tile size live in the screen itself. The list model feeds the
 * filter proxy, and the proxy feeds whichever of the grid and the table is on show. User input
 * goes to AppState or to the two setters, and the change signals bring the result back to the bar,
 * the pages and both selections. The constructor ends by copying the current state once, since
 * signals report only later changes.
 */
#include "ui/browse/photo_browser_view.h"

#include "state/app_commands.h"

#include "common/plural.h"
#include "sources/file_importer.h"
#include "sources/photo_library_service.h"
#include "state/app_state.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/browse/missing_photos_banner.h"
#include "ui/browse/photo_browser_bar.h"
#include "ui/browse/photo_detail_view.h"
#include "ui/browse/photo_filter_proxy.h"
#include "ui/browse/photo_list_model.h"
#include "ui/browse/photo_table_view.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/symbols.h"
#include "ui/kit/theme.h"

#include <QAction>
#include <QFrame>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// The values double as page indices of the stack, so the constructor has to insert the pages in
// this order.
enum Page { emptyPage, gridPage, tablePage };

QString emptySubtitle()
{
    return QStringLiteral("Add photos from folders (%1) or your Photos Library to begin.")
        .arg(QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText));
}

// The tables and grids show the screen's background through them.
void seeThrough(QAbstractScrollArea* area)
{
    // The palette is copied, changed and set back, because palette() gives read-only access.
    QPalette palette = area->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    area->setPalette(palette);
    area->viewport()->setAutoFillBackground(false);
}

} // namespace

// Members are initialized in the order the header declares them: the requesters read m_services,
// as the parameter has been moved from by then, and the tile delegate needs the requester and the
// grid to exist.
PhotoBrowserView::PhotoBrowserView(AppState& appState, PhotoBrowserServices services,
                                   QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_services(std::move(services))
    , m_model(new PhotoListModel(appState, this))
    , m_filtered(new PhotoFilterProxy(this))
    , m_tileRequester(new ThumbnailRequester(
          m_services.tileThumbnails ? m_services.tileThumbnails : MediaThumbnailSource::gridTiles(),
          m_services.thumbnailEnvironment, this))
    , m_rowRequester(new ThumbnailRequester(
          m_services.rowThumbnails ? m_services.rowThumbnails : MediaThumbnailSource::listRows(),
          m_services.thumbnailEnvironment, this))
    , m_bar(new PhotoBrowserBar(this))
    , m_content(new QStackedWidget(this))
    , m_emptyState(new EmptyStateView(
          QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("No Photos"), emptySubtitle(),
          QStringLiteral("Add from Folder"), [this] { importFolders(); },
          QStringLiteral("Add from Photos Library"), [this] { loadPhotosLibrary(); }))
    , m_grid(new MasonryPhotoView)
    , m_tileDelegate(new PhotoTileDelegate(appState, m_tileRequester, m_grid))
    , m_table(new PhotoTableView(appState))
{
    setObjectName(QStringLiteral("photoBrowser"));
    m_filtered->setSourceModel(m_model);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::NoFrame);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, white(0.1));
    divider->setPalette(line);
    column->addWidget(divider);
    column->addWidget(new MissingPhotosBanner(m_appState, this));
    column->addWidget(m_content, 1);

    m_grid->setItemDelegate(m_tileDelegate);
    // The setter of this class would return early here, since m_gridSize already holds the default
    // of 120, so the grid and the bar get their starting value directly.
    m_grid->setGridSize(m_gridSize);
    m_grid->setThumbnailRequester(m_tileRequester);
    seeThrough(m_grid);
    m_table->setThumbnailRequester(m_rowRequester);
    seeThrough(m_table);
    // The pages were made without a parent; inserting them hands them to the stack, which then
    // owns them.
    m_content->insertWidget(emptyPage, m_emptyState);
    m_content->insertWidget(gridPage, m_grid);
    m_content->insertWidget(tablePage, m_table);
    m_bar->setGridSize(m_gridSize);

    connect(m_bar, &PhotoBrowserBar::gridSizeChosen, this, &PhotoBrowserView::setGridSize);
    connect(m_bar, &PhotoBrowserBar::addFolderClicked, this, &PhotoBrowserView::importFolders);
    connect(m_bar, &PhotoBrowserBar::clearClicked, this, &PhotoBrowserView::askToClear);
    // The switch only writes the mode into AppState. The page changes when browserViewModeChanged
    // comes back to refreshContent(), so a change made elsewhere takes the same path.
    connect(m_bar, &PhotoBrowserBar::viewModeChosen, &m_appState, &AppState::setBrowserViewMode);

    connect(m_grid, &MasonryPhotoView::photoClicked, this, &PhotoBrowserView::clicked);
    connect(m_grid, &MasonryPhotoView::photoDoubleClicked, &m_appState, &AppState::toggleMark);
    connect(m_grid, &MasonryPhotoView::photoContextMenuRequested, this,
            &PhotoBrowserView::showPhotoMenu);
    connect(m_grid, &MasonryPhotoView::previewRequested, this, &PhotoBrowserView::previewRequested);
    connect(m_table, &PhotoTableView::photoContextMenuRequested, this,
            &PhotoBrowserView::showPhotoMenu);
    // The grid opens the viewer from its tiles by itself; the table's thumbnails open it here.
    connect(m_table, &PhotoTableView::previewRequested, this, [this](const QString& id) {
        // Listeners hear of the preview before the viewer is created.
        Q_EMIT previewRequested(id);
        PhotoDetailView::openViewer(m_appState, id, this);
    });
    connect(m_table, &PhotoTableView::selectionEdited, this,
            [this](const QSet<QString>& added, const QSet<QString>& removed) {
                // The edit is applied to the whole selection instead of replacing it, so ids in
                // neither set stay selected. With {a, b} selected, removing a and adding c gives
                // {b, c}; an id in both sets ends up selected, because the union comes last.
                QSet<QString> ids = m_appState.selectedPhotoIDs();
                ids.subtract(removed);
                ids.unite(added);
                m_appState.setSelectedPhotoIDs(std::move(ids));
            });

    // The shown count follows the filter; the marked figures follow the marks.
    connect(m_filtered, &QAbstractItemModel::modelReset, this, &PhotoBrowserView::refreshBar);
    connect(m_filtered, &QAbstractItemModel::rowsInserted, this, &PhotoBrowserView::refreshBar);
    connect(m_filtered, &QAbstractItemModel::rowsRemoved, this, &PhotoBrowserView::refreshBar);
    // Such a list works only for signals with the same signature; one with other parameters needs
    // its own connect().
    for (auto signal : {&AppState::photosChanged, &AppState::groupsChanged})
        connect(&m_appState, signal, this, &PhotoBrowserView::refreshBar);
    // The photos matter here too, because the first one to arrive or the last one to go switches
    // between the empty page and a view.
    for (auto signal : {&AppState::photosChanged, &AppState::browserViewModeChanged})
        connect(&m_appState, signal, this, &PhotoBrowserView::refreshContent);
    // The hidden view is told as well, so it already has the current ids when the mode changes.
    connect(&m_appState, &AppState::selectedPhotoIDsChanged, this, [this] {
        m_grid->setSelectedIDs(m_appState.selectedPhotoIDs());
        m_table->setSelectedIDs(m_appState.selectedPhotoIDs());
    });
    connect(&m_appState, &AppState::fileAccessGenerationChanged, this, [this] {
        m_grid->setFileAccessGeneration(m_appState.fileAccessGeneration());
        m_table->setFileAccessGeneration(m_appState.fileAccessGeneration());
    });

    m_grid->setSelectedIDs(m_appState.selectedPhotoIDs());
    m_table->setSelectedIDs(m_appState.selectedPhotoIDs());
    m_grid->setFileAccessGeneration(m_appState.fileAccessGeneration());
    m_table->setFileAccessGeneration(m_appState.fileAccessGeneration());
    refreshBar();
    refreshContent();
}

PhotoBrowserView::~PhotoBrowserView() = default;

// The early return ends the round trip between a field and this property: typing calls this, the
// signal goes back to the field, and nothing changes a second time. The proxy is updated before
// the signal, so listeners already see the filtered rows.
void PhotoBrowserView::setFilterText(const QString& text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    m_filtered->setFilterText(text);
    Q_EMIT filterTextChanged(m_filterText);
}

// m_gridSize is stored before the bar is told, so if the bar reports the same value back, the
// comparison stops it.
void PhotoBrowserView::setGridSize(double points)
{
    if (points == m_gridSize)
        return;
    m_gridSize = points;
    m_grid->setGridSize(points);
    m_bar->setGridSize(points);
    Q_EMIT gridSizeChanged(points);
}

QLineEdit* PhotoBrowserView::createFilterField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("photoFilterField"));
    field->setPlaceholderText(QStringLiteral("Filter by filename…"));
    field->setClearButtonEnabled(true);
    field->addAction(Symbols::icon(u"magnifyingglass", Theme::textSecondary(), 14),
                     QLineEdit::LeadingPosition);
    // Set before the connections below, so the starting text is not sent back as an edit.
    field->setText(m_filterText);
    connect(field, &QLineEdit::textChanged, this, &PhotoBrowserView::setFilterText);
    // The field is the context object, so this connection ends when its owner deletes it.
    connect(this, &PhotoBrowserView::filterTextChanged, field, [field](const QString& text) {
        // setText() moves the cursor to the end; skipping it for equal text keeps the cursor in
        // place while the user types in the middle.
        if (field->text() != text)
            field->setText(text);
    });
    return field;
}

// The first figure counts the rows the filter leaves, the other two come from AppState and ignore
// it. With 3 marked photos and a filter that leaves 2 rows, the bar gets 2 and 3.
void PhotoBrowserView::refreshBar()
{
    m_bar->setInputs(
        {m_filtered->rowCount(), m_appState.markedCount(), m_appState.markedPhotosTotalSize()});
}

void PhotoBrowserView::refreshContent()
{
    m_bar->setViewMode(m_appState.browserViewMode());
    // Emptiness is judged by AppState and goes before the mode. A filter that matches nothing
    // therefore keeps the grid or table on show, not the empty page with its import buttons.
    Page page = gridPage;
    if (m_appState.photos().isEmpty())
        page = emptyPage;
    else if (m_appState.browserViewMode() == BrowserViewMode::list)
        page = tablePage;
    if (m_content->currentIndex() != page)
        m_content->setCurrentIndex(page);
    // Only the shown view follows the photos: a keystroke of the filter lays out one view.
    QAbstractItemModel* gridModel = page == gridPage ? m_filtered : nullptr;
    QAbstractItemModel* tableModel = page == tablePage ? m_filtered : nullptr;
    // Setting a model resets a view, so it is done only on a real change and not on each
    // photosChanged. Going from grid to table gives the grid nullptr and the table the proxy; on
    // the empty page both have nullptr.
    if (m_grid->model() != gridModel)
        m_grid->setModel(gridModel);
    if (m_table->model() != tableModel)
        m_table->setModel(tableModel);
}

// With {a, b} selected, a plain click on c gives {c}, Ctrl+click on c gives {a, b, c} and
// Ctrl+click on b gives {a}. Other modifiers without Ctrl count as a plain click.
QSet<QString> PhotoBrowserView::selectionAfterClick(const QSet<QString>& current, const QString& id,
                                                    Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::ControlModifier))
        return {id};
    QSet<QString> selection = current;
    if (!selection.remove(id))
        selection.insert(id);
    return selection;
}

// The views are not touched here; they get the new selection through selectedPhotoIDsChanged.
void PhotoBrowserView::clicked(const QString& id, Qt::KeyboardModifiers modifiers)
{
    m_appState.setSelectedPhotoIDs(
        selectionAfterClick(m_appState.selectedPhotoIDs(), id, modifiers));
}

QuestionRequest PhotoBrowserView::clearQuestion(qsizetype count)
{
    // The same question the menu asks, so both keep Cancel as the answer to Return.
    return AppCommands::clearQuestion(count);
}

void PhotoBrowserView::askToClear()
{
    // Every photo counts, not only the ones the filter shows.
    QPointer<AppState> state = &m_appState;
    // The answer arrives through a callback, so AppState is held by a QPointer that turns null if
    // it is destroyed first. Any answer but 0 leaves the list alone.
    DialogService::instance().ask(clearQuestion(m_appState.photos().size()), [state](int answer) {
        if (answer == 0 && state)
            state->clearPhotoList();
    });
}

void PhotoBrowserView::importFolders()
{
    QPointer<AppState> state = &m_appState;
    // The callback captures copies and not this view, so a choice made after the screen has gone
    // can still be imported as long as AppState lives.
    const ImportRoadOptions options = m_services.importOptions;
    FileImporter::chooseFolders(
        QStringLiteral("Import Photos"), QStringLiteral("Select folders containing photos to scan"),
        QStringLiteral("Import"), [state, options](std::optional<QList<QUrl>> folders) {
            if (!state || !folders || folders->isEmpty())
                return;
            ImportRoad::importFolders(*state, *folders, options);
        });
}

// Without a factory a null service is passed on, and the import road is left to pick the default.
void PhotoBrowserView::loadPhotosLibrary()
{
    std::shared_ptr<PhotoLibraryService> service;
    if (m_services.libraryService)
        service = m_services.libraryService();
    ImportRoad::importPhotosLibrary(m_appState, std::move(service), m_services.importOptions);
}

void PhotoBrowserView::perform(PhotoMenu::Action action, const QString& id)
{
    PhotoMenu::perform(m_appState, action, id);
}

// With no parent given, this view owns the menu.
QMenu* PhotoBrowserView::photoMenu(const QString& id, QWidget* parent)
{
    return PhotoMenu::build(m_appState, id, parent ? parent : this);
}

void PhotoBrowserView::showPhotoMenu(const QString& id, const QPoint& globalPosition)
{
    // A null menu is skipped. popup() returns at once, so the menu has to outlive this call, which
    // its parent sees to.
    if (QMenu* menu = photoMenu(id))
        menu->popup(globalPosition);
}

} // namespace orvanta

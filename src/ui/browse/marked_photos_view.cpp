/*
 * Shows the marked photos in a grid with a storage bar, or an empty state when there are none.
 * AppState holds the marks: clicks and menu actions change it, and its signals lead back to a
 * refresh that recomputes the content and pushes it into the widgets. The button handlers and the
 * photo menu read that stored content, so they act on what was last shown. Moving to the Trash is
 * handed to trash_run, which also reports whether a move is running.
 */
#include "ui/browse/marked_photos_view.h"

#include "state/app_state.h"
#include "state/mark_questions.h"
#include "ui/browse/photo_list_model.h"
#include "ui/browse/photo_row_grid_view.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/trash_run.h"
#include "ui/kit/action_button.h"
#include "ui/kit/desktop_launch.h"
#include "ui/kit/divider.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/storage_bar.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/kit/trash_confirmation_alert.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// Used both as insertion positions and as current indexes of the stacked widget, so the pages must
// be inserted in this order.
enum Page { gridPage, emptyPage };

RowGridLayout::Spec gridSpec()
{
    RowGridLayout::Spec spec;
    spec.minimumColumn = 100;
    spec.maximumColumn = 140;
    spec.rowSpacing = 6;
    spec.padding = 8;
    spec.cellWidth = MarkedPhotosView::kTileSize;
    return spec;
}

// Adds up the sizes of the whole photo list on each call, because the bar compares the marked
// bytes with everything listed, not just with the marked photos.
MarkedPhotosContent::Inputs inputsOf(const AppState& appState)
{
    MarkedPhotosContent::Inputs in;
    in.marked = appState.markedPhotos();
    in.markedSize = appState.markedPhotosTotalSize();
    for (const PhotoItem& photo : appState.photos())
        in.listSize += photo.fileSize;
    in.isTrashing = trash_run::isRunning(appState);
    return in;
}

} // namespace

// Some initialisers read members set before them: m_requester reads m_services, since the
// parameter has been moved from by then, and m_delegate reads m_requester and m_grid. C++
// initialises in the order of declaration, so the class must declare them in that order. Widgets
// created here without a parent get one when a layout or the stacked widget takes them.
MarkedPhotosView::MarkedPhotosView(AppState& appState, MarkedPhotosServices services,
                                   QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_services(std::move(services))
    , m_model(new PhotoListModel(appState, PhotoListModel::OwnList{}, this))
    , m_requester(new ThumbnailRequester(
          m_services.tileThumbnails ? m_services.tileThumbnails : MediaThumbnailSource::gridTiles(),
          m_services.thumbnailEnvironment, this))
    , m_countLabel(new TextLabel({}, TextStyles::font(TextStyle::headline), Theme::textPrimary()))
    , m_sizeLabel(
          new TextLabel({}, TextStyles::font(TextStyle::subheadline), Theme::textSecondary()))
    , m_unmarkAll(
          new ActionButton(QStringLiteral("Unmark All"), ActionButton::Style::borderedProminent))
    , m_moveToTrash(
          new ActionButton(QStringLiteral("Move to Trash"), ActionButton::Style::borderedProminent))
    , m_pages(new QStackedWidget(this))
    , m_grid(new PhotoRowGridView(gridSpec()))
    , m_delegate(new PhotoTileDelegate(appState, m_requester, m_grid))
    , m_storageBar(new StorageBar({}, 1, 12))
    , m_emptyState(new EmptyStateView(
          QStringLiteral("checkmark.circle"), QStringLiteral("No Marked Photos"),
          QStringLiteral("Photos you mark for deletion will appear here. Run a comparison or use "
                         "Smart Cleanup to find photos to remove.")))
    , m_confirmation(new TrashConfirmationAlert(this))
{
    setObjectName(QStringLiteral("markedPhotos"));
    m_countLabel->setObjectName(QStringLiteral("markedCount"));
    m_sizeLabel->setObjectName(QStringLiteral("markedSize"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(new SymbolView(QStringLiteral("trash"), 17, Theme::systemRed(), header));
    row->addWidget(m_countLabel);
    row->addWidget(m_sizeLabel);
    row->addStretch(1);
    // Clicking a button then leaves the keyboard focus where it was, for instance in the grid.
    for (ActionButton* button : {m_unmarkAll, m_moveToTrash})
        button->setFocusPolicy(Qt::NoFocus);
    m_unmarkAll->setTint(white(0.15));
    m_unmarkAll->setObjectName(QStringLiteral("unmarkAllButton"));
    m_moveToTrash->setTint(MarkedPhotosContent::markedColor());
    m_moveToTrash->setObjectName(QStringLiteral("moveToTrashButton"));
    row->addWidget(m_unmarkAll);
    row->addWidget(m_moveToTrash);
    column->addWidget(header);
    column->addWidget(new Divider(this));
    column->addWidget(m_pages, 1);

    auto* gridPageWidget = new QWidget;
    auto* gridColumn = new QVBoxLayout(gridPageWidget);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setModel(m_model);
    m_grid->showOnScreen(m_requester, m_appState.fileAccessGeneration());
    gridColumn->addWidget(m_grid, 1);
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(12, 12, 12, 12);
    barRow->addWidget(m_storageBar);
    gridColumn->addLayout(barRow);
    m_pages->insertWidget(gridPage, gridPageWidget);
    m_pages->insertWidget(emptyPage, m_emptyState);

    connect(m_unmarkAll, &QAbstractButton::clicked, this, &MarkedPhotosView::unmarkAll);
    connect(m_moveToTrash, &QAbstractButton::clicked, this, &MarkedPhotosView::askToMoveToTrash);
    connect(m_grid, &PhotoRowGridView::photoClicked, &m_appState, &AppState::toggleMark);
    connect(m_grid, &PhotoRowGridView::photoContextMenuRequested, this,
            &MarkedPhotosView::showPhotoMenu);
    connect(m_grid, &PhotoRowGridView::previewRequested, this, &MarkedPhotosView::previewRequested);
    // Either signal can change what is marked or listed, so both rebuild the content in full; a
    // click in the grid does not touch the view directly.
    for (auto signal : {&AppState::photosChanged, &AppState::groupsChanged})
        connect(&m_appState, signal, this, &MarkedPhotosView::refresh);
    // The buttons depend on whether a move is running, so its start and end need a refresh as
    // well.
    trash_run::onRunningChanged(m_appState, this, [this] { refresh(); });
    connect(&m_appState, &AppState::fileAccessGenerationChanged, this,
            [this] { m_grid->setFileAccessGeneration(m_appState.fileAccessGeneration()); });
    // Fills the labels, grid and page for the first time, once the widgets exist and the signals
    // are connected.
    refresh();
}

MarkedPhotosView::~MarkedPhotosView() = default;

// Replaces m_content first and then updates each widget from it, so that the labels, buttons, bar,
// grid and page all describe the same moment.
void MarkedPhotosView::refresh()
{
    m_content = MarkedPhotosContent::make(inputsOf(m_appState));
    m_countLabel->setText(m_content.countText);
    m_sizeLabel->setText(m_content.sizeText);
    m_unmarkAll->setEnabled(m_content.canUnmarkAll);
    m_moveToTrash->setEnabled(m_content.canMoveToTrash);
    m_storageBar->setSegments(m_content.segments, m_content.barTotal);
    m_model->setPhotos(m_content.photos);
    m_pages->setCurrentIndex(m_content.showsEmptyState ? emptyPage : gridPage);
}

void MarkedPhotosView::unmarkAll()
{
    if (!m_content.canUnmarkAll)
        return;
    // Asked first, as the menu's Unmark All asks: the marks are work the user did.
    QPointer<AppState> state(&m_appState);
    const qsizetype marked = m_appState.markedCount();
    // The callback holds a guarded pointer to AppState and not the view, so it can run after the
    // view is gone, and does nothing if AppState is gone too.
    markQuestions::askThen(
        marked, markQuestions::clearAllMarks(marked, QStringLiteral("Unmark All")), [state] {
            if (state)
                state->unmarkAll();
        });
}

// Taken from the content of the last refresh and not from AppState, so a move covers the photos
// the user was shown.
QSet<QString> MarkedPhotosView::shownIDs() const
{
    QSet<QString> ids;
    for (const PhotoItem& photo : m_content.photos)
        ids.insert(photo.id);
    return ids;
}

void MarkedPhotosView::askToMoveToTrash()
{
    if (m_content.canMoveToTrash)
        trash_run::confirm(*m_confirmation, m_appState, shownIDs());
}

// Goes straight to the move without a question, unlike askToMoveToTrash.
void MarkedPhotosView::moveMarkedToTrash()
{
    trash_run::moveAndReport(m_appState, shownIDs());
}

// The menu deletes itself when closed, so a caller must not keep the pointer after that. The photo
// pointer refers into m_content, which a refresh can replace while the menu is open; the actions
// therefore capture copies of the id and path instead.
QMenu* MarkedPhotosView::photoMenu(const QString& id, QWidget* parent)
{
    const PhotoItem* photo = nullptr;
    for (const PhotoItem& item : m_content.photos)
        if (item.id == id)
            photo = &item;
    auto* menu = new QMenu(parent ? parent : this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* unmark = menu->addAction(QStringLiteral("Unmark"));
    connect(unmark, &QAction::triggered, &m_appState, [this, id] { m_appState.toggleMark(id); });
    QAction* reveal = menu->addAction(QStringLiteral("Show in File Manager"));
    // An unknown id, a photo without a URL or a URL that is not local leaves the entry visible but
    // disabled, and nothing is connected to it.
    const bool hasFile = photo && photo->fileURL && photo->fileURL->isLocalFile();
    reveal->setEnabled(hasFile);
    if (hasFile) {
        const QString path = photo->fileURL->toLocalFile();
        connect(reveal, &QAction::triggered, menu,
                [path] { DesktopLaunch::showInFileManager({path}); });
    }
    return menu;
}

void MarkedPhotosView::showPhotoMenu(const QString& id, const QPoint& globalPosition)
{
    // popup returns at once, while the menu is still open, which is why the menu has to look after
    // its own deletion.
    photoMenu(id)->popup(globalPosition);
}

} // namespace orvanta

#pragma once

#include "common/dialog_service.h"
#include "state/import_road.h"
#include "ui/browse/photo_menu.h"
#include "ui/browse/thumbnail_requester.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QStackedWidget;

namespace orvanta {

class AppState;
class EmptyStateView;
class MasonryPhotoView;
class PhotoBrowserBar;
class PhotoFilterProxy;
class PhotoLibraryService;
class PhotoListModel;
class PhotoTableView;
class PhotoTileDelegate;

// What the photo browser uses besides AppState; every member has a default.
struct PhotoBrowserServices {
    // How imports end: the main window refreshes the storage figures and saves the session in
    // its afterAdd.
    ImportRoadOptions importOptions;
    // A new service for each load of the Photos library; the desktop's library by default.
    std::function<std::shared_ptr<PhotoLibraryService>()> libraryService;
    // Where tile and row thumbnails come from, and the cache, limiter and pool they use.
    std::shared_ptr<ThumbnailSource> tileThumbnails;
    std::shared_ptr<ThumbnailSource> rowThumbnails;
    ThumbnailRequester::Environment thumbnailEnvironment;
};

// The photo browser screen (Screen::browser): the photos of AppState as a grid of tiles, or as
// a table while AppState::browserViewMode is list, filtered by file name; the bar with counts,
// the thumbnail-size slider, Add Folder and Clear; an empty state while there are no photos.
// A click selects (Ctrl+click adds or removes), a double click marks, a right click opens the
// photo menu; the preview button of a tile (the thumbnail of a row) opens the full-size viewer.
// The bar's switch and View > Grid View / List View choose between the grid and the table.
//
// The main window creates it for Screen::browser with its AppState and puts the field of
// createFilterField() into its toolbar. The filter text and the grid size live here and start
// afresh with each new browser.
class PhotoBrowserView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(double gridSize READ gridSize WRITE setGridSize NOTIFY gridSizeChanged)
public:
    static constexpr double defaultGridSize = 120;

    explicit PhotoBrowserView(AppState& appState, PhotoBrowserServices services = {},
                              QWidget* parent = nullptr);
    ~PhotoBrowserView() override;

    const QString& filterText() const { return m_filterText; }
    double gridSize() const { return m_gridSize; }

    // The search field for the toolbar ("Filter by filename…"), two-way bound to filterText.
    // The caller owns it.
    QLineEdit* createFilterField(QWidget* parent = nullptr);

    // The selection after a click on a photo: that photo alone, or with Ctrl that photo added
    // to or taken out of the current selection.
    static QSet<QString> selectionAfterClick(const QSet<QString>& current, const QString& id,
                                             Qt::KeyboardModifiers modifiers);
    // The clear question for a list of `count` photos.
    static QuestionRequest clearQuestion(qsizetype count);

    // The actions of the screen.
    void importFolders();
    void loadPhotosLibrary();
    void askToClear();
    void perform(PhotoMenu::Action action, const QString& id);
    // The photo menu of one photo, as a right click opens it.
    QMenu* photoMenu(const QString& id, QWidget* parent = nullptr);

    // The parts, for the main window and for tests.
    PhotoBrowserBar* bar() const { return m_bar; }
    QStackedWidget* content() const { return m_content; }
    EmptyStateView* emptyState() const { return m_emptyState; }
    MasonryPhotoView* grid() const { return m_grid; }
    PhotoTableView* table() const { return m_table; }
    PhotoListModel* photoModel() const { return m_model; }
    PhotoFilterProxy* filteredModel() const { return m_filtered; }
    ThumbnailRequester* tileRequester() const { return m_tileRequester; }
    ThumbnailRequester* rowRequester() const { return m_rowRequester; }

public Q_SLOTS:
    void setFilterText(const QString& text);
    void setGridSize(double points);

Q_SIGNALS:
    void filterTextChanged(const QString& text);
    void gridSizeChanged(double points);
    // The viewer was opened for a photo (from a tile's button or a row's thumbnail).
    void previewRequested(const QString& id);

private:
    void refreshBar();
    void refreshContent();
    void clicked(const QString& id, Qt::KeyboardModifiers modifiers);
    void showPhotoMenu(const QString& id, const QPoint& globalPosition);

    AppState& m_appState;
    PhotoBrowserServices m_services;
    QString m_filterText;
    double m_gridSize = defaultGridSize;

    PhotoListModel* m_model;
    PhotoFilterProxy* m_filtered;
    ThumbnailRequester* m_tileRequester;
    ThumbnailRequester* m_rowRequester;
    PhotoBrowserBar* m_bar;
    QStackedWidget* m_content;
    EmptyStateView* m_emptyState;
    MasonryPhotoView* m_grid;
    PhotoTileDelegate* m_tileDelegate;
    PhotoTableView* m_table;
};

} // namespace orvanta

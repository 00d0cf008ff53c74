#pragma once

#include "ui/browse/marked_photos_content.h"
#include "ui/browse/thumbnail_requester.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>

class QMenu;
class QStackedWidget;

namespace orvanta {

class ActionButton;
class AppState;
class EmptyStateView;
class PhotoListModel;
class PhotoRowGridView;
class PhotoTileDelegate;
class StorageBar;
class TextLabel;
class TrashConfirmationAlert;

// Where the marked-photos screen gets its thumbnails; every member has a default.
struct MarkedPhotosServices {
    std::shared_ptr<ThumbnailSource> tileThumbnails;
    ThumbnailRequester::Environment thumbnailEnvironment;
};

// The marked-photos screen (Screen::markedPhotos): every photo marked for removal as a grid of
// tiles, their share of the list's storage, and the actions Unmark All and Move to Trash (each
// after a confirmation). A click on a tile unmarks it; its menu unmarks or shows the file in the
// file manager; the preview button asks for the large preview. While a move to the Trash runs, both
// actions are disabled and a further confirmation starts nothing; a move that leaves some items
// behind shows "Some Items Could Not Be Deleted".
class MarkedPhotosView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTileSize = 100;

    explicit MarkedPhotosView(AppState& appState, MarkedPhotosServices services = {},
                              QWidget* parent = nullptr);
    ~MarkedPhotosView() override;

    const MarkedPhotosContent& content() const { return m_content; }

    // The actions of the screen. Unmark All asks first, with the count and Cancel the default.
    void unmarkAll();
    // Shows the confirmation; its "Move to Trash" runs moveMarkedToTrash.
    void askToMoveToTrash();
    // The trash run without the question: moves what the screen shows, then drops groups left
    // with fewer than two photos and reports what stayed. Starts nothing while a move runs.
    void moveMarkedToTrash();
    // The menu of one photo: "Unmark" and "Show in File Manager".
    QMenu* photoMenu(const QString& id, QWidget* parent = nullptr);

    // The parts, for tests.
    PhotoRowGridView* grid() const { return m_grid; }
    ThumbnailRequester* thumbnailRequester() const { return m_requester; }
    ActionButton* unmarkAllButton() const { return m_unmarkAll; }
    ActionButton* moveToTrashButton() const { return m_moveToTrash; }
    StorageBar* storageBar() const { return m_storageBar; }
    QStackedWidget* pages() const { return m_pages; }
    EmptyStateView* emptyState() const { return m_emptyState; }
    TrashConfirmationAlert* confirmation() const { return m_confirmation; }

Q_SIGNALS:
    void previewRequested(const QString& id);

private:
    void refresh();
    QSet<QString> shownIDs() const;
    void showPhotoMenu(const QString& id, const QPoint& globalPosition);

    AppState& m_appState;
    MarkedPhotosServices m_services;
    MarkedPhotosContent m_content;

    PhotoListModel* m_model;
    ThumbnailRequester* m_requester;
    TextLabel* m_countLabel;
    TextLabel* m_sizeLabel;
    ActionButton* m_unmarkAll;
    ActionButton* m_moveToTrash;
    QStackedWidget* m_pages;
    PhotoRowGridView* m_grid;
    PhotoTileDelegate* m_delegate;
    StorageBar* m_storageBar;
    EmptyStateView* m_emptyState;
    TrashConfirmationAlert* m_confirmation;
};

} // namespace orvanta

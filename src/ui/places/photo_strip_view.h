#pragma once

#include "model/photo_item.h"
#include "ui/browse/visible_thumbnail_feed.h"

#include <QListView>

#include <memory>

namespace orvanta {

class AppState;
class PhotoListModel;
class ThumbnailRequester;
class ThumbnailSource;

// A row of square photo tiles that scrolls across, for a few photos (a memories year). Tiles
// show the marks and locks AppState holds; thumbnails are asked only for the tiles in view.
class PhotoStripView : public QListView {
    Q_OBJECT
public:
    PhotoStripView(AppState& appState, int tileSize, std::shared_ptr<ThumbnailSource> thumbnails,
                   QWidget* parent = nullptr);
    ~PhotoStripView() override;

    void setPhotos(QList<PhotoItem> photos);
    QString idOfRow(int row) const;
    ThumbnailRequester* requester() const { return m_requester; }

Q_SIGNALS:
    void photoContextMenuRequested(const QString& id, const QPoint& globalPosition);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QList<VisibleThumbnailFeed::Wanted> wantedTiles() const;

    AppState& m_appState;
    int m_tileSize;
    PhotoListModel* m_model;
    ThumbnailRequester* m_requester;
    VisibleThumbnailFeed* m_feed;
};

} // namespace orvanta

#pragma once

#include "model/photo_item.h"
#include "ui/browse/visible_thumbnail_feed.h"

#include <QHash>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanta {

class AppState;
class ThumbnailRequester;

// The rows of the Live Photo list: one per Live Photo with its thumbnail, name, sizes and date,
// painted by one delegate; thumbnails are asked only for the rows in view.
class LivePhotoList : public QListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 72;

    LivePhotoList(AppState& appState, ThumbnailRequester* requester, QWidget* parent = nullptr);

    void setItems(QList<PhotoItem> items);
    const QList<PhotoItem>& items() const { return m_items; }
    void setVideoSizes(QHash<QString, std::int64_t> sizes);
    void setSelectedID(const QString& id);
    void setFileAccessGeneration(int generation);

    // The rows painted for the current scroll position.
    QList<int> rowsInView() const;
    // Where a row draws its thumbnail, in the row's coordinates.
    static QRectF thumbnailRect(const QRectF& row);

Q_SIGNALS:
    void photoTapped(const PhotoItem& item);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Model;
    class Delegate;
    QList<VisibleThumbnailFeed::Wanted> wantedRows() const;

    AppState& m_appState;
    QPointer<ThumbnailRequester> m_requester;
    Model* m_model;
    Delegate* m_delegate;
    QList<PhotoItem> m_items;
    QHash<QString, std::int64_t> m_videoSizes;
    QString m_selectedID;
    VisibleThumbnailFeed* m_feed;
};

} // namespace orvanta

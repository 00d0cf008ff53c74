#pragma once

#include "compression/compression_method.h"
#include "model/photo_item.h"
#include "ui/browse/visible_thumbnail_feed.h"

#include <QListView>
#include <QSet>

#include <functional>
#include <optional>

namespace orvanta {

class AppState;
class PhotoListModel;
class PhotoTileDelegate;
class ThumbnailRequester;

// The grid of the photo compression screen: every image of the list as a 90-point tile, in
// adaptive columns 90 to 110 points wide, with the screen's look on top (size or state label,
// a check on photos that cannot be chosen, dimmed). Thumbnails are asked for the tiles in view
// only; a click on a tile reports its photo.
class CompressionPhotoGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int tileSize = 90;
    static constexpr int spacing = 4;

    CompressionPhotoGrid(AppState& appState, ThumbnailRequester* requester,
                         QWidget* parent = nullptr);
    ~CompressionPhotoGrid() override;

    void setPhotos(QList<PhotoItem> photos);
    void setSelection(const QSet<QString>& selectedIDs);
    void setMethod(CompressionMethod method);
    const QSet<QString>& selection() const { return m_selected; }
    CompressionMethod method() const { return m_method; }

    // The label a tile shows at its bottom.
    static QString labelOf(const PhotoItem& item, CompressionMethod method);
    // The rows whose tiles are in view now.
    QList<int> rowsInView() const;
    // Where the tile of `index` is drawn: fitted in its square, never cropped.
    QRectF tileRect(const QModelIndex& index) const;
    PhotoListModel* photoModel() const { return m_model; }

Q_SIGNALS:
    void photoClicked(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class Delegate;
    void updateGrid();
    QList<VisibleThumbnailFeed::Wanted> wantedTiles() const;
    QRectF squareAt(QPoint cellTopLeft) const;

    AppState& m_appState;
    ThumbnailRequester* m_requester;
    PhotoListModel* m_model;
    Delegate* m_delegate;
    QSet<QString> m_selected;
    CompressionMethod m_method = CompressionMethod::heifConversion;
    VisibleThumbnailFeed* m_feed;
};

} // namespace orvanta

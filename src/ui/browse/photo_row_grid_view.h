#pragma once

#include "ui/browse/photo_tile_grid_view.h"
#include "ui/browse/row_grid_layout.h"

namespace orvanta {

// A grid of photo tiles in rows with adaptive columns (the marked photos, the cleanup
// categories): tiles of a fixed width at their photo's aspect, each row as tall as its tallest
// tile. Paints only the tiles in view and asks thumbnails only for them; the layout is made
// again when the rows or the width change, never for a change of marks. The tiles are painted
// by the item delegate (PhotoTileDelegate).
class PhotoRowGridView : public PhotoTileGridView {
    Q_OBJECT
public:
    explicit PhotoRowGridView(const RowGridLayout::Spec& spec = {}, QWidget* parent = nullptr);
    ~PhotoRowGridView() override;

    void setModel(QAbstractItemModel* model) override;

    const RowGridLayout& grid() const { return m_layout; }
    // The thumbnail size in pixels the tiles ask for.
    int requestPixels() const;

    void reset() override;
    void doItemsLayout() override;

Q_SIGNALS:
    void photoClicked(const QString& id);

protected:
    int tileCount() const override { return m_layout.itemCount(); }
    QRectF tileRect(int row) const override { return m_layout.itemRect(row); }
    std::optional<int> tileAt(QPointF point) const override { return m_layout.itemAt(point); }
    void tilesIn(double top, double bottom, std::vector<int>& rows) const override
    {
        m_layout.itemsIn(top, bottom, rows);
    }
    double contentHeight() const override { return m_layout.contentHeight(); }
    double scrollPadding() const override { return m_spec.padding; }
    int wantedPixels() const override;
    void tileClicked(const QString& id, Qt::KeyboardModifiers) override { Q_EMIT photoClicked(id); }

    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    RowGridLayout::Spec m_spec;
    RowGridLayout m_layout;
    double m_laidOutWidth = -1;
};

} // namespace orvanta

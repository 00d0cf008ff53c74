#pragma once

#include "ui/browse/photo_tile_grid_view.h"

#include <QElapsedTimer>
#include <QRectF>
#include <QTimer>

#include <chrono>
#include <functional>

class QPainter;

namespace orvanta {

struct PhotoItem;

// A grid of photo tiles of one fixed size in adaptive columns, each with a caption painted
// under it (the blurry photos with their scores). Every cell has the same height, so the layout
// is arithmetic: a new row count or width lays out nothing, whatever the number of photos, and
// rows inserted or removed at the end repaint only the tiles from there on that are in view. The
// tile shows the whole photo fitted into its square; the tiles are painted by the item delegate
// (PhotoTileDelegate) and only those in view ask for thumbnails.
class CaptionedTileGridView : public PhotoTileGridView {
    Q_OBJECT
public:
    struct Spec {
        double minimumColumn = 130;
        double maximumColumn = 180;
        double columnSpacing = 12;
        double rowSpacing = 12;
        double padding = 16;
        double tileSize = 140;
        double captionHeight = 40; // below the tile's square
    };
    // A paint within this time of a scroll or a change of rows spends at most fitBudget fitting
    // new thumbnails; the tiles left over are painted a frame later.
    static constexpr std::chrono::milliseconds movingFor{150};
    static constexpr std::chrono::microseconds fitBudget{4000};
    static constexpr std::chrono::milliseconds frameInterval{16};

    using CaptionPainter =
        std::function<void(QPainter& painter, const QRectF& rect, const PhotoItem& item)>;
    using SelectionTest = std::function<bool(const QString& id)>;

    explicit CaptionedTileGridView(const Spec& spec, QWidget* parent = nullptr);

    void setCaptionPainter(CaptionPainter painter) { m_captionPainter = std::move(painter); }
    void setSelectionTest(SelectionTest test) { m_isSelected = std::move(test); }
    int columnCount() const { return m_columns; }

    void setModel(QAbstractItemModel* model) override;
    void reset() override;
    void doItemsLayout() override;

Q_SIGNALS:
    void photoClicked(const QString& id);

protected:
    int tileCount() const override;
    QRectF tileRect(int row) const override;
    std::optional<int> tileAt(QPointF point) const override;
    void tilesIn(double top, double bottom, std::vector<int>& rows) const override;
    double contentHeight() const override;
    double scrollPadding() const override { return m_spec.padding; }
    int wantedPixels() const override;
    void tileClicked(const QString& id, Qt::KeyboardModifiers) override { Q_EMIT photoClicked(id); }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void rowsChangedFrom(int first);
    QRectF cellRect(int row) const;

    Spec m_spec;
    int m_columns = 1;
    double m_columnWidth = 0;
    double m_left = 0;
    CaptionPainter m_captionPainter;
    SelectionTest m_isSelected;
    QElapsedTimer m_sinceMove;
    QTimer m_deferredPaint;
};

} // namespace orvanta

#pragma once

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orvanta {

// The column layout of a photo grid: as many columns as fit the tile size, photos spread in
// order, each to the column that is shortest so far, with their own aspect ratio. Built once per
// change of the photos, the width or the tile size; queries find the visible tiles of each
// column by binary search.
class MasonryLayout {
public:
    static constexpr double padding = 12;
    static constexpr double spacing = 8;

    struct Columns {
        int count = 1;
        double width = 1; // at least 1 point
    };
    // n = ⌊(W − 24) / (gridSize + 8)⌋ but at least 1; w = (W − 24 − (n − 1) × 8) / n.
    static Columns columns(double availableWidth, double gridSize);
    // The same width before clamping; below 1 nothing should be loaded for the tiles.
    static double rawColumnWidth(double availableWidth, double gridSize);

    // What the spread reads of one photo: its pixel size (0 or less when unknown).
    struct PixelSize {
        std::int64_t width = 0;
        std::int64_t height = 0;
    };
    // The column each item goes to: the one with the smallest height estimate, the leftmost on a
    // tie; an estimate grows by round(w × aspect) + 8, the aspect being height / width clamped to
    // 0.5 … 2, or 1 when a side is below 1.
    static std::vector<int> distributeIntoColumns(const std::vector<PixelSize>& items,
                                                  const Columns& columns);

    void build(const std::vector<PixelSize>& items, double availableWidth, double gridSize);
    void clear();

    const Columns& columnInfo() const { return m_columns; }
    int itemCount() const { return static_cast<int>(m_placements.size()); }
    // Padding included; 0 without items.
    double contentHeight() const { return m_contentHeight; }
    QRectF itemRect(int item) const;
    // The items whose tiles meet the band top … bottom, column by column, top to bottom.
    void itemsIn(double top, double bottom, std::vector<int>& out) const;
    std::optional<int> itemAt(QPointF point) const;

private:
    struct Placement {
        int column = 0;
        int indexInColumn = 0;
    };
    struct Column {
        std::vector<double> tops;
        std::vector<double> bottoms; // rising with the tops: the search key
        std::vector<int> items;
    };

    Columns m_columns;
    std::vector<Placement> m_placements;
    std::vector<Column> m_columnItems;
    double m_contentHeight = 0;
};

} // namespace orvanta

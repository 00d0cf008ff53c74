/*
 * Places photos in equal-width columns and answers geometry questions about the result. build
 * fixes the column count and width, lets distributeIntoColumns pick a column per item from
 * estimated heights, then stacks the real tile heights into per-column tops, bottoms and item
 * numbers. itemRect reads those arrays from an item number, while itemsIn and itemAt go the other
 * way with a binary search on the bottoms. The queries describe the last build, so a change of
 * items or width needs a new one.
 */
#include "ui/browse/masonry_layout.h"

#include "ui/browse/photo_tile_geometry.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// Height over width, held between 0.5 and 2: a 1000 × 4000 photo counts as 2, not 4, so one
// extreme photo can't distort the spread.
double estimateAspect(const MasonryLayout::PixelSize& size)
{
    // Also keeps the division below away from a zero width.
    if (size.width < 1 || size.height < 1)
        return 1;
    return std::clamp(static_cast<double>(size.height) / static_cast<double>(size.width), 0.5, 2.0);
}

} // namespace

// Can return zero or less, which callers use as the sign that there is no room: at width 20, inner
// is -4, the count is raised to 1 and the result is -4.
double MasonryLayout::rawColumnWidth(double availableWidth, double gridSize)
{
    const double inner = availableWidth - 2 * padding;
    const double step = std::max(gridSize, 0.0) + spacing;
    const int count = std::max(1, static_cast<int>(std::floor(inner / step)));
    return (inner - (count - 1) * spacing) / count;
}

// With width 400 and grid size 120, inner is 376 and step 128, so 2 columns fit, each (376 - 8) /
// 2 = 184 wide before clamping.
MasonryLayout::Columns MasonryLayout::columns(double availableWidth, double gridSize)
{
    const double inner = availableWidth - 2 * padding;
    const double step = std::max(gridSize, 0.0) + spacing;
    // A quotient that is NaN or infinite falls back to one column, and the clamp below bounds the
    // value before the cast to int, which would be undefined for a number out of range.
    const double fit = std::isfinite(inner / step) ? std::floor(inner / step) : 1;
    const int count = static_cast<int>(std::clamp(fit, 1.0, 10000.0));
    return Columns{count, PhotoTileGeometry::clampedSize((inner - (count - 1) * spacing) / count)};
}

// Needs a count of at least 1, since the shortest column is dereferenced unchecked. At width 184,
// a square photo goes to column 0 (estimate 192), a 1:2 portrait to column 1 (376), and the third
// photo back to column 0. The estimates only choose columns; build takes the real heights from
// tileHeight.
std::vector<int> MasonryLayout::distributeIntoColumns(const std::vector<PixelSize>& items,
                                                      const Columns& columns)
{
    std::vector<double> estimates(static_cast<size_t>(columns.count), 0.0);
    std::vector<int> chosen;
    chosen.reserve(items.size());
    for (const PixelSize& size : items) {
        const auto shortest = std::min_element(estimates.begin(), estimates.end());
        *shortest += std::round(columns.width * estimateAspect(size)) + spacing;
        chosen.push_back(static_cast<int>(shortest - estimates.begin()));
    }
    return chosen;
}

void MasonryLayout::build(const std::vector<PixelSize>& items, double availableWidth,
                          double gridSize)
{
    m_columns = columns(availableWidth, gridSize);
    const std::vector<int> chosen = distributeIntoColumns(items, m_columns);
    m_placements.assign(items.size(), Placement{});
    m_columnItems.assign(static_cast<size_t>(m_columns.count), Column{});
    for (Column& column : m_columnItems) {
        const size_t expected = items.size() / static_cast<size_t>(m_columns.count) + 1;
        column.tops.reserve(expected);
        column.bottoms.reserve(expected);
        column.items.reserve(expected);
    }
    // Tiles sit at the cumulative heights of their own column.
    std::vector<double> next(static_cast<size_t>(m_columns.count), padding);
    for (size_t i = 0; i < items.size(); ++i) {
        const int c = chosen[i];
        Column& column = m_columnItems[static_cast<size_t>(c)];
        const double height =
            PhotoTileGeometry::tileHeight(items[i].width, items[i].height, m_columns.width, false);
        // A reference, so the addition at the end of the loop moves this column's next free
        // position.
        double& y = next[static_cast<size_t>(c)];
        m_placements[i] = Placement{c, static_cast<int>(column.items.size())};
        column.tops.push_back(y);
        column.bottoms.push_back(y + height);
        column.items.push_back(static_cast<int>(i));
        y += height + spacing;
    }
    // Each filled column ends with a spacing after its last tile, which is swapped for the bottom
    // padding: a single tile 184 high gives 204 - 8 + 12 = 208.
    m_contentHeight = 0;
    if (!items.empty())
        m_contentHeight = *std::max_element(next.begin(), next.end()) - spacing + padding;
}

// Leaves m_columns as it was, so columnInfo still reports the last width.
void MasonryLayout::clear()
{
    m_placements.clear();
    m_columnItems.clear();
    m_contentHeight = 0;
}

// An item number out of range gives a null rectangle.
QRectF MasonryLayout::itemRect(int item) const
{
    if (item < 0 || item >= itemCount())
        return {};
    const Placement& p = m_placements[static_cast<size_t>(item)];
    const Column& column = m_columnItems[static_cast<size_t>(p.column)];
    const double x = padding + p.column * (m_columns.width + spacing);
    const double top = column.tops[static_cast<size_t>(p.indexInColumn)];
    const double bottom = column.bottoms[static_cast<size_t>(p.indexInColumn)];
    return QRectF(x, top, m_columns.width, bottom - top);
}

// Touching edges don't count: a tile ending exactly at top or starting exactly at bottom is left
// out. The previous contents of out are dropped.
void MasonryLayout::itemsIn(double top, double bottom, std::vector<int>& out) const
{
    out.clear();
    for (const Column& column : m_columnItems) {
        // The first tile that ends below the band's top, then on while tiles start above its end.
        auto first = std::upper_bound(column.bottoms.begin(), column.bottoms.end(), top);
        for (auto i = static_cast<size_t>(first - column.bottoms.begin());
             i < column.items.size() && column.tops[i] < bottom; ++i)
            out.push_back(column.items[i]);
    }
}

// A tile owns its left and top edges but not its right and bottom ones; padding and gaps give no
// item.
std::optional<int> MasonryLayout::itemAt(QPointF point) const
{
    // The check on x has to come before the cast below, which truncates toward zero and would put
    // a point just left of the first column into column 0.
    if (m_columnItems.empty() || point.x() < padding)
        return std::nullopt;
    const double step = m_columns.width + spacing;
    const int c = static_cast<int>((point.x() - padding) / step);
    // The first test catches points beyond the last column, the second the gap to the right of a
    // tile: with width 184, x = 200 is 188 into column 0 and so misses.
    if (c >= m_columns.count || point.x() - padding - c * step >= m_columns.width)
        return std::nullopt;
    const Column& column = m_columnItems[static_cast<size_t>(c)];
    const auto found = std::upper_bound(column.bottoms.begin(), column.bottoms.end(), point.y());
    const auto i = static_cast<size_t>(found - column.bottoms.begin());
    // The tile found is the first to end below the point; if it also starts below it, the point is
    // in the gap above that tile.
    if (i >= column.items.size() || column.tops[i] > point.y())
        return std::nullopt;
    return column.items[i];
}

} // namespace orvanta

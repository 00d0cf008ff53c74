/*
 * Places cells of varying height in rows and finds them again by point or by vertical band.
 * build() turns the heights into one rectangle for each cell and a top and bottom for each row,
 * and the lookups read those arrays, so they answer for the last build. cellWidthFor() runs the
 * same column arithmetic without touching that state, so a caller can work out its cell heights
 * before building.
 */
#include "ui/browse/row_grid_layout.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

struct Columns {
    int count = 1;
    double width = 1;
};

// n columns have n - 1 gaps, so one gap is added to both sides of the division. With the default
// spec an inner width of 484 gives floor(492 / 108) = 4 columns of (484 - 24) / 4 = 115. A space
// too narrow for the minimum still gets one column. maximumColumn must be at least 1, the clamp's
// lower bound.
Columns columnsFor(double inner, const RowGridLayout::Spec& spec)
{
    Columns c;
    c.count = std::max(1, int(std::floor((inner + spec.columnSpacing) /
                                         (spec.minimumColumn + spec.columnSpacing))));
    c.width =
        std::clamp((inner - (c.count - 1) * spec.columnSpacing) / c.count, 1.0, spec.maximumColumn);
    return c;
}

} // namespace

double RowGridLayout::cellWidthFor(double availableWidth, const Spec& spec)
{
    const double inner = std::max(1.0, availableWidth - 2 * spec.padding);
    return std::min(spec.cellWidth, columnsFor(inner, spec).width);
}

void RowGridLayout::build(const std::vector<double>& cellHeights, double availableWidth,
                          const Spec& spec)
{
    m_items.clear();
    m_rowTops.clear();
    m_rowBottoms.clear();
    const double inner = std::max(1.0, availableWidth - 2 * spec.padding);
    // Has to stay in step with columnsFor(), or cellWidthFor() would announce another width than
    // the one placed here.
    m_columns = std::max(1, int(std::floor((inner + spec.columnSpacing) /
                                           (spec.minimumColumn + spec.columnSpacing))));
    m_columnWidth = std::clamp((inner - (m_columns - 1) * spec.columnSpacing) / m_columns, 1.0,
                               spec.maximumColumn);
    m_cellWidth = std::min(spec.cellWidth, m_columnWidth);
    const double gridWidth = m_columns * m_columnWidth + (m_columns - 1) * spec.columnSpacing;
    const double left = spec.padding + std::max(0.0, (inner - gridWidth) / 2);

    double y = spec.padding;
    const int count = int(cellHeights.size());
    m_items.resize(count);
    for (int first = 0; first < count; first += m_columns) {
        const int last = std::min(count, first + m_columns);
        double rowHeight = 0;
        for (int i = first; i < last; ++i)
            rowHeight = std::max(rowHeight, std::max(1.0, cellHeights[i]));
        for (int i = first; i < last; ++i) {
            const double height = std::max(1.0, cellHeights[i]);
            const int column = i - first;
            const double x = left + column * (m_columnWidth + spec.columnSpacing) +
                             (m_columnWidth - m_cellWidth) / 2;
            m_items[i] = QRectF(x, y + (rowHeight - height) / 2, m_cellWidth, height);
        }
        m_rowTops.push_back(y);
        m_rowBottoms.push_back(y + rowHeight);
        y += rowHeight + spec.rowSpacing;
    }
    // The loop adds a rowSpacing after the last row too, so it is taken off: one row of 50 leaves
    // y at 64, and 64 - 6 + 8 = 66.
    m_contentHeight = count == 0 ? 2 * spec.padding : y - spec.rowSpacing + spec.padding;
}

QRectF RowGridLayout::itemRect(int item) const
{
    if (item < 0 || item >= itemCount())
        return {};
    return m_items[item];
}

void RowGridLayout::itemsIn(double top, double bottom, std::vector<int>& out) const
{
    out.clear();
    // Row bottoms ascend, so the search skips the rows that end above the band; a row that just
    // touches an edge counts as in it.
    const auto firstRow =
        std::lower_bound(m_rowBottoms.begin(), m_rowBottoms.end(), top) - m_rowBottoms.begin();
    for (auto row = firstRow; row < qsizetype(m_rowTops.size()) && m_rowTops[row] <= bottom;
         ++row) {
        const int first = int(row) * m_columns;
        const int last = std::min(itemCount(), first + m_columns);
        for (int i = first; i < last; ++i)
            out.push_back(i);
    }
}

std::optional<int> RowGridLayout::itemAt(QPointF point) const
{
    std::vector<int> candidates;
    itemsIn(point.y(), point.y(), candidates);
    // Being in the row is not enough: the point may lie in a column gap or above a cell shorter
    // than its row.
    for (int i : candidates)
        if (m_items[i].contains(point))
            return i;
    return std::nullopt;
}

} // namespace orvanta

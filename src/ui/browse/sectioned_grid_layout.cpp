/*
 * Stacks sections vertically and maps between content coordinates, sections and row numbers that
 * run through all sections. build() lays out each section's grid in that grid's own coordinates
 * and numbers the rows, then place() gives the sections their tops and bottoms. Lookups first
 * search the sections by those positions, then shift the point or band into the grid's coordinates
 * and add the section's first row to the result. Closed sections keep their grid and their row
 * numbers, so opening one needs only place().
 */
#include "ui/browse/sectioned_grid_layout.h"

#include <algorithm>

namespace orvanta {

void SectionedGridLayout::build(const std::vector<std::vector<double>>& cellHeights,
                                double availableWidth, const Spec& spec)
{
    m_spec = spec;
    m_width = std::max(1.0, availableWidth - 2 * spec.padding);
    // Fresh sections replace the old ones, which also discards the open or closed state; a caller
    // that wants to keep it calls setExpanded() after each build.
    m_sections.assign(cellHeights.size(), Section{});
    int row = 0;
    for (std::size_t s = 0; s < cellHeights.size(); ++s) {
        Section& section = m_sections[s];
        section.grid.build(cellHeights[s], m_width, spec.grid);
        section.firstRow = row;
        section.rows = int(cellHeights[s].size());
        row += section.rows;
    }
    m_rowCount = row;
    place();
}

void SectionedGridLayout::setExpanded(const std::vector<bool>& expanded)
{
    for (std::size_t s = 0; s < m_sections.size(); ++s)
        m_sections[s].expanded = s < expanded.size() && expanded[s];
    place();
}

// Must run after any change to the grids or to what is open, since the lookups rely on these
// positions. With the default spec two closed sections get tops 20 and 92 and bottoms 76 and 148;
// y ends at 164, and the content height is 164 - 16 + 20 = 168.
void SectionedGridLayout::place()
{
    double y = m_spec.padding;
    for (Section& section : m_sections) {
        section.top = y;
        y += m_spec.headerHeight;
        if (section.expanded)
            y += m_spec.headerToGrid + section.grid.contentHeight();
        section.bottom = y;
        y += m_spec.sectionSpacing;
    }
    m_contentHeight =
        m_sections.empty() ? 2 * m_spec.padding : y - m_spec.sectionSpacing + m_spec.padding;
}

bool SectionedGridLayout::isExpanded(int section) const
{
    return section >= 0 && section < sectionCount() && m_sections[std::size_t(section)].expanded;
}

int SectionedGridLayout::firstRow(int section) const
{
    // Past the last section this is the row count, so firstRow(s + 1) also serves as the end of
    // section s.
    return section >= 0 && section < sectionCount() ? m_sections[std::size_t(section)].firstRow
                                                    : m_rowCount;
}

int SectionedGridLayout::rowsIn(int section) const
{
    return section >= 0 && section < sectionCount() ? m_sections[std::size_t(section)].rows : 0;
}

std::optional<int> SectionedGridLayout::sectionOfRow(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return std::nullopt;
    // Finds the first section that starts after the row and steps back one. Sections of 3, 0 and 2
    // rows start at 0, 3 and 3, so row 3 finds the end and yields section 2. The range check above
    // guarantees that some section holds the row.
    const auto after = std::upper_bound(m_sections.begin(), m_sections.end(), row,
                                        [](int r, const Section& s) { return r < s.firstRow; });
    // Of sections sharing a first row (the empty ones before it) the last holds the row.
    return int(after - m_sections.begin()) - 1;
}

QRectF SectionedGridLayout::headerRect(int section) const
{
    if (section < 0 || section >= sectionCount())
        return {};
    return QRectF(m_spec.padding, m_sections[std::size_t(section)].top, m_width,
                  m_spec.headerHeight);
}

QRectF SectionedGridLayout::gridRect(int section) const
{
    if (!isExpanded(section))
        return {};
    const Section& s = m_sections[std::size_t(section)];
    return QRectF(m_spec.padding, s.top + m_spec.headerHeight + m_spec.headerToGrid, m_width,
                  s.grid.contentHeight());
}

QRectF SectionedGridLayout::itemRect(int row) const
{
    const auto section = sectionOfRow(row);
    if (!section || !isExpanded(*section))
        return {};
    const Section& s = m_sections[std::size_t(*section)];
    return s.grid.itemRect(row - s.firstRow).translated(gridRect(*section).topLeft());
}

void SectionedGridLayout::sectionsIn(double top, double bottom, std::vector<int>& out) const
{
    out.clear();
    // Searches by bottom, which ascends like top, so a section whose header has scrolled away is
    // still found through its grid.
    const auto first = std::lower_bound(m_sections.begin(), m_sections.end(), top,
                                        [](const Section& s, double y) { return s.bottom < y; });
    for (auto it = first; it != m_sections.end() && it->top <= bottom; ++it)
        out.push_back(int(it - m_sections.begin()));
}

void SectionedGridLayout::itemsIn(double top, double bottom, std::vector<int>& out) const
{
    out.clear();
    std::vector<int> sections;
    sectionsIn(top, bottom, sections);
    std::vector<int> local;
    for (int index : sections) {
        if (!isExpanded(index))
            continue;
        const Section& s = m_sections[std::size_t(index)];
        const double gridTop = gridRect(index).top();
        // The inner call clears local itself, so the vector is reused from section to section and
        // only its storage survives.
        s.grid.itemsIn(top - gridTop, bottom - gridTop, local);
        for (int item : local)
            out.push_back(s.firstRow + item);
    }
}

std::optional<int> SectionedGridLayout::itemAt(QPointF point) const
{
    std::vector<int> sections;
    sectionsIn(point.y(), point.y(), sections);
    for (int index : sections) {
        // For a closed section this is a null rectangle, which contains no point, so its hidden
        // cells cannot be hit.
        const QRectF area = gridRect(index);
        if (!area.contains(point))
            continue;
        const Section& s = m_sections[std::size_t(index)];
        if (const auto item = s.grid.itemAt(point - area.topLeft()))
            return s.firstRow + *item;
    }
    return std::nullopt;
}

std::optional<int> SectionedGridLayout::headerAt(QPointF point) const
{
    std::vector<int> sections;
    sectionsIn(point.y(), point.y(), sections);
    for (int index : sections)
        if (headerRect(index).contains(point))
            return index;
    return std::nullopt;
}

} // namespace orvanta

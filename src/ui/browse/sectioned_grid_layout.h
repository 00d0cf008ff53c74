#pragma once

#include "ui/browse/row_grid_layout.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

namespace orvanta {

// The places of a scrolling column of sections, each a header above a grid of cells in rows
// (RowGridLayout), the grid shown only while its section is open. The rows of all sections are
// numbered one after another. Every section's grid is built once per change of its cells or of
// the width; opening or closing sections only moves the sections, so it costs O(sections).
class SectionedGridLayout {
public:
    struct Spec {
        double padding = 20;        // around the column
        double sectionSpacing = 16; // between one section and the next
        double headerHeight = 56;
        double headerToGrid = 0;  // between a header and its grid
        RowGridLayout::Spec grid; // its padding lies inside the grid's background
    };

    // `cellHeights[s]` holds the heights of section s's cells; every section starts open.
    void build(const std::vector<std::vector<double>>& cellHeights, double availableWidth,
               const Spec& spec);
    // Opens the sections whose entry is true (missing entries: closed).
    void setExpanded(const std::vector<bool>& expanded);

    int sectionCount() const { return int(m_sections.size()); }
    bool isExpanded(int section) const;
    int rowCount() const { return m_rowCount; }
    int firstRow(int section) const;
    int rowsIn(int section) const;
    std::optional<int> sectionOfRow(int row) const;
    const RowGridLayout& grid(int section) const { return m_sections[std::size_t(section)].grid; }

    double contentHeight() const { return m_contentHeight; }
    QRectF headerRect(int section) const;
    // The grid's background; empty while the section is closed.
    QRectF gridRect(int section) const;
    // A cell of an open section; empty for one of a closed section.
    QRectF itemRect(int row) const;

    // The cells of open sections in the band top … bottom, in row order.
    void itemsIn(double top, double bottom, std::vector<int>& out) const;
    // The sections whose header or grid meets the band.
    void sectionsIn(double top, double bottom, std::vector<int>& out) const;
    std::optional<int> itemAt(QPointF point) const;
    std::optional<int> headerAt(QPointF point) const;

private:
    struct Section {
        RowGridLayout grid;
        int firstRow = 0;
        int rows = 0;
        bool expanded = true;
        double top = 0;    // of the header
        double bottom = 0; // of the grid when open, else of the header
    };
    void place();

    Spec m_spec;
    double m_width = 0;
    std::vector<Section> m_sections;
    int m_rowCount = 0;
    double m_contentHeight = 0;
};

} // namespace orvanta

#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

namespace orvanta {

// A grid of rows with adaptive columns, as the screens that list a set of photos show them:
// as many columns as fit at the minimum width, widened up to the maximum, the grid centred;
// each cell of fixed width centred in its column and its row as tall as its tallest cell, the
// cells centred in it. Built once per change of the cells or the width; finds the rows in view
// by binary search.
class RowGridLayout {
public:
    struct Spec {
        double minimumColumn = 100;
        double maximumColumn = 140;
        double columnSpacing = 8;
        double rowSpacing = 6;
        double padding = 8;
        double cellWidth = 100;
    };

    void build(const std::vector<double>& cellHeights, double availableWidth, const Spec& spec);
    // The width of every cell at that width, before a build.
    static double cellWidthFor(double availableWidth, const Spec& spec);

    int columnCount() const { return m_columns; }
    double columnWidth() const { return m_columnWidth; }
    double cellWidth() const { return m_cellWidth; }
    int itemCount() const { return int(m_items.size()); }
    // Padding included; the padding alone without cells.
    double contentHeight() const { return m_contentHeight; }
    QRectF itemRect(int item) const;
    // The cells of the rows that meet the band top … bottom, in order.
    void itemsIn(double top, double bottom, std::vector<int>& out) const;
    std::optional<int> itemAt(QPointF point) const;

private:
    int m_columns = 1;
    double m_columnWidth = 1;
    double m_cellWidth = 1;
    double m_contentHeight = 0;
    std::vector<QRectF> m_items;
    std::vector<double> m_rowTops;
    std::vector<double> m_rowBottoms;
};

} // namespace orvanta

#pragma once

#include "ui/kit/storage_segment.h"

#include <QWidget>

#include <optional>

namespace orvanta {

// Labelled byte counts as one horizontal bar of proportional pieces, with a legend below.
class StorageBar : public QWidget {
    Q_OBJECT
public:
    StorageBar(QList<StorageSegment> segments, std::int64_t totalSize, qreal height,
               QWidget* parent = nullptr);

    void setSegments(QList<StorageSegment> segments, std::int64_t totalSize);
    const QList<StorageSegment>& segments() const { return m_segments; }

    // The width of each segment's piece in a bar `barWidth` wide; absent means no piece (no
    // total, or 0.5 % of it or less). Small pieces are at least 2 wide.
    static QList<std::optional<qreal>> pieceWidths(const QList<StorageSegment>& segments,
                                                   std::int64_t totalSize, qreal barWidth);
    // The labels that have a legend entry (size of 1 byte or more).
    QStringList legendLabels() const;

private:
    void rebuild();

    QList<StorageSegment> m_segments;
    std::int64_t m_totalSize;
    qreal m_height;
    QWidget* m_bar;
    QWidget* m_legend;
};

} // namespace orvanta

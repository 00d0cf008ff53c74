#pragma once

#include "state/storage_info.h"
#include "ui/kit/storage_segment.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace orvanta {

class StorageRing;

// One volume's storage as a ring with a legend: the loaded photos by kind, or how full the volume
// is when no photo figures are known. A legend row (or a sector) highlights its category.
class StorageChartView : public QWidget {
    Q_OBJECT
public:
    explicit StorageChartView(const StorageInfo& storageInfo, QWidget* parent = nullptr);

    const StorageInfo& storageInfo() const { return m_storageInfo; }
    void setStorageInfo(const StorageInfo& storageInfo);

    std::optional<QString> selectedCategory() const { return m_selectedCategory; }
    void toggleSelection(const QString& label);
    // 1 for the highlighted sector or when nothing is highlighted, else 0.3.
    double sectorOpacity(const QString& label) const;

    // Photos, Videos, Screenshots, Live Photos, Other: those above zero.
    static QList<StorageSegment> chartSegments(const StorageInfo& info);
    // Used, Free: those above zero.
    static QList<StorageSegment> volumeSegments(const StorageInfo& info);
    // What ring and legend show: the chart segments, or the volume segments when there are none.
    static QList<StorageSegment> drawnSegments(const StorageInfo& info);

    StorageRing* ring() const { return m_ring; }
    // The legend row of a drawn segment (null when not drawn).
    QWidget* legendRow(const QString& label) const;

Q_SIGNALS:
    void selectedCategoryChanged();

private:
    void rebuildLegend();

    StorageInfo m_storageInfo;
    std::optional<QString> m_selectedCategory;
    StorageRing* m_ring;
    QVBoxLayout* m_legend;
};

} // namespace orvanta

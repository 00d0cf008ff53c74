#pragma once

#include "state/storage_info.h"
#include "ui/kit/glass_card.h"

#include <QList>

class QHBoxLayout;

namespace orvanta {

class StorageChartView;

// The dashboard's storage card: a chart of the boot volume, then one chart per external volume,
// each after a thin divider, in one glass card.
class DashboardStorageCard : public GlassCard {
    Q_OBJECT
public:
    explicit DashboardStorageCard(QWidget* parent = nullptr);

    // Rebuilds the charts (the boot volume first).
    void setVolumes(const StorageInfo& boot, const QList<StorageInfo>& external);

    QList<StorageChartView*> charts() const { return m_charts; }
    int dividerCount() const { return m_dividers; }

private:
    QHBoxLayout* m_row;
    QList<StorageChartView*> m_charts;
    int m_dividers = 0;
};

} // namespace orvanta

/*
 * Lays out the storage charts side by side inside one glass card. Each call to setVolumes empties
 * the row and fills it again, and resets the chart list and divider count with it, so both match
 * what the row holds.
 */
#include "ui/home/dashboard_storage_card.h"

#include "ui/kit/storage_chart_view.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// The 1-wide line between two charts, 16 short of the card's top and bottom.
class ChartDivider : public QWidget {
public:
    explicit ChartDivider(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("chartDivider"));
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A divider 120 high gets its line from 16 to 104.
        p.fillRect(rect().adjusted(0, 16, 0, -16), white(0.08));
    }
};

} // namespace

DashboardStorageCard::DashboardStorageCard(QWidget* parent)
    : GlassCard({.cornerRadius = 16, .padding = 0}, parent)
    , m_row(new QHBoxLayout)
{
    setObjectName(QStringLiteral("storageCard"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    contentLayout()->addLayout(m_row);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DashboardStorageCard::setVolumes(const StorageInfo& boot, const QList<StorageInfo>& external)
{
    // takeAt hands over the layout item but does not delete its widget. Boxes and dividers are
    // children of the card and would stay on screen if only the item were deleted.
    while (QLayoutItem* item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_charts.clear();
    m_dividers = 0;

    auto addChart = [this](const StorageInfo& info) {
        // Each chart sits in its own padded box: 16 above and below, 12 at the sides.
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(12, 16, 12, 16);
        auto* chart = new StorageChartView(info, box);
        column->addWidget(chart);
        m_row->addWidget(box, 1, Qt::AlignVCenter);
        m_charts.append(chart);
    };
    // The boot chart has no divider before it, so two external volumes give three charts and two
    // dividers.
    addChart(boot);
    for (const StorageInfo& volume : external) {
        m_row->addWidget(new ChartDivider(this));
        ++m_dividers;
        addChart(volume);
    }
}

} // namespace orvanta

/*
 * A Qt layout that places children in wrapping rows. The size hint, the height for a width and the
 * final placement all come from arrange(), fed by itemSizes(), so the height announced matches the
 * rows then laid out. The layout owns its items.
 */
#include "ui/organizer/flow_layout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvanta {

FlowLayout::FlowLayout(qreal spacing, QWidget* parent)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Done here because the base destructor can no longer reach this class's takeAt().
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

// With width 100, spacing 4 and three children of 40 by 20, the first two go to x 0 and 44. The
// third would end at 88 + 40 = 128, so it moves to x 0, y 24, and the size is 100 by 44.
FlowLayout::Arrangement FlowLayout::arrange(int width, const QList<QSize>& sizes, qreal spacing)
{
    Arrangement result;
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    for (const QSize& size : sizes) {
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        result.positions.append(QPoint(int(std::lround(x)), int(std::lround(y))));
        x += size.width() + spacing;
        rowHeight = std::max<qreal>(rowHeight, size.height());
    }
    result.size = QSize(width, int(std::lround(y + rowHeight)));
    return result;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QSize> FlowLayout::itemSizes() const
{
    QList<QSize> sizes;
    sizes.reserve(m_items.size());
    // A hidden child counts as 0 by 0 but keeps its entry, so sizes and positions share their
    // index with m_items.
    for (QLayoutItem* item : m_items)
        sizes.append(item->isEmpty() ? QSize(0, 0) : item->sizeHint());
    return sizes;
}

QSize FlowLayout::sizeHint() const
{
    // Without a width: everything on one row.
    const QList<QSize> sizes = itemSizes();
    int width = 0;
    for (const QSize& size : sizes)
        width += size.width();
    // There is one gap fewer than there are children, and none for an empty layout.
    width += int(std::lround(m_spacing * std::max<qsizetype>(0, sizes.size() - 1)));
    return arrange(width, sizes, m_spacing).size;
}

QSize FlowLayout::minimumSize() const
{
    // The widest child decides how narrow the flow can get.
    QSize size(0, 0);
    for (const QSize& item : itemSizes())
        size = size.expandedTo(item);
    return size;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(width, itemSizes(), m_spacing).size.height();
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Measured again from the width given: nothing is kept from the last measurement.
    const QList<QSize> sizes = itemSizes();
    const Arrangement arrangement = arrange(rect.width(), sizes, m_spacing);
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setGeometry(
            QRect(rect.topLeft() + arrangement.positions.at(i), sizes.at(i)));
}

} // namespace orvanta

/*
 * Draws a strip of equal-width text segments and turns mouse presses into a selection. Painting
 * and hit testing both take their geometry from segmentRect, so what is drawn and what reacts to a
 * press stay aligned. A press goes through select, which stores the index by way of
 * setCurrentIndex and then emits the signal if the index changed; code that calls setCurrentIndex
 * itself gets the repaint alone.
 */
#include "ui/organizer/segmented_control.h"

#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvanta {

SegmentedControl::SegmentedControl(QStringList labels, QWidget* parent)
    : QWidget(parent)
    , m_labels(std::move(labels))
{
    setFont(TextStyles::systemFont(12, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_labels.size() || index == m_current)
        return;
    m_current = index;
    update();
}

void SegmentedControl::select(int index)
{
    if (index < 0 || index >= m_labels.size())
        return;
    // Compared before setCurrentIndex overwrites m_current; afterwards the two would be equal and
    // the signal would never go out.
    const bool changed = index != m_current;
    setCurrentIndex(index);
    if (changed)
        Q_EMIT selected(index);
}

QRect SegmentedControl::segmentRect(int index) const
{
    if (m_labels.isEmpty())
        return {};
    // Integer division drops the remainder, so the last segment runs to the widget's edge: 100
    // wide with 3 labels gives 33, 33 and 34.
    const int width = this->width() / int(m_labels.size());
    const int left = index * width;
    const int right = index == m_labels.size() - 1 ? this->width() : left + width;
    return QRect(left, 0, right - left, height());
}

QSize SegmentedControl::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return QSize(int(m_labels.size()) * (widest + 24), 26);
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    painter.fillPath(track, white(0.08));
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF box = segmentRect(i);
        if (i == m_current) {
            QPainterPath chosen;
            chosen.addRoundedRect(box.adjusted(2, 2, -2, -2), 5, 5);
            painter.fillPath(chosen, white(0.22));
        } else if (i > 0 && i - 1 != m_current) {
            // A divider is drawn only between two unselected segments: with segment 0 of 3
            // selected, just the one before segment 2 appears.
            painter.setPen(QPen(white(0.15), 1));
            painter.drawLine(QPointF(box.left(), box.top() + 6),
                             QPointF(box.left(), box.bottom() - 6));
        }
        painter.setPen(i == m_current ? Theme::textPrimary() : Theme::textSecondary());
        painter.drawText(box, Qt::AlignCenter, m_labels.at(i));
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_labels.size(); ++i)
        if (segmentRect(i).contains(event->position().toPoint())) {
            select(i);
            return;
        }
}

} // namespace orvanta

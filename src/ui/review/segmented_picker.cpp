/*
 * Draws a row of segments and lets a click or the left and right keys choose one. The widths start
 * from naturalSegmentWidth: the size hints and the width cap build on it, and segmentRect uses it
 * to divide the real width. Painting and hit testing both ask segmentRect, so a click lands on the
 * segment seen there. User input goes through choose, which calls setCurrentIndex and then emits
 * activated; code that calls setCurrentIndex directly emits currentChanged at most.
 */
#include "ui/review/segmented_picker.h"

#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace orvanta {

namespace {
constexpr int kHeight = 24;
constexpr int kSymbolSize = 14;
constexpr int kPadding = 10;
} // namespace

SegmentedPicker::SegmentedPicker(const QString& accessibleTitle, QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(accessibleTitle);
    // Tab focus only: a click chooses a segment without taking the keyboard from the widget that
    // has it.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(TextStyles::font(TextStyle::callout));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SegmentedPicker::setSegments(const QList<Segment>& segments)
{
    m_segments = segments;
    // The choice is kept by position, not by title, and falls to none when the new list is too
    // short for it. No currentChanged goes out here, so a caller that mirrors the index must read
    // it again.
    if (m_current >= count())
        m_current = -1;
    applyMaximumWidth();
    update();
}

void SegmentedPicker::setCurrentIndex(int index)
{
    if (index < -1 || index >= count())
        index = -1;
    if (index == m_current)
        return;
    m_current = index;
    update();
    Q_EMIT currentChanged(index);
}

void SegmentedPicker::setMaximumPickerWidth(int width)
{
    m_maximumWidth = width;
    applyMaximumWidth();
}

void SegmentedPicker::applyMaximumWidth()
{
    // The cap gives way to the titles, so it must be worked out again whenever the segments or the
    // limit change.
    setMaximumWidth(m_maximumWidth > 0 ? std::max(m_maximumWidth, naturalWidth())
                                       : QWIDGETSIZE_MAX);
    updateGeometry();
}

int SegmentedPicker::naturalWidth() const
{
    int width = 0;
    for (int i = 0; i < count(); ++i)
        width += naturalSegmentWidth(i);
    // The 4 is the frame, two pixels on each side, which segmentRect takes off again.
    return width + 4;
}

int SegmentedPicker::naturalSegmentWidth(int index) const
{
    const Segment& segment = m_segments.at(index);
    int width = fontMetrics().horizontalAdvance(segment.title) + 2 * kPadding;
    if (!segment.symbol.isEmpty())
        width += kSymbolSize + 4;
    return width;
}

QSize SegmentedPicker::sizeHint() const
{
    // Asks for equal segments as wide as the widest. Natural widths of 40, 60 and 80 give 3 * 80 +
    // 4 = 244; a limit of 200 cuts that to 200, but a limit of 150 only to the natural 184.
    int width = 0;
    for (int i = 0; i < count(); ++i)
        width = std::max(width, naturalSegmentWidth(i));
    width = width * std::max(1, count()) + 4;
    if (m_maximumWidth > 0)
        width = std::min(width, std::max(m_maximumWidth, naturalWidth()));
    return {width, kHeight};
}

QSize SegmentedPicker::minimumSizeHint() const
{
    // Never narrower than the titles need: a layout short of room takes it from elsewhere.
    return {count() > 0 ? naturalWidth() : 40, kHeight};
}

QRect SegmentedPicker::segmentRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, naturalSegmentWidth(i));
    if (inner.width() >= widest * count()) {
        // Both edges come from the index, so rounding leaves no gap or overlap: 100 pixels over
        // three segments put the edges at 0, 33, 66 and 100.
        const int left = inner.left() + inner.width() * index / count();
        const int right = inner.left() + inner.width() * (index + 1) / count();
        return QRect(left, inner.top(), right - left, inner.height());
    }
    // Too narrow for equal segments: each gets its share by the width of its title, so that a
    // long title is not cut while a short one has room to spare.
    const int total = naturalWidth() - 4;
    int before = 0;
    for (int i = 0; i < index; ++i)
        before += naturalSegmentWidth(i);
    const int after = before + naturalSegmentWidth(index);
    // Natural widths of 40, 60 and 80 in 90 pixels put the edges at 0, 20, 50 and 90. The product
    // is taken in 64 bits so that it cannot overflow before the division.
    const int left = inner.left() + static_cast<int>(std::int64_t{inner.width()} * before / total);
    const int right = inner.left() + static_cast<int>(std::int64_t{inner.width()} * after / total);
    return QRect(left, inner.top(), right - left, inner.height());
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.08));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    for (int i = 0; i < count(); ++i) {
        const QRect box = segmentRect(i);
        const bool chosen = i == m_current;
        if (chosen) {
            p.setBrush(white(0.22));
            p.drawRoundedRect(QRectF(box), 5, 5);
        } else if (i > 0 && i - 1 != m_current) {
            p.setPen(QPen(white(0.15), 1));
            p.drawLine(box.left(), box.top() + 5, box.left(), box.bottom() - 5);
            p.setPen(Qt::NoPen);
        }
        const Segment& segment = m_segments.at(i);
        const QColor color = chosen ? Theme::textPrimary() : Theme::textSecondary();
        const QFontMetrics metrics = fontMetrics();
        const int symbolWidth = segment.symbol.isEmpty() ? 0 : kSymbolSize + 4;
        // Keeps 8 pixels free in all, less than the padding of a natural width, so a segment that
        // wide shows its title whole.
        const QString title = metrics.elidedText(segment.title, Qt::ElideRight,
                                                 std::max(0, box.width() - symbolWidth - 8));
        const int contentWidth = symbolWidth + metrics.horizontalAdvance(title);
        int x = box.left() + (box.width() - contentWidth) / 2;
        if (symbolWidth > 0) {
            Symbols::paint(
                p, QRectF(x, box.center().y() - kSymbolSize / 2.0 + 0.5, kSymbolSize, kSymbolSize),
                segment.symbol, color, kSymbolSize);
            x += symbolWidth;
        }
        p.setPen(color);
        p.setFont(font());
        p.drawText(QRect(x, box.top(), box.right() - x, box.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, title);
        p.setPen(Qt::NoPen);
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void SegmentedPicker::choose(int index)
{
    if (index < 0 || index >= count())
        return;
    // The index changes first, so a slot on activated already reads the new currentIndex.
    setCurrentIndex(index);
    Q_EMIT activated(index);
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < count(); ++i)
        if (segmentRect(i).contains(event->position().toPoint())) {
            if (i != m_current)
                choose(i);
            return;
        }
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    // With none chosen, Right picks the first segment and Left does nothing here. Keys that cannot
    // move the choice go to the base class, which lets the parent have them.
    if (event->key() == Qt::Key_Left && m_current > 0)
        choose(m_current - 1);
    else if (event->key() == Qt::Key_Right && m_current + 1 < count())
        choose(m_current + 1);
    else
        QWidget::keyPressEvent(event);
}

} // namespace orvanta

/*
 * Draws a ring of sectors with a total in its centre and reports which sector was pressed. Sizes
 * become start and span fractions of a turn in spans(), and both painting and hit testing work
 * from these, so they agree on where a sector lies. The setters store their value and ask for a
 * repaint. A press is passed to the callback as a label, and the selection stays as it is until
 * the owner sets a new one.
 */
#include "ui/kit/storage_ring.h"

#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace orvanta {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

// A point on the circle of `radius` at `fraction` of a turn clockwise from twelve o'clock.
QPointF polar(const QPointF& center, qreal radius, double fraction)
{
    const double angle = fraction * kTurn;
    // Sine and cosine are swapped against the usual form to start at twelve o'clock, and y is
    // subtracted because it grows downwards. A fraction of 0.25 gives the point at three o'clock.
    return {center.x() + radius * std::sin(angle), center.y() - radius * std::cos(angle)};
}

// Qt's arc angles: degrees counter-clockwise from three o'clock.
double qtDegrees(double fraction)
{
    // Twelve o'clock, fraction 0, is 90 in Qt's terms, and 0.25 is 0. Clockwise sweeps are
    // therefore negative.
    return 90.0 - fraction * 360.0;
}

} // namespace

StorageRing::StorageRing(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

void StorageRing::setSegments(QList<StorageSegment> segments)
{
    m_segments = std::move(segments);
    update();
}

void StorageRing::setTotalText(const QString& text)
{
    m_totalText = text;
    update();
}

void StorageRing::setSelection(std::optional<QString> label)
{
    m_selection = std::move(label);
    update();
}

double StorageRing::opacityOf(const QString& label) const
{
    return !m_selection || *m_selection == label ? 1.0 : 0.3;
}

// Gives one entry per segment, in order, so callers can index both lists alike. Sizes 1 and 3
// yield (0, 0.25) and (0.25, 0.75). Negative sizes count as zero, and with no positive size the
// spans are all zero.
QList<std::pair<double, double>> StorageRing::spans() const
{
    long double total = 0;
    for (const StorageSegment& s : m_segments)
        total += std::max<std::int64_t>(0, s.size);
    QList<std::pair<double, double>> result;
    long double start = 0;
    for (const StorageSegment& s : m_segments) {
        const long double span = total > 0 ? std::max<std::int64_t>(0, s.size) / total : 0;
        result.append({static_cast<double>(start), static_cast<double>(span)});
        start += span;
    }
    return result;
}

std::optional<QString> StorageRing::labelAt(const QPointF& point) const
{
    const QPointF center(kSide / 2, kSide / 2);
    const QPointF d = point - center;
    const double distance = std::hypot(d.x(), d.y());
    const double outer = kSide / 2;
    // The ring covers distances from 42.25 to 65; the hole and the widget's corners hit nothing.
    if (distance > outer || distance < outer * kInnerRatio)
        return std::nullopt;
    // Passing x first and the negated y second measures the angle clockwise from twelve o'clock.
    // The left half comes out negative: nine o'clock is -0.25 and becomes 0.75 below.
    double fraction = std::atan2(d.x(), -d.y()) / kTurn;
    if (fraction < 0)
        fraction += 1;
    const auto s = spans();
    for (int i = 0; i < s.size(); ++i) {
        // The range is half open, so a shared edge belongs to the later sector and an empty span
        // matches nothing. The gaps are not left out: a press there counts for the sector whose
        // span contains it.
        if (fraction >= s[i].first && fraction < s[i].first + s[i].second)
            return m_segments[i].label;
    }
    return std::nullopt;
}

void StorageRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const QPointF center(kSide / 2, kSide / 2);
    const qreal outer = kSide / 2;
    const qreal inner = outer * kInnerRatio;
    const QRectF outerBox(center.x() - outer, center.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(center.x() - inner, center.y() - inner, 2 * inner, 2 * inner);

    const auto s = spans();
    for (int i = 0; i < m_segments.size(); ++i) {
        const auto [start, span] = s[i];
        if (span <= 0)
            continue;
        painter.setOpacity(opacityOf(m_segments[i].label));
        painter.setBrush(m_segments[i].color);
        QPainterPath path;
        // A sole positive segment fills the whole turn. It is drawn as two ellipses, with the
        // odd-even rule leaving the hole, because the sector path would cut a gap at twelve
        // o'clock.
        if (span >= 1.0) {
            path.addEllipse(outerBox);
            path.addEllipse(innerBox);
            path.setFillRule(Qt::OddEvenFill);
        } else {
            // The gap between sectors is kGap wide at every radius: each edge moves in by half
            // of it, which is a larger angle on the inner circle than on the outer one.
            const double outerInset = std::asin(std::min(1.0, kGap / 2 / outer)) / kTurn;
            // Half the gap is 1, so the inset is about 0.0024 of a turn at radius 65 and 0.0038 at
            // 42.25. The limit of 1 keeps asin() within its domain.
            const double innerInset = std::asin(std::min(1.0, kGap / 2 / inner)) / kTurn;
            const double a0 = start + outerInset, a1 = start + span - outerInset;
            const double b0 = start + innerInset, b1 = start + span - innerInset;
            if (a1 <= a0)
                continue; // thinner than the gap
            path.moveTo(polar(center, outer, a0));
            // The outline runs clockwise along the outer circle, then inwards and back
            // counter-clockwise along the inner one, hence the opposite signs of the two sweeps.
            path.arcTo(outerBox, qtDegrees(a0), -(a1 - a0) * 360.0);
            if (b1 > b0) {
                path.lineTo(polar(center, inner, b1));
                path.arcTo(innerBox, qtDegrees(b1), (b1 - b0) * 360.0);
            } else {
                // Spans between about 0.0049 and 0.0075 of a turn have an outer arc left but no
                // inner one, so the sector tapers to a point at its middle.
                path.lineTo(polar(center, inner, start + span / 2));
            }
            path.closeSubpath();
        }
        painter.drawPath(path);
    }
    // The last sector may have been dimmed; the text must not inherit that.
    painter.setOpacity(1);

    // The total and "Total" as one centred column, 2 apart.
    const QFont totalFont = TextStyles::systemFont(16, QFont::Bold);
    const QFont captionFont = TextStyles::systemFont(10);
    const QFontMetricsF totalMetrics(totalFont), captionMetrics(captionFont);
    const qreal height = totalMetrics.height() + 2 + captionMetrics.height();
    const qreal top = center.y() - height / 2;
    painter.setFont(totalFont);
    painter.setPen(Theme::textPrimary());
    painter.drawText(QRectF(0, top, kSide, totalMetrics.height()), Qt::AlignCenter, m_totalText);
    painter.setFont(captionFont);
    painter.setPen(Theme::textTertiary());
    painter.drawText(QRectF(0, top + totalMetrics.height() + 2, kSide, captionMetrics.height()),
                     Qt::AlignCenter, QStringLiteral("Total"));
}

void StorageRing::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (const auto label = labelAt(event->position()); label && onSectorClicked)
            onSectorClicked(*label);
    }
    // QWidget's own handler ignores the press, so the event goes on to the parent widget even
    // after a sector was hit.
    QWidget::mousePressEvent(event);
}

} // namespace orvanta

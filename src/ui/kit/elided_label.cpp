#include "ui/kit/elided_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvanta {

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, const QColor& color,
                         Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_mode(mode)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    // A label that changes several times a second (a file name, a counter) keeps its width
    // mostly; only a new width asks the layouts above it to run again.
    const auto width = [this] { return sizeHint().expandedTo(minimumSize()).width(); };
    const int before = width();
    m_text = text;
    m_advance.reset();
    if (width() != before)
        updateGeometry();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void ElidedLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

qreal ElidedLabel::textAdvance() const
{
    // Measured once per text: the layout, the change test and the painting all ask.
    if (!m_advance)
        m_advance = QFontMetricsF(font()).horizontalAdvance(m_text);
    return *m_advance;
}

void ElidedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        m_advance.reset();
    QWidget::changeEvent(event);
}

QString ElidedLabel::shownText() const
{
    if (textAdvance() <= width())
        return m_text;
    return QFontMetricsF(font()).elidedText(m_text, m_mode, width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(textAdvance())) + 1, int(std::ceil(metrics.height())));
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    const int least = int(std::ceil(metrics.horizontalAdvance(QStringLiteral("Wi…W"))));
    return QSize(std::min(least, sizeHint().width()), sizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignVCenter | m_alignment | Qt::TextSingleLine, shownText());
}

} // namespace orvanta

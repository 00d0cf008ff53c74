#include "ui/kit/progress_ring.h"

#include "ui/kit/animations.h"
#include "ui/kit/text_styles.h"

#include <QPainter>
#include <QStaticText>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {
// The shortest time between two frames of a sweep: a ring moving a few degrees at a time looks
// as smooth at about 30 frames a second, and the margin absorbs the 60 Hz animation clock's jitter.
constexpr qint64 kFrameMs = 30;
} // namespace

ProgressRing::ProgressRing(double progress, qreal lineWidth, qreal size, bool showPercentage,
                           const QColor& trackColor, const QColor& progressColor, QWidget* parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_lineWidth(lineWidth)
    , m_size(size)
    , m_showPercentage(showPercentage)
    , m_trackColor(trackColor)
    , m_progressColor(progressColor)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ProgressRing::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    if (isVisible())
        animateTo(progress);
}

void ProgressRing::setShowPercentage(bool show)
{
    m_showPercentage = show;
    update();
}

void ProgressRing::setColors(const QColor& trackColor, const QColor& progressColor)
{
    m_trackColor = trackColor;
    m_progressColor = progressColor;
    dropPicture();
    update();
}

void ProgressRing::dropPicture()
{
    m_picture = QPixmap();
    m_pictureLook.reset();
    m_track = QImage();
}

ProgressRing::Look ProgressRing::look(double progress) const
{
    const double fraction = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    Look look;
    // Qt angles run counter-clockwise from three o'clock in 1/16 degree.
    look.span = static_cast<int>(std::lround(fraction * 360.0 * 16.0));
    if (m_showPercentage)
        look.text = percentageText(progress);
    return look;
}

QString ProgressRing::percentageText(double progress)
{
    const double percent = progress * 100.0;
    if (!std::isfinite(percent))
        return QStringLiteral("0%");
    // Cut toward zero; values beyond any sensible fraction are held at the int range.
    const double cut = std::trunc(std::clamp(percent, -2'000'000'000.0, 2'000'000'000.0));
    return QString::number(static_cast<int>(cut)) + u'%';
}

QSize ProgressRing::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(std::max<qreal>(0, m_size)));
    return QSize(side, side);
}

void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    animateTo(m_progress);
}

void ProgressRing::animateTo(double target)
{
    if (m_animation)
        m_animation->stop();
    const int duration = Animations::durationMs(0.3);
    if (duration == 0 || !std::isfinite(target) || !std::isfinite(m_animatedProgress)) {
        m_animatedProgress = target;
        showAnimated(true);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_animatedProgress);
    animation->setEndValue(target);
    animation->setDuration(duration);
    animation->setEasingCurve(Animations::easeInOut());
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_animatedProgress = value.toDouble();
        showAnimated(false);
    });
    // Interpolation can miss the end by a rounding step (0.8 + (0.3 − 0.8) × 1 is not 0.3), which
    // would show 29%; the sweep ends exactly on the value.
    connect(animation, &QVariantAnimation::finished, this, [this, target] {
        m_animatedProgress = target;
        showAnimated(true);
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ProgressRing::showAnimated(bool now)
{
    if (m_pictureLook && look(m_animatedProgress) == *m_pictureLook)
        return; // the picture would not change
    if (!now && m_sinceFrame.isValid() && m_sinceFrame.elapsed() < kFrameMs)
        return;
    m_sinceFrame.start();
    update();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    const Look shown = look(m_animatedProgress);
    const qreal dpr = devicePixelRatioF();
    if (!m_pictureLook || *m_pictureLook != shown || m_picture.devicePixelRatio() != dpr) {
        QImage image = track(dpr);
        {
            QPainter painter(&image);
            drawProgress(painter, shown);
        }
        m_picture = QPixmap::fromImage(std::move(image));
        m_pictureLook = shown;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

QRectF ProgressRing::circle() const
{
    // The stroke is centred on the circle that fits the frame, as the track of a ring is.
    const qreal inset = m_lineWidth / 2;
    return QRectF(0, 0, m_size, m_size).adjusted(inset, inset, -inset, -inset);
}

QImage ProgressRing::track(qreal dpr)
{
    // The track never changes: drawn once, each new picture starts from a copy of it.
    if (m_track.isNull() || m_track.devicePixelRatio() != dpr) {
        m_track =
            QImage(sizeHint().expandedTo(QSize(1, 1)) * dpr, QImage::Format_ARGB32_Premultiplied);
        m_track.setDevicePixelRatio(dpr);
        m_track.fill(Qt::transparent);
        QPainter painter(&m_track);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_trackColor, m_lineWidth));
        painter.drawEllipse(circle());
    }
    QImage copy = m_track;
    copy.detach();
    return copy;
}

void ProgressRing::drawProgress(QPainter& painter, const Look& look)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (look.span > 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_progressColor, m_lineWidth, Qt::SolidLine, Qt::RoundCap));
        if (look.span >= 360 * 16)
            painter.drawEllipse(circle());
        else
            painter.drawArc(circle(), 90 * 16, -look.span);
    }
    if (look.text.isEmpty())
        return;
    // The percentage changes about once a percent: its laid-out text is kept until then.
    const QFont font = TextStyles::systemFont(m_size * 0.22, QFont::DemiBold);
    if (m_percentText.text() != look.text || m_percentFont != font) {
        m_percentText = QStaticText(look.text);
        m_percentText.setTextFormat(Qt::PlainText);
        m_percentText.prepare(QTransform(), font);
        m_percentFont = font;
    }
    painter.setPen(Qt::white);
    painter.setFont(font);
    const QSizeF text = m_percentText.size();
    painter.drawStaticText(QPointF((m_size - text.width()) / 2, (m_size - text.height()) / 2),
                           m_percentText);
}

} // namespace orvanta

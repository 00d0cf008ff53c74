/*
 * Keeps pages in a single grid cell and cross-fades them with graphics effects driven by one
 * animation. A switch first settles the one still running, then records the new index before
 * drawing starts, so the current page is already right during the fade. finishTransition() turns
 * both pages back into plain widgets, whether the animation ran out or was cut short.
 */
#include "ui/kit/transition_stack.h"

#include "ui/kit/animations.h"

#include <QGraphicsEffect>
#include <QGridLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace orvanta {

namespace {

// Draws its widget with an opacity and a scale about the widget's centre.
class FadeScaleEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(qreal opacity, qreal scale)
    {
        m_opacity = opacity;
        m_scale = scale;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        // At rest the widget is drawn directly, without the detour through a pixmap.
        if (m_opacity >= 1 && m_scale == 1) {
            drawSource(painter);
            return;
        }
        if (m_opacity <= 0)
            return;
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        if (pixmap.isNull())
            return;
        // On a screen with a pixel ratio of 2, a pixmap 400 pixels wide counts as 200 here, which
        // keeps the centre right.
        const QSizeF size = pixmap.deviceIndependentSize();
        const QPointF centre = QPointF(offset) + QPointF(size.width() / 2, size.height() / 2);
        painter->save();
        painter->setOpacity(painter->opacity() * m_opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // The steps act on a point in reverse order: centre to the origin, scale, and back. With
        // the centre at x 100 and scale 0.97, the left edge moves from 0 to 3.
        painter->translate(centre);
        painter->scale(m_scale, m_scale);
        painter->translate(-centre);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    qreal m_opacity = 1;
    qreal m_scale = 1;
};

FadeScaleEffect* effectOf(QWidget* widget)
{
    return dynamic_cast<FadeScaleEffect*>(widget->graphicsEffect());
}

} // namespace

TransitionStack::TransitionStack(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

int TransitionStack::addPage(QWidget* page, Entrance entrance)
{
    // Every page lies in the one cell; hidden pages take no room.
    m_layout->addWidget(page, 0, 0);
    m_pages.push_back({page, entrance});
    const int index = int(m_pages.size()) - 1;
    // The first page becomes current without a transition. Pages cannot be removed, so an index
    // stays valid.
    if (m_current < 0) {
        m_current = index;
        page->show();
    } else {
        page->hide();
    }
    return index;
}

QWidget* TransitionStack::currentWidget() const
{
    return m_current >= 0 ? m_pages[size_t(m_current)].widget : nullptr;
}

void TransitionStack::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    // Must run before m_current changes. When going back to a page that is still fading out,
    // finishTransition() would otherwise take it for the current one and leave it ignoring the
    // mouse.
    finishTransition();
    const int leaving = m_current;
    m_current = index;
    QWidget* incoming = m_pages[size_t(index)].widget;
    QWidget* outgoing = leaving >= 0 ? m_pages[size_t(leaving)].widget : nullptr;

    const int duration = Animations::durationMs(durationSeconds);
    // Nothing would be seen of a fade here, so the pages are simply swapped.
    if (duration == 0 || !isVisible() || !outgoing) {
        if (outgoing)
            outgoing->hide();
        incoming->show();
        return;
    }

    // The page going out stays drawn, but no longer takes clicks or focus.
    m_leaving = leaving;
    outgoing->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    outgoing->setGraphicsEffect(new FadeScaleEffect(outgoing));
    const bool grows = m_pages[size_t(index)].entrance == Entrance::scaleAndFade;
    auto* entering = new FadeScaleEffect(incoming);
    // Set before show(), so the page is not painted at full strength for its first frame.
    entering->set(0, grows ? entranceScale : 1);
    incoming->setGraphicsEffect(entering);
    incoming->show();
    incoming->raise();

    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(duration);
    animation->setEasingCurve(Animations::easeInOut());
    // Halfway, at 0.5, both pages have opacity 0.5 and a growing page has scale 0.985.
    connect(animation, &QVariantAnimation::valueChanged, this,
            [outgoing, incoming, grows](const QVariant& value) {
                const qreal t = value.toReal();
                if (FadeScaleEffect* out = effectOf(outgoing))
                    out->set(1 - t, 1);
                if (FadeScaleEffect* in = effectOf(incoming))
                    in->set(t, grows ? entranceScale + (1 - entranceScale) * t : 1);
            });
    connect(animation, &QVariantAnimation::finished, this, &TransitionStack::finishTransition);
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TransitionStack::finishTransition()
{
    if (m_animation) {
        QVariantAnimation* animation = m_animation;
        m_animation = nullptr;
        // Cut off before stop(), so the animation can neither call back into this function nor set
        // another value. It deletes itself once stopped.
        animation->disconnect(this);
        animation->stop();
    }
    if (m_leaving >= 0 && m_leaving != m_current) {
        QWidget* outgoing = m_pages[size_t(m_leaving)].widget;
        outgoing->hide();
        outgoing->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        outgoing->setGraphicsEffect(nullptr);
    }
    m_leaving = -1;
    if (QWidget* current = currentWidget())
        current->setGraphicsEffect(nullptr);
}

} // namespace orvanta

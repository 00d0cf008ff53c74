/*
 * Shows a still image and plays the paired movie in its place through a stacked layout.
 * setLivePhoto loads the source and schedules the first start; hovering and clicking call play
 * directly. The end of the movie and each failure lead back to showStill. The failure text blocks
 * further attempts until a new Live Photo clears it, and a generation counter drops delayed starts
 * that belong to an earlier one.
 */
#include "ui/cleanup/live_photo_player_view.h"

#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

namespace orvanta {

namespace {

// Qt Multimedia's FFmpeg backend plays through the FFmpeg libraries the application already links
// for video metadata; the GStreamer backend needs plugin packages and fails hard without them.
void preferFFmpegBackend()
{
    // The static initializer runs once per process, and a backend already set in the environment
    // is kept.
    static const bool chosen = [] {
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        return true;
    }();
    (void)chosen;
}

// The still, fitted into the widget.
class StillView final : public QWidget {
public:
    explicit StillView(const LivePhotoPlayerView& owner)
        : m_owner(owner)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& live = m_owner.livePhoto();
        if (!live || live->stillImage.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 4000 by 3000 still in a 328 by 328 widget becomes 328 by 246, with 41 left free above
        // and below.
        const QSize fitted = live->stillImage.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        p.drawImage(target, live->stillImage);
    }

private:
    const LivePhotoPlayerView& m_owner;
};

} // namespace

// The comma expression sets the backend variable before the video widget, the first multimedia
// object here, is created. With a null argument setLivePhoto returns at once, and the still shows
// because the first widget added to the stack is current.
LivePhotoPlayerView::LivePhotoPlayerView(std::shared_ptr<const LivePhoto> livePhoto,
                                         QWidget* parent)
    : QWidget(parent)
    , m_stack((preferFFmpegBackend(), new QStackedLayout(this)))
    , m_still(new StillView(*this))
    , m_video(new QVideoWidget)
{
    setObjectName(QStringLiteral("livePhotoPlayer"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_still);
    m_stack->addWidget(m_video);
    setLivePhoto(std::move(livePhoto));
}

QMediaPlayer* LivePhotoPlayerView::player()
{
    // Made on first use, so that a screen that never plays needs no media backend.
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_player->setVideoOutput(m_video);
        // One broken movie can be reported both as invalid media and as an error; fail keeps the
        // first report.
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::EndOfMedia)
                        showStill();
                    else if (status == QMediaPlayer::InvalidMedia)
                        fail(m_player->errorString());
                });
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& detail) { fail(detail); });
    }
    return m_player;
}

LivePhotoPlayerView::~LivePhotoPlayerView() = default;

void LivePhotoPlayerView::setLivePhoto(std::shared_ptr<const LivePhoto> livePhoto)
{
    if (livePhoto == m_livePhoto)
        return;
    m_livePhoto = std::move(livePhoto);
    m_failure.clear();
    // Raised before the null check, so clearing the Live Photo also cancels a pending start. If a
    // second one arrives within the delay, the first timer holds 1, finds 2 and does nothing.
    const int generation = ++m_generation;
    if (m_player)
        m_player->stop();
    showStill();
    if (!m_livePhoto) {
        if (m_player)
            m_player->setSource(QUrl());
        return;
    }
    player()->setSource(QUrl::fromLocalFile(m_livePhoto->pairedVideoPath));
    QTimer::singleShot(kStartDelayMs, this, [this, generation] {
        if (generation == m_generation)
            play();
    });
}

QString LivePhotoPlayerView::failureText()
{
    return QStringLiteral("The movie of this Live Photo can’t be played on this computer.");
}

void LivePhotoPlayerView::fail(const QString& detail)
{
    showStill();
    // The null check ignores reports that arrive after the Live Photo was cleared.
    if (!m_failure.isEmpty() || !m_livePhoto)
        return;
    m_failure = detail.isEmpty() ? failureText() : failureText() + u'\n' + detail;
    Q_EMIT playbackFailed(m_failure);
}

void LivePhotoPlayerView::play()
{
    if (!m_livePhoto)
        return;
    ++m_playbackStarts;
    // A movie that failed once is not tried again on every hover.
    if (!m_failure.isEmpty())
        return;
    if (!player()->isAvailable()) {
        fail({});
        return;
    }
    m_playing = true;
    m_stack->setCurrentWidget(m_video);
    // Rewinding makes a click during playback start the movie over.
    player()->setPosition(0);
    m_player->play();
}

void LivePhotoPlayerView::showStill()
{
    m_playing = false;
    m_stack->setCurrentWidget(m_still);
    // The still page may already be in front, in which case switching to it would not repaint a
    // changed image.
    m_still->update();
}

void LivePhotoPlayerView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Hovering leaves a running movie alone, whereas a click restarts it.
    if (!m_playing)
        play();
}

void LivePhotoPlayerView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        play();
}

} // namespace orvanta

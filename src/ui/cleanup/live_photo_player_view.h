#pragma once

#include "platform/photos/image_manager.h"

#include <QWidget>

#include <memory>

class QMediaPlayer;
class QStackedLayout;
class QVideoWidget;

namespace orvanta {

// Shows a Live Photo: its still, and its movie played once over it 0.1 s after a new Live Photo
// is given, then the still again; hovering or clicking plays it again. A Live Photo is known by
// its object: giving the same one again changes nothing. A movie that cannot be played (no
// media support on this computer, a damaged file) leaves the still in place and says why in
// playbackFailed; it is not tried again until another Live Photo is given.
class LivePhotoPlayerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStartDelayMs = 100;

    explicit LivePhotoPlayerView(std::shared_ptr<const LivePhoto> livePhoto = {},
                                 QWidget* parent = nullptr);
    ~LivePhotoPlayerView() override;

    void setLivePhoto(std::shared_ptr<const LivePhoto> livePhoto);
    const std::shared_ptr<const LivePhoto>& livePhoto() const { return m_livePhoto; }

    // Starts of the movie so far, whether the platform could play it or not.
    int playbackStarts() const { return m_playbackStarts; }
    bool isPlaying() const { return m_playing; }
    // Why the movie could not be played; empty while nothing failed.
    const QString& failure() const { return m_failure; }
    void play();

    // What the user is told when the movie cannot be played.
    static QString failureText();

    QSize sizeHint() const override { return {328, 328}; }

Q_SIGNALS:
    void playbackFailed(const QString& message);

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showStill();
    void fail(const QString& detail);
    QMediaPlayer* player();

    std::shared_ptr<const LivePhoto> m_livePhoto;
    QStackedLayout* m_stack;
    QWidget* m_still;
    QVideoWidget* m_video;
    QMediaPlayer* m_player = nullptr;
    int m_generation = 0; // a start scheduled for an older Live Photo is dropped
    int m_playbackStarts = 0;
    bool m_playing = false;
    QString m_failure;
};

} // namespace orvanta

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
// its object: giving the same one again changes nothing.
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
    void play();

    QSize sizeHint() const override { return {328, 328}; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showStill();
    QMediaPlayer* player();

    std::shared_ptr<const LivePhoto> m_livePhoto;
    QStackedLayout* m_stack;
    QWidget* m_still;
    QVideoWidget* m_video;
    QMediaPlayer* m_player = nullptr;
    int m_generation = 0; // a start scheduled for an older Live Photo is dropped
    int m_playbackStarts = 0;
    bool m_playing = false;
};

} // namespace orvanta

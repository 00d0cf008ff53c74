#pragma once

#include "platform/photos/image_manager.h"

#include <QImage>

#include <functional>
#include <mutex>
#include <optional>

namespace orvanta {

// The shared state of one thumbnail request. The waiting caller, the library's result
// handler, the time-out and the caller's cancellation all reach it, possibly on different
// threads at once; whichever finishes it first decides the result, and the caller is resumed
// exactly once. The mutex is never held while calling the image manager or resuming.
class ThumbnailRequestState {
public:
    using Continuation = std::function<void(std::optional<QImage>)>;

    // Stores how to resume the caller. When the state is already finished: a result the
    // library delivered early is handed on; after a time-out or cancellation the library
    // request is cancelled and the caller resumed with no image.
    void registerRequest(Continuation continuation, ImageRequestID requestID,
                         ImageManager& imageManager);
    // The library's answer (absent on failure).
    void finish(std::optional<QImage> image);
    // Time-out or the caller's cancellation: cancels the library request once registered.
    void cancel(ImageManager& imageManager);

    bool isFinished() const;

private:
    mutable std::mutex m_lock;
    Continuation m_continuation;
    ImageRequestID m_requestID = 0;
    bool m_isFinished = false;
    std::optional<std::optional<QImage>>
        m_earlyResult; // finished by the library before registration
};

} // namespace orvanta

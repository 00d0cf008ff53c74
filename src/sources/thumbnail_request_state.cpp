/*
 * Settles one image request by whichever comes first, an answer or a cancellation. m_isFinished is
 * the gate: the first of finish and cancel sets it, moves the continuation out under the lock and
 * calls it after unlocking. When that happens before registerRequest, there is nothing to call
 * yet, and registerRequest resumes the caller itself.
 */
#include "sources/thumbnail_request_state.h"

namespace orvanta {

void ThumbnailRequestState::registerRequest(Continuation continuation, ImageRequestID requestID,
                                            ImageManager& imageManager)
{
    std::unique_lock lock(m_lock);
    m_requestID = requestID;
    if (!m_isFinished) {
        m_continuation = std::move(continuation);
        return;
    }
    std::optional<std::optional<QImage>> early = std::move(m_earlyResult);
    m_earlyResult.reset();
    lock.unlock();
    // A reply that came before registration is the request's answer: handing it on keeps
    // images the manager had ready at once from being thrown away.
    if (early) {
        continuation(std::move(*early));
        return;
    }
    imageManager.cancelImageRequest(requestID);
    continuation(std::nullopt);
}

void ThumbnailRequestState::finish(std::optional<QImage> image)
{
    std::unique_lock lock(m_lock);
    if (m_isFinished)
        return;
    m_isFinished = true;
    Continuation continuation = std::move(m_continuation);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    m_continuation = nullptr;
    if (!continuation) {
        // The outer optional says that a reply came, the inner one whether it holds an image, so
        // an early failure is also told apart from a cancellation.
        m_earlyResult = std::move(image);
        return;
    }
    lock.unlock();
    continuation(std::move(image));
}

void ThumbnailRequestState::cancel(ImageManager& imageManager)
{
    std::unique_lock lock(m_lock);
    if (m_isFinished)
        return;
    m_isFinished = true;
    const ImageRequestID requestID = m_requestID;
    Continuation continuation = std::move(m_continuation);
    m_continuation = nullptr;
    lock.unlock();
    // Zero means not registered yet; registerRequest then cancels the request once it has the ID.
    if (requestID != 0)
        imageManager.cancelImageRequest(requestID);
    if (continuation)
        continuation(std::nullopt);
}

bool ThumbnailRequestState::isFinished() const
{
    std::lock_guard lock(m_lock);
    return m_isFinished;
}

} // namespace orvanta

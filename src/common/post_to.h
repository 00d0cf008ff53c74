#pragma once

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>
#include <utility>

namespace orvanta {

// Runs `call` later on the thread of `context`, through its event queue, keeping the order of
// posts. When `context` is destroyed before the call runs, the call is dropped: a result that
// arrives after its view or run is gone is never written into a destroyed object.
//
// `context` must be alive when postTo is called; from a worker thread, post through a PostBox.
template <class F>
void postTo(QObject* context, F&& call)
{
    if (!context)
        return;
    QMetaObject::invokeMethod(context, std::forward<F>(call), Qt::QueuedConnection);
}

// The way for worker threads to post to an object of the GUI thread that may be destroyed while
// they run. The box closes itself when its object is destroyed (or when close() is called);
// posts after that are dropped, and posts still queued are dropped with the object.
class PostBox {
public:
    static std::shared_ptr<PostBox> to(QObject* context)
    {
        auto box = std::shared_ptr<PostBox>(new PostBox(context));
        if (context)
            QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr<PostBox>(box)] {
                if (const auto alive = weak.lock())
                    alive->close();
            });
        return box;
    }

    // False when the object is gone.
    template <class F>
    bool post(F&& call)
    {
        std::lock_guard lock(m_mutex);
        if (!m_context)
            return false;
        postTo(m_context, std::forward<F>(call));
        return true;
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_context = nullptr;
    }

    bool isOpen() const
    {
        std::lock_guard lock(m_mutex);
        return m_context != nullptr;
    }

private:
    explicit PostBox(QObject* context)
        : m_context(context)
    {
    }

    mutable std::mutex m_mutex;
    QObject* m_context;
};

} // namespace orvanta

#pragma once

#include <memory>
#include <stop_token>

namespace orvanta {

// A piece of background work with no result that can be asked to stop. The starter and the
// state that remembers it share one handle; two handles name the same task only when they are
// the same object.
class TaskHandle {
public:
    void cancel() { m_stop.request_stop(); }
    bool isCancelled() const { return m_stop.stop_requested(); }
    std::stop_token stopToken() const { return m_stop.get_token(); }

private:
    std::stop_source m_stop;
};

using TaskHandlePtr = std::shared_ptr<TaskHandle>;

} // namespace orvanta

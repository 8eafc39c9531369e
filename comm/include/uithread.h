#pragma once

#include <functional>
#include <stop_token>

namespace comm {

/// The user-interface thread as a worker thread sees it: a task handed to
/// invokeAndWait runs on that thread while the caller waits.
///
/// Callers must hold no lock that the user-interface thread may take while
/// they wait (queue locks, the data link's lock, a driver's mutex).
class IUiThread {
public:
    virtual ~IUiThread() = default;

    /// Runs task on the user-interface thread and waits until it has run.
    /// A stop request on stop releases the wait: when it comes before the task
    /// has started, the task is dropped and never runs. Returns true when the
    /// task ran to its end (an exception it throws is passed on to the caller),
    /// false when the wait was cancelled.
    virtual bool invokeAndWait(std::function<void()> task, std::stop_token stop) = 0;
};

} // namespace comm

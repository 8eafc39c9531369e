#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

#include "uithread.h"

class QObject;

namespace gui {

class CUiCallQueue;

/// The user-interface thread of a Qt program as worker threads see it. Made
/// on that thread once the application object exists.
///
/// A worker's call waits in the invoker's own queue; the invoker then posts a
/// bare wake-up event to an object of its own on the user-interface thread,
/// and whatever event loop runs there (the main loop, a modal dialog's) takes
/// the waiting calls from the queue and runs them. No task travels through
/// Qt's event queue, so everything a task touches is handed over under the
/// queue's mutex.
///
/// On the user-interface thread itself a call runs at once. When the invoker
/// is destroyed, calls still waiting are dropped and their callers get false.
class CQtUiThread : public comm::IUiThread {
public:
    /// Throws std::logic_error when no Qt application object exists yet.
    CQtUiThread();
    ~CQtUiThread() override;
    CQtUiThread(const CQtUiThread&) = delete;
    CQtUiThread& operator=(const CQtUiThread&) = delete;

    bool invokeAndWait(std::function<void()> task, std::stop_token stop) override;

    /// The calls that wait for the user-interface thread and have not started.
    std::size_t waitingCalls() const;

    /// Ends all service before the program shuts its workers down: calls
    /// still waiting are dropped (their callers get false) and every later
    /// call returns false at once, so no worker waits for a user-interface
    /// thread that no longer runs its queue.
    void close();

private:
    std::shared_ptr<CUiCallQueue> queue_;
    std::unique_ptr<QObject> receiver_;
    std::thread::id uiThread_;
};

} // namespace gui

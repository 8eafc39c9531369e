#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include "uithread.h"

namespace calvora::test {

/// A user-interface thread that the test pumps by hand: invokeAndWait queues
/// the task and blocks until the test runs it with pumpOne or pumpAll (on the
/// test's own thread) or until the caller's stop token is triggered.
class FakeUiThread : public comm::IUiThread {
public:
    bool invokeAndWait(std::function<void()> task, std::stop_token stop) override;

    /// Runs the oldest waiting task; false when none was waiting.
    bool pumpOne();
    /// Runs waiting tasks until none is left; returns how many ran.
    std::size_t pumpAll();
    /// Waits until at least count tasks are waiting or timeout passes; true
    /// when they are.
    bool waitForPending(std::size_t count, std::chrono::milliseconds timeout);
    /// Runs the tasks as they come until done() holds; false when timeout
    /// passes first. afterTask runs after every task; eachTurn on every turn
    /// of the loop, also when no task came (say, the Qt events of the test).
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                   const std::function<void()>& afterTask = {}, const std::function<void()>& eachTurn = {});
    /// The number of tasks waiting to be pumped.
    std::size_t pending() const;
    /// The number of tasks dropped because their caller stopped waiting.
    std::size_t cancelled() const;

private:
    enum class State {
        Waiting,
        Running,
        Done,
        Dropped
    };
    struct Call {
        std::function<void()> task;
        State state = State::Waiting;
        std::exception_ptr error;
    };

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::shared_ptr<Call>> queue_;
    std::size_t cancelled_ = 0;
};

/// A user-interface thread that runs every task at once on the caller's
/// thread: for single-threaded tests.
class InlineUiThread : public comm::IUiThread {
public:
    bool invokeAndWait(std::function<void()> task, std::stop_token stop) override;
};

} // namespace calvora::test

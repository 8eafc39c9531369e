/*
 * Lets a test decide when work meant for the user-interface thread runs. A caller in invokeAndWait
 * queues a call and sleeps, the pumping thread takes it out, runs it and marks it Done, and the
 * caller wakes with the result. One mutex guards the queue and the call states, and one condition
 * variable signals both new calls and finished ones.
 */
#include "fake_ui_thread.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace calvora::test {

bool FakeUiThread::invokeAndWait(std::function<void()> task, std::stop_token stop)
{
    auto call = std::make_shared<Call>();
    call->task = std::move(task);
    std::unique_lock lock(mutex_);
    queue_.push_back(call);
    changed_.notify_all();
    // Also returns when a stop is requested, so the call may then be Waiting, Running or Done.
    // Only a waiting one can still be withdrawn.
    changed_.wait(lock, stop, [&] { return call->state == State::Done; });
    if (call->state == State::Waiting) {
        // Stopped before the task started: drop it, it never runs.
        queue_.erase(std::find(queue_.begin(), queue_.end(), call));
        call->state = State::Dropped;
        ++cancelled_;
        return false;
    }
    // A task that has started is waited for to its end: it may use the caller's state.
    changed_.wait(lock, [&] { return call->state == State::Done; });
    // A task's exception is carried over to the thread that asked for it, not thrown at the
    // pumping test.
    if (call->error)
        std::rethrow_exception(call->error);
    return true;
}

bool FakeUiThread::pumpOne()
{
    std::shared_ptr<Call> call;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return false;
        call = queue_.front();
        queue_.pop_front();
        // Set under the same lock as the removal, so a stopped caller that finds Waiting can rely
        // on the call still being in the queue, as its erase requires.
        call->state = State::Running;
    }
    std::exception_ptr error;
    try {
        // Runs without the lock, so other threads can queue calls meanwhile.
        call->task();
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    call->error = error;
    call->state = State::Done;
    changed_.notify_all();
    return true;
}

std::size_t FakeUiThread::pumpAll()
{
    std::size_t ran = 0;
    while (pumpOne())
        ++ran;
    return ran;
}

bool FakeUiThread::waitForPending(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return queue_.size() >= count; });
}

// done is tested before the deadline, so a condition that already holds gives true even with a
// zero timeout. A running task is not interrupted when the time is up.
bool FakeUiThread::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                             const std::function<void()>& afterTask, const std::function<void()>& eachTurn)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Waits in slices of 20 ms, so that done, the deadline and eachTurn get their turn even if
        // no task comes.
        if (waitForPending(1, std::chrono::milliseconds(20)) && pumpOne() && afterTask)
            afterTask();
        if (eachTurn)
            eachTurn();
    }
    return true;
}

std::size_t FakeUiThread::pending() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::size_t FakeUiThread::cancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool InlineUiThread::invokeAndWait(std::function<void()> task, std::stop_token stop)
{
    // The token counts only before the task starts. An exception from the task goes straight to
    // the caller.
    if (stop.stop_requested())
        return false;
    task();
    return true;
}

} // namespace calvora::test

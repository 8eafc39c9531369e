/*
 * Lets one thread cut short the waits of another: raise sets a flag and makes an eventfd readable,
 * which ends a poll on it. The mutex keeps flag and eventfd in step, and the signal stays up until
 * clear or the next starting transaction lowers it.
 */
#include "stop_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

#include "poll_until.h"

namespace fennick {

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void StopSignal::raise()
{
    const std::lock_guard lock(mutex_);
    if (raised_.load(std::memory_order_relaxed)) {
        return;
    }
    raised_.store(true, std::memory_order_release);
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(fd_, &one, sizeof one);
    }
}

void StopSignal::clear()
{
    const std::lock_guard lock(mutex_);
    lowerLocked();
}

bool StopSignal::endsTransactionStarting()
{
    const std::lock_guard lock(mutex_);
    const std::thread::id caller = std::this_thread::get_id();
    const bool raised = raised_.load(std::memory_order_relaxed);
    // A stop raised after thread A's transaction ends the next one only if A starts it; when B
    // does, the stop is lowered without ending B's.
    const bool forCaller = raised && (lastUser_ == std::thread::id{} || lastUser_ == caller);
    lastUser_ = caller;
    if (raised) {
        lowerLocked();
    }
    return forCaller;
}

void StopSignal::lowerLocked()
{
    if (fd_ >= 0) {
        std::uint64_t count = 0;
        (void)!::read(fd_, &count, sizeof count);
    }
    raised_.store(false, std::memory_order_release);
}

bool StopSignal::sleepUntil(Clock::time_point deadline) const
{
    if (isRaised()) {
        return true;
    }
    if (fd_ < 0) {
        std::this_thread::sleep_until(deadline);
    } else {
        (void)pollUntil(-1, 0, deadline, fd_);
    }
    return isRaised();
}

} // namespace fennick

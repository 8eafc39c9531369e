#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace fennick {

// A request from another thread to end the transaction of a connection. It
// stays raised until the transaction that it ends clears it, so a request
// that comes just before a transaction starts still ends that transaction.
// Its descriptor is readable while it is raised, so a transaction can wait
// on its line and on the request together.
class StopSignal {
public:
    using Clock = std::chrono::steady_clock;

    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Any thread.
    void raise();
    bool isRaised() const { return raised_.load(std::memory_order_acquire); }
    // The transaction that ended on the request takes it back.
    void clear();
    // At the start of a transaction on the calling thread: true (and the
    // request taken back) when a request is raised for it. A request raised
    // while no transaction was under way is meant for the thread that used
    // the connection last (it may be about to start its next one); a
    // transaction of another thread drops it, so a stop never costs the next
    // user of the connection a transaction.
    bool endsTransactionStarting();

    // Readable while raised; -1 when no descriptor could be made (the
    // request is then seen only between two waits).
    int fd() const { return fd_; }
    // Sleeps until the deadline; true (at once) when the request is raised.
    bool sleepUntil(Clock::time_point deadline) const;

private:
    void lowerLocked();

    int fd_ = -1;
    std::mutex mutex_; // raise and clear keep the flag and the descriptor in step
    std::atomic<bool> raised_{false};
    std::thread::id lastUser_; // the thread of the latest transaction (none yet: empty)
};

} // namespace fennick

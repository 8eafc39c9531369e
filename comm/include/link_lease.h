#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

namespace comm {

/// The right to talk on one link: whoever holds the lease is the only one who
/// sends or receives on it. Every data link has one (CModbusDataLink::lease).
///
/// Contract:
/// - A lease is taken with acquire (waiting until it is free or a stop is
///   requested) or acquireFor (waiting at most a time-out), and is held for as
///   long as the returned Hold lives or until Hold::release. An empty Hold
///   means the lease was not taken.
/// - Waiters are served in the order they came; a holder that calls
///   yieldToWaiters lets everyone who waits at that moment go first and then
///   takes the lease back, so a busy holder never starves the others.
/// - The driver's worker holds its link's lease for a whole batch, from
///   opening the link to closing it, and gives it up between two attempts of
///   an item when someone waits, and while it waits for the user-interface
///   thread. Anyone else therefore waits for at most one attempt (one
///   transaction with the meter, or one reopening of the link).
/// - A thread must not take a lease it already holds (std::logic_error), nor
///   stop or delete the driver that owns the lease while it holds it.
/// - Hold a lease no longer than an exchange with the meter needs: the
///   user-interface thread may be waiting for it.
///
/// Thread-safe; a Hold belongs to the thread that took it.
class CLinkLease {
public:
    /// A taken lease; releases it when destroyed. Movable, not copyable.
    class Hold {
    public:
        Hold() = default;
        ~Hold() { release(); }
        Hold(Hold&& other) noexcept : m_pLease(other.m_pLease) { other.m_pLease = nullptr; }
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        /// True while this Hold holds the lease.
        bool holds() const { return m_pLease != nullptr; }
        explicit operator bool() const { return holds(); }
        /// Gives the lease up (nothing when not held).
        void release();

    private:
        friend class CLinkLease;
        explicit Hold(CLinkLease* lease) : m_pLease(lease) {}
        CLinkLease* m_pLease = nullptr;
    };

    CLinkLease() = default;
    CLinkLease(const CLinkLease&) = delete;
    CLinkLease& operator=(const CLinkLease&) = delete;

    /// Waits until the lease is free (after those who waited before) and takes
    /// it. A stop request on stop ends the wait with an empty Hold.
    Hold acquire(std::stop_token stop = {});
    /// The same, waiting at most timeout: an empty Hold when the lease did not
    /// come free in time.
    Hold acquireFor(std::chrono::milliseconds timeout);
    /// Like acquire, but calls onQueued (without any lock of the lease held)
    /// once this thread waits in the queue: a holder that looks for waiters
    /// after onQueued made it give way (interrupting its transaction) is
    /// sure to see this one.
    Hold acquireQueuedFirst(const std::function<void()>& onQueued);

    /// Whether someone waits for the lease now, and how many do.
    bool hasWaiters() const { return waiterCount() != 0; }
    int waiterCount() const;
    /// Whether the calling thread holds the lease.
    bool isHeldByThisThread() const;

    /// For the holder: when someone waits, hands the lease to every waiter
    /// (in their order) and takes it back after them. Returns true while hold
    /// holds the lease; false when a stop request ended the wait to take it
    /// back (hold is then empty).
    bool yieldToWaiters(Hold& hold, std::stop_token stop);

private:
    using Clock = std::chrono::steady_clock;

    /// Queues a ticket and waits for its turn; deadline nullptr: no time-out.
    Hold waitForTurn(std::unique_lock<std::mutex>& lock, std::stop_token stop, const Clock::time_point* deadline,
                     const std::function<void()>* onQueued = nullptr);
    void take();
    void giveUp();

    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_bHeld = false;             // guarded by m_mutex
    std::thread::id m_holder;         // guarded by m_mutex
    std::list<std::uint64_t> m_queue; // tickets of the waiters, first come first; guarded by m_mutex
    std::uint64_t m_nextTicket = 0;   // guarded by m_mutex
};

} // namespace comm

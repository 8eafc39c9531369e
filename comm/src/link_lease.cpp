/*
 * Lends one lease to one holder at a time, in the order in which callers queued. The acquire
 * methods and yieldToWaiters all queue through waitForTurn, and a Hold gives the lease back
 * through release. m_mutex guards the held mark, the holder's thread id and the ticket queue. A
 * thread that already holds the lease gets a logic_error when it acquires again, since it would
 * wait for itself.
 */
#include "link_lease.h"

#include <algorithm>
#include <stdexcept>

namespace comm {

// Without the self check, assigning a Hold to itself would give up its lease.
CLinkLease::Hold& CLinkLease::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        release();
        m_pLease = other.m_pLease;
        other.m_pLease = nullptr;
    }
    return *this;
}

// Locks m_mutex, so a Hold with a lease must not be released by code that already has that mutex.
void CLinkLease::Hold::release()
{
    if (m_pLease == nullptr)
        return;
    CLinkLease* lease = m_pLease;
    m_pLease = nullptr;
    std::lock_guard lock(lease->m_mutex);
    lease->giveUp();
}

void CLinkLease::take()
{
    m_bHeld = true;
    m_holder = std::this_thread::get_id();
}

void CLinkLease::giveUp()
{
    m_bHeld = false;
    m_holder = std::thread::id();
    // All waiters share this condition, and only the one at the front may go on, so waking just
    // one could wake the wrong one.
    m_changed.notify_all();
}

// Needs m_mutex locked through lock. Returns an empty Hold when the stop or the deadline ends the
// wait before the turn comes; if the turn is there at once, even a requested stop still yields the
// lease.
CLinkLease::Hold CLinkLease::waitForTurn(std::unique_lock<std::mutex>& lock, std::stop_token stop,
                                         const Clock::time_point* deadline, const std::function<void()>* onQueued)
{
    const std::uint64_t ticket = m_nextTicket++;
    m_queue.push_back(ticket);
    if (onQueued != nullptr) {
        lock.unlock();
        (*onQueued)();
        lock.lock();
    }
    const auto myTurn = [&] { return !m_bHeld && m_queue.front() == ticket; };
    const bool turn =
        deadline != nullptr ? m_changed.wait_until(lock, stop, *deadline, myTurn) : m_changed.wait(lock, stop, myTurn);
    // The ticket leaves the queue in either case: with 4, 5 and 6 waiting, a timeout of 4 puts 5
    // in front.
    m_queue.erase(std::find(m_queue.begin(), m_queue.end(), ticket));
    if (!turn) {
        // The next waiter may be first now.
        m_changed.notify_all();
        return Hold();
    }
    take();
    return Hold(this);
}

CLinkLease::Hold CLinkLease::acquire(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    if (m_bHeld && m_holder == std::this_thread::get_id())
        throw std::logic_error("CLinkLease::acquire -- the lease is already held by this thread");
    return waitForTurn(lock, stop, nullptr);
}

CLinkLease::Hold CLinkLease::acquireFor(std::chrono::milliseconds timeout)
{
    // Taken before the lock, so time spent waiting for the mutex counts towards the timeout.
    const Clock::time_point deadline = Clock::now() + timeout;
    std::unique_lock lock(m_mutex);
    if (m_bHeld && m_holder == std::this_thread::get_id())
        throw std::logic_error("CLinkLease::acquireFor -- the lease is already held by this thread");
    return waitForTurn(lock, std::stop_token(), &deadline);
}

CLinkLease::Hold CLinkLease::acquireQueuedFirst(const std::function<void()>& onQueued)
{
    std::unique_lock lock(m_mutex);
    if (m_bHeld && m_holder == std::this_thread::get_id())
        throw std::logic_error("CLinkLease::acquireQueuedFirst -- the lease is already held by this thread");
    return waitForTurn(lock, std::stop_token(), nullptr, &onQueued);
}

int CLinkLease::waiterCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_queue.size());
}

bool CLinkLease::isHeldByThisThread() const
{
    std::lock_guard lock(m_mutex);
    return m_bHeld && m_holder == std::this_thread::get_id();
}

bool CLinkLease::yieldToWaiters(Hold& hold, std::stop_token stop)
{
    if (hold.m_pLease != this)
        throw std::logic_error("CLinkLease::yieldToWaiters -- the lease is not held by this hold");
    std::unique_lock lock(m_mutex);
    if (m_queue.empty())
        return true;
    // Queued behind everyone who waits now, before the lease is given up.
    hold.m_pLease = nullptr;
    giveUp();
    // The hold is already empty here, so the release inside this assignment returns before locking
    // m_mutex, which this thread still has.
    hold = waitForTurn(lock, stop, nullptr);
    return hold.holds();
}

} // namespace comm

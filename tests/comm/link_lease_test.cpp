// The lease of a link on its own: time-outs, the order of the waiters, the
// holder's hand-over and what it refuses.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "link_lease.h"
#include "wait_until.h"

namespace {

using comm::CLinkLease;
using namespace std::chrono_literals;

/// Waits until the lease has count waiters; fails the test after 10 s.
void waitForWaiters(const CLinkLease& lease, int count)
{
    ASSERT_TRUE(calvora::test::waitUntil([&] { return lease.waiterCount() >= count; }, 10s)) << "nobody came to wait";
}

/// What the threads did, in order.
class EventLog {
public:
    void add(const std::string& event)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::vector<std::string> events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
};

TEST(LinkLease, ATimedTakeGivesUpWhileAnotherHoldsItAndSucceedsOnceItIsFree)
{
    CLinkLease lease;
    CLinkLease::Hold held = lease.acquire();
    ASSERT_TRUE(held);

    std::thread other([&] {
        const auto start = std::chrono::steady_clock::now();
        const CLinkLease::Hold hold = lease.acquireFor(100ms);
        EXPECT_FALSE(hold) << "taken while another thread held it";
        EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    });
    other.join();
    EXPECT_EQ(lease.waiterCount(), 0) << "a waiter that gave up still counts";

    held.release();
    std::thread later([&] { EXPECT_TRUE(lease.acquireFor(100ms)); });
    later.join();
}

TEST(LinkLease, WaitersAreServedInTheOrderTheyCame)
{
    CLinkLease lease;
    CLinkLease::Hold held = lease.acquire();
    EventLog log;
    std::vector<std::thread> waiters;
    for (const char* name : {"first", "second", "third"}) {
        const int before = lease.waiterCount();
        waiters.emplace_back([&lease, &log, name] {
            const CLinkLease::Hold hold = lease.acquire();
            log.add(name);
        });
        ASSERT_NO_FATAL_FAILURE(waitForWaiters(lease, before + 1));
    }
    held.release();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(LinkLease, TheHolderHandsItToTheWaitersAndTakesItBackAfterThem)
{
    CLinkLease lease;
    CLinkLease::Hold held = lease.acquire();
    EventLog log;
    // Without a waiter the holder keeps the lease.
    EXPECT_TRUE(lease.yieldToWaiters(held, {}));
    EXPECT_TRUE(lease.isHeldByThisThread());

    std::thread waiter([&] {
        const CLinkLease::Hold hold = lease.acquire();
        log.add("waiter");
    });
    ASSERT_NO_FATAL_FAILURE(waitForWaiters(lease, 1));
    log.add("holder before");
    ASSERT_TRUE(lease.yieldToWaiters(held, {}));
    log.add("holder after");
    EXPECT_TRUE(held.holds());
    EXPECT_TRUE(lease.isHeldByThisThread());
    waiter.join();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"holder before", "waiter", "holder after"}));
}

// The settings dialog interrupts the holder's transaction from the callback:
// a holder that then looks for waiters must find the dialog's thread among
// them, or it would start its next attempt and keep the lease for a whole
// time-out.
TEST(LinkLease, ACallbackOfAQueuedTakeRunsOnceTheTakerWaitsAndTheHolderHandsItOver)
{
    CLinkLease lease;
    CLinkLease::Hold held = lease.acquire();
    std::mutex mutex;
    std::condition_variable interrupted;
    bool wasInterrupted = false;
    int waitersSeenByTheCallback = 0;
    std::thread taker([&] {
        const CLinkLease::Hold hold = lease.acquireQueuedFirst([&] {
            waitersSeenByTheCallback = lease.waiterCount();
            const std::lock_guard lock(mutex);
            wasInterrupted = true;
            interrupted.notify_all();
        });
        EXPECT_TRUE(hold.holds());
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(interrupted.wait_for(lock, 10s, [&] { return wasInterrupted; }));
    }
    // As the worker does when its attempt was cut short: the taker is there.
    EXPECT_TRUE(lease.hasWaiters());
    ASSERT_TRUE(lease.yieldToWaiters(held, {}));
    taker.join();
    EXPECT_EQ(waitersSeenByTheCallback, 1);
}

TEST(LinkLease, AStopEndsTheWaitWithoutTheLease)
{
    CLinkLease lease;
    CLinkLease::Hold held = lease.acquire();
    std::stop_source stop;
    bool taken = true;
    std::thread waiter([&] { taken = lease.acquire(stop.get_token()).holds(); });
    ASSERT_NO_FATAL_FAILURE(waitForWaiters(lease, 1));
    stop.request_stop();
    waiter.join();
    EXPECT_FALSE(taken);
    EXPECT_EQ(lease.waiterCount(), 0);
    EXPECT_TRUE(lease.isHeldByThisThread());
}

TEST(LinkLease, AThreadCannotTakeTheLeaseTwice)
{
    CLinkLease lease;
    const CLinkLease::Hold held = lease.acquire();
    EXPECT_THROW(lease.acquire(), std::logic_error);
    EXPECT_THROW(lease.acquireFor(10ms), std::logic_error);
}

TEST(LinkLease, AMovedHoldReleasesOnce)
{
    CLinkLease lease;
    CLinkLease::Hold first = lease.acquire();
    CLinkLease::Hold second = std::move(first);
    EXPECT_FALSE(first.holds()); // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_TRUE(second.holds());
    second.release();
    EXPECT_FALSE(lease.isHeldByThisThread());
    std::thread other([&] { EXPECT_TRUE(lease.acquireFor(10ms)); });
    other.join();
}

} // namespace

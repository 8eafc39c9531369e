// What the library does to the threads that call it: a transaction on the
// serial line makes its thread's timed waits precise (a timer slack of one
// microsecond) and leaves them so; an open, and the threads that made no
// transaction, keep the slack they had.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include <sys/prctl.h>

#include "fennick.h"
#include "pty_connection.h"

namespace fennick_test {
namespace {

constexpr long kPreciseSlackNs = 1000;
// A slack of the caller's own, neither the default nor the library's.
constexpr long kCallersSlackNs = 40000;

long timerSlackNs()
{
    return static_cast<long>(::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0));
}

void setTimerSlackNs(long slack)
{
    ASSERT_EQ(::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack), 0, 0, 0), 0);
}

class CallingThread : public PtyConnection {
protected:
    void SetUp() override
    {
        callersOwn_ = timerSlackNs();
        PtyConnection::SetUp();
    }
    void TearDown() override
    {
        PtyConnection::TearDown();
        setTimerSlackNs(callersOwn_);
    }

    long callersOwn_ = 0;
};

TEST_F(CallingThread, ASerialTransactionMakesOnlyItsOwnThreadsTimedWaitsPrecise)
{
    setTimerSlackNs(kCallersSlackNs);
    open();
    EXPECT_EQ(timerSlackNs(), kCallersSlackNs) << "an open keeps the caller's slack";

    long workerBefore = 0;
    long workerAfter = 0;
    int32_t result = -1;
    std::thread worker([&] {
        setTimerSlackNs(kCallersSlackNs);
        workerBefore = timerSlackNs();
        uint16_t value = 0;
        result = modbus_readUInt16(id_, 1, 0, &value);
        workerAfter = timerSlackNs();
    });
    worker.join();

    EXPECT_EQ(result, FENNICK_OK);
    EXPECT_EQ(workerBefore, kCallersSlackNs);
    EXPECT_EQ(workerAfter, kPreciseSlackNs) << "the transaction's thread keeps the precise slack";
    EXPECT_EQ(timerSlackNs(), kCallersSlackNs) << "a thread that made no transaction keeps its slack";
}

} // namespace
} // namespace fennick_test

// modbus_stopTransaction: another thread ends a transaction that waits for a
// silent meter, whatever the time-out, and a stop that comes between two
// transactions ends the next one of the same thread before it sends
// anything.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fennick.h"
#include "pty_connection.h"

namespace fennick_test {
namespace {

using std::chrono::milliseconds;

using StopTransaction = PtyConnection;

TEST_F(StopTransaction, EndsATransactionWithASilentMeterAtOnce)
{
    open(10000, 2);
    responder_.setHandler({});
    std::thread stopper([id = id_] {
        std::this_thread::sleep_for(milliseconds(200));
        EXPECT_EQ(modbus_stopTransaction(id), FENNICK_OK);
    });
    const auto start = Clock::now();
    std::uint16_t value = 0x5A5A;
    const int rc = modbus_readHoldingRegisters(id_, 1, 0, 1, &value);
    const auto took = Clock::now() - start;
    stopper.join();
    EXPECT_EQ(rc, FENNICK_TIMEOUT);
    EXPECT_EQ(value, 0x5A5A) << "a stopped read wrote its out value";
    EXPECT_GE(took, milliseconds(200));
    EXPECT_LT(took, milliseconds(1000));
    EXPECT_EQ(frames().size(), 1U);
}

TEST_F(StopTransaction, AStopBetweenTransactionsEndsTheNextOneOnlyBeforeItSends)
{
    open(1000, 2);
    slave_->setRegister(7, 0x0707);
    EXPECT_EQ(modbus_stopTransaction(id_), FENNICK_OK);
    EXPECT_EQ(modbus_stopTransaction(id_), FENNICK_OK); // still one stop
    std::uint16_t value = 0;
    const auto start = Clock::now();
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 7, 1, &value), FENNICK_TIMEOUT);
    EXPECT_LT(Clock::now() - start, milliseconds(100));
    EXPECT_TRUE(frames().empty()) << "the stopped transaction sent its request";

    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 7, 1, &value), FENNICK_OK);
    EXPECT_EQ(value, 0x0707);
}

// The thread that used the connection last may be about to start its next
// transaction, so a stop while none is under way ends that one; another
// thread that uses the connection next pays nothing for it.
TEST_F(StopTransaction, AStopWhileIdleCostsAnotherThreadsTransactionNothing)
{
    open(1000, 2);
    slave_->setRegister(7, 0x0707);
    std::uint16_t value = 0;
    ASSERT_EQ(modbus_readHoldingRegisters(id_, 1, 7, 1, &value), FENNICK_OK);
    EXPECT_EQ(modbus_stopTransaction(id_), FENNICK_OK);
    int rc = -2;
    std::thread nextUser([&, id = id_] {
        value = 0;
        rc = modbus_readHoldingRegisters(id, 1, 7, 1, &value);
    });
    nextUser.join();
    EXPECT_EQ(rc, FENNICK_OK);
    EXPECT_EQ(value, 0x0707);
    // The stop is spent: the first thread's next read goes through too.
    value = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 7, 1, &value), FENNICK_OK);
    EXPECT_EQ(value, 0x0707);
}

// A read stopped while the meter was silent, made again once the meter
// answers: it takes its normal time, whatever the time-out, and gives the
// register's value.
TEST_F(StopTransaction, TheStoppedReadMadeAgainTakesItsNormalTime)
{
    open(10000, 2);
    slave_->setRegister(7, 0x0707);
    responder_.setHandler({});
    std::thread stopper([id = id_] {
        std::this_thread::sleep_for(milliseconds(300));
        EXPECT_EQ(modbus_stopTransaction(id), FENNICK_OK);
    });
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 7, 1, &value), FENNICK_TIMEOUT);
    stopper.join();
    responder_.setHandler([slave = slave_](const Bytes& request) { return (*slave)(request); });
    const auto start = Clock::now();
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 7, 1, &value), FENNICK_OK);
    EXPECT_LT(Clock::now() - start, milliseconds(500));
    EXPECT_EQ(value, 0x0707);
}

TEST_F(StopTransaction, AnIdThatIsNotOpenGivesMinusOne)
{
    for (const int id : {0, 11, -1}) {
        EXPECT_EQ(modbus_stopTransaction(id), FENNICK_INVALID_CONNECTION) << id;
    }
    const int closed = id_;
    ASSERT_EQ(modbus_closeConnection(closed), FENNICK_OK);
    id_ = -1;
    EXPECT_EQ(modbus_stopTransaction(closed), FENNICK_INVALID_CONNECTION);
}

} // namespace
} // namespace fennick_test

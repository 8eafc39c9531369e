// modbus_stopTransaction: another thread ends a transaction that waits for a
// silent meter, whatever the time-out, and a stop that comes between two
// transactions ends the next one before it sends anything.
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

// modbus_stopTransaction: another thread ends a transaction that waits for a
// silent meter, whatever the time-out, and a stop that comes between two
// transactions ends the next one of the same thread before it sends
// anything.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <thread>

#include "fennick.h"
#include "name_from_what.h"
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

// After a stop, reads of the same shape as the stopped one (other
// registers): each gives its own value; the first read after the stop puts
// at most one more request on the line, and every later one goes out once,
// on the same connection and on one opened again after the stop.
struct AfterStopCase {
    const char* what;
    int stoppedReplyMs; // when the meter answers the stopped read; -1: never
    bool reopen;
};

void PrintTo(const AfterStopCase& row, std::ostream* out)
{
    *out << row.what;
}

class AfterAStopOnThisLine : public PtyConnection, public ::testing::WithParamInterface<AfterStopCase> {};

TEST_P(AfterAStopOnThisLine, LaterReadsOfTheSameShapeGoOutOnceEach)
{
    constexpr int kReads = 6;
    open(1000, 2);
    for (int address = 0; address <= kReads; ++address) {
        slave_->setRegister(address, static_cast<std::uint16_t>(0x0101 * (address + 1)));
    }
    auto first = std::make_shared<std::atomic<bool>>(true);
    const int stoppedReplyMs = GetParam().stoppedReplyMs;
    responder_.setHandler([slave = slave_, first, stoppedReplyMs](const Bytes& request) {
        PtyResponder::Reply reply = (*slave)(request);
        if (first->exchange(false)) {
            if (stoppedReplyMs < 0) {
                return PtyResponder::Reply{};
            }
            reply.delay = milliseconds(stoppedReplyMs);
        }
        return reply;
    });
    std::thread stopper([this] {
        while (responder_.log().empty()) {
            std::this_thread::sleep_for(milliseconds(1));
        }
        EXPECT_EQ(modbus_stopTransaction(id_), FENNICK_OK);
    });
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), FENNICK_TIMEOUT);
    stopper.join();
    if (GetParam().reopen) {
        open(1000, 2);
    }
    for (int address = 1; address <= kReads; ++address) {
        const std::size_t before = responder_.log().size();
        value = 0;
        EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, address, 1, &value), FENNICK_OK) << address;
        EXPECT_EQ(value, 0x0101 * (address + 1)) << "the read of " << address << " took another register's value";
        const std::size_t requests = responder_.log().size() - before;
        EXPECT_LE(requests, address == 1 ? 2U : 1U) << "requests for the read of " << address;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AfterAStopOnThisLine,
                         ::testing::Values(AfterStopCase{"answered after the stop", 200, false},
                                           AfterStopCase{"never answered", -1, false},
                                           AfterStopCase{"answered after the stop then reopened", 200, true},
                                           AfterStopCase{"never answered then reopened", -1, true}),
                         NameFromWhat());

// The time-out is lowered between two connections to the same line while a
// request of the slower one is still on the books: the first read on the
// new connection keeps within the new time-out, and a silent meter costs
// it no more than that.
TEST_F(StopTransaction, ALoweredTimeOutAppliesAtOnce)
{
    open(3000, 2);
    responder_.setHandler({});
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), FENNICK_TIMEOUT);
    open(300, 2);
    auto start = Clock::now();
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 1, 1, &value), FENNICK_TIMEOUT);
    EXPECT_LT(Clock::now() - start, milliseconds(300 + 250)) << "a silent meter, at the new time-out";
    slave_->setRegister(2, 0x0202);
    responder_.setHandler([slave = slave_](const Bytes& request) { return (*slave)(request); });
    start = Clock::now();
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 2, 1, &value), FENNICK_OK);
    EXPECT_EQ(value, 0x0202);
    EXPECT_LT(Clock::now() - start, milliseconds(300)) << "a healthy meter, within the new time-out";
}

} // namespace
} // namespace fennick_test

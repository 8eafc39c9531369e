// How the infrared link copes with what a meter can do to it: replies in
// pieces, exception replies, silence, late and spoilt replies, a dropped link.
#include <set>
#include <thread>

#include "irda_sim_fixture.h"

namespace fennick_irda_test {
namespace {

using namespace std::chrono_literals;

class IrdaLink : public IrdaMeterTest {
protected:
    void SetUp() override
    {
        IrdaMeterTest::SetUp();
        sim_->setHolding(kMeterUnit, 0, {0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008});
    }

    // The next transfer on the connection is answered correctly.
    void expectLinkInStep(int address = 6)
    {
        std::uint16_t value = 0;
        EXPECT_EQ(modbus_readUInt16(id_, 1, address, &value), FENNICK_OK);
        EXPECT_EQ(value, address + 1) << "the reply belongs to this request";
    }

    // After a time-out the link is shut down: transfers give 1110 until the
    // connection is opened again, which then works.
    void expectShutDownUntilReopened()
    {
        std::uint16_t value = 0;
        EXPECT_EQ(modbus_readUInt16(id_, 1, 6, &value), FENNICK_IRDA_CONNECTION_RESET);
        EXPECT_EQ(modbus_writeUInt16(id_, 1, 6, 99), FENNICK_IRDA_CONNECTION_RESET);
        EXPECT_EQ(sim_->holding(kMeterUnit, 6, 1), std::vector<std::uint16_t>{7}) << "nothing reached the meter";
        closeConnection(id_);
        id_ = openEntry();
        ASSERT_GT(id_, 0);
        expectLinkInStep();
    }
};

TEST_F(IrdaLink, ReplyInManyPiecesIsReadWhole)
{
    for (int pieces : {2, 3, 5, 11}) {
        sim_->injectFault("split", 1, pieces);
        std::uint16_t regs[4] = {};
        EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 4, regs), FENNICK_OK) << pieces << " pieces";
        EXPECT_EQ(std::vector<std::uint16_t>(regs, regs + 4), (std::vector<std::uint16_t>{1, 2, 3, 4}));
        expectLinkInStep();
    }
}

TEST_F(IrdaLink, SplitWriteEchoIsReadWhole)
{
    sim_->injectFault("split", 1, 4);
    EXPECT_EQ(modbus_writeUInt16(id_, 1, 3, 0x4444), FENNICK_OK);
    EXPECT_EQ(sim_->holding(kMeterUnit, 3, 1), std::vector<std::uint16_t>{0x4444});
    expectLinkInStep();
}

TEST_F(IrdaLink, ExceptionReplyIsCompleteAfterThreeBytes)
{
    sim_->injectFault("exception", 1, 2);
    std::uint16_t regs[4] = {9, 9, 9, 9};
    const auto start = Clock::now();
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 4, regs), FENNICK_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    EXPECT_LT(secondsSince(start), 2.0) << "no wait for the length of a normal reply";
    expectLinkInStep();
    // Even when those three bytes come one by one.
    sim_->injectFault("exception", 1, 6);
    sim_->injectFault("split", 1, 3);
    EXPECT_EQ(modbus_writeUInt16(id_, 1, 0, 5), FENNICK_EXCEPTION_SLAVE_BUSY);
    expectLinkInStep();
}

TEST_F(IrdaLink, MeterThatNeverAnswersTimesOutAfterThreeSeconds)
{
    sim_->injectFault("silence");
    std::uint16_t value = 77;
    const auto start = Clock::now();
    EXPECT_EQ(modbus_readUInt16(id_, 1, 0, &value), FENNICK_IRDA_TIMED_OUT);
    const double seconds = secondsSince(start);
    EXPECT_GE(seconds, 3.0);
    EXPECT_LT(seconds, 4.0);
    EXPECT_EQ(value, 77) << "a failed read leaves its value alone";
    expectShutDownUntilReopened();
}

// A reply that comes after its transaction gave up is never taken for the
// reply of a later request.
TEST_F(IrdaLink, LateReplyDoesNotAnswerTheNextRequest)
{
    // The reply comes a quarter of a second after the transaction gave up;
    // the next request, of the same shape, goes out at once.
    sim_->injectFault("delay", 1, 3250);
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readUInt16(id_, 1, 0, &value), FENNICK_IRDA_TIMED_OUT);
    value = 0;
    EXPECT_EQ(modbus_readUInt16(id_, 1, 6, &value), FENNICK_IRDA_CONNECTION_RESET);
    EXPECT_EQ(value, 0) << "the late reply of register 0 was not taken";
    std::this_thread::sleep_for(400ms); // the late reply has gone to the closed link
    EXPECT_EQ(modbus_readUInt16(id_, 1, 6, &value), FENNICK_IRDA_CONNECTION_RESET);
    EXPECT_EQ(value, 0);
    expectShutDownUntilReopened();
}

struct SpoiltReply {
    const char* kind;
    int param;
    int expected;
};

// Replies spoilt on the way: the documented code, then the link is in step.
TEST_F(IrdaLink, SpoiltRepliesGiveTheirCodeAndTheLinkStaysInStep)
{
    const SpoiltReply cases[] = {
        {"truncate", 4, FENNICK_IRDA_TIMED_OUT},   // never complete
        {"extra_byte", 0, FENNICK_OK},             // the extra byte is dropped before the next request
        {"garbage", 3, FENNICK_FRAME_ERROR},       // not this slave's reply
        {"other_address", 9, FENNICK_FRAME_ERROR}, // another meter's reply
        {"exception", 0, FENNICK_FRAME_ERROR},     // an exception without a code
    };
    for (const SpoiltReply& c : cases) {
        sim_->injectFault(c.kind, 1, c.param);
        std::uint32_t value = 0;
        EXPECT_EQ(modbus_readUInt32(id_, 1, 2, &value), c.expected) << c.kind;
        if (c.expected == FENNICK_OK) {
            EXPECT_EQ(value, 0x00030004U) << c.kind;
        }
        std::this_thread::sleep_for(100ms); // whatever else was sent has arrived
        if (c.expected == FENNICK_IRDA_TIMED_OUT) {
            expectShutDownUntilReopened();
        } else {
            expectLinkInStep();
        }
    }
}

TEST_F(IrdaLink, DroppedLinkIsReportedAndAReopenedLinkWorks)
{
    const std::set<int> dropped = {FENNICK_IRDA_NOT_CONNECTED, FENNICK_IRDA_CONNECTION_ABORTED, FENNICK_IRDA_TIMED_OUT,
                                   FENNICK_IRDA_CONNECTION_RESET};
    sim_->injectFault("drop");
    std::uint16_t value = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(dropped.count(modbus_readUInt16(id_, 1, 0, &value)) == 1);
    EXPECT_LT(secondsSince(start), 2.0) << "a closed link is seen at once";
    // The connection stays open, and every transfer on it fails the same way.
    EXPECT_TRUE(dropped.count(modbus_writeUInt16(id_, 1, 0, 1)) == 1);
    EXPECT_EQ(sim_->holding(kMeterUnit, 0, 1), std::vector<std::uint16_t>{1}) << "nothing reached the meter";
    closeConnection(id_);
    id_ = openEntry();
    ASSERT_GT(id_, 0);
    expectLinkInStep();
}

TEST_F(IrdaLink, MeterThatLeavesTheMediumDropsTheLink)
{
    sim_.reset(); // the simulator ends: its devices go, their connections close
    std::uint16_t value = 0;
    const int rc = modbus_readUInt16(id_, 1, 0, &value);
    EXPECT_TRUE(rc == FENNICK_IRDA_CONNECTION_RESET || rc == FENNICK_IRDA_NOT_CONNECTED) << rc;
    ModbusIrdaDeviceList list{};
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 1, 100), FENNICK_TIMEOUT);
    EXPECT_EQ(list.deviceCount, 0U);
}

} // namespace
} // namespace fennick_irda_test

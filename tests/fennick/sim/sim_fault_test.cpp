// Faults the simulator puts on the line: each gives its result code, and the
// next transaction on the same connection, a read of the same shape, gets its
// own values (a stale reply would fit it).
#include <ostream>
#include <string>
#include <thread>

#include "name_from_what.h"
#include "sim_connection.h"

namespace fennick_sim_test {
namespace {

using std::chrono::milliseconds;

struct Fault {
    const char* what;
    const char* kind;
    int count; // requests it spoils; more than one transaction sends means every attempt
    int param;
    int expected;
    bool retried; // the request goes out again within the transaction
    int pauseMs;  // before the next transaction
};

void PrintTo(const Fault& row, std::ostream* out)
{
    *out << row.what;
}

class SimFault : public SimConnection, public ::testing::WithParamInterface<Fault> {
protected:
    void SetUp() override
    {
        SimConnection::SetUp();
        open(1000, 2);
    }
};

TEST_P(SimFault, GivesItsResultCodeAndTheNextTransactionSucceeds)
{
    const Fault& fault = GetParam();
    sim_.setHolding(1, 0, {0x1111, 0x2222});
    sim_.setHolding(1, 50, {0x5050, 0x5151});
    sim_.injectFault(fault.kind, fault.count, fault.param);
    uint16_t values[2] = {0xAAAA, 0xBBBB};
    const auto start = Clock::now();
    const int rc = modbus_readHoldingRegisters(id_, 1, 0, 2, values);
    EXPECT_EQ(rc, fault.expected) << fault.what;
    // The time-out and a little slack.
    EXPECT_LT(Clock::now() - start, milliseconds(1000 + 120));
    if (rc == FENNICK_OK) {
        EXPECT_EQ(values[0], 0x1111);
        EXPECT_EQ(values[1], 0x2222);
    }

    sim_.clearFaults();
    std::this_thread::sleep_for(milliseconds(fault.pauseMs));
    uint16_t next[2] = {};
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 50, 2, next), FENNICK_OK) << "after " << fault.what;
    EXPECT_EQ(next[0], 0x5050) << "after " << fault.what;
    EXPECT_EQ(next[1], 0x5151) << "after " << fault.what;

    // The simulator logs in order, so once the next request is in the log every
    // attempt of the first transaction is too.
    const Bytes first = withCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x02});
    const Bytes second = withCrc({0x01, 0x03, 0x00, 0x32, 0x00, 0x02});
    // When the first request may still be answered, the second (whose reply
    // would look the same) is preceded by one short read of another
    // function, whose reply shows the meter has worked off the first.
    const Bytes readCoilAt50 = withCrc({0x01, 0x01, 0x00, 0x32, 0x00, 0x01});
    int attempts = 0;
    int askedBefore = 0;
    bool secondSeen = false;
    for (const Bytes& frame : received()) {
        if (frame == first) {
            EXPECT_FALSE(secondSeen) << "an attempt of the first transaction came after the second request";
            ++attempts;
        } else if (frame == readCoilAt50 && !secondSeen) {
            ++askedBefore;
        } else {
            EXPECT_EQ(frame, second) << "only the two requests (and one short read before the second) went out";
            secondSeen = true;
        }
    }
    EXPECT_LE(askedBefore, 1) << "the meter is asked once before the second request";
    EXPECT_TRUE(secondSeen);
    if (fault.retried) {
        EXPECT_GE(attempts, 2) << "the request went out again";
    } else {
        EXPECT_EQ(attempts, 1) << "a reply that the transaction takes ends it";
    }
}

// Every reply until the deadline, however many times the request goes out.
constexpr int kEvery = 1000000;

INSTANTIATE_TEST_SUITE_P(
    Faults, SimFault,
    ::testing::Values(
        Fault{"bad CRC once is retried", "bad_crc", 1, 0, FENNICK_OK, true, 0},
        Fault{"bad CRC until the deadline", "bad_crc", kEvery, 0, FENNICK_TIMEOUT, true, 0},
        Fault{"truncated once is retried", "truncate", 1, 4, FENNICK_OK, true, 0},
        Fault{"truncated to two bytes until the deadline", "truncate", kEvery, 2, FENNICK_TIMEOUT, true, 0},
        Fault{"extra byte", "extra_byte", 1, 0, FENNICK_OK, false, 0},
        Fault{"extra byte every time", "extra_byte", kEvery, 0, FENNICK_OK, false, 0},
        Fault{"slow reply is waited for", "delay", 1, 600, FENNICK_OK, false, 0},
        Fault{"reply just beyond the time-out", "delay", 1, 1020, FENNICK_TIMEOUT, false, 0},
        Fault{"reply beyond the time-out before the next request", "delay", 1, 1300, FENNICK_TIMEOUT, false, 500},
        Fault{"silence once is not retried", "silence", 1, 0, FENNICK_TIMEOUT, false, 0},
        Fault{"silence", "silence", kEvery, 0, FENNICK_TIMEOUT, false, 0},
        Fault{"exception 2", "exception", 1, 2, FENNICK_EXCEPTION_ILLEGAL_DATA_ADDRESS, false, 0},
        Fault{"exception 6", "exception", 1, 6, FENNICK_EXCEPTION_SLAVE_BUSY, false, 0},
        Fault{"exception code 0", "exception", 1, 0, FENNICK_FRAME_ERROR, false, 0},
        Fault{"reply from another address", "other_address", 1, 7, FENNICK_FRAME_ERROR, false, 0},
        Fault{"garbage before the reply once", "garbage", 1, 3, FENNICK_OK, true, 0},
        Fault{"garbage before every reply", "garbage", kEvery, 5, FENNICK_TIMEOUT, true, 0}),
    fennick_test::NameFromWhat());

// A meter with a bad transceiver is not flooded: after three quick resends,
// each further request waits for twice the quiet of the one before.
TEST_F(SimConnection, WrongCrcOnEveryReplyPutsAtMostTenRequestsOnTheWire)
{
    open(500, 2);
    sim_.injectFault("bad_crc", kEvery);
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), FENNICK_TIMEOUT);
    const std::size_t sends = received().size();
    EXPECT_LE(sends, 10U);
    EXPECT_GE(sends, 2U) << "a spoilt reply is asked again";
}

} // namespace
} // namespace fennick_sim_test

// What late replies cost the requests that have nothing to do with them: a
// bus scan pays the time-out of each absent address and nothing more for the
// meters found behind them. Timed, so it runs alone.
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "sim_connection.h"

namespace fennick_sim_test {
namespace {

using std::chrono::duration;
using std::chrono::milliseconds;

TEST_F(SimConnection, ABusScanPaysTheTimeOutOfEachAbsentAddressAndNothingMore)
{
    constexpr int kTimeOutMs = 500;
    open(kTimeOutMs, 2);
    sim_.removeSlave(1);
    for (const int unit : {3, 7}) {
        sim_.addSlave(unit);
        sim_.setHolding(unit, 0, {static_cast<std::uint16_t>(0x0100 * unit)});
    }
    // The found meters' reads at healthy speed, measured in this run.
    constexpr int kHealthyReads = 10;
    std::uint16_t value = 0;
    const auto healthyStart = Clock::now();
    for (int n = 0; n < kHealthyReads; ++n) {
        ASSERT_EQ(modbus_readHoldingRegisters(id_, n % 2 == 0 ? 3 : 7, 0, 1, &value), FENNICK_OK);
    }
    const duration<double> healthyRead = (Clock::now() - healthyStart) / kHealthyReads;

    std::vector<int> found;
    const auto start = Clock::now();
    for (int unit = 1; unit <= 10; ++unit) {
        value = 0;
        const int rc = modbus_readHoldingRegisters(id_, unit, 0, 1, &value);
        if (rc == FENNICK_OK) {
            EXPECT_EQ(value, 0x0100 * unit) << "unit " << unit;
            found.push_back(unit);
        } else {
            EXPECT_EQ(rc, FENNICK_TIMEOUT) << "unit " << unit;
        }
    }
    const duration<double> took = Clock::now() - start;
    EXPECT_EQ(found, (std::vector<int>{3, 7}));
    const duration<double> expected = milliseconds(8 * kTimeOutMs) + 2 * healthyRead;
    EXPECT_LT(took.count(), 1.05 * expected.count()) << "healthy read " << healthyRead.count() << " s";
    EXPECT_GE(took.count(), milliseconds(8 * kTimeOutMs).count() / 1000.0);
}

// Replies spoilt within the time-out show that the meter answers: each costs
// a resend, not a pause. Seven in a row still leave the read time to get its
// value within a 300 ms time-out.
struct SpoiltReplies {
    const char* kind;
    int param;
};

void PrintTo(const SpoiltReplies& row, std::ostream* out)
{
    *out << row.kind;
}

class SpoiltInTime : public SimConnection, public ::testing::WithParamInterface<SpoiltReplies> {};

TEST_P(SpoiltInTime, SevenSpoiltRepliesInARowStillGiveTheValueWithinTheTimeOut)
{
    constexpr int kSpoilt = 7;
    open(300, 2);
    sim_.setHolding(1, 40, {0x4242});
    sim_.injectFault(GetParam().kind, kSpoilt, GetParam().param);
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 40, 1, &value), FENNICK_OK);
    EXPECT_EQ(value, 0x4242);
    EXPECT_EQ(received().size(), static_cast<std::size_t>(kSpoilt + 1));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpoiltInTime,
                         ::testing::Values(SpoiltReplies{"bad_crc", 0}, SpoiltReplies{"garbage", 4}),
                         [](const auto& info) { return std::string(info.param.kind); });

// A read stopped while it waited (as Configure Driver stops one), then reads
// of other registers with replies of the same shape. The meter either never
// answers the stopped read (it was silent, and is healthy now) or, busy,
// answers it after the stop and then the reads behind it in order. Every read
// gives its own register's value, and on the healthy meter at its normal
// pace, not after a time-out.
struct StoppedReadCase {
    std::string name;
    std::string fault;  // what the meter does with the read that is stopped
    int faultParam = 0; // for a delay: the late reply's delay in ms
};

void PrintTo(const StoppedReadCase& row, std::ostream* out)
{
    *out << row.name;
}

class AfterAStop : public SimConnection, public ::testing::WithParamInterface<StoppedReadCase> {};

TEST_P(AfterAStop, OtherReadsOfTheSameShapeGiveTheirOwnValuesAtOnce)
{
    constexpr int kTimeOutMs = 10000;
    constexpr int kStoppedAddress = 20;
    constexpr int kReadsAfter = 4;
    open(kTimeOutMs, 2);
    for (int address = kStoppedAddress; address <= kStoppedAddress + kReadsAfter; ++address) {
        sim_.setHolding(1, address, {static_cast<std::uint16_t>(0x0101 * address)});
    }
    sim_.setBusy(true, 0);
    sim_.injectFault(GetParam().fault, 1, GetParam().faultParam);

    std::thread stopper([this] {
        // Stopped once the meter has the request, as a user who gave up on it.
        while (sim_.requestLog().empty()) {
            std::this_thread::yield();
        }
        EXPECT_EQ(modbus_stopTransaction(id_), FENNICK_OK);
    });
    std::uint16_t value = 0x5A5A;
    const auto stoppedAt = Clock::now();
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, kStoppedAddress, 1, &value), FENNICK_TIMEOUT);
    stopper.join();
    EXPECT_EQ(value, 0x5A5A);
    ASSERT_LT(Clock::now() - stoppedAt, milliseconds(1000)) << "the stop did not end the read";

    for (int address = kStoppedAddress + 1; address <= kStoppedAddress + kReadsAfter; ++address) {
        value = 0;
        const auto start = Clock::now();
        EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, address, 1, &value), FENNICK_OK) << address;
        EXPECT_EQ(value, 0x0101 * address) << "the read of " << address << " took another register's value";
        if (GetParam().fault == "silence") {
            EXPECT_LT(Clock::now() - start, milliseconds(500)) << "the read of " << address;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(StoppedRead, AfterAStop,
                         ::testing::Values(StoppedReadCase{"SilentThenHealthy", "silence", 0},
                                           StoppedReadCase{"AnsweredHalfASecondAfterTheStop", "delay", 500},
                                           StoppedReadCase{"AnsweredTwoSecondsAfterTheStop", "delay", 2000}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace fennick_sim_test

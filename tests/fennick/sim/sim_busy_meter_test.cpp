// A busy meter (storing a write, restarting) answers one request late and
// then the requests that came in meanwhile, in order. Every read after the
// late one, of the same shape (one register each), gives its own value or a
// failure code, never the value of another register; once the episode is
// over the line is in step and fast again.
#include <ostream>
#include <string>
#include <vector>

#include "sim_connection.h"

namespace fennick_sim_test {
namespace {

using std::chrono::milliseconds;

constexpr int kFirstAddress = 10;
constexpr int kReadsAfterTheLateOne = 5;

std::uint16_t valueAt(int address)
{
    return static_cast<std::uint16_t>(0x0101 * address);
}

struct BusyCase {
    int timeOutMs;
    int delayPercent; // of the time-out: the late reply
    int turnaroundMs; // before each reply that waited for the meter
};

void PrintTo(const BusyCase& row, std::ostream* out)
{
    *out << "time-out " << row.timeOutMs << " ms, reply after " << row.delayPercent << " % of it, turnaround "
         << row.turnaroundMs << " ms";
}

// Every delay with every turnaround on the shortest time-out; the longer
// time-outs with the quickest and the slowest turnaround (each case is a
// test of its own, so ctest spreads them).
std::vector<BusyCase> busyCases()
{
    const int delays[] = {106, 130, 190, 250};
    std::vector<BusyCase> cases;
    for (const int delay : delays) {
        for (const int turnaround : {0, 30, 200, 240}) {
            cases.push_back({300, delay, turnaround});
        }
        for (const int timeOut : {500, 1000}) {
            cases.push_back({timeOut, delay, 30});
            cases.push_back({timeOut, delay, timeOut * 8 / 10});
        }
    }
    return cases;
}

class BusyMeter : public SimConnection, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyMeter, EveryReadAfterTheLateOneGivesItsOwnValueOrAFailure)
{
    const BusyCase& busy = GetParam();
    open(busy.timeOutMs, 2);
    const int lastAddress = kFirstAddress + kReadsAfterTheLateOne + 1;
    for (int address = kFirstAddress; address <= lastAddress; ++address) {
        sim_.setHolding(1, address, {valueAt(address)});
    }
    sim_.setBusy(true, busy.turnaroundMs);
    sim_.injectFault("delay", 1, busy.timeOutMs * busy.delayPercent / 100);

    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, kFirstAddress, 1, &value), FENNICK_TIMEOUT);
    for (int address = kFirstAddress + 1; address < lastAddress; ++address) {
        value = 0;
        const int rc = modbus_readHoldingRegisters(id_, 1, address, 1, &value);
        if (rc == FENNICK_OK) {
            EXPECT_EQ(value, valueAt(address)) << "the read of " << address << " took another register's value";
        } else {
            EXPECT_EQ(rc, FENNICK_TIMEOUT) << "the read of " << address;
        }
    }

    // The episode is over: the next read gets its own value without the
    // extra listening of a suspect connection.
    value = 0;
    const auto start = Clock::now();
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, lastAddress, 1, &value), FENNICK_OK);
    EXPECT_LT(Clock::now() - start, milliseconds(busy.timeOutMs)) << "still listening on after the episode";
    EXPECT_EQ(value, valueAt(lastAddress));
}

// The program closes its connection between batches: the late reply comes
// on a connection opened after the one that gave up on it.
TEST_F(SimConnection, ALateReplyIsNotTakenByAConnectionOpenedAfterTheTimeOut)
{
    open(300, 2);
    sim_.setHolding(1, kFirstAddress, {valueAt(kFirstAddress)});
    sim_.setHolding(1, kFirstAddress + 1, {valueAt(kFirstAddress + 1)});
    sim_.setBusy(true, 30);
    sim_.injectFault("delay", 1, 400);
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, kFirstAddress, 1, &value), FENNICK_TIMEOUT);
    open(300, 2);
    value = 0;
    const int rc = modbus_readHoldingRegisters(id_, 1, kFirstAddress + 1, 1, &value);
    if (rc == FENNICK_OK) {
        EXPECT_EQ(value, valueAt(kFirstAddress + 1)) << "the new connection took the late reply";
    } else {
        EXPECT_EQ(rc, FENNICK_TIMEOUT);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BusyMeter, ::testing::ValuesIn(busyCases()), [](const auto& info) {
    return "timeout" + std::to_string(info.param.timeOutMs) + "_delay" + std::to_string(info.param.delayPercent) +
           "percent_turnaround" + std::to_string(info.param.turnaroundMs);
});

} // namespace
} // namespace fennick_sim_test

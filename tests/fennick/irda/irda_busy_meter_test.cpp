// The busy meter of the serial table on the infrared link: one reply comes
// late (1.06 to 2.5 times the link's reply time-out) and the requests that
// came in meanwhile are answered in order after it. The link gives 1109 and
// shuts down, so the late reply is never read: every read after it, of the
// same shape, gives its own value (on a connection opened again) or a
// failure code, never another register's value.
#include <ostream>
#include <string>
#include <vector>

#include "irda_sim_fixture.h"

namespace fennick_irda_test {
namespace {

constexpr int kFirstAddress = 10;
constexpr int kReadsAfterTheLateOne = 3;

std::uint16_t valueAt(int address)
{
    return static_cast<std::uint16_t>(0x0101 * address);
}

struct BusyCase {
    int delayPercent; // of the link's reply time-out
    int turnaroundMs;
};

void PrintTo(const BusyCase& row, std::ostream* out)
{
    *out << "reply after " << row.delayPercent << " % of the time-out, turnaround " << row.turnaroundMs << " ms";
}

std::vector<BusyCase> busyCases()
{
    std::vector<BusyCase> cases;
    for (const int delay : {106, 130, 190, 250}) {
        for (const int turnaround : {30, FENNICK_IRDA_REPLY_TIMEOUT_MS * 8 / 10}) {
            cases.push_back({delay, turnaround});
        }
    }
    return cases;
}

class IrdaBusyMeter : public IrdaMeterTest, public ::testing::WithParamInterface<BusyCase> {
protected:
    // A read as the program's worker does it: a link that was shut down is
    // opened again and the read made once more.
    int readReopening(int address, std::uint16_t& value)
    {
        const int rc = modbus_readUInt16(id_, kMeterUnit, address, &value);
        if (rc != FENNICK_IRDA_CONNECTION_RESET) {
            return rc;
        }
        closeConnection(id_);
        id_ = openEntry();
        return id_ > 0 ? modbus_readUInt16(id_, kMeterUnit, address, &value) : FENNICK_INVALID_CONNECTION;
    }
};

TEST_P(IrdaBusyMeter, EveryReadAfterTheLateOneGivesItsOwnValueOrAFailure)
{
    const BusyCase& busy = GetParam();
    const int lastAddress = kFirstAddress + kReadsAfterTheLateOne + 1;
    for (int address = kFirstAddress; address <= lastAddress; ++address) {
        sim_->setHolding(kMeterUnit, address, {valueAt(address)});
    }
    sim_->setBusy(true, busy.turnaroundMs);
    sim_->injectFault("delay", 1, FENNICK_IRDA_REPLY_TIMEOUT_MS * busy.delayPercent / 100);

    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readUInt16(id_, kMeterUnit, kFirstAddress, &value), FENNICK_IRDA_TIMED_OUT);
    for (int address = kFirstAddress + 1; address <= lastAddress; ++address) {
        value = 0;
        const int rc = readReopening(address, value);
        if (rc == FENNICK_OK) {
            EXPECT_EQ(value, valueAt(address)) << "the read of " << address << " took another register's value";
        } else {
            EXPECT_TRUE(rc == FENNICK_IRDA_TIMED_OUT || rc == FENNICK_IRDA_CONNECTION_RESET)
                << "the read of " << address << " gave " << rc;
        }
        if (address == lastAddress) {
            EXPECT_EQ(rc, FENNICK_OK) << "the link is not in step after the late reply";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, IrdaBusyMeter, ::testing::ValuesIn(busyCases()), [](const auto& info) {
    return "delay" + std::to_string(info.param.delayPercent) + "percent_turnaround" +
           std::to_string(info.param.turnaroundMs);
});

} // namespace
} // namespace fennick_irda_test

// The busy meter of fennick's table through the whole stack: the driver's
// transport queues reads of one register each, the worker performs them (in
// batches, closing and reopening its link in between), and the receiver
// checks every response: a success carries its own register's value, a
// failure is a time-out; never another register's value.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "memory_settings_store.h"
#include "modbus_transport.h"
#include "settings_store.h"
#include "transport_fixture.h"

namespace calvora::test {
namespace {

constexpr int kFirstAddress = 10;
constexpr int kReads = 7;

std::uint16_t valueAt(int address)
{
    return static_cast<std::uint16_t>(0x0101 * address);
}

struct BusyCase {
    int timeOutMs;
    int delayPercent;
    int turnaroundMs;
};

std::vector<BusyCase> busyCases()
{
    std::vector<BusyCase> cases;
    for (const int delay : {106, 130, 190, 250}) {
        for (const int turnaround : {0, 30, 200, 240})
            cases.push_back({300, delay, turnaround});
        cases.push_back({1000, delay, 800});
    }
    return cases;
}

class BusyMeterThroughTheDriver : public TransportFixture, public ::testing::WithParamInterface<BusyCase> {
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();
        m_pManager.reset();
        gui::settingsStore()->writeProfileInt("Pirnet Settings", "TimeOut", GetParam().timeOutMs);
        gui::settingsStore()->writeProfileInt("Pirnet Settings", "SilentPeriod", 2);
        m_pManager = std::make_unique<comm::CDriverManager>(m_pUi);
    }
};

TEST_P(BusyMeterThroughTheDriver, EveryResponseCarriesItsOwnValueOrATimeOut)
{
    const BusyCase& busy = GetParam();
    for (int n = 0; n < kReads; ++n)
        m_pSim->setHolding(1, kFirstAddress + n, {valueAt(kFirstAddress + n)});
    m_pSim->setBusy(true, busy.turnaroundMs);
    m_pSim->injectFault("delay", 1, busy.timeOutMs * busy.delayPercent / 100);

    // The late read alone first: its batch ends and the link is closed before
    // the late reply comes; the next batch opens the link again.
    RecordingReceiver receiver;
    transport().queueReadRequest(readItem(receiver.handle(), 0, holdingRegister(kFirstAddress), 6));
    pumpUntil([&] { return receiver.received.size() == 1; });
    for (int n = 1; n < kReads; ++n)
        transport().queueReadRequest(readItem(receiver.handle(), n, holdingRegister(kFirstAddress + n), 6));
    pumpUntil([&] { return receiver.received.size() == kReads; }, std::chrono::seconds(60));

    for (const ReceivedResponse& response : receiver.received) {
        const int address = kFirstAddress + response.parameterNumber;
        if (response.success) {
            EXPECT_EQ(response.valueText, std::to_string(valueAt(address)))
                << "the read of " << address << " took another register's value";
        } else {
            EXPECT_EQ(response.errorText, "Time out\n") << "the read of " << address;
            EXPECT_EQ(response.valueText, "");
        }
    }
    EXPECT_FALSE(receiver.received.front().success) << "the late reply was taken";
    EXPECT_TRUE(receiver.received.back().success) << "the line is not in step after the late reply";
}

INSTANTIATE_TEST_SUITE_P(Table, BusyMeterThroughTheDriver, ::testing::ValuesIn(busyCases()), [](const auto& info) {
    return "timeout" + std::to_string(info.param.timeOutMs) + "_delay" + std::to_string(info.param.delayPercent) +
           "percent_turnaround" + std::to_string(info.param.turnaroundMs);
});

} // namespace
} // namespace calvora::test

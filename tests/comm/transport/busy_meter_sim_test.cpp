// The busy meter of fennick's table through the whole stack: the driver's
// transport queues reads of one register each, the worker performs them (in
// batches, closing and reopening its link in between), and the receiver
// checks every response: a success carries its own register's value, a
// failure is a time-out; never another register's value.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fennick.h"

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
        manager_.reset();
        gui::settingsStore()->writeProfileInt("Pirnet Settings", "TimeOut", GetParam().timeOutMs);
        gui::settingsStore()->writeProfileInt("Pirnet Settings", "SilentPeriod", 2);
        manager_ = std::make_unique<comm::CDriverManager>(ui_);
    }
};

TEST_P(BusyMeterThroughTheDriver, EveryResponseCarriesItsOwnValueOrATimeOut)
{
    const BusyCase& busy = GetParam();
    for (int n = 0; n < kReads; ++n)
        sim_->setHolding(1, kFirstAddress + n, {valueAt(kFirstAddress + n)});
    sim_->setBusy(true, busy.turnaroundMs);
    sim_->injectFault("delay", 1, busy.timeOutMs * busy.delayPercent / 100);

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

// The same through the infrared driver: the late reply makes the link give
// 1109 and shut down, the worker reopens it and reads again; no response
// carries another register's value.
class InfraredBusyMeterThroughTheDriver : public ::testing::TestWithParam<BusyCase> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/calvora-busy-irda-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        sim_ = std::make_unique<MeterSimulator>(MeterSimulator::Options{false, dir_});
        sim_->exportIrdaDir();
        sim_->addIrdaDevice(1, 0x0A0B0C0D, "Meter One");
        ui_ = std::make_shared<FakeUiThread>();
        manager_ = std::make_unique<comm::CDriverManager>(ui_);
    }
    void TearDown() override
    {
        manager_.reset();
        sim_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string dir_;
    std::unique_ptr<MeterSimulator> sim_;
    std::shared_ptr<FakeUiThread> ui_;
    std::unique_ptr<comm::CDriverManager> manager_;
};

TEST_P(InfraredBusyMeterThroughTheDriver, EveryResponseCarriesItsOwnValueOrAFailure)
{
    const BusyCase& busy = GetParam();
    for (int n = 0; n < kReads; ++n)
        sim_->setHolding(1, kFirstAddress + n, {valueAt(kFirstAddress + n)});
    sim_->setBusy(true, busy.turnaroundMs);
    comm::CModbusTransport& transport = manager_->getIrdaDriver().getTransport();

    // A first read opens the link (and wakes the meter); the late read is
    // queued behind it, so the delay falls on the late read.
    RecordingReceiver receiver;
    transport.queueReadRequest(readItem(receiver.handle(), -1, holdingRegister(kFirstAddress), 6));
    transport.queueReadRequest(readItem(receiver.handle(), 0, holdingRegister(kFirstAddress), 6));
    ASSERT_TRUE(ui_->waitForPending(1, std::chrono::seconds(20)));
    sim_->injectFault("delay", 1, busy.timeOutMs * busy.delayPercent / 100);
    for (int n = 1; n < kReads; ++n)
        transport.queueReadRequest(readItem(receiver.handle(), n, holdingRegister(kFirstAddress + n), 6));
    ASSERT_TRUE(ui_->pumpUntil([&] { return receiver.received.size() >= kReads + 1; }, std::chrono::seconds(90)))
        << "not every read came back";
    ASSERT_EQ(receiver.received.size(), static_cast<std::size_t>(kReads + 1));

    for (const ReceivedResponse& response : receiver.received) {
        const int address = kFirstAddress + std::max(response.parameterNumber, 0);
        if (response.success) {
            EXPECT_EQ(response.valueText, std::to_string(valueAt(address)))
                << "the read of " << address << " took another register's value";
        }
    }
    EXPECT_TRUE(receiver.received.back().success) << receiver.received.back().errorText;
}

INSTANTIATE_TEST_SUITE_P(Table, InfraredBusyMeterThroughTheDriver,
                         ::testing::Values(BusyCase{FENNICK_IRDA_REPLY_TIMEOUT_MS, 106, 30},
                                           BusyCase{FENNICK_IRDA_REPLY_TIMEOUT_MS, 250, 30},
                                           BusyCase{FENNICK_IRDA_REPLY_TIMEOUT_MS, 130, 2400},
                                           BusyCase{FENNICK_IRDA_REPLY_TIMEOUT_MS, 190, 2400}),
                         [](const auto& info) {
                             return "delay" + std::to_string(info.param.delayPercent) + "percent_turnaround" +
                                    std::to_string(info.param.turnaroundMs);
                         });

} // namespace
} // namespace calvora::test

// The infrared driver against a simulated meter on the emulated infrared
// medium: the lease keeps the worker off the link, an identification waits for
// one attempt of a busy worker only, and deleting the drivers cuts a device
// search short. The figures measured are printed.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "driver_manager.h"
#include "fake_ui_thread.h"
#include "irda_medium_watch.h"
#include "meter_simulator.h"
#include "modbus_irda_data_link.h"
#include "modbus_transport.h"
#include "parameter_read_response.h"
#include "read_value_buffer.h"
#include "transport_fixture.h"

namespace calvora::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// The library waits this long for an infrared reply.
constexpr auto kInfraredReplyTimeout = 3s;
constexpr int kWakeUpAddress = 167;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class InfraredLeaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/calvora-irda-lease-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        sim_ = std::make_unique<MeterSimulator>(MeterSimulator::Options{false, dir_});
        setenv("FENNICK_IRDA_DIR", dir_.c_str(), 1);
        ui_ = std::make_shared<FakeUiThread>();
        manager_ = std::make_unique<comm::CDriverManager>(ui_);
    }
    void TearDown() override
    {
        manager_.reset();
        sim_.reset();
        rmdir(dir_.c_str());
    }
    comm::CModbusIrdaDriver& driver() { return manager_->getIrdaDriver(); }
    comm::CModbusTransport& transport() { return driver().getTransport(); }
    void putMeterInRange() { sim_->addIrdaDevice(1, 0x0A0B0C0D, "Meter One"); }

    void pumpUntil(const std::function<bool()>& done)
    {
        ASSERT_TRUE(ui_->pumpUntil(done, 60s)) << "the transfers did not finish in time";
    }
    /// The wire addresses of the requests the meter saw, and when.
    std::vector<int> loggedAddresses()
    {
        std::vector<int> addresses;
        for (const auto& request : sim_->requestLog())
            addresses.push_back(request.raw.size() >= 4 ? request.raw[2] * 256 + request.raw[3] : -1);
        return addresses;
    }
    /// Waits until the meter has seen n requests; fails the test after 20 s.
    void waitForRequests(std::size_t n)
    {
        const auto deadline = Clock::now() + 20s;
        while (sim_->requestLog().size() < n) {
            ASSERT_LT(Clock::now(), deadline) << "the meter saw too few requests";
            std::this_thread::sleep_for(10ms);
        }
    }

    std::string dir_;
    std::unique_ptr<MeterSimulator> sim_;
    std::shared_ptr<FakeUiThread> ui_;
    std::unique_ptr<comm::CDriverManager> manager_;
};

TEST_F(InfraredLeaseTest, AQueuedReadWaitsForTheLeaseAndGoesOnceItIsReleased)
{
    putMeterInRange();
    sim_->setHolding(1, 30, {77});
    RecordingReceiver receiver;
    comm::CLinkLease::Hold hold = driver().leaseLink(1s);
    ASSERT_TRUE(hold);
    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(30), 6));
    const auto waitedFor = Clock::now() + 5s;
    while (!transport().hasLinkWaiters()) {
        ASSERT_LT(Clock::now(), waitedFor) << "the worker never asked for the link";
        std::this_thread::yield();
    }
    EXPECT_TRUE(sim_->requestLog().empty()) << "the worker talked to the meter while the lease was held";
    EXPECT_EQ(ui_->pending(), 0u);

    hold.release();
    pumpUntil([&] { return receiver.received.size() == 1; });
    ASSERT_TRUE(receiver.received[0].success) << receiver.received[0].errorText;
    EXPECT_EQ(receiver.received[0].valueText, "77");
    EXPECT_EQ(loggedAddresses(), (std::vector<int>{kWakeUpAddress, 30}));
}

// The worker tries a read of a meter that never answers five times, each a
// reply time-out and a reopening of the link. An identification asked
// meanwhile waits for the attempt under way only.
TEST_F(InfraredLeaseTest, AnIdentificationWaitsForOneAttemptOfABusyWorkerOnly)
{
    putMeterInRange();
    sim_->injectFault("silence", 100000);
    RecordingReceiver receiver;
    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(30), 6));
    // The batch's wake-up read, then the first attempt of the read.
    ASSERT_NO_FATAL_FAILURE(waitForRequests(2));

    comm::CParameterReadResponse response(readItem(receiver.handle(), -2, -1, 17), ReadValueBuffer{},
                                          typeid(comm::CModbusTransport), false, "");
    const auto start = Clock::now();
    const int code = transport().readDeviceIdentification(1, response);
    const double took = secondsSince(start);

    EXPECT_NE(code, 0) << "a silent meter identified itself";
    // When the identification's Report Slave ID reached the meter, it went
    // out after the rest of the worker's attempt and the identification's own
    // opening of the link (a wake-up read that also waits for its time-out).
    const auto log = sim_->requestLog();
    double untilReportSlaveId = -1;
    for (const auto& request : log) {
        if (request.function == 17 && request.time >= start) {
            untilReportSlaveId = std::chrono::duration<double>(request.time - start).count();
            break;
        }
    }
    const double timeOut = std::chrono::duration<double>(kInfraredReplyTimeout).count();
    std::printf("identification while the infrared worker is busy with a silent meter: returned after %.2f s, its "
                "Report Slave ID went out after %.2f s (-1: not sent; one reply time-out is %.0f s)\n",
                took, untilReportSlaveId, timeOut);
    // At most the rest of one attempt, then its own opening and request, each
    // ending in a reply time-out; the worker's five attempts alone take 5 time-outs.
    EXPECT_LT(took, 3 * timeOut + 3.0);
    if (untilReportSlaveId >= 0) {
        EXPECT_LT(untilReportSlaveId, 2 * timeOut + 2.0);
    }
}

TEST_F(InfraredLeaseTest, WithNoMeterInRangeAnIdentificationWaitsForOneDeviceSearchOnly)
{
    IrdaMediumWatch medium(dir_);
    RecordingReceiver receiver;
    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(30), 6));
    ASSERT_TRUE(medium.waitForSearch(5s)) << "the worker never searched the medium";
    comm::CParameterReadResponse response(readItem(receiver.handle(), -2, -1, 17), ReadValueBuffer{},
                                          typeid(comm::CModbusTransport), false, "");
    const auto start = Clock::now();
    const int code = transport().readDeviceIdentification(1, response);
    const double took = secondsSince(start);
    const double search = comm::CModbusIrdaDataLink::kDiscoveryTimeoutMs / 1000.0;
    std::printf("identification while the infrared worker searches for a meter: returned after %.2f s (one device "
                "search is %.0f s)\n",
                took, search);
    EXPECT_EQ(code, -1);
    // At most the rest of the worker's search and a search of its own.
    EXPECT_LT(took, 2 * search + 1.5);
}

TEST_F(InfraredLeaseTest, DeletingTheManagerDuringTheDeviceSearchReturnsWithinASecond)
{
    // No meter in range: the worker's open searches for up to 5 s.
    IrdaMediumWatch medium(dir_);
    RecordingReceiver receiver;
    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(30), 6));
    ASSERT_TRUE(medium.waitForSearch(5s)) << "the worker never searched the medium";
    ASSERT_TRUE(transport().isRunning());
    const auto start = Clock::now();
    manager_.reset();
    const double took = secondsSince(start);
    std::printf("deleting the driver manager during the infrared device search took %.3f s\n", took);
    EXPECT_LT(took, 1.0);
    EXPECT_TRUE(receiver.received.empty());
    EXPECT_TRUE(sim_->requestLog().empty());
}

} // namespace
} // namespace calvora::test

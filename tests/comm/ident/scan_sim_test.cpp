// The network scan of the RTU driver against simulated meters on a bus.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "../transport/transport_fixture.h"
#include "message_scan_drive_found.h"
#include "message_scan_drive_not_found.h"
#include "modbus_rtu_driver.h"
#include "modbus_transport.h"
#include "network_scan.h"
#include "receiver_registry.h"
#include "scan_events.h"

namespace calvora::test {
namespace {

using namespace std::chrono_literals;

constexpr int kTypeTextAddress = 6999; // holding register 7000
constexpr int kSecondTextAddress = 17; // holding register 18
constexpr int kTextRegisters = 10;     // 20 characters

/// A text as a meter keeps it: two characters per register, the first in
/// the high byte, NUL-padded to 20 characters.
std::vector<std::uint16_t> textRegisters(const std::string& text)
{
    std::vector<std::uint16_t> registers(kTextRegisters, 0);
    for (std::size_t i = 0; i < text.size() && i < 2 * kTextRegisters; ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        registers[i / 2] |= static_cast<std::uint16_t>(i % 2 == 0 ? byte << 8 : byte);
    }
    return registers;
}

using Event = ScanEvent;

class ScanRequester : public comm::CMessageReceiver {
public:
    explicit ScanRequester(std::vector<Event>& events)
        : events_(events), handle_(comm::CReceiverRegistry::instance().registerReceiver(this))
    {
    }
    ~ScanRequester() override { comm::CReceiverRegistry::instance().unregisterReceiver(handle_); }

    void receive(const gui::IMessage& message) override
    {
        EXPECT_EQ(*message.getSender(), typeid(comm::CModbusRtuDriver));
        if (const auto* f = dynamic_cast<const comm::CMessageScanDriveFound*>(&message)) {
            events_.push_back(found(f->getDeviceAddress(), f->getText1(), f->getText2()));
        } else if (const auto* n = dynamic_cast<const comm::CMessageScanDriveNotFound*>(&message)) {
            events_.push_back(notFound(n->getDeviceAddress()));
        } else {
            ADD_FAILURE() << "unexpected message";
            return;
        }
        if (onMessage)
            onMessage();
    }

    comm::ReceiverHandle handle() const { return handle_; }
    std::function<void()> onMessage;

private:
    std::vector<Event>& events_;
    comm::ReceiverHandle handle_;
};

class ScanSim : public TransportFixture {
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();
        sim_->removeSlave(1); // nothing answers but the meters a test puts on the bus
        driver().setMessageCallback([this](const std::string& text) { events_.push_back(box(text)); });
    }

    void addMeter(int unit, const std::string& typeText, const std::string& secondText)
    {
        sim_->addSlave(unit);
        sim_->setHolding(unit, kTypeTextAddress, textRegisters(typeText));
        sim_->setHolding(unit, kSecondTextAddress, textRegisters(secondText));
    }

    /// Scan reads still queued or under way.
    bool scanBusy() { return transport().getPendingReadCount(driver().getHandle()) > 0 || ui_->pending() > 0; }

    /// Pumps until count messages (and boxes) arrived, then keeps pumping for a
    /// while longer to catch anything that should not come.
    void scanUntil(std::size_t count)
    {
        pumpUntil([&] { return events_.size() >= count; });
        ui_->pumpUntil([] { return false; }, 2 * std::chrono::milliseconds(kTimeOutMs));
    }

    /// The units the requests went to, in order; the library's resends of a
    /// request to a silent unit count once.
    std::vector<int> scannedUnits()
    {
        std::vector<int> units;
        for (const auto& request : sim_->requestLog()) {
            if (units.empty() || units.back() != request.unit)
                units.push_back(request.unit);
        }
        return units;
    }

    std::vector<Event> events_;
    ScanRequester requester_{events_};
};

TEST_F(ScanSim, MetersAtTwoAndFourAmongSilentAddresses)
{
    addMeter(2, "Brisa Tarvo", "Line A");
    addMeter(4, "Brisa Tarvo", "Line B");
    driver().setScanRange(1, 5);
    driver().startScan(requester_.handle());
    scanUntil(5);
    EXPECT_EQ(events_, (std::vector<Event>{notFound(1), found(2, "Brisa Tarvo", "Line A"), notFound(3),
                                           found(4, "Brisa Tarvo", "Line B"), notFound(5)}));
    // The type text from holding register 7000, the second text from 18.
    for (const auto& request : sim_->requestLog()) {
        EXPECT_EQ(request.function, 3);
        const int address = request.raw[2] << 8 | request.raw[3];
        EXPECT_TRUE(address == kTypeTextAddress || address == kSecondTextAddress) << address;
        EXPECT_EQ(request.raw[5], kTextRegisters);
    }
    EXPECT_EQ(driver().getScan().getResults().size(), 2u);
}

TEST_F(ScanSim, UnknownTypeTextGivesTheBoxAndThenTheMessage)
{
    addMeter(2, "Other Meter", "X");
    driver().setScanRange(2, 2);
    driver().startScan(requester_.handle());
    scanUntil(2);
    EXPECT_EQ(events_, (std::vector<Event>{box("Unknown device found"), found(2, "Other Meter", "X")}));
}

TEST_F(ScanSim, SecondTextArrivesTrimmed)
{
    addMeter(3, "Brisa Tarvo", "  Tank 7 \t ");
    driver().setScanRange(3, 3);
    driver().startScan(requester_.handle());
    scanUntil(1);
    EXPECT_EQ(events_, (std::vector<Event>{found(3, "Brisa Tarvo", "Tank 7")}));
}

TEST_F(ScanSim, NoMessageAfterStopScan)
{
    addMeter(2, "Brisa Tarvo", "A");
    driver().setScanRange(1, 5);
    requester_.onMessage = [this] { driver().stopScan(requester_.handle()); };
    driver().startScan(requester_.handle());
    scanUntil(1);
    EXPECT_EQ(events_, (std::vector<Event>{notFound(1)}));
    EXPECT_FALSE(driver().getScan().isActive());
    // The read of address 2 was queued before the message for 1 arrived; it is
    // still performed, but nothing follows it.
    EXPECT_FALSE(scanBusy());
    EXPECT_EQ(scannedUnits(), (std::vector<int>{1, 2}));
}

TEST_F(ScanSim, ScanRestartedWhileAReadIsUnderWayGivesOneMessagePerAddress)
{
    driver().setScanRange(1, 3);
    driver().startScan(requester_.handle());
    // After the message for address 1, wait until the worker has taken the
    // read of address 2 (it times out on the silent bus), then start again.
    pumpUntil([&] { return !events_.empty(); });
    pumpUntil([&] { return transport().getPendingReadCount(driver().getHandle()) == 0; });
    driver().startScan(requester_.handle());
    scanUntil(4);
    EXPECT_EQ(events_, (std::vector<Event>{notFound(1), notFound(1), notFound(2), notFound(3)}));
    EXPECT_FALSE(scanBusy());
}

TEST_F(ScanSim, RestartFromInsideAMessageDropsTheQueuedRead)
{
    addMeter(2, "Brisa Tarvo", "A");
    driver().setScanRange(1, 3);
    int restarts = 1;
    requester_.onMessage = [&] {
        if (restarts-- > 0)
            driver().startScan(requester_.handle());
    };
    driver().startScan(requester_.handle());
    scanUntil(4);
    EXPECT_EQ(events_, (std::vector<Event>{notFound(1), notFound(1), found(2, "Brisa Tarvo", "A"), notFound(3)}));
    // Address 2's read of the first run was cancelled before the worker took
    // it: the bus sees address 1 twice in a row, then 2 and 3.
    EXPECT_EQ(scannedUnits(), (std::vector<int>{1, 2, 3}));
}

TEST_F(ScanSim, RangeBeyondTheBusAddressesScansOnly247)
{
    addMeter(247, "Brisa Tarvo", "Last");
    driver().setScanRange(246, 300);
    driver().startScan(requester_.handle());
    scanUntil(2);
    EXPECT_EQ(events_, (std::vector<Event>{notFound(246), found(247, "Brisa Tarvo", "Last")}));
    EXPECT_EQ(scannedUnits(), (std::vector<int>{246, 247}));
}

} // namespace
} // namespace calvora::test

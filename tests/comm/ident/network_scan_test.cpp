/*
 * Drives a network scan with no bus and no worker thread. The scan is given callbacks that put its
 * reads into queue_ and note its other actions in events_; the requester adds the messages it
 * receives to the same list, so one comparison covers content and order. A test takes a read out,
 * builds a response and passes it to receive(), which moves the scan on. An address counts as
 * found after two good reads, the type text and then the second text, and as not found once either
 * fails.
 */
#include "network_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <typeinfo>
#include <vector>

#include "message_scan_drive_found.h"
#include "message_scan_drive_not_found.h"
#include "parameter_read_response.h"
#include "receiver_registry.h"
#include "scan_events.h"

namespace {

struct ScanningDriver {}; // stands in for the driver class that sends the messages
struct SomeTransport {};

using Event = calvora::test::ScanEvent;
using calvora::test::box;
using calvora::test::found;
using calvora::test::notFound;

// Makes the event for a callback, as opposed to a message. A receiver handle, where the callback
// gets one, is stored as the address.
Event call(std::string what, int address = 0)
{
    return {std::move(what), address, "", ""};
}

// Plays the party that asked for the scan. It is registered from construction to destruction, so
// its handle is good for just that time, and it holds the event list by reference, so the list
// must outlive it.
struct Requester : comm::CMessageReceiver {
    explicit Requester(std::vector<Event>& events) : events(events)
    {
        handle = comm::CReceiverRegistry::instance().registerReceiver(this);
    }
    ~Requester() override { comm::CReceiverRegistry::instance().unregisterReceiver(handle); }

    void receive(const gui::IMessage& message) override
    {
        // The sender is the type handed to start(), not the class of the scan.
        EXPECT_EQ(*message.getSender(), typeid(ScanningDriver));
        if (const auto* f = dynamic_cast<const comm::CMessageScanDriveFound*>(&message)) {
            EXPECT_EQ(f->getText3(), "None");
            EXPECT_EQ(f->getText4(), "");
            EXPECT_EQ(f->getText5(), "None");
            EXPECT_EQ(f->getText6(), "");
            events.push_back(found(f->getDeviceAddress(), f->getText1(), f->getText2()));
        } else if (const auto* n = dynamic_cast<const comm::CMessageScanDriveNotFound*>(&message)) {
            events.push_back(notFound(n->getDeviceAddress()));
        } else {
            ADD_FAILURE() << "unexpected message";
        }
    }

    std::vector<Event>& events;
    comm::ReceiverHandle handle;
};

// The scan names this handle as the receiver of its reads. Nothing is registered under it here,
// because the tests call receive() directly.
constexpr comm::ReceiverHandle kOwnHandle = 9000;

class NetworkScan : public testing::Test {
protected:
    // The callbacks are matched by position: queue a read, drop the queued scan reads, cancel by
    // handle, close the link, and one that returns an empty optional.
    NetworkScan()
        : scan_(kOwnHandle,
                {[this](const comm::CModbusParameterReadRequestItem& item) { queue_.push_back(item); },
                 [this] {
                     queue_.clear();
                     events_.push_back(call("cancel scan reads"));
                 },
                 [this](comm::ReceiverHandle handle) { events_.push_back(call("cancel", handle)); },
                 [this] { events_.push_back(call("close")); }, [] { return std::optional<std::string>(); }},
                [this](const std::string& text) { events_.push_back(box(text)); })
    {
    }

    // Removes the two events that start() itself causes, so that tests compare only what follows.
    // The "cancel" event of stop() has a different name and is kept.
    void start(int low, int high)
    {
        scan_.start(requester_.handle, low, high, typeid(ScanningDriver));
        // What start does to the driver is checked where it matters.
        std::erase_if(events_, [](const Event& e) { return e.what == "close" || e.what == "cancel scan reads"; });
    }

    /// Takes the first queued read out, as the worker does.
    comm::CModbusParameterReadRequestItem take()
    {
        EXPECT_FALSE(queue_.empty());
        auto item = queue_.front();
        queue_.pop_front();
        return item;
    }

    // The request goes back inside the response, and that is what lets the scan tell a late answer
    // to an earlier run from one to the current run.
    static comm::CParameterReadResponse response(const comm::CModbusParameterReadRequestItem& item, bool success,
                                                 const std::string& text = "")
    {
        ReadValueBuffer buffer;
        std::strncpy(buffer.text, text.c_str(), ReadValueBuffer::kTextLength);
        return comm::CParameterReadResponse(item, buffer, typeid(SomeTransport), success,
                                            success ? "No error\n" : "Time out\n");
    }

    /// Answers the first queued read.
    void answer(bool success, const std::string& text = "") { scan_.receive(response(take(), success, text)); }

    /// Plays meters on the bus: address -> {type text, second text}; every
    /// other address is silent. Answers until nothing is queued.
    void runBus(const std::map<int, std::pair<std::string, std::string>>& meters)
    {
        // Each receive() may queue another read, so the queue is looked at afresh on every pass;
        // the loop ends when the last address is done. The register tells the first read of an
        // address from the second.
        while (!queue_.empty()) {
            const auto item = take();
            const auto meter = meters.find(item.getDeviceAddress());
            if (meter == meters.end()) {
                scan_.receive(response(item, false));
            } else if (item.getRegister() == comm::CNetworkScan::kTypeTextRegister) {
                scan_.receive(response(item, true, meter->second.first));
            } else {
                scan_.receive(response(item, true, meter->second.second));
            }
        }
    }

    // Order matters: the requester refers to events_ and the scan's callbacks write to both
    // containers, so these are built first and destroyed last.
    std::vector<Event> events_;
    std::deque<comm::CModbusParameterReadRequestItem> queue_;
    Requester requester_{events_};
    comm::CNetworkScan scan_;
};

TEST_F(NetworkScan, EmptyBusGivesOneNotFoundPerAddressInOrder)
{
    start(1, 3);
    runBus({});
    EXPECT_EQ(events_, (std::vector<Event>{notFound(1), notFound(2), notFound(3)}));
    EXPECT_TRUE(scan_.isActive()); // stays set after the last address
}

// Steps through one address by hand. Both reads name the scan's own handle as receiver, so the
// answers come to the scan, and only the finished result goes to the requester.
TEST_F(NetworkScan, ReadsTheTypeTextAndThenTheSecondText)
{
    start(5, 5);
    const auto first = take();
    EXPECT_EQ(first.getAlias(), "");
    EXPECT_EQ(first.getDeviceAddress(), 5);
    EXPECT_EQ(first.getTextFlag(), 1);
    EXPECT_EQ(first.getParameterNumber(), -1);
    EXPECT_EQ(first.getRegister(), 407000);
    EXPECT_EQ(first.getSetup(), 1);
    EXPECT_EQ(first.getReceiverHandle(), kOwnHandle);
    EXPECT_EQ(first.getDataType(), 11);
    scan_.receive(response(first, true, "Brisa Tarvo"));

    const auto second = take();
    EXPECT_EQ(second.getDeviceAddress(), 5);
    EXPECT_EQ(second.getParameterNumber(), 2);
    EXPECT_EQ(second.getRegister(), 400018);
    EXPECT_EQ(second.getReceiverHandle(), kOwnHandle);
    EXPECT_EQ(second.getDataType(), 11);
    EXPECT_EQ(second.getSubIndex(), first.getSubIndex());
    // Blanks and tabs around the second text are cut off, so "  FM 100\t" is reported as "FM 100".
    scan_.receive(response(second, true, "  FM 100\t"));

    EXPECT_EQ(events_, (std::vector<Event>{found(5, "Brisa Tarvo", "FM 100")}));
    ASSERT_EQ(scan_.getResults().count(5), 1u);
    EXPECT_EQ(scan_.getResults().at(5).text1, "Brisa Tarvo");
    // The second text is passed on in the message only; the stored result has "None" in its place.
    EXPECT_EQ(scan_.getResults().at(5).text2, "None");
    EXPECT_EQ(scan_.getResults().at(5).text3, "None");
    EXPECT_TRUE(queue_.empty());
}

TEST_F(NetworkScan, MetersAmongSilentAddresses)
{
    start(1, 5);
    runBus({{2, {"Brisa Tarvo", " Alpha "}}, {4, {"Brisa Tarvo", "Beta"}}});
    EXPECT_EQ(events_, (std::vector<Event>{notFound(1), found(2, "Brisa Tarvo", "Alpha"), notFound(3),
                                           found(4, "Brisa Tarvo", "Beta"), notFound(5)}));
}

// The box comes first, yet the second text is still read and the address is reported as found.
TEST_F(NetworkScan, UnknownTypeTextShowsTheBoxThenStillCountsAsFound)
{
    start(2, 2);
    runBus({{2, {"Other Meter", "X"}}});
    EXPECT_EQ(events_, (std::vector<Event>{box("Unknown device found"), found(2, "Other Meter", "X")}));
}

// A good type text alone is not enough. Address 3 is reported once, as not found, and the scan
// goes on to 4.
TEST_F(NetworkScan, FailedSecondReadMakesTheAddressNotFound)
{
    start(3, 4);
    answer(true, "Brisa Tarvo"); // 3: type text
    answer(false);               // 3: second text fails
    runBus({});
    EXPECT_EQ(events_, (std::vector<Event>{notFound(3), notFound(4)}));
}

// The probe measures the queue from inside the delivery. The read for address 2 must be waiting by
// then, so the time a receiver spends on its message does not hold back the next request.
TEST_F(NetworkScan, NextAddressIsQueuedBeforeTheMessageIsDelivered)
{
    std::size_t queuedWhenDelivered = 0;
    struct Probe : comm::CMessageReceiver {
        std::function<void()> onReceive;
        void receive(const gui::IMessage&) override { onReceive(); }
    } probe;
    probe.onReceive = [&] { queuedWhenDelivered = queue_.size(); };
    const auto handle = comm::CReceiverRegistry::instance().registerReceiver(&probe);
    scan_.start(handle, 1, 2, typeid(ScanningDriver));
    answer(false);
    EXPECT_EQ(queuedWhenDelivered, 1u);
    comm::CReceiverRegistry::instance().unregisterReceiver(handle);
}

// Calls scan_.start directly, because the fixture's start() would erase the very events checked
// here.
TEST_F(NetworkScan, StartClosesTheLinkAndCancelsReadsOfAnEarlierRun)
{
    scan_.start(requester_.handle, 1, 3, typeid(ScanningDriver));
    EXPECT_EQ(events_, (std::vector<Event>{call("cancel scan reads"), call("close")}));
    EXPECT_EQ(queue_.size(), 1u);
}

// The read has already left the queue when stop() comes, so cancelling cannot reach it. Its answer
// has to be ignored, whether it failed or succeeded, and only the cancel call is left in the list.
TEST_F(NetworkScan, NoMessageAfterStop)
{
    start(1, 3);
    const auto inFlight = take();
    scan_.stop(requester_.handle);
    scan_.receive(response(inFlight, false));
    scan_.receive(response(inFlight, true, "Brisa Tarvo"));
    EXPECT_EQ(events_, (std::vector<Event>{call("cancel", requester_.handle)}));
    EXPECT_TRUE(queue_.empty());
    EXPECT_FALSE(scan_.isActive());
}

// The late answer is for address 1, which the new run is reading as well, so the address alone
// cannot tell the runs apart. If it were accepted, address 2 would be queued beside the waiting
// read and two chains would run.
TEST_F(NetworkScan, RestartWhileAReadIsInFlightRunsOneChain)
{
    start(1, 3);
    const auto inFlight = take(); // the worker performs it while the scan restarts
    start(1, 3);
    // The earlier run's response arrives: ignored, and it queues nothing.
    scan_.receive(response(inFlight, false));
    EXPECT_EQ(queue_.size(), 1u);
    runBus({{2, {"Brisa Tarvo", "B"}}});
    EXPECT_EQ(events_, (std::vector<Event>{notFound(1), found(2, "Brisa Tarvo", "B"), notFound(3)}));
}

// The second start() empties the queue through its callback, so address 1 of the first run is not
// reported.
TEST_F(NetworkScan, RestartDropsTheEarlierRunsQueuedReads)
{
    start(1, 3);
    start(2, 3);
    runBus({});
    EXPECT_EQ(events_, (std::vector<Event>{notFound(2), notFound(3)}));
}

// The range is cut at both ends: -4 to 2 leaves 1 and 2, 0 to 1 leaves 1, 246 to 300 leaves 246
// and 247, and 250 to 255 leaves nothing, so that run sends no message.
TEST_F(NetworkScan, OnlyAddressesOneTo247AreScanned)
{
    start(-4, 2);
    runBus({});
    start(0, 1);
    runBus({});
    start(246, 300);
    runBus({});
    start(250, 255);
    runBus({});
    EXPECT_EQ(events_, (std::vector<Event>{notFound(1), notFound(2), notFound(1), notFound(246), notFound(247)}));
}

// No receiver has this handle. One failed read finishes an address, so two answers use up 1 and 2
// although nobody hears of them.
TEST_F(NetworkScan, RequesterThatLeftGetsNothingAndTheScanGoesOn)
{
    scan_.start(requester_.handle + 1000, 1, 2, typeid(ScanningDriver));
    events_.clear();
    answer(false);
    EXPECT_EQ(queue_.size(), 1u);
    answer(false);
    EXPECT_TRUE(queue_.empty());
    EXPECT_TRUE(events_.empty());
}

// Here stop() runs inside receive(), while the type text of address 1 is being handled. Once the
// box returns, neither the second read nor a stored result may follow.
TEST_F(NetworkScan, StopWhileTheUnknownDeviceBoxIsOpenQueuesNothingMore)
{
    scan_.setMessageCallback([this](const std::string&) { scan_.stop(requester_.handle); });
    start(1, 3);
    answer(true, "Other");
    EXPECT_TRUE(queue_.empty());
    EXPECT_TRUE(scan_.getResults().empty());
}

// The constructor takes text 5 before text 4, so a caller who passes them in number order would
// exchange the two.
TEST(MessageScanDriveFound, TakesItsTextsInConstructorOrder)
{
    const comm::CMessageScanDriveFound message(typeid(ScanningDriver), 17, "t1", "t2", "t3", "t5", "t4", "t6");
    EXPECT_EQ(*message.getSender(), typeid(ScanningDriver));
    EXPECT_EQ(message.getDeviceAddress(), 17);
    EXPECT_EQ(message.getText1(), "t1");
    EXPECT_EQ(message.getText2(), "t2");
    EXPECT_EQ(message.getText3(), "t3");
    EXPECT_EQ(message.getText4(), "t4");
    EXPECT_EQ(message.getText5(), "t5");
    EXPECT_EQ(message.getText6(), "t6");
}

// The whole text has to match, in upper or lower case; one letter more, as in "MEMORY OPTIONS",
// and it is kept. The text under test is the fifth one passed, which arrives as text 4.
TEST(MessageScanDriveFound, MemoryOptionInAnyCaseBecomesNone)
{
    for (const char* text : {"MEMORY OPTION", "memory option", "Memory Option"}) {
        const comm::CMessageScanDriveFound message(typeid(ScanningDriver), 1, "", "", "", "", text, "");
        EXPECT_EQ(message.getText4(), "None") << text;
    }
    const comm::CMessageScanDriveFound other(typeid(ScanningDriver), 1, "", "", "", "", "MEMORY OPTIONS", "");
    EXPECT_EQ(other.getText4(), "MEMORY OPTIONS");
}

TEST(MessageScanDriveNotFound, CarriesSenderAndAddress)
{
    const comm::CMessageScanDriveNotFound message(typeid(ScanningDriver), 247);
    EXPECT_EQ(*message.getSender(), typeid(ScanningDriver));
    EXPECT_EQ(message.getDeviceAddress(), 247);
}

} // namespace

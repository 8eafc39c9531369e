// The drivers and the driver manager on the test thread alone: building
// request items from parameters, the scan range, response delivery and the
// observers. No item reaches a worker here.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <locale>
#include <map>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "driver_manager.h"
#include "fake_ui_thread.h"
#include "memory_settings_store.h"
#include "message_receiver.h"
#include "meter_parameter.h"
#include "modbus_transport.h"
#include "observer.h"
#include "parameter.h"
#include "parameter_read_response.h"
#include "parameter_write_response.h"
#include "property.h"
#include "property_settling_date_value.h"
#include "property_string_value.h"
#include "read_value_buffer.h"
#include "receiver_registry.h"
#include "settings_store.h"
#include "setup_parameter.h"

namespace {

using comm::CDriverManager;
using comm::CModbusDriver;

using calvora::test::meterParameter;
using calvora::test::textProperty;

// Registers itself for its lifetime and logs what reaches it. The entry is written before the
// onReceive hook runs, so a hook that throws still leaves its trace in the log.
class Receiver : public comm::CMessageReceiver {
public:
    Receiver() : handle(comm::CReceiverRegistry::instance().registerReceiver(this)) {}
    ~Receiver() override { comm::CReceiverRegistry::instance().unregisterReceiver(handle); }
    void receive(const gui::IMessage& message) override
    {
        // The cast to a reference throws std::bad_cast for a message that is no parameter
        // response. The pointer cast below gives null instead, which is how a write is told from a
        // read: read response 2 is logged as "read 2".
        const auto& response = dynamic_cast<const comm::IParameterResponse&>(message);
        log.push_back(std::string(dynamic_cast<const comm::CParameterReadResponse*>(&message) ? "read " : "write ") +
                      std::to_string(response.getParameterNumber()));
        if (onReceive)
            onReceive();
    }
    comm::ReceiverHandle handle;
    std::vector<std::string> log;
    std::function<void()> onReceive;
};

// Gives each test a fresh settings store and a fake user interface thread, so profile values
// written by one test do not reach the next. The manager is left to makeDriver().
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store_ = std::make_shared<gui::CMemorySettingsStore>();
        gui::setSettingsStore(store_);
        ui_ = std::make_shared<calvora::test::FakeUiThread>();
    }
    void TearDown() override
    {
        // The program-wide manager and its thread must go after every test, or instance() would
        // not throw in the test that expects it to. Most tests never call instance(), so release()
        // must cope with having nothing to release.
        CDriverManager::release();
        CDriverManager::setUiThread(nullptr);
        gui::setSettingsStore(nullptr);
    }
    // Kept apart from SetUp() so that a test can fill the settings store first, as the scan range
    // test does. The returned reference is good only while manager_ lives; calling this again
    // replaces the manager and its drivers.
    CModbusDriver& makeDriver()
    {
        manager_ = std::make_unique<CDriverManager>(ui_);
        return manager_->getRtuDriver();
    }

    comm::CParameterReadResponse readResponse(comm::ReceiverHandle handle, int number)
    {
        // Only the receiver handle and the parameter number vary, since they decide who gets the
        // response and what is logged. The item is built directly, so no transport has to run.
        comm::CModbusParameterReadRequestItem item("\\root", 1, 0, number, 400001, 1, handle, 0, 6);
        return comm::CParameterReadResponse(item, ReadValueBuffer{}, typeid(comm::CModbusTransport), true,
                                            "No error\n");
    }
    comm::CParameterWriteResponse writeResponse(comm::ReceiverHandle handle, int number)
    {
        comm::CModbusParameterWriteRequestItem item("\\root", 1, 1, number, 1, 0, handle, 6, 1, "1");
        return comm::CParameterWriteResponse(item, typeid(comm::CModbusTransport), true, "No error\n");
    }

    std::shared_ptr<gui::CMemorySettingsStore> store_;
    std::shared_ptr<calvora::test::FakeUiThread> ui_;
    // Declared last and so destroyed first, before ui_ and store_. That happens after TearDown()
    // and after the test's own locals are gone, so the drivers outlive the receivers and observers
    // a test declares.
    std::unique_ptr<CDriverManager> manager_;
};

// ---------------------------------------------------------------- manager

TEST_F(DriverTest, TheManagerHandsOutTheTwoDriversByTheirIds)
{
    CDriverManager manager(ui_);
    EXPECT_EQ(manager.getDriver(0).getDriverId(), 0);
    EXPECT_EQ(manager.getDriver(1).getDriverId(), 1);
    // Compares addresses: the lookup by id must give the same object as the named getter, not just
    // one with an equal id.
    EXPECT_EQ(&manager.getDriver(0), &manager.getRtuDriver());
    EXPECT_EQ(&manager.getDriver(1), &manager.getIrdaDriver());
    EXPECT_EQ(manager.getRtuDriver().getTransport().getDriverId(), 0);
    EXPECT_EQ(manager.getIrdaDriver().getTransport().getDriverId(), 1);
    // The nearest ids on either side of the valid 0 and 1. The exception is caught by hand because
    // its text is checked too.
    for (int id : {2, -1}) {
        try {
            manager.getDriver(id);
            ADD_FAILURE() << "driver id " << id << " was accepted";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "Invalid driver Id");
        }
    }
}

TEST_F(DriverTest, TheProgramsManagerNeedsAUserInterfaceThread)
{
    // Holds only while no thread has been set, which is why TearDown() passes nullptr to
    // setUiThread().
    EXPECT_THROW(CDriverManager::instance(), std::logic_error);
    CDriverManager::setUiThread(ui_);
    CDriverManager& manager = CDriverManager::instance();
    EXPECT_EQ(&CDriverManager::instance(), &manager);
    EXPECT_EQ(manager.getDriver(0).getDriverId(), 0);
    CDriverManager::release();
}

TEST_F(DriverTest, EachDriverIsAReceiverUntilItIsDestroyed)
{
    CModbusDriver& driver = makeDriver();
    // The handle is copied out because the driver reference dangles once manager_ is reset; the
    // registry can still be asked about the handle afterwards.
    const comm::ReceiverHandle handle = driver.getHandle();
    EXPECT_EQ(comm::CReceiverRegistry::instance().findReceiver(handle), &driver);
    EXPECT_NE(manager_->getIrdaDriver().getHandle(), handle);
    manager_.reset();
    EXPECT_EQ(comm::CReceiverRegistry::instance().findReceiver(handle), nullptr);
}

// ---------------------------------------------------------------- scan range

struct ScanRangeCase {
    std::optional<int> low; // none: not in the profile
    std::optional<int> high;
    int expectedLow;
    int expectedHigh;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ScanRangeTest : public DriverTest, public ::testing::WithParamInterface<ScanRangeCase> {};

TEST_P(ScanRangeTest, IsReadFromTheProfileAndKeptWithinTheBusAddresses)
{
    const ScanRangeCase& c = GetParam();
    // Tests whether a value is present, not whether it is non-zero: a low of 0 is written to the
    // profile and must come back as 1.
    if (c.low)
        store_->writeProfileInt("Modbus Driver", "Scan Range Low", *c.low);
    if (c.high)
        store_->writeProfileInt("Modbus Driver", "Scan Range High", *c.high);
    CModbusDriver& driver = makeDriver();
    // No case expects 0 at either end, so a getScanRange() that left its arguments untouched would
    // be noticed.
    int low = 0;
    int high = 0;
    driver.getScanRange(low, high);
    EXPECT_EQ(low, c.expectedLow);
    EXPECT_EQ(high, c.expectedHigh);
}

// Missing values give 1 and 10. A low outside 1 to 247 becomes 1, as 0, -3 and 248 show, and a
// high of 300 becomes 247. A high below the low also becomes 247: 20 and 5 give 20 to 247, neither
// swapped nor raised to 20. The limit 247 itself is kept.
INSTANTIATE_TEST_SUITE_P(Profiles, ScanRangeTest,
                         ::testing::Values(ScanRangeCase{{}, {}, 1, 10}, ScanRangeCase{0, 300, 1, 247},
                                           ScanRangeCase{-3, {}, 1, 10}, ScanRangeCase{20, 5, 20, 247},
                                           ScanRangeCase{248, 12, 1, 12}, ScanRangeCase{5, 247, 5, 247}));

TEST_F(DriverTest, TheScanRangeIsSetWithoutChecks)
{
    CModbusDriver& driver = makeDriver();
    // The same kind of values from the profile would be corrected to 1 and 247; set directly, they
    // come back unchanged.
    driver.setScanRange(0, 500);
    int low = 1;
    int high = 1;
    driver.getScanRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 500);
}

// ---------------------------------------------------------------- request items

TEST_F(DriverTest, AReadItemTakesNumberAndSubIndexFromTheId)
{
    struct Case {
        std::string id;
        int number;
        int subIndex;
    };
    // The id is two whole numbers around a dot, not a decimal fraction: "1234.15" gives 1234 and
    // 15. Without a dot the sub-index is 0.
    for (const Case& c : {Case{"98.2", 98, 2}, Case{"98", 98, 0}, Case{"1234.15", 1234, 15}}) {
        const gui::CSetupParameter request(meterParameter(c.id, "400018", 4), 2);
        // Address 17, handle 5, setup 2 and data type 4 all differ, so two arguments in swapped
        // places would show in the checks below.
        const auto item = CModbusDriver::makeReadItem(17, 5, request);
        EXPECT_EQ(item.getParameterNumber(), c.number) << c.id;
        EXPECT_EQ(item.getSubIndex(), c.subIndex) << c.id;
        EXPECT_EQ(item.getRegister(), 400018);
        EXPECT_EQ(item.getDeviceAddress(), 17);
        EXPECT_EQ(item.getReceiverHandle(), 5);
        EXPECT_EQ(item.getSetup(), 2);
        EXPECT_EQ(item.getDataType(), 4);
        EXPECT_EQ(item.getAlias(), "\\root\\Project\\Meter 1");
    }
}

TEST_F(DriverTest, TextTypesAreFlaggedInTheReadItem)
{
    // Covers 3 to 18 without a gap, so a type wrongly flagged as text fails just as a missed one
    // does. Only 9, 11, 14 and 18 give 1.
    for (int type : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}) {
        const gui::CSetupParameter request(meterParameter("7", "400001", type), 1);
        const bool text = type == 9 || type == 11 || type == 14 || type == 18;
        EXPECT_EQ(CModbusDriver::makeReadItem(1, 0, request).getTextFlag(), text ? 1 : 0) << type;
    }
}

TEST_F(DriverTest, AWriteItemCarriesTheSetupsValueAsNumberAndText)
{
    // The two setups hold different values, so taking the wrong one would give 11. The negative
    // value shows that the sign survives in both the number and the text.
    const gui::CSetupParameter request(meterParameter("98.2", "400018", 4, {{"Setup 1", "11"}, {"Setup 2", "-2"}}), 2);
    const auto item = CModbusDriver::makeWriteItem(3, 8, request);
    EXPECT_EQ(item.getValue(), -2);
    EXPECT_EQ(item.getValueText(), "-2");
    EXPECT_EQ(item.getParameterNumber(), 98);
    EXPECT_EQ(item.getSubIndex(), 2);
    EXPECT_EQ(item.getSetup(), 2);
    // A write item gives the register cut to 16 bits, here 400018 - 6 * 65536 = 6802, whereas a
    // read item returns the full 400018.
    EXPECT_EQ(item.getRegister(), static_cast<std::uint16_t>(400018 & 0xFFFF));
    EXPECT_EQ(item.getDeviceAddress(), 3);
    EXPECT_EQ(item.getReceiverHandle(), 8);
    EXPECT_EQ(item.getDataType(), 4);
    EXPECT_EQ(item.getAlias(), "\\root\\Project\\Meter 1");
}

TEST_F(DriverTest, ASettlingDateIsSentAsTheDateOfItsDayOrNotAtAll)
{
    const auto madeFrom = [](const char* text) {
        return [text] { return std::make_unique<gui::CPropertySettlingDateValue>(text, std::locale::classic()); };
    };
    struct Case {
        const char* name;
        // A maker instead of a value: each property takes over its own unique_ptr, which could not
        // be moved out of the const table.
        std::function<std::unique_ptr<gui::IPropertyValue>()> make;
        const char* sent; // the item's text, or nullptr for a refused item
    };
    // Whatever year and time go in, the text sent has the year 2000 and midnight. As 2000 is a
    // leap year, 29. February has a date in it.
    const Case cases[] = {
        {"15. June", madeFrom("15. June"), "2000-06-15T00:00:00"},
        {"29. February", madeFrom("29. February"), "2000-02-29T00:00:00"},
        {"1. Marts", madeFrom("1. Marts"), "2000-03-01T00:00:00"},
        {"31. December", madeFrom("31. December"), "2000-12-31T00:00:00"},
        // The day of a date of another year and time of day.
        {"2004-06-15T08:30:00", madeFrom("2004-06-15T08:30:00"), "2000-06-15T00:00:00"},
        // A time no calendar shows names no day: never sent as some other day.
        {"beyond the calendar",
         [] {
             return std::make_unique<gui::CPropertySettlingDateValue>(
                 gui::CTime(std::numeric_limits<std::int64_t>::max()), std::locale::classic());
         },
         nullptr},
    };
    for (const Case& c : cases) {
        gui::CParameter parameter = meterParameter("23", "400040", gui::CParameter::kSettlingDate);
        // The name must match the setup asked for in the next line, because the write item takes
        // its value from that setup's property.
        parameter.addProperty(gui::CProperty("Setup 1", c.make(), 1, true));
        const auto item = CModbusDriver::makeWriteItem(1, 8, gui::CSetupParameter(parameter, 1));
        // A refusal is carried inside the item and read with getRefusal(); makeWriteItem() does
        // not throw for such a date.
        if (c.sent != nullptr) {
            EXPECT_EQ(item.getValueText(), c.sent) << c.name;
            EXPECT_EQ(item.getRefusal(), "") << c.name;
        } else {
            EXPECT_EQ(item.getRefusal(),
                      "Parameter number 23 was not written: its settling date names no day of the year.")
                << c.name;
        }
    }
}

TEST_F(DriverTest, ARequestWithoutAPropertyItNeedsThrowsAndQueuesNothing)
{
    CModbusDriver& driver = makeDriver();
    // The parameter has a value for setup 1 only, while the request asks for setup 2.
    const gui::CSetupParameter noSetup2(meterParameter("5", "400001", 6, {{"Setup 1", "1"}}), 2);
    EXPECT_THROW(driver.writeParameter(1, 4, noSetup2), std::runtime_error);
    gui::CParameter noRegister;
    noRegister.addProperty(textProperty("ID", "5"));
    noRegister.addProperty(textProperty("DRIVE ALIAS", "\\root"));
    EXPECT_THROW(driver.readParameter(1, 4, gui::CSetupParameter(noRegister, 1)), std::runtime_error);
    // Both requests named receiver 4, so its counts would show a request queued before the
    // exception. The worker must not have been started either.
    EXPECT_EQ(driver.getPendingWriteCount(4), 0);
    EXPECT_EQ(driver.getPendingReadCount(4), 0);
    EXPECT_FALSE(driver.getTransport().isRunning());
}

// ---------------------------------------------------------------- delivery

TEST_F(DriverTest, ReadResponsesAreDeliveredBeforeWriteResponses)
{
    CModbusDriver& driver = makeDriver();
    Receiver receiver;
    // Queued first but delivered last: notify() hands out the reads in their queue order, then the
    // writes.
    driver.queueWriteResponse(writeResponse(receiver.handle, 1));
    driver.queueReadResponse(readResponse(receiver.handle, 2));
    driver.queueReadResponse(readResponse(receiver.handle, 3));
    driver.notify();
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"read 2", "read 3", "write 1"}));
    driver.notify();
    EXPECT_EQ(receiver.log.size(), 3u) << "each response is delivered once";
}

TEST_F(DriverTest, CancelKeepsTheQueuedWriteResponsesOnly)
{
    CModbusDriver& driver = makeDriver();
    Receiver cancelled;
    Receiver other;
    driver.queueReadResponse(readResponse(cancelled.handle, 1));
    driver.queueWriteResponse(writeResponse(cancelled.handle, 2));
    driver.queueReadResponse(readResponse(other.handle, 3));
    // Drops read 1 but not write 2 of the same receiver, and leaves the other receiver's read
    // alone.
    driver.cancelRequests(cancelled.handle);
    driver.notify();
    EXPECT_EQ(cancelled.log, std::vector<std::string>{"write 2"});
    EXPECT_EQ(other.log, std::vector<std::string>{"read 3"});
}

TEST_F(DriverTest, DeliveryDropsUnknownReceiversAndSurvivesThrowingOnes)
{
    CModbusDriver& driver = makeDriver();
    Receiver thrower;
    Receiver other;
    thrower.onReceive = [] { throw std::runtime_error("broken receiver"); };
    // Held by pointer so that it can be destroyed while its response is queued. Its destructor
    // unregisters the handle, and notify() then finds no receiver for response 1.
    auto gone = std::make_unique<Receiver>();
    driver.queueReadResponse(readResponse(gone->handle, 1));
    gone.reset();
    driver.queueReadResponse(readResponse(thrower.handle, 2));
    driver.queueReadResponse(readResponse(other.handle, 3));
    driver.queueWriteResponse(writeResponse(thrower.handle, 4));
    driver.queueWriteResponse(writeResponse(other.handle, 5));
    driver.notify();
    // The receiver throws on both deliveries, yet the second still reaches it and the responses
    // queued behind each one still reach the other receiver.
    EXPECT_EQ(thrower.log, (std::vector<std::string>{"read 2", "write 4"}));
    EXPECT_EQ(other.log, (std::vector<std::string>{"read 3", "write 5"}));
}

TEST_F(DriverTest, AReceiverMayCancelTheResponsesThatFollowItsOwn)
{
    CModbusDriver& driver = makeDriver();
    Receiver first;
    Receiver second;
    // Runs inside notify(), between two deliveries. Read 2 was already queued when notify() began
    // and must still be dropped, so delivery may not work from a list fixed at the start. Write 3
    // survives, as with any cancel.
    first.onReceive = [&] { driver.cancelRequests(second.handle); };
    driver.queueReadResponse(readResponse(first.handle, 1));
    driver.queueReadResponse(readResponse(second.handle, 2));
    driver.queueWriteResponse(writeResponse(second.handle, 3));
    driver.notify();
    EXPECT_EQ(first.log, std::vector<std::string>{"read 1"});
    EXPECT_EQ(second.log, std::vector<std::string>{"write 3"});
}

// ---------------------------------------------------------------- observers

class Observer : public IObserver {
public:
    explicit Observer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void update(ISubject&) override
    {
        log_.push_back(name_);
        if (onUpdate)
            onUpdate();
    }
    std::function<void()> onUpdate;

private:
    // A reference, so that several observers and a receiver can write to one log and their overall
    // order can be checked. The log must outlive the observer.
    std::vector<std::string>& log_;
    std::string name_;
};

TEST_F(DriverTest, ObserversHearAfterTheResponsesWereDelivered)
{
    CModbusDriver& driver = makeDriver();
    std::vector<std::string> log;
    Receiver receiver;
    receiver.onReceive = [&] { log.push_back("receiver"); };
    Observer a(log, "a");
    Observer b(log, "b");
    driver.attach(&a);
    driver.attach(&b);
    // Attaching the same observer again has no effect: the log below has three entries, not four.
    driver.attach(&a);
    driver.queueReadResponse(readResponse(receiver.handle, 1));
    driver.notify();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "receiver");
    // Observers are told in the order of their addresses, not of attaching, so the expected name
    // depends on where the two objects lie.
    EXPECT_EQ(log[1], &a < &b ? "a" : "b");

    // One detach is enough although the observer was attached twice. The notify() that follows has
    // no responses to deliver and still tells the remaining observer.
    driver.detach(&a);
    log.clear();
    driver.notify();
    EXPECT_EQ(log, std::vector<std::string>{"b"});
    try {
        driver.detach(&a);
        ADD_FAILURE() << "detaching twice was accepted";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "CModbusDriver::detach() -- observer not found");
    }
}

TEST_F(DriverTest, AnObserverMayDetachWhileItIsTold)
{
    CModbusDriver& driver = makeDriver();
    std::vector<std::string> log;
    auto a = std::make_unique<Observer>(log, "a");
    auto b = std::make_unique<Observer>(log, "b");
    // The lower address is told first, so the hook is given to that observer and detaches the one
    // whose turn has not come. Detaching the other way round would leave both entries in the log.
    Observer* first = a.get() < b.get() ? a.get() : b.get();
    Observer* second = first == a.get() ? b.get() : a.get();
    first->onUpdate = [&] { driver.detach(second); };
    driver.attach(a.get());
    driver.attach(b.get());
    driver.notify();
    EXPECT_EQ(log.size(), 1u) << "the observer detached during the broadcast is not told";
}

} // namespace

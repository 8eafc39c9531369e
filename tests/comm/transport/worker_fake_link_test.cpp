// The worker over a data link without a line: the retry and reopen rules for
// every result code, the stop between attempts, the hand-over of the link
// between attempts, the wait for the response mutex, and what a delivery may
// not do.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "driver_manager.h"
#include "fake_data_link.h"
#include "fake_ui_thread.h"
#include "memory_settings_store.h"
#include "message_receiver.h"
#include "modbus_transport.h"
#include "parameter_read_response.h"
#include "read_value_buffer.h"
#include "receiver_registry.h"
#include "result_code_text.h"
#include "settings_store.h"

namespace calvora::test {
namespace {

using namespace std::chrono_literals;

/// Keeps the read responses it receives; may act from inside receive.
class Receiver : public comm::CMessageReceiver {
public:
    Receiver() : handle(comm::CReceiverRegistry::instance().registerReceiver(this)) {}
    ~Receiver() override { comm::CReceiverRegistry::instance().unregisterReceiver(handle); }
    void receive(const gui::IMessage& message) override
    {
        const auto& response = dynamic_cast<const comm::CParameterReadResponse&>(message);
        successes.push_back(response.succeeded());
        values.push_back(response.getValueText());
        errors.push_back(response.getErrorText());
        if (onReceive)
            onReceive();
    }
    comm::ReceiverHandle handle;
    std::vector<bool> successes;
    std::vector<std::string> values;
    std::vector<std::string> errors;
    std::function<void()> onReceive;
};

comm::CModbusParameterReadRequestItem uint16Read(comm::ReceiverHandle handle, int parameterNumber = 1)
{
    return comm::CModbusParameterReadRequestItem("\\root\\Project\\Meter", 1, 0, parameterNumber, 400031, 1, handle, 0,
                                                 6);
}

class FakeLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui::setSettingsStore(std::make_shared<gui::CMemorySettingsStore>());
        ui_ = std::make_shared<FakeUiThread>();
        driver_ = std::make_unique<FakeDriver>(*ui_);
    }
    void TearDown() override
    {
        driver_.reset();
        gui::setSettingsStore(nullptr);
    }
    FakeDataLink& link() { return driver_->link(); }
    comm::CModbusTransport& transport() { return driver_->getTransport(); }

    /// Pumps the worker's passes until the receiver has count responses.
    void pumpUntil(const Receiver& receiver, std::size_t count)
    {
        ASSERT_TRUE(ui_->pumpUntil([&] { return receiver.values.size() >= count; }, 20s)) << "no response came";
    }

    std::shared_ptr<FakeUiThread> ui_;
    std::unique_ptr<FakeDriver> driver_;
};

// ---------------------------------------------------------------- retry table

struct RetryCase {
    int code;
    int transfers; // attempts made
    bool reopens;  // the link is reopened after each attempt
};

// Every code the library returns: success, the Modbus exceptions, its own
// errors, the infrared socket errors, and a code it never returns.
const RetryCase kRetryCases[] = {
    {0, 1, false},    {-1, 5, true},    {1, 1, false},    {2, 5, false},    {3, 5, false},    {4, 1, false},
    {5, 5, false},    {6, 5, false},    {1000, 1, false}, {1001, 1, false}, {1002, 5, false}, {1003, 5, false},
    {1004, 5, false}, {1005, 5, false}, {1006, 5, false}, {1100, 5, true},  {1101, 1, false}, {1102, 5, false},
    {1103, 5, false}, {1104, 5, true},  {1105, 5, false}, {1106, 5, false}, {1107, 1, false}, {1108, 5, true},
    {1109, 5, true},  {1110, 5, true},  {2000, 5, false},
};

class RetryTableTest : public FakeLinkTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryTableTest, EachCodeIsRetriedOrReopenedByItsRule)
{
    const RetryCase c = GetParam();
    Receiver receiver;
    link().setReadValue(42);
    link().script({}, c.code);
    transport().queueReadRequest(uint16Read(receiver.handle));
    ASSERT_NO_FATAL_FAILURE(pumpUntil(receiver, 1));

    EXPECT_EQ(link().transfers(), c.transfers);
    // The batch opens the link once; a code of a lost link reopens it after
    // every attempt, the others never.
    std::vector<std::string> expected{"open"};
    for (int n = 0; n < c.transfers; ++n) {
        expected.push_back("transfer");
        if (c.reopens)
            expected.push_back("open");
    }
    EXPECT_EQ(link().events(), expected);
    EXPECT_EQ(receiver.successes[0], c.code == 0);
    EXPECT_EQ(receiver.errors[0], comm::resultCodeText(c.code));
    EXPECT_EQ(receiver.values[0], c.code == 0 ? "42" : "");
}

INSTANTIATE_TEST_SUITE_P(Codes, RetryTableTest, ::testing::ValuesIn(kRetryCases), [](const auto& info) {
    const int code = info.param.code;
    return code < 0 ? "minus" + std::to_string(-code) : "code" + std::to_string(code);
});

TEST_F(FakeLinkTest, ALostLinkThatComesBackEndsTheRetriesWithSuccess)
{
    Receiver receiver;
    link().setReadValue(9);
    link().script({1104, 2, 0}, 0);
    transport().queueReadRequest(uint16Read(receiver.handle));
    ASSERT_NO_FATAL_FAILURE(pumpUntil(receiver, 1));
    EXPECT_EQ(link().events(), (std::vector<std::string>{"open", "transfer", "open", "transfer", "transfer"}));
    EXPECT_TRUE(receiver.successes[0]);
    EXPECT_EQ(receiver.values[0], "9");
}

// ---------------------------------------------------------------- stop

TEST_F(FakeLinkTest, AStopDuringAnAttemptEndsTheItemBeforeTheNextAttempt)
{
    Receiver receiver;
    link().script({}, 2); // would be tried five times
    link().closeGate();
    transport().queueReadRequest(uint16Read(receiver.handle));
    ASSERT_TRUE(link().waitForBlocked());
    transport().requestStop(); // returns at once, the attempt still runs
    link().openGate();
    transport().stopThread();

    EXPECT_EQ(link().transfers(), 1);
    EXPECT_EQ(ui_->pending(), 0u);
    EXPECT_TRUE(receiver.values.empty()) << "a stopped item produced a response";
}

TEST_F(FakeLinkTest, ACancelDuringAnAttemptEndsTheItemWithThatAttemptAndCountsOnlyTheQueued)
{
    Receiver receiver;
    Receiver other;
    link().script({}, 1109); // a silent meter on the infrared link: tried five times, reopened each time
    link().closeGate();
    transport().queueReadRequest(uint16Read(receiver.handle, 1));
    ASSERT_TRUE(link().waitForBlocked());
    transport().queueReadRequest(uint16Read(receiver.handle, 2));
    transport().queueReadRequest(uint16Read(other.handle, 3));
    transport().queueReadRequest(uint16Read(receiver.handle, 4));
    // The item under way is answered later; only the two queued ones are gone.
    EXPECT_EQ(driver_->cancelRequests(receiver.handle), 2);
    link().openGate();
    ASSERT_NO_FATAL_FAILURE(pumpUntil(receiver, 1));
    ASSERT_NO_FATAL_FAILURE(pumpUntil(other, 1));

    EXPECT_EQ(link().transfers(), 1 + 5) << "the cancelled item got a second attempt";
    EXPECT_EQ(receiver.successes, std::vector<bool>{false});
    EXPECT_EQ(receiver.errors, std::vector<std::string>{comm::resultCodeText(1109)});
    EXPECT_EQ(other.successes, std::vector<bool>{false}) << "the other receiver's item keeps all its attempts";
}

TEST_F(FakeLinkTest, ACancelCountsTheReadResponsesItDrops)
{
    Receiver receiver;
    link().closeGate();
    transport().queueReadRequest(uint16Read(receiver.handle, 1));
    ASSERT_TRUE(link().waitForBlocked());
    link().openGate();
    // The response waits for this thread; the cancel drops it and says so.
    ASSERT_TRUE(ui_->waitForPending(1, 10s));
    EXPECT_EQ(driver_->cancelRequests(receiver.handle), 1);
    ui_->pumpOne();
    EXPECT_TRUE(receiver.values.empty());
}

// ---------------------------------------------------------------- the lease

TEST_F(FakeLinkTest, IdentificationTakesTheLinkBetweenTwoAttempts)
{
    Receiver receiver;
    link().script({}, 2);
    link().closeGate();
    transport().queueReadRequest(uint16Read(receiver.handle));
    ASSERT_TRUE(link().waitForBlocked());

    int identified = -1;
    std::thread ui([&] {
        comm::CParameterReadResponse response(uint16Read(receiver.handle, -2), ReadValueBuffer{},
                                              typeid(comm::CModbusTransport), false, "");
        identified = transport().readDeviceIdentification(1, response);
    });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!link().lease().hasWaiters())
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the identification never waited";
    link().openGate();
    ui.join();
    ASSERT_NO_FATAL_FAILURE(pumpUntil(receiver, 1));

    EXPECT_EQ(identified, 0);
    // It waited for the attempt under way only, not for the item's five.
    EXPECT_EQ(link().events(), (std::vector<std::string>{"open", "transfer", "open", "identify", "transfer", "transfer",
                                                         "transfer", "transfer"}));
}

TEST_F(FakeLinkTest, WhileSomeoneHoldsTheLeaseNoAttemptIsMade)
{
    Receiver receiver;
    link().setReadValue(5);
    comm::CLinkLease::Hold hold = driver_->leaseLink(1s);
    ASSERT_TRUE(hold);
    transport().queueReadRequest(uint16Read(receiver.handle));
    EXPECT_FALSE(ui_->waitForPending(1, 300ms));
    EXPECT_EQ(link().transfers(), 0);
    hold.release();
    ASSERT_NO_FATAL_FAILURE(pumpUntil(receiver, 1));
    EXPECT_EQ(link().transfers(), 1);
    EXPECT_EQ(receiver.values[0], "5");
}

TEST_F(FakeLinkTest, ALeaseWithATimeOutIsRefusedWhileTheWorkerKeepsTheLink)
{
    Receiver receiver;
    link().closeGate();
    transport().queueReadRequest(uint16Read(receiver.handle));
    ASSERT_TRUE(link().waitForBlocked());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(driver_->leaseLink(100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    link().openGate();
    ASSERT_NO_FATAL_FAILURE(pumpUntil(receiver, 1));
}

// ---------------------------------------------------------------- response mutex

// The worker waits for the response mutex that the user-interface thread
// holds while it cancels, instead of dropping the response.
TEST_F(FakeLinkTest, TheWorkerWaitsForTheResponseMutexAndDropsNothing)
{
    Receiver receiver;
    link().setReadValue(7);
    std::unique_lock held(driver_->responseMutex());
    transport().queueReadRequest(uint16Read(receiver.handle));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (link().transfers() == 0)
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the read was never made";
    // A worker that dropped the response would report its pass now.
    EXPECT_FALSE(ui_->waitForPending(1, 300ms));
    held.unlock();
    ASSERT_NO_FATAL_FAILURE(pumpUntil(receiver, 1));
    EXPECT_EQ(receiver.values, std::vector<std::string>{"7"});
}

// ---------------------------------------------------------------- inside a delivery

// A receiver that deletes the driver manager or stops the worker from inside
// receive would wait for the worker, which waits for that very delivery.
TEST(DeliveryTest, StoppingOrReleasingFromInsideADeliveryIsRefused)
{
    // An RTU port that cannot be opened: every read fails with -1, quickly.
    setenv("FENNICK_COM42", "/nonexistent/calvora-no-port", 1);
    auto store = std::make_shared<gui::CMemorySettingsStore>();
    store->writeProfileInt("Pirnet Settings", "ComPort", 42);
    gui::setSettingsStore(store);
    auto ui = std::make_shared<FakeUiThread>();
    comm::CDriverManager::setUiThread(ui);
    comm::CDriverManager* manager = &comm::CDriverManager::instance();

    Receiver receiver;
    std::string releaseError;
    std::string stopError;
    receiver.onReceive = [&] {
        try {
            comm::CDriverManager::release();
        } catch (const std::logic_error& error) {
            releaseError = error.what();
        }
        try {
            comm::CDriverManager::instance().getRtuDriver().getTransport().stopThread();
        } catch (const std::logic_error& error) {
            stopError = error.what();
        }
    };
    manager->getRtuDriver().getTransport().queueReadRequest(uint16Read(receiver.handle));
    ASSERT_TRUE(ui->pumpUntil([&] { return !receiver.values.empty(); }, 20s)) << "no response came";

    EXPECT_EQ(receiver.errors[0], "Invalid connection id\n");
    EXPECT_NE(releaseError.find("inside a delivery"), std::string::npos) << releaseError;
    EXPECT_NE(stopError.find("inside a delivery"), std::string::npos) << stopError;
    EXPECT_EQ(&comm::CDriverManager::instance(), manager) << "the manager went away";
    EXPECT_FALSE(manager->isDeliveringOnThisThread());
    // Outside the delivery both work.
    manager->getRtuDriver().getTransport().stopThread();
    EXPECT_NO_THROW(comm::CDriverManager::release());
    comm::CDriverManager::setUiThread(nullptr);
    gui::setSettingsStore(nullptr);
}

} // namespace
} // namespace calvora::test

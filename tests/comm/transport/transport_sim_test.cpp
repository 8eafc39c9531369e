// The worker thread against the simulated meter: every data type, the order
// of the passes, the retry rules, pending counts, cancelling and delivery.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fake_rtu_settings_dialog.h"
#include "modbus_transport.h"
#include "parameter_read_response.h"
#include "read_value_buffer.h"
#include "settings_store.h"
#include "transport_fixture.h"

namespace calvora::test {
namespace {

using namespace std::chrono_literals;

constexpr int kReadHolding = 3;
constexpr int kReadCoil = 1;
constexpr int kWriteCoil = 5;
constexpr int kWriteHolding = 16;

std::int64_t bitsOf(double value)
{
    std::int64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::int64_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class TransportTest : public TransportFixture {};

// ---------------------------------------------------------------- data types

struct DataTypeCase {
    const char* name;
    int dataType;
    std::vector<std::uint16_t> meterRegisters; // what the meter holds before the read
    std::string expectedText;                  // the read's value text
    std::int64_t writeValue;
    std::string writeText;
    std::vector<std::uint16_t> writtenRegisters; // what the meter holds after the write
};

const DataTypeCase kDataTypeCases[] = {
    // A sint16 register holding -1 travels as the 64 bits of -1, so that the
    // parameter's value class gets -1 back and not 65535.
    {"sint16", 3, {0xFFFF}, "18446744073709551615", -2, "", {0xFFFE}},
    {"sint16_positive", 3, {0x7FFF}, "32767", 12, "", {12}},
    {"sint32", 4, {0xFFFF, 0xFFFE}, "4294967294", -3, "", {0xFFFF, 0xFFFD}},
    {"uint8", 5, {0x00AB}, "171", 0xCD, "", {0x00CD}},
    {"uint16", 6, {0xFFFF}, "65535", 0xFFFE, "", {0xFFFE}},
    {"uint32", 7, {0x1234, 0x5678}, "305419896", 0x89ABCDEF, "", {0x89AB, 0xCDEF}},
    {"string", 11, {0x4845, 0x4C4C, 0x4F00, 0, 0, 0, 0, 0, 0, 0}, "HELLO", 0, "AB", {0x4142, 0x0000}},
    {"float32", 12, {0x3F80, 0x0000}, "1065353216", bitsOf(2.5f), "", {0x4020, 0x0000}},
    {"float64", 13, {0x3FF0, 0, 0, 0}, "4607182418800017408", bitsOf(2.5), "", {0x4004, 0, 0, 0}},
    {"date", 14, {0x0405, 0x0C0D, 0x2D1E}, "2004-05-12T13:45:30", 0, "2010-01-02T03:04:05", {0x0A01, 0x0203, 0x0405}},
    {"total", 16, {0, 12, 0x1DCD, 0x6500}, "4623226492472524800", bitsOf(7.25), "", {0, 7, 0x0EE6, 0xB280}},
    // A settling date's item carries the date of its day, as the driver builds it.
    {"settling_date", 18, {0x0406, 0x0F00, 0}, "2004-06-15T00:00:00", 0, "2000-03-01T00:00:00", {0x0003, 0x0100, 0}},
};

class DataTypeTest : public TransportFixture, public ::testing::WithParamInterface<DataTypeCase> {};

TEST_P(DataTypeTest, ReadsAndWritesThroughTheWorker)
{
    const DataTypeCase& c = GetParam();
    RecordingReceiver receiver;
    receiver.pPassCounter = &passes_;
    constexpr int kAddress = 200;
    sim_->setHolding(1, kAddress, c.meterRegisters);

    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(kAddress), c.dataType));
    pumpUntil([&] { return receiver.received.size() == 1; });
    ASSERT_TRUE(receiver.received[0].success) << receiver.received[0].errorText;
    EXPECT_EQ(receiver.received[0].valueText, c.expectedText);
    EXPECT_EQ(receiver.received[0].errorText, "No error\n");

    if (c.writtenRegisters.empty())
        return;
    transport().queueWriteRequest(
        writeItem(receiver.handle(), 2, holdingRegister(kAddress), c.dataType, c.writeValue, c.writeText));
    pumpUntil([&] { return receiver.received.size() == 2; });
    ASSERT_TRUE(receiver.received[1].success) << receiver.received[1].errorText;
    EXPECT_EQ(receiver.received[1].resultCode, 0);
    EXPECT_EQ(sim_->holding(1, kAddress, static_cast<int>(c.writtenRegisters.size())), c.writtenRegisters);
}

INSTANTIATE_TEST_SUITE_P(EveryType, DataTypeTest, ::testing::ValuesIn(kDataTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportTest, CoilsAreReadAndWrittenAtTheirOwnAddress)
{
    RecordingReceiver receiver;
    sim_->setCoils(1, 4, {true});
    transport().queueReadRequest(readItem(receiver.handle(), 1, coilRegister(4), 15));
    pumpUntil([&] { return receiver.received.size() == 1; });
    ASSERT_TRUE(receiver.received[0].success);
    EXPECT_EQ(receiver.received[0].valueText, "1");

    transport().queueWriteRequest(writeItem(receiver.handle(), 2, coilRegister(4), 15, 0));
    pumpUntil([&] { return receiver.received.size() == 2; });
    ASSERT_TRUE(receiver.received[1].success);
    EXPECT_EQ(sim_->coils(1, 4, 1), std::vector<bool>{false});
    EXPECT_EQ(loggedFunctions(), (std::vector<int>{kReadCoil, kWriteCoil}));
}

// ---------------------------------------------------------------- passes

TEST_F(TransportTest, OneReadOnAnIdleTransportIsOnePass)
{
    RecordingReceiver receiver;
    EXPECT_FALSE(transport().isRunning());
    sim_->setHolding(1, 10, {42});
    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(10), 6));
    EXPECT_TRUE(transport().isRunning());

    waitForPass();
    EXPECT_TRUE(receiver.received.empty()) << "responses reach receivers only on the user-interface thread";
    EXPECT_TRUE(transport().isLinkOpen());
    pumpPass();
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].valueText, "42");

    // No further pass follows; the worker closes the link and sleeps until the next item.
    EXPECT_FALSE(ui_->waitForPending(1, 200ms));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (transport().isLinkOpen()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the link stayed open between batches";
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(loggedFunctions(), std::vector<int>{kReadHolding});
    EXPECT_TRUE(transport().isRunning());

    transport().queueReadRequest(readItem(receiver.handle(), 2, holdingRegister(10), 6));
    pumpUntil([&] { return receiver.received.size() == 2; });
    EXPECT_TRUE(receiver.received[1].success);
}

TEST_F(TransportTest, ThreeWritesAndOneReadTakeThreePassesWritesFirst)
{
    RecordingReceiver receiver;
    receiver.pPassCounter = &passes_;
    parkWorker();
    for (int n = 1; n <= 3; ++n) {
        transport().queueWriteRequest(writeItem(receiver.handle(), n, holdingRegister(20 + n), 6, n));
    }
    transport().queueReadRequest(readItem(receiver.handle(), 4, holdingRegister(21), 6));
    pumpPass(); // the parked pass

    for (int pass = 1; pass <= 3; ++pass) {
        waitForPass();
        pumpPass();
    }
    EXPECT_FALSE(ui_->waitForPending(1, 200ms)) << "no fourth pass";

    // On the wire: write, read; write; write.
    EXPECT_EQ(loggedFunctions(), (std::vector<int>{kWriteHolding, kReadHolding, kWriteHolding, kWriteHolding}));
    // Delivered after each pass; within a pass the read before the write.
    ASSERT_EQ(receiver.received.size(), 4u);
    const int first = passes_ - 2;
    EXPECT_EQ(receiver.received[0].parameterNumber, 4);
    EXPECT_EQ(receiver.received[0].deliveryPass, first);
    EXPECT_EQ(receiver.received[0].valueText, "1") << "the read sees the write of its own pass";
    EXPECT_EQ(receiver.received[1].parameterNumber, 1);
    EXPECT_EQ(receiver.received[1].deliveryPass, first);
    EXPECT_EQ(receiver.received[2].parameterNumber, 2);
    EXPECT_EQ(receiver.received[2].deliveryPass, first + 1);
    EXPECT_EQ(receiver.received[3].parameterNumber, 3);
    EXPECT_EQ(receiver.received[3].deliveryPass, first + 2);
}

// ---------------------------------------------------------------- retries

struct RetryCase {
    const char* name;
    const char* fault;
    int count;
    int param;
    std::size_t attempts; // requests the meter sees: each is answered at once
    bool success;
    std::string errorText;
};

const RetryCase kRetryCases[] = {
    {"illegal_address_five_times", "exception", 5, 2, 5, false, "Illegal data address exception\n"},
    {"illegal_function_once", "exception", 5, 1, 1, false, "Illegal function exception\n"},
    {"device_failure_once", "exception", 5, 4, 1, false, "Device failure exception\n"},
    {"busy_then_answer", "exception", 2, 6, 3, true, "No error\n"},
    {"frame_error_five_times", "other_address", 5, 9, 5, false, "Frame format error\n"},
};

class RetryTest : public TransportFixture, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryTest, FollowsTheRetryRules)
{
    const RetryCase& c = GetParam();
    RecordingReceiver receiver;
    sim_->setHolding(1, 30, {7});
    sim_->injectFault(c.fault, c.count, c.param);
    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(30), 6));
    pumpUntil([&] { return receiver.received.size() == 1; });

    // Every attempt puts one request on the line: the read, or, while an
    // earlier read of the same shape may still be answered, the one-item
    // read (of another function) that the library asks before it.
    const std::vector<int> functions = loggedFunctions();
    ASSERT_EQ(functions.size(), c.attempts);
    EXPECT_EQ(functions.front(), kReadHolding);
    for (const int function : functions) {
        EXPECT_TRUE(function == kReadHolding || function == 0x01 || function == 0x11) << function;
    }
    EXPECT_EQ(receiver.received[0].success, c.success);
    EXPECT_EQ(receiver.received[0].errorText, c.errorText);
    EXPECT_EQ(receiver.received[0].valueText, c.success ? "7" : "");
}

// The library sends its request again within one transaction until the
// time-out; the worker makes no second transaction after a time-out.
TEST_F(TransportTest, ATimeOutIsAttemptedOnce)
{
    RecordingReceiver receiver;
    sim_->injectFault("silence", 10000);
    const auto start = std::chrono::steady_clock::now();
    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(30), 6));
    pumpUntil([&] { return receiver.received.size() == 1; });
    const auto took = std::chrono::steady_clock::now() - start;
    sim_->clearFaults();

    EXPECT_FALSE(receiver.received[0].success);
    EXPECT_EQ(receiver.received[0].errorText, "Time out\n");
    EXPECT_GE(took, std::chrono::milliseconds(kTimeOutMs));
    EXPECT_LT(took, std::chrono::milliseconds(2 * kTimeOutMs)) << "a second attempt takes another time-out";
    const auto log = sim_->requestLog();
    ASSERT_FALSE(log.empty());
    // All sends belong to one transaction (a second one would add another time-out).
    EXPECT_LT(log.back().time - log.front().time, std::chrono::milliseconds(3 * kTimeOutMs / 2));
}

INSTANTIATE_TEST_SUITE_P(Codes, RetryTest, ::testing::ValuesIn(kRetryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportTest, ADataTypeWithoutTransferEndsWithInvalidConnection)
{
    RecordingReceiver receiver;
    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(30), 17));
    transport().queueWriteRequest(writeItem(receiver.handle(), 2, holdingRegister(30), 8, 1));
    pumpUntil([&] { return receiver.received.size() == 2; });
    for (const auto& response : receiver.received) {
        EXPECT_FALSE(response.success);
        EXPECT_EQ(response.errorText, "Invalid connection id\n");
    }
    EXPECT_EQ(receiver.received[1].resultCode, -1);
    EXPECT_TRUE(loggedFunctions().empty());

    // The link was reopened after each attempt and still works.
    sim_->setHolding(1, 30, {5});
    transport().queueReadRequest(readItem(receiver.handle(), 3, holdingRegister(30), 6));
    pumpUntil([&] { return receiver.received.size() == 3; });
    EXPECT_TRUE(receiver.received[2].success);
}

TEST_F(TransportTest, ALinkClosedUnderTheBatchIsReopenedByTheNextItem)
{
    RecordingReceiver receiver;
    sim_->setHolding(1, 40, {77});
    parkWorker();
    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(40), 6));
    transport().queueReadRequest(readItem(receiver.handle(), 2, holdingRegister(40), 6));
    pumpPass(); // the parked batch ends; the next batch reads item 1 and waits
    waitForPass();
    transport().closeLink(); // as a scan resets the link between passes
    pumpPass();
    pumpUntil([&] { return receiver.received.size() == 2; });
    ASSERT_TRUE(receiver.received[1].success) << receiver.received[1].errorText;
    EXPECT_EQ(receiver.received[1].valueText, "77");
    EXPECT_EQ(loggedFunctions(), (std::vector<int>{kReadHolding, kReadHolding}));
}

// ---------------------------------------------------------------- counts and cancel

TEST_F(TransportTest, PendingCountsDropWhenTheWorkerTakesAnItem)
{
    RecordingReceiver a;
    RecordingReceiver b;
    parkWorker();
    for (int n = 0; n < 3; ++n)
        transport().queueReadRequest(readItem(a.handle(), n, holdingRegister(0), 6));
    for (int n = 0; n < 2; ++n)
        transport().queueReadRequest(readItem(b.handle(), n, holdingRegister(0), 6));
    transport().queueWriteRequest(writeItem(a.handle(), 9, holdingRegister(1), 6, 1));
    EXPECT_EQ(driver().getPendingReadCount(a.handle()), 3);
    EXPECT_EQ(driver().getPendingReadCount(b.handle()), 2);
    EXPECT_EQ(driver().getPendingWriteCount(a.handle()), 1);
    EXPECT_EQ(driver().getPendingWriteCount(b.handle()), 0);

    pumpPass();    // the parked pass
    waitForPass(); // the first pass of the new batch is done but not delivered
    EXPECT_EQ(driver().getPendingReadCount(a.handle()), 2);
    EXPECT_EQ(driver().getPendingWriteCount(a.handle()), 0);
    EXPECT_EQ(driver().getPendingReadCount(b.handle()), 2);
    EXPECT_TRUE(a.received.empty());

    pumpUntil([&] { return a.received.size() == 4 && b.received.size() == 2; });
    EXPECT_EQ(driver().getPendingReadCount(a.handle()), 0);
    EXPECT_EQ(driver().getPendingReadCount(b.handle()), 0);
}

TEST_F(TransportTest, CancelRemovesOneReceiversItemsAndKeepsTheOrderOfTheRest)
{
    RecordingReceiver a;
    RecordingReceiver b;
    parkWorker();
    for (int n = 1; n <= 3; ++n) {
        transport().queueReadRequest(readItem(a.handle(), 10 + n, holdingRegister(0), 6));
        transport().queueReadRequest(readItem(b.handle(), 20 + n, holdingRegister(0), 6));
        transport().queueWriteRequest(writeItem(a.handle(), 30 + n, holdingRegister(1), 6, n));
        transport().queueWriteRequest(writeItem(b.handle(), 40 + n, holdingRegister(2), 6, n));
    }
    driver().cancelRequests(a.handle());
    EXPECT_EQ(driver().getPendingReadCount(a.handle()), 0);
    EXPECT_EQ(driver().getPendingWriteCount(a.handle()), 0);
    EXPECT_EQ(driver().getPendingReadCount(b.handle()), 3);
    EXPECT_EQ(driver().getPendingWriteCount(b.handle()), 3);
    pumpPass();

    pumpUntil([&] { return b.received.size() == 6; });
    EXPECT_TRUE(a.received.empty());
    std::vector<int> reads;
    std::vector<int> writes;
    for (const auto& response : b.received)
        (response.isRead ? reads : writes).push_back(response.parameterNumber);
    EXPECT_EQ(reads, (std::vector<int>{21, 22, 23}));
    EXPECT_EQ(writes, (std::vector<int>{41, 42, 43}));
    EXPECT_EQ(sim_->requestLog().size(), 6u);
}

TEST_F(TransportTest, CancelDropsQueuedReadResponsesButDeliversQueuedWriteResponses)
{
    RecordingReceiver a;
    RecordingReceiver b;
    parkWorker();
    transport().queueWriteRequest(writeItem(a.handle(), 1, holdingRegister(1), 6, 5));
    transport().queueReadRequest(readItem(a.handle(), 2, holdingRegister(1), 6));
    transport().queueReadRequest(readItem(b.handle(), 3, holdingRegister(1), 6));
    pumpPass();
    waitForPass(); // a's write and read are done, their responses wait in the driver
    driver().cancelRequests(a.handle());
    pumpUntil([&] { return b.received.size() == 1; });
    ASSERT_EQ(a.received.size(), 1u);
    EXPECT_FALSE(a.received[0].isRead);
    EXPECT_EQ(a.received[0].parameterNumber, 1);
}

TEST_F(TransportTest, ClearReadRequestsLeavesTheWrites)
{
    RecordingReceiver a;
    parkWorker();
    transport().queueReadRequest(readItem(a.handle(), 1, holdingRegister(0), 6));
    transport().queueWriteRequest(writeItem(a.handle(), 2, holdingRegister(1), 6, 5));
    driver().cancelAllReadRequests();
    EXPECT_EQ(driver().getPendingReadCount(a.handle()), 0);
    EXPECT_EQ(driver().getPendingWriteCount(a.handle()), 1);
    pumpPass();
    pumpUntil([&] { return a.received.size() == 1; });
    EXPECT_FALSE(a.received[0].isRead);
}

// ---------------------------------------------------------------- delivery

TEST_F(TransportTest, ResponsesReachTheirOwnReceivers)
{
    RecordingReceiver a;
    RecordingReceiver b;
    sim_->setHolding(1, 50, {100, 200});
    for (int n = 0; n < 4; ++n) {
        transport().queueReadRequest(readItem(a.handle(), n, holdingRegister(50), 6));
        transport().queueReadRequest(readItem(b.handle(), 100 + n, holdingRegister(51), 6));
    }
    pumpUntil([&] { return a.received.size() == 4 && b.received.size() == 4; });
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(a.received[n].parameterNumber, n);
        EXPECT_EQ(a.received[n].valueText, "100");
        EXPECT_EQ(b.received[n].parameterNumber, 100 + n);
        EXPECT_EQ(b.received[n].valueText, "200");
    }
}

TEST_F(TransportTest, AResponseForAReceiverThatIsGoneIsDropped)
{
    RecordingReceiver survivor;
    auto gone = std::make_unique<RecordingReceiver>();
    const comm::ReceiverHandle goneHandle = gone->handle();
    transport().queueReadRequest(readItem(goneHandle, 1, holdingRegister(0), 6));
    transport().queueReadRequest(readItem(survivor.handle(), 2, holdingRegister(0), 6));
    waitForPass();
    gone.reset(); // destroyed (and unregistered) before its response arrives
    pumpUntil([&] { return survivor.received.size() == 1; });
    EXPECT_EQ(survivor.received[0].parameterNumber, 2);
}

TEST_F(TransportTest, AReceiverThatThrowsDoesNotStopTheOthers)
{
    RecordingReceiver thrower;
    RecordingReceiver other;
    thrower.onReceive = [](const ReceivedResponse&) { throw std::runtime_error("receiver failed"); };
    transport().queueReadRequest(readItem(thrower.handle(), 1, holdingRegister(0), 6));
    transport().queueWriteRequest(writeItem(other.handle(), 2, holdingRegister(1), 6, 1));
    pumpUntil([&] { return other.received.size() == 1; });
    EXPECT_EQ(thrower.received.size(), 1u);
}

TEST_F(TransportTest, AReceiverMayQueueAndCancelFromInsideReceive)
{
    RecordingReceiver chain;
    RecordingReceiver victim;
    sim_->setHolding(1, 60, {3});
    chain.onReceive = [&](const ReceivedResponse& response) {
        if (response.parameterNumber < 5) {
            transport().queueReadRequest(
                readItem(chain.handle(), response.parameterNumber + 1, holdingRegister(60), 6));
        }
        driver().cancelRequests(victim.handle());
    };
    parkWorker();
    transport().queueReadRequest(readItem(chain.handle(), 1, holdingRegister(60), 6));
    transport().queueReadRequest(readItem(victim.handle(), 1, holdingRegister(60), 6));
    transport().queueReadRequest(readItem(victim.handle(), 2, holdingRegister(60), 6));
    pumpPass();
    pumpUntil([&] { return chain.received.size() == 5; });
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(chain.received[n].parameterNumber, n + 1);
    EXPECT_TRUE(victim.received.empty()) << "the first delivery cancelled the victim's reads";
}

// The worker waits for the driver's mutex instead of dropping a response while
// the user-interface thread holds it.
TEST_F(TransportTest, NoResponseIsLostWhileTheUserInterfaceCancelsOthers)
{
    RecordingReceiver a;
    RecordingReceiver other;
    constexpr int kReads = 40;
    for (int n = 0; n < kReads; ++n)
        transport().queueReadRequest(readItem(a.handle(), n, holdingRegister(0), 6));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (a.received.size() < kReads) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        for (int n = 0; n < 50; ++n)
            driver().cancelRequests(other.handle());
        if (ui_->waitForPending(1, 1ms)) {
            ++passes_;
            ui_->pumpOne();
        }
    }
    for (int n = 0; n < kReads; ++n)
        EXPECT_EQ(a.received[n].parameterNumber, n);
}

// ---------------------------------------------------------------- the link's lease

TEST_F(TransportTest, IdentificationWaitsForTheItemUnderWay)
{
    RecordingReceiver receiver;
    sim_->setSlaveId(1, {{"product_code", "7"}});
    sim_->setHolding(1, 70, {9});
    sim_->injectFault("delay", 1, kTimeOutMs / 2);
    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(70), 6));
    // Wait until the meter has the read, then identify while the worker waits for the reply.
    ASSERT_NO_FATAL_FAILURE(waitForFirstRequest());
    comm::CParameterReadResponse response(readItem(receiver.handle(), -2, -1, 17), ReadValueBuffer{},
                                          typeid(comm::CModbusTransport), false, "");
    EXPECT_EQ(transport().readDeviceIdentification(1, response), 0);
    EXPECT_NE(response.getValueText().find(":7:"), std::string::npos) << response.getValueText();

    pumpUntil([&] { return receiver.received.size() == 1; });
    EXPECT_TRUE(receiver.received[0].success) << receiver.received[0].errorText;
    EXPECT_EQ(receiver.received[0].valueText, "9");
    // The library may send a request more than once within its transaction;
    // every send of the read lies before every send of the identification.
    const std::vector<int> functions = loggedFunctions();
    const auto firstIdentification = std::find(functions.begin(), functions.end(), 17);
    ASSERT_NE(firstIdentification, functions.end());
    EXPECT_EQ(std::find(firstIdentification, functions.end(), kReadHolding), functions.end());
}

// Before the settings dialog the link is closed under the link's lease; an
// attempt under way is cut short rather than waited out (stop_sim_test.cpp).

// The dialog runs its own event loop; the worker goes on meanwhile, and the
// new settings are taken over after the dialog.
TEST_F(TransportTest, TheWorkerGoesOnWhileTheSettingsDialogIsShown)
{
    RecordingReceiver receiver;
    sim_->setHolding(1, 70, {31});
    FakeRtuSettingsDialog dialog;
    ModbusRtuSettings chosen{kComPort, 38400, 0, 0, kTimeOutMs, 0};
    dialog.choice = chosen;
    dialog.whileShown = [&] {
        transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(70), 6));
        pumpUntil([&] { return receiver.received.size() == 1; }, 10s);
    };
    driver().configure(dialog);
    ASSERT_EQ(receiver.received.size(), 1u) << "the worker stood still while the dialog was shown";
    EXPECT_TRUE(receiver.received[0].success) << receiver.received[0].errorText;
    EXPECT_EQ(receiver.received[0].valueText, "31");
    EXPECT_EQ(gui::settingsStore()->getProfileInt("Pirnet Settings", "BaudRate", -1), 38400);
    // The next batch reads at the new speed.
    transport().queueReadRequest(readItem(receiver.handle(), 2, holdingRegister(70), 6));
    pumpUntil([&] { return receiver.received.size() == 2; });
    EXPECT_TRUE(receiver.received[1].success) << receiver.received[1].errorText;
}

// ---------------------------------------------------------------- shutdown

TEST_F(TransportTest, DeletingTheManagerWithABacklogReturnsPromptly)
{
    RecordingReceiver receiver;
    for (int n = 0; n < 1000; ++n)
        transport().queueReadRequest(readItem(receiver.handle(), n, holdingRegister(0), 6));
    waitForPass(); // nobody pumps: the worker waits for the user-interface thread
    const auto start = std::chrono::steady_clock::now();
    manager_.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(kTimeOutMs));
    EXPECT_EQ(ui_->cancelled(), 1u);
    EXPECT_EQ(ui_->pending(), 0u);
    EXPECT_EQ(sim_->requestLog().size(), 1u);
    EXPECT_TRUE(receiver.received.empty());
}

TEST_F(TransportTest, DeletingTheManagerDuringATransactionWaitsForThatTransactionOnly)
{
    RecordingReceiver receiver;
    sim_->injectFault("delay", 1, kTimeOutMs / 2);
    // Item n reads wire address n, so the log tells the items apart.
    for (int n = 0; n < 1000; ++n)
        transport().queueReadRequest(readItem(receiver.handle(), n, holdingRegister(n), 6));
    ASSERT_NO_FATAL_FAILURE(waitForFirstRequest());
    const auto start = std::chrono::steady_clock::now();
    manager_.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(kTimeOutMs));
    EXPECT_EQ(ui_->pending(), 0u);
    for (const auto& request : sim_->requestLog()) {
        ASSERT_GE(request.raw.size(), 4u);
        EXPECT_EQ(request.raw[2] * 256 + request.raw[3], 0) << "a later item was started";
    }
}

TEST_F(TransportTest, StoppingKeepsTheQueueAndTheNextItemStartsAFreshWorker)
{
    RecordingReceiver receiver;
    parkWorker();
    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(0), 6));
    transport().stopThread();
    EXPECT_FALSE(transport().isRunning());
    EXPECT_EQ(driver().getPendingReadCount(receiver.handle()), 1);
    transport().queueReadRequest(readItem(receiver.handle(), 2, holdingRegister(0), 6));
    pumpUntil([&] { return receiver.received.size() == 2; });
    EXPECT_EQ(receiver.received[0].parameterNumber, 1);
    EXPECT_EQ(receiver.received[1].parameterNumber, 2);
}

} // namespace
} // namespace calvora::test

namespace calvora::test {
namespace {

std::string makeMediumDir()
{
    std::string pattern = "/tmp/calvora-transport-irda-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

/// A meter on the emulated infrared medium and the program's drivers.
class IrdaTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = makeMediumDir();
        sim_ = std::make_unique<MeterSimulator>(MeterSimulator::Options{false, dir_});
        setenv("FENNICK_IRDA_DIR", dir_.c_str(), 1);
        sim_->addIrdaDevice(1, 0x0A0B0C0D, "Meter One");
        ui_ = std::make_shared<FakeUiThread>();
        manager_ = std::make_unique<comm::CDriverManager>(ui_);
    }
    void TearDown() override
    {
        manager_.reset();
        sim_.reset();
        rmdir(dir_.c_str());
    }
    comm::CModbusTransport& transport() { return manager_->getIrdaDriver().getTransport(); }
    void pumpUntil(const std::function<bool()>& done)
    {
        ASSERT_TRUE(ui_->pumpUntil(done, 30s)) << "the transfers did not finish in time";
    }
    /// The wire addresses of the requests the meter saw.
    std::vector<int> loggedAddresses()
    {
        std::vector<int> addresses;
        for (const auto& request : sim_->requestLog()) {
            addresses.push_back(request.raw.size() >= 4 ? request.raw[2] * 256 + request.raw[3] : -1);
        }
        return addresses;
    }

    std::string dir_;
    std::unique_ptr<MeterSimulator> sim_;
    std::shared_ptr<FakeUiThread> ui_;
    std::unique_ptr<comm::CDriverManager> manager_;
};

TEST_F(IrdaTransportTest, ReadsAndWritesOverTheInfraredLink)
{
    RecordingReceiver receiver;
    sim_->setHolding(1, 30, {0x3F80, 0x0000});
    transport().queueWriteRequest(writeItem(receiver.handle(), 1, holdingRegister(40), 6, 0x1234));
    transport().queueReadRequest(readItem(receiver.handle(), 2, holdingRegister(30), 12));
    pumpUntil([&] { return receiver.received.size() == 2; });
    for (const auto& response : receiver.received)
        EXPECT_TRUE(response.success) << response.errorText;
    const auto& read = receiver.received[0].isRead ? receiver.received[0] : receiver.received[1];
    EXPECT_EQ(read.valueText, "1065353216");
    EXPECT_EQ(sim_->holding(1, 40, 1), std::vector<std::uint16_t>{0x1234});
}

// A dropped link gives one of the codes that reopen it: the next attempt
// runs the discovery and the wake-up read again and then succeeds.
TEST_F(IrdaTransportTest, ADroppedLinkIsReopenedBeforeTheNextAttempt)
{
    RecordingReceiver receiver;
    sim_->setHolding(1, 30, {77});
    sim_->injectFault("drop", 1);
    transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(30), 6));
    pumpUntil([&] { return receiver.received.size() == 1; });
    ASSERT_TRUE(receiver.received[0].success) << receiver.received[0].errorText;
    EXPECT_EQ(receiver.received[0].valueText, "77");
    // The wake-up read of the batch's open is the dropped one; the reopen wakes
    // the meter again before the read is tried once more.
    EXPECT_EQ(loggedAddresses(), (std::vector<int>{167, 167, 30}));
}

// Every open of the infrared link wakes the meter with a read at address 167,
// so the log shows each reopening of the link between the attempts.
TEST_F(IrdaTransportTest, OnlyTheCodesOfALostLinkReopenItBetweenAttempts)
{
    struct Case {
        const char* name;
        int dataType;
        int exceptionCode; // 0: the meter answers
        int exceptions;    // how many requests it answers with the exception
        std::string errorText;
        std::vector<int> addresses;
    };
    // The wake-up read of the batch's open takes the first exception; its
    // outcome is ignored.
    const Case cases[] = {
        // No transfer for this data type: -1 each time, and five reopenings.
        {"no transfer", 17, 0, 0, "Invalid connection id\n", {167, 167, 167, 167, 167, 167}},
        // An exception is tried five times over the same connection.
        {"exception 2", 6, 2, 1 + 5, "Illegal data address exception\n", {167, 30, 30, 30, 30, 30}},
        // An illegal function ends the attempts at once.
        {"exception 1", 6, 1, 1 + 1, "Illegal function exception\n", {167, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReceiver receiver;
        sim_->clearLog();
        if (c.exceptions != 0)
            sim_->injectFault("exception", c.exceptions, c.exceptionCode);
        transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(30), c.dataType));
        pumpUntil([&] { return receiver.received.size() == 1; });
        sim_->clearFaults();
        EXPECT_FALSE(receiver.received[0].success);
        EXPECT_EQ(receiver.received[0].errorText, c.errorText);
        EXPECT_EQ(loggedAddresses(), c.addresses);
    }
}

} // namespace
} // namespace calvora::test

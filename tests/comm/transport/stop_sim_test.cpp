// Closing while the worker waits for a silent meter with the longest
// time-out the settings dialog offers: deleting the driver manager, stopping
// a transport and the settings dialog taking the link over all end the
// transaction at once instead of waiting out its 10 s.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "fake_rtu_settings_dialog.h"
#include "memory_settings_store.h"
#include "modbus_transport.h"
#include "parameter_read_response.h"
#include "read_value_buffer.h"
#include "settings_store.h"
#include "transport_fixture.h"

namespace calvora::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kLongestTimeOutMs = 10000;

std::size_t threadCount()
{
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

class StopDuringTransaction : public TransportFixture {
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();
        // The link reads its settings when it is made.
        manager_.reset();
        gui::settingsStore()->writeProfileInt("Pirnet Settings", "TimeOut", kLongestTimeOutMs);
        manager_ = std::make_unique<comm::CDriverManager>(ui_);
        sim_->setHolding(1, 40, {4242});
        sim_->injectFault("silence", 1000000);
    }

    // Queues a read of holding register 40 and returns 0.2 s into its
    // transaction.
    void startSilentRead(RecordingReceiver& receiver)
    {
        transport().queueReadRequest(readItem(receiver.handle(), 1, holdingRegister(40), 6));
        ASSERT_NO_FATAL_FAILURE(waitForFirstRequest());
        std::this_thread::sleep_for(200ms);
    }
};

TEST_F(StopDuringTransaction, DeletingTheManagerReturnsWithinASecondAndLeavesNoThread)
{
    RecordingReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(startSilentRead(receiver));
    ASSERT_TRUE(transport().isRunning());
    // Sanitizers may start a helper thread of their own on the way: the count
    // is taken while the worker runs.
    const std::size_t threadsWithTheWorker = threadCount();
    const auto start = Clock::now();
    manager_.reset();
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(threadCount(), threadsWithTheWorker - 1) << "the worker is still there";
    EXPECT_EQ(ui_->pending(), 0u);
    EXPECT_TRUE(receiver.received.empty()) << "the stopped read was answered";
}

// A driver going away stops its transport the same way; what is still queued
// stays queued, and the stopped read is not answered with a time-out.
TEST_F(StopDuringTransaction, StoppingTheWorkerDropsTheStoppedReadAndKeepsTheQueue)
{
    RecordingReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(startSilentRead(receiver));
    transport().queueReadRequest(readItem(receiver.handle(), 2, holdingRegister(40), 6));
    const auto start = Clock::now();
    transport().stopThread();
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_FALSE(transport().isRunning());
    EXPECT_EQ(driver().getPendingReadCount(receiver.handle()), 1);

    // The stop was for the worker: the link talks again at once.
    sim_->clearFaults();
    comm::CParameterReadResponse identification(readItem(receiver.handle(), -2, -1, 17), ReadValueBuffer{},
                                                typeid(comm::CModbusTransport), false, "");
    EXPECT_EQ(transport().readDeviceIdentification(1, identification), 0);

    transport().queueReadRequest(readItem(receiver.handle(), 3, holdingRegister(40), 6));
    pumpUntil([&] { return receiver.received.size() == 2; });
    for (const ReceivedResponse& response : receiver.received) {
        EXPECT_NE(response.parameterNumber, 1) << "the stopped read was answered";
        EXPECT_TRUE(response.success) << response.errorText;
        EXPECT_EQ(response.valueText, "4242");
    }
}

// The settings dialog does not wait out the worker's transaction: it cuts it
// short, and the worker makes that attempt again once the dialog is done.
TEST_F(StopDuringTransaction, ConfigureShowsTheDialogAtOnceAndTheReadIsMadeAgainAfter)
{
    RecordingReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(startSilentRead(receiver));
    FakeRtuSettingsDialog dialog; // the user cancels
    Clock::time_point shownAt;
    dialog.whileShown = [&] {
        shownAt = Clock::now();
        sim_->clearFaults(); // the meter is back when the dialog closes
    };
    const auto start = Clock::now();
    driver().configure(dialog);
    const auto closedAt = Clock::now();
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_LT(shownAt - start, 1s);

    pumpUntil([&] { return receiver.received.size() == 1; });
    // The stop cost only the stopped transaction: the read made again on the
    // healthy meter takes its normal time, not a time-out.
    EXPECT_LT(Clock::now() - closedAt, 500ms) << "the read made again";
    EXPECT_TRUE(receiver.received[0].success) << receiver.received[0].errorText;
    EXPECT_EQ(receiver.received[0].valueText, "4242");
    // The worker goes on while the dialog is shown, and taking the link back
    // after the dialog may cut another attempt short: at least the cut-short
    // request and the one made again.
    const auto log = sim_->requestLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_LT(log.front().time, shownAt);
    EXPECT_GT(log.back().time, shownAt);
}

// After the settings dialog cut a silent read short, a read of another
// register whose reply has the same shape (the stopped request may still be
// answered late, and its reply would fit) gives its own value at the healthy
// meter's pace, not after a time-out.
TEST_F(StopDuringTransaction, AfterConfigureAnotherReadOfTheSameShapeGivesItsOwnValueAtOnce)
{
    RecordingReceiver receiver;
    sim_->setHolding(1, 41, {4343});
    ASSERT_NO_FATAL_FAILURE(startSilentRead(receiver));
    FakeRtuSettingsDialog dialog;
    dialog.whileShown = [&] { sim_->clearFaults(); };
    driver().configure(dialog);
    const auto closedAt = Clock::now();
    transport().queueReadRequest(readItem(receiver.handle(), 2, holdingRegister(41), 6));

    const auto otherRead = [&]() -> const ReceivedResponse* {
        for (const ReceivedResponse& response : receiver.received) {
            if (response.parameterNumber == 2)
                return &response;
        }
        return nullptr;
    };
    pumpUntil([&] { return otherRead() != nullptr; });
    ASSERT_NE(otherRead(), nullptr) << "the other read got no response";
    EXPECT_LT(Clock::now() - closedAt, 500ms) << "the other read";
    EXPECT_TRUE(otherRead()->success) << otherRead()->errorText;
    EXPECT_EQ(otherRead()->valueText, "4343");
    for (const ReceivedResponse& response : receiver.received) {
        if (response.parameterNumber == 1 && response.success) {
            EXPECT_EQ(response.valueText, "4242") << "the read made again";
        }
    }
}

} // namespace
} // namespace calvora::test

// Ending the program while the RTU worker has a thousand reads queued to a
// meter that never answers: the program is gone within one time-out and a
// second, and no worker is left waiting for the user-interface thread.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <string>

#include "driver_manager.h"
#include "fieldbus_driver.h"
#include "message_receiver.h"
#include "meter_parameter.h"
#include "meter_simulator.h"
#include "parameter.h"
#include "qt_ui_thread.h"
#include "receiver_registry.h"
#include "settings_store.h"
#include "setup_parameter.h"
#include "shell_test_support.h"
#include "simulated_port.h"
#include "wait_until.h"

namespace {

using namespace std::chrono_literals;

constexpr int kComPort = 7;
constexpr int kTimeOutMs = 500;

using calvora::test::holdingParameter;

class CountingReceiver : public comm::CMessageReceiver {
public:
    CountingReceiver() : handle(comm::CReceiverRegistry::instance().registerReceiver(this)) {}
    void receive(const gui::IMessage&) override { ++received; }
    comm::ReceiverHandle handle;
    int received = 0;
};

TEST(ShutdownTest, EndsWithinOneTimeOutAndASecondDuringAThousandQueuedReadsToASilentMeter)
{
    calvora::test::MeterSimulator sim; // no unit on the bus: nothing answers
    sim.exportAsComPort(kComPort);
    auto app = shell_test::startApp(shell_test::quietOptions(), {"-Embedding"});
    calvora::test::writeSimulatedPortSettings(*gui::settingsStore(), {.comPort = kComPort, .timeOutMs = kTimeOutMs});

    auto receiver = std::make_unique<CountingReceiver>();
    const gui::CSetupParameter request(holdingParameter(), 1);
    for (int i = 0; i < 1000; ++i)
        comm::CDriverManager::instance().getDriver(0).readParameter(1, receiver->handle, request);
    // The worker is busy: requests reach the line and time out one by one,
    // and their failures come back to this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.requestLog().size() >= 2; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver->received >= 1; }, 5000));

    const auto start = std::chrono::steady_clock::now();
    app->mainWindow()->close();
    app->exitInstance();
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_LT(took, std::chrono::milliseconds(kTimeOutMs) + 1s) << (took / 1ms) << " ms";
    const auto requestsAtExit = sim.requestLog().size();
    EXPECT_LT(requestsAtExit, 100U);
    QTest::qWait(kTimeOutMs + 200);
    EXPECT_EQ(sim.requestLog().size(), requestsAtExit) << "a worker still sends after the exit";
    receiver.reset();
}

TEST(ShutdownTest, AClosedInvokerLetsAWaitingWorkerGoAndRefusesLaterCalls)
{
    gui::CQtUiThread invoker;
    std::atomic<bool> ran{false};
    std::atomic<int> first{-1};
    std::atomic<int> later{-1};
    std::jthread worker([&] {
        first = invoker.invokeAndWait([&] { ran = true; }, {}) ? 1 : 0;
        later = invoker.invokeAndWait([&] { ran = true; }, {}) ? 1 : 0;
    });
    // This thread runs no event loop: the call waits.
    calvora::test::waitUntil([&] { return invoker.waitingCalls() != 0; }, 10s);
    ASSERT_EQ(invoker.waitingCalls(), 1U);
    invoker.close();
    worker.join();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(later, 0);
    QTest::qWait(50);
    EXPECT_FALSE(ran);
}

} // namespace

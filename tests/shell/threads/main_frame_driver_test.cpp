// The main window serves the drivers' workers: a read through the real RTU
// driver and the meter simulator reaches its receiver on the user-interface
// thread; when the window goes while a worker waits for that thread, the
// worker is let go.

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "document.h"
#include "driver_manager.h"
#include "fieldbus_driver.h"
#include "main_frame.h"
#include "message_receiver.h"
#include "meter_parameter.h"
#include "meter_simulator.h"
#include "parameter.h"
#include "parameter_response.h"
#include "qt_ui_thread.h"
#include "receiver_registry.h"
#include "settings_store.h"
#include "setup_parameter.h"
#include "simulated_port.h"
#include "wait_until.h"

namespace {

using namespace std::chrono_literals;

constexpr int kComPort = 8;
constexpr int kUnit = 3;

using calvora::test::holdingParameter;

// Records the responses it receives and the thread they arrive on.
class ThreadRecordingReceiver : public comm::CMessageReceiver {
public:
    ThreadRecordingReceiver() : handle(comm::CReceiverRegistry::instance().registerReceiver(this)) {}
    void receive(const gui::IMessage& message) override
    {
        if (const auto* response = dynamic_cast<const comm::IParameterResponse*>(&message)) {
            values.push_back(response->succeeded() ? response->getValueText() : "failed");
            threads.push_back(std::this_thread::get_id());
        }
    }
    comm::ReceiverHandle handle;
    std::vector<std::string> values;
    std::vector<std::thread::id> threads;
};

class MainFrameDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calvora::test::installSimulatedPort(sim, {.comPort = kComPort, .timeOutMs = 500});
        uiThread = std::make_shared<gui::CQtUiThread>();
        comm::CDriverManager::setUiThread(uiThread);
        document.onNewDocument();
        gui::CMainFrame::Options options;
        options.document = &document;
        options.uiThread = uiThread;
        frame = std::make_unique<gui::CMainFrame>(std::move(options));
    }

    void TearDown() override
    {
        frame.reset();
        comm::CDriverManager::release();
        comm::CDriverManager::setUiThread(nullptr);
        comm::CReceiverRegistry::release();
        gui::setSettingsStore(nullptr);
    }

    calvora::test::MeterSimulator sim;
    std::shared_ptr<gui::CQtUiThread> uiThread;
    gui::CQuenfoldDoc document;
    std::unique_ptr<gui::CMainFrame> frame;
};

TEST_F(MainFrameDriverTest, AReadReachesItsReceiverOnTheUserInterfaceThread)
{
    sim.addSlave(kUnit);
    sim.setHolding(kUnit, 17, {1234});
    ThreadRecordingReceiver receiver;
    const gui::CSetupParameter request(holdingParameter(), 1);
    comm::CDriverManager::instance().getDriver(0).readParameter(kUnit, receiver.handle, request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.values.empty(); }, 10000));
    EXPECT_EQ(receiver.values.front(), "1234");
    EXPECT_EQ(receiver.threads.front(), std::this_thread::get_id());
}

TEST_F(MainFrameDriverTest, ClosingTheWindowLetsAWaitingWorkerGo)
{
    sim.addSlave(kUnit);
    sim.setHolding(kUnit, 17, {7});
    ThreadRecordingReceiver receiver;
    const gui::CSetupParameter request(holdingParameter(), 1);
    comm::CDriverManager::instance().getDriver(0).readParameter(kUnit, receiver.handle, request);
    // This thread runs no events: the worker's result waits for it.
    calvora::test::waitUntil([&] { return uiThread->waitingCalls() != 0; }, 10s);
    ASSERT_EQ(uiThread->waitingCalls(), 1u);

    frame.reset();
    EXPECT_EQ(uiThread->waitingCalls(), 0u);
    // The worker is free: the driver stops and its thread ends at once.
    const auto start = std::chrono::steady_clock::now();
    comm::CDriverManager::release();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.values.empty()) << "a result was handed out after the window went";
}

} // namespace

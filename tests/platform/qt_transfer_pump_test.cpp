// The Qt transfer pump on its own, over the fake progress window: it wakes
// the transfer on its timer and right after a Stop press, ends when the
// window closes, also when the window closes inside a nested loop (a message
// box opened from inside a response), and never starts on a closed window.
// Its wait for a worker's result ends as soon as the result was handed to
// this thread, or the user pressed Stop, without waiting for a tick.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <memory>
#include <stop_token>
#include <thread>

#include "fake_progress_window.h"
#include "memory_settings_store.h"
#include "qt_transfer_pump.h"
#include "qt_ui_thread.h"
#include "settings_store.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class QtTransferPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui::setSettingsStore(std::make_shared<gui::CMemorySettingsStore>());
        window.create();
    }
    void TearDown() override { gui::setSettingsStore(nullptr); }

    /// "Stop", then "Done": the window closes.
    void stopAndClose()
    {
        window.pressButton();
        window.pressButton();
    }

    testing_support::CFakeProgressWindow window;
};

TEST_F(QtTransferPumpTest, AClosedWindowReturnsAtOnce)
{
    stopAndClose();
    gui::CQtTransferPump pump;
    int wakes = 0;
    pump.run(window, [&] { ++wakes; });
    EXPECT_EQ(wakes, 0);
    EXPECT_FALSE(pump.isRunning());
}

TEST_F(QtTransferPumpTest, TheTimerWakesTheTransferUntilTheWindowCloses)
{
    gui::CQtTransferPump pump(20ms);
    int wakes = 0;
    bool runningInside = false;
    pump.run(window, [&] {
        runningInside = pump.isRunning();
        if (++wakes == 6) {
            window.finish(); // the transfer is over; the user presses "Done"
            window.pressButton();
        }
    });
    EXPECT_EQ(wakes, 6);
    EXPECT_TRUE(runningInside);
    EXPECT_FALSE(pump.isRunning());
    EXPECT_TRUE(window.isClosed());
}

TEST_F(QtTransferPumpTest, AStopPressIsActedOnWithoutWaitingForTheTick)
{
    gui::CQtTransferPump pump(10s);
    bool stopSeen = false;
    QTimer::singleShot(50, [&] { window.pressButton(); }); // "Stop"
    const auto start = Clock::now();
    pump.run(window, [&] {
        if (window.isStopRequested() && !stopSeen) {
            stopSeen = true;
            window.pressButton(); // the transfer is over at once: "Done"
        }
    });
    EXPECT_TRUE(stopSeen);
    EXPECT_LT(Clock::now() - start, 2s) << "the Stop waited for the next tick";
}

TEST_F(QtTransferPumpTest, AWindowClosedInsideANestedLoopEndsThePumpOnceThatLoopEnds)
{
    gui::CQtTransferPump pump(20ms);
    int wakesInsideBox = 0;
    bool boxOpen = false;
    bool boxShown = false;
    const auto start = Clock::now();
    // A pump that missed the close would run on: the guard ends the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the pump did not end after the window closed";
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    pump.run(window, [&] {
        if (boxOpen)
            ++wakesInsideBox; // the timer goes on inside the box's loop
        if (boxShown)
            return;
        boxShown = true;
        // As a message box from inside a response: a loop of its own, during
        // which the window closes.
        QEventLoop box;
        QTimer::singleShot(100, [&] { stopAndClose(); });
        QTimer::singleShot(300, &box, &QEventLoop::quit);
        boxOpen = true;
        box.exec();
        boxOpen = false;
    });
    guard.stop();
    EXPECT_TRUE(window.isClosed());
    EXPECT_GT(wakesInsideBox, 2);
    EXPECT_LT(Clock::now() - start, 2s);
}

TEST_F(QtTransferPumpTest, TheWaitForAWorkerEndsWhenItsResultArrivesWithoutWaitingForTheTick)
{
    gui::CQtTransferPump pump(10s);
    gui::CQtUiThread uiThread;
    bool arrived = false;
    const auto start = Clock::now();
    std::jthread worker([&](const std::stop_token& stop) {
        std::this_thread::sleep_for(100ms); // the meter answers
        uiThread.invokeAndWait([&] { arrived = true; }, stop);
    });
    pump.runUntil(window, [&] { return arrived; });
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(window.isClosed()) << "the window stays for the transfer";
    EXPECT_LT(Clock::now() - start, 2s) << "the result waited for the next tick";
    EXPECT_FALSE(pump.isRunning());
}

TEST_F(QtTransferPumpTest, TheWaitForAWorkerEndsAtStop)
{
    gui::CQtTransferPump pump(10s);
    QTimer::singleShot(50, [&] { window.pressButton(); }); // "Stop"
    const auto start = Clock::now();
    pump.runUntil(window, [&] { return window.isStopRequested(); });
    EXPECT_TRUE(window.isStopRequested());
    EXPECT_LT(Clock::now() - start, 2s);
}

} // namespace

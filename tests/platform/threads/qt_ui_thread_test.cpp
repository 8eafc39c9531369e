// The Qt user-interface thread invoker with a live application: worker
// threads hand it tasks while the test thread, the application's own, runs
// (or withholds) the event loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

#include "driver_manager.h"
#include "message_receiver.h"
#include "meter_parameter.h"
#include "meter_simulator.h"
#include "parameter.h"
#include "parameter_read_response.h"
#include "qt_ui_thread.h"
#include "receiver_registry.h"
#include "setup_parameter.h"
#include "simulated_port.h"
#include "wait_until.h"

namespace {

using namespace std::chrono_literals;

/// One worker thread making one call; its outcome is read once done.
class WorkerCall {
public:
    // Starts the call at once on a thread of its own. The default stop token has no stop source
    // behind it, so such a call can never be asked to stop. The invoker is held by reference only,
    // which lets a test destroy it while the call waits.
    WorkerCall(gui::CQtUiThread& invoker, std::function<void()> task, std::stop_token stop = {})
        : thread_([this, &invoker, task = std::move(task), stop] {
              try {
                  result_ = invoker.invokeAndWait(task, stop) ? 1 : 0;
              } catch (const std::exception& error) {
                  // An exception leaving a thread's function would end the whole process, so its
                  // text is kept for the test to compare.
                  error_ = error.what();
                  result_ = 2;
              }
              returnedAt_ = std::chrono::steady_clock::now();
              // Set last on purpose: the other results are plain members, and this atomic store
              // publishes them. Whoever has seen done() return true may read them without a lock.
              done_ = true;
          })
    {
    }

    bool done() const { return done_; }
    /// Waits for the call to return while the event loop runs.
    bool finishWithEvents(std::chrono::milliseconds timeout = 10s)
    {
        // qWaitFor handles events between its checks, and that is what lets a task handed to this
        // thread run at all.
        return QTest::qWaitFor([this] { return done_.load(); }, static_cast<int>(timeout.count()));
    }
    /// Waits for the call to return without running the event loop.
    bool finishWithoutEvents(std::chrono::milliseconds timeout = 10s)
    {
        // Sleeping instead of handling events proves that a call came back without any help from
        // the user-interface thread.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done_ && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        // Reads the flag once more, so a call that ends just at the deadline still counts as
        // finished.
        return done_;
    }
    /// 1 true, 0 false, 2 an exception came back.
    int result() const { return result_; }
    const std::string& error() const { return error_; }
    std::chrono::steady_clock::time_point returnedAt() const { return returnedAt_; }

private:
    std::atomic<bool> done_{false};
    // Stays -1 until the call has ended, which keeps an unfinished call apart from the outcomes 0,
    // 1 and 2.
    int result_ = -1;
    std::string error_;
    std::chrono::steady_clock::time_point returnedAt_;
    // Declared last so that the members the thread writes exist before it starts. On destruction
    // the jthread joins first, so they also outlive it.
    std::jthread thread_;
};

/// Waits, without running the event loop, until count calls wait.
bool waitForWaitingCalls(const gui::CQtUiThread& invoker, std::size_t count, std::chrono::milliseconds timeout = 10s)
{
    // More waiting calls than asked for are accepted as well, so a late look at the number does
    // not miss the moment.
    return calvora::test::waitUntil([&] { return invoker.waitingCalls() >= count; }, timeout);
}

TEST(QtUiThreadTest, RunsAWorkersTaskOnTheUserInterfaceThread)
{
    gui::CQtUiThread invoker;
    std::thread::id ranOn;
    WorkerCall call(invoker, [&] { ranOn = std::this_thread::get_id(); });
    ASSERT_TRUE(call.finishWithEvents());
    EXPECT_EQ(call.result(), 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(QtUiThreadTest, NothingRunsWhileTheEventLoopIsWithheld)
{
    gui::CQtUiThread invoker;
    std::atomic<bool> ran{false};
    WorkerCall call(invoker, [&] { ran = true; });
    // Without this wait the checks below could pass merely because the worker had not yet handed
    // over its task.
    ASSERT_TRUE(waitForWaitingCalls(invoker, 1));
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(call.done());
    ASSERT_TRUE(call.finishWithEvents());
    EXPECT_TRUE(ran);
}

TEST(QtUiThreadTest, PassesTheTasksExceptionOnToTheCaller)
{
    gui::CQtUiThread invoker;
    WorkerCall call(invoker, [] { throw std::runtime_error("CDriver::notify -- no receiver"); });
    ASSERT_TRUE(call.finishWithEvents());
    EXPECT_EQ(call.result(), 2);
    EXPECT_EQ(call.error(), "CDriver::notify -- no receiver");
}

TEST(QtUiThreadTest, AStopBeforeTheTaskStartsDropsItForGood)
{
    gui::CQtUiThread invoker;
    std::stop_source stop;
    std::atomic<bool> ran{false};
    WorkerCall call(
        invoker, [&] { ran = true; }, stop.get_token());
    ASSERT_TRUE(waitForWaitingCalls(invoker, 1));
    stop.request_stop();
    // The event loop is not run here, so the stop request alone has to release the worker.
    ASSERT_TRUE(call.finishWithoutEvents(5s));
    EXPECT_EQ(call.result(), 0);
    EXPECT_EQ(invoker.waitingCalls(), 0U);
    QTest::qWait(100); // the wake-up event comes, and finds nothing to run
    EXPECT_FALSE(ran);
}

TEST(QtUiThreadTest, AStopAfterTheTaskStartedWaitsForItsEnd)
{
    gui::CQtUiThread invoker;
    std::stop_source stop;
    std::atomic<bool> finished{false};
    bool finishedWhenReturned = false;
    std::atomic<bool> returned{false};
    // A WorkerCall would not do here: whether the task had finished must be noted on the worker in
    // the moment the call returns.
    std::jthread worker([&] {
        const bool result = invoker.invokeAndWait(
            [&] {
                // Asking for the stop inside the task makes sure that the task has already
                // started. The pause after it gives a call that wrongly returned early time to
                // find finished still false.
                stop.request_stop();
                std::this_thread::sleep_for(100ms);
                finished = true;
            },
            stop.get_token());
        // The result has to be true as well: a stop that comes after the start does not turn a
        // completed task into a dropped one. The plain bool is written before the atomic flag the
        // test waits for.
        finishedWhenReturned = finished && result;
        returned = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 10000));
    worker.join();
    EXPECT_TRUE(finishedWhenReturned);
}

TEST(QtUiThreadTest, OnTheUserInterfaceThreadACallRunsAtOnce)
{
    gui::CQtUiThread invoker;
    bool ran = false;
    // The task must run directly, since this thread would otherwise wait for an event loop that
    // only it can run.
    EXPECT_TRUE(invoker.invokeAndWait([&] { ran = true; }, {}));
    EXPECT_TRUE(ran);

    std::stop_source stop;
    stop.request_stop();
    ran = false;
    // A stop requested beforehand is honoured on the direct path too, so the task is skipped and
    // the answer is false.
    EXPECT_FALSE(invoker.invokeAndWait([&] { ran = true; }, stop.get_token()));
    EXPECT_FALSE(ran);
    EXPECT_THROW(invoker.invokeAndWait([] { throw std::logic_error("x"); }, {}), std::logic_error);
}

TEST(QtUiThreadTest, ACallArrivingWhileAnotherCallsModalDialogIsOpenRunsInsideIt)
{
    gui::CQtUiThread invoker;
    // Declared before the first call, whose task fills it in; being destroyed in reverse order,
    // the first call's thread is joined while this pointer still exists.
    std::unique_ptr<WorkerCall> second;
    bool secondRanUnderTheDialog = false;
    std::atomic<bool> secondRan{false};
    WorkerCall first(invoker, [&] {
        QDialog dialog;
        dialog.setWindowTitle("Configure Modbus RTU");
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            // The first tick starts the second call from another worker, and a later tick closes
            // the dialog once that call has returned. If the second call had to wait for the first
            // one, the dialog would stay open and the first would never end.
            if (!second) {
                second = std::make_unique<WorkerCall>(invoker, [&] {
                    secondRanUnderTheDialog = QApplication::activeModalWidget() == &dialog;
                    secondRan = true;
                });
            } else if (second->done()) {
                dialog.accept();
            }
        });
        poll.start();
        // exec() runs a nested event loop inside the first task, and that loop serves both the
        // timer and the second call.
        dialog.exec();
    });
    ASSERT_TRUE(first.finishWithEvents(20s));
    EXPECT_EQ(first.result(), 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->result(), 1);
    EXPECT_TRUE(secondRan);
    EXPECT_TRUE(secondRanUnderTheDialog);
}

TEST(QtUiThreadTest, ADestroyedInvokerReleasesItsWaitingCallersWithFalse)
{
    // Held by pointer so that it can be destroyed in the middle of the test, with a worker still
    // waiting in it.
    auto invoker = std::make_unique<gui::CQtUiThread>();
    std::atomic<bool> ran{false};
    WorkerCall call(*invoker, [&] { ran = true; });
    ASSERT_TRUE(waitForWaitingCalls(*invoker, 1));
    invoker.reset();
    ASSERT_TRUE(call.finishWithoutEvents(5s));
    EXPECT_EQ(call.result(), 0);
    // Gives any event left over from the destroyed invoker the chance to arrive, so that a late
    // run of the task would show.
    QTest::qWait(50);
    EXPECT_FALSE(ran);
}

TEST(QtUiThreadTest, ManyWorkersCallsAllRunOnceEach)
{
    gui::CQtUiThread invoker;
    constexpr int kWorkers = 4;
    constexpr int kCallsEach = 50;
    int runs = 0; // touched on the user-interface thread only
    std::atomic<int> finishedWorkers{0};
    std::vector<std::jthread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < kCallsEach; ++i)
                invoker.invokeAndWait([&] { ++runs; }, {});
            ++finishedWorkers;
        });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishedWorkers.load() == kWorkers; }, 20000));
    // 4 workers with 50 calls each must give exactly 200: a lost task would make it less, a
    // repeated one more. Reading the count is sound because all workers have reported their end.
    EXPECT_EQ(runs, kWorkers * kCallsEach);
}

// ---------------------------------------------------------------- through the driver manager

using calvora::test::holdingParameter;

class Receiver : public comm::CMessageReceiver {
public:
    Receiver() : handle(comm::CReceiverRegistry::instance().registerReceiver(this)) {}
    ~Receiver() override { comm::CReceiverRegistry::instance().unregisterReceiver(handle); }
    void receive(const gui::IMessage& message) override
    {
        // Casting to a reference throws std::bad_cast on any other kind of message, so an
        // unexpected one cannot pass unnoticed.
        const auto& response = dynamic_cast<const comm::CParameterReadResponse&>(message);
        values.push_back(response.getValueText());
        successes.push_back(response.succeeded());
        deliveredOn = std::this_thread::get_id();
    }
    comm::ReceiverHandle handle;
    // These vectors have no lock; the tests read them on the user-interface thread, where the
    // deliveries are expected to arrive too.
    std::vector<std::string> values;
    std::vector<bool> successes;
    std::thread::id deliveredOn;
};

class QtUiThreadDriverTest : public ::testing::Test {
protected:
    static constexpr int kComPort = 6;

    void SetUp() override { calvora::test::installSimulatedPort(sim, {.comPort = kComPort, .timeOutMs = 3000}); }
    void TearDown() override { gui::setSettingsStore(nullptr); }

    calvora::test::MeterSimulator sim;
    // Shared with the driver manager. The fixture keeps its own reference, so the number of
    // waiting calls can still be asked after the manager is gone.
    std::shared_ptr<gui::CQtUiThread> invoker = std::make_shared<gui::CQtUiThread>();
};

TEST_F(QtUiThreadDriverTest, AReadFromTheMeterIsDeliveredOnTheUserInterfaceThread)
{
    sim.setHolding(1, 17, {1234});
    comm::CDriverManager manager(invoker);
    Receiver receiver;
    manager.getDriver(0).readParameter(1, receiver.handle, gui::CSetupParameter(holdingParameter(), 1));
    // The wait runs the event loop, without which the worker could not deliver the response to
    // this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.values.empty(); }, 15000));
    EXPECT_EQ(receiver.values, std::vector<std::string>{"1234"});
    EXPECT_EQ(receiver.successes, std::vector<bool>{true});
    EXPECT_EQ(receiver.deliveredOn, std::this_thread::get_id());
}

TEST_F(QtUiThreadDriverTest, DeletingTheManagerWithAThousandQueuedReadsUnpumpedReturnsPromptly)
{
    auto manager = std::make_unique<comm::CDriverManager>(invoker);
    Receiver receiver;
    const gui::CSetupParameter request(holdingParameter(), 1);
    for (int i = 0; i < 1000; ++i)
        manager->getDriver(0).readParameter(1, receiver.handle, request);
    // The worker performs its first read and then waits for this thread,
    // which runs no event loop.
    ASSERT_TRUE(waitForWaitingCalls(*invoker, 1, 15s));
    const auto start = std::chrono::steady_clock::now();
    // The destructor runs while the worker is blocked on this very thread, so it has to release
    // that call before it can wait for the worker to end.
    manager.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 5s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_EQ(invoker->waitingCalls(), 0U);
    QTest::qWait(50);
    EXPECT_TRUE(receiver.values.empty());
    // Of the 1000 queued reads at most 3 may have reached the simulated meter, which shows that
    // the rest were dropped and not worked off during the shutdown.
    EXPECT_LE(sim.requestLog().size(), 3U);
}

} // namespace

/*
 * Runs the password change worker and the infrared device search against a simulated meter. The
 * fixture creates a directory that serves as the infrared medium, starts the simulator on it and
 * names it in an environment variable; a test then puts the meter in range or leaves it out. The
 * worker's progress and result wait at the fake UI thread until the test pumps it, while the
 * simulator's request log shows what was really sent. The stop tests first wait until the worker
 * has reached the wanted phase, then request the stop, join the worker and measure the time.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_ui_thread.h"
#include "irda_device_search.h"
#include "irda_meter_in_range.h"
#include "irda_medium_watch.h"
#include "link_lease.h"
#include "meter_simulator.h"
#include "password_change_worker.h"
#include "wait_until.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using comm::CPasswordChangeWorker;

constexpr int kMeterUnit = 5;
constexpr std::uint32_t kDeviceId = 0x0A0B0C0D;
constexpr std::int32_t kOldPasswordRegister = 407000; // wire address 6999
constexpr std::int32_t kNewPasswordRegister = 407010; // wire address 7009
// A register holds two characters, so five registers are ten characters of text.
constexpr int kTextRegisters = 5;

long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class PasswordChangeWorkerTest : public ::testing::Test {
protected:
    PasswordChangeWorkerTest()
        : dir_(calvora::test::makeIrdaMediumDir("calvora-comm-passwd")),
          sim_(std::make_unique<calvora::test::MeterSimulator>(calvora::test::MeterSimulator::Options{false, dir_}))
    {
        setenv("FENNICK_IRDA_DIR", dir_.c_str(), 1);
    }
    ~PasswordChangeWorkerTest() override
    {
        // The simulator goes first because it works on the directory that is removed next.
        sim_.reset();
        std::filesystem::remove_all(dir_);
        unsetenv("FENNICK_IRDA_DIR");
    }

    void putMeterInRange() { calvora::test::putIrdaMeterInRange(*sim_, kMeterUnit, kDeviceId); }

    // The callbacks capture the fixture, so the worker must end before it; the tests keep it in a
    // local pointer, which sees to that. The worker gets the lease as a function that takes the
    // longest time to wait.
    std::unique_ptr<CPasswordChangeWorker> start()
    {
        comm::PasswordChangeRequest request;
        request.deviceAddress = kMeterUnit;
        request.firstRegister = kOldPasswordRegister;
        request.secondRegister = kNewPasswordRegister;
        request.oldPassword = "OLD1";
        request.newPassword = "NEW2";
        return std::make_unique<CPasswordChangeWorker>(
            request, ui_, [this](std::chrono::milliseconds wait) { return driverLease_.acquireFor(wait); },
            [this](int percent) { progress_.push_back(percent); }, [this](int result) { results_.push_back(result); });
    }

    std::string textAt(int address) { return calvora::test::meterTextAt(*sim_, kMeterUnit, address, kTextRegisters); }

    // Declared before the simulator, which is built from it.
    std::string dir_;
    std::unique_ptr<calvora::test::MeterSimulator> sim_;
    calvora::test::FakeUiThread ui_;
    // Lent to the worker through the callback in start(). A test takes it with a wait of zero
    // after the join to show that the worker gave it back.
    comm::CLinkLease driverLease_;
    std::vector<int> progress_;
    std::vector<int> results_;
};

TEST_F(PasswordChangeWorkerTest, WakesTheMeterWritesBothPasswordsAndReportsOnTheUiThread)
{
    putMeterInRange();
    auto worker = start();
    // The pump runs inside the wait because the result is delivered only when the UI thread is
    // pumped; without it the wait would run out after 20 s.
    ASSERT_TRUE(calvora::test::waitUntil([&] { return !results_.empty(); }, 20s, [&] { ui_.pumpAll(); }));
    worker->join();

    EXPECT_EQ(results_, std::vector<int>{CPasswordChangeWorker::kSucceeded});
    EXPECT_EQ(worker->state(), CPasswordChangeWorker::State::Succeeded);
    EXPECT_EQ(progress_, (std::vector<int>{0, 33, 66, 100}));
    EXPECT_EQ(textAt(6999), "OLD1");
    EXPECT_EQ(textAt(7009), "NEW2");

    // The wake-up read (a float32 of slave 1 at address 167) comes first,
    // then the old and the new password.
    const auto log = sim_->requestLog();
    ASSERT_EQ(log.size(), 3u);
    // Function 3 reads registers: 0x00A7 is address 167, and 0x0002 asks for the two registers of
    // a float32.
    EXPECT_EQ(log[0].raw, (std::vector<std::uint8_t>{0x01, 0x03, 0x00, 0xA7, 0x00, 0x02}));
    EXPECT_EQ(log[1].unit, kMeterUnit);
    // Function 16 writes several registers in one request, one request for each password.
    EXPECT_EQ(log[1].function, 16);
    EXPECT_EQ(log[2].function, 16);
    EXPECT_TRUE(driverLease_.acquireFor(0ms)) << "the driver's link is free again";
}

// No meter is put in range, so the search goes on until it is stopped.
TEST_F(PasswordChangeWorkerTest, AStopDuringTheSearchEndsItWithinASliceAndSendsNothing)
{
    calvora::test::IrdaMediumWatch medium(dir_);
    auto worker = start();
    ASSERT_TRUE(ui_.waitForPending(1, 5s)); // the first progress report
    ui_.pumpAll();
    // Makes sure that the stop falls into the search and not before it.
    ASSERT_TRUE(medium.waitForSearch(5s)) << "the worker never searched the medium";
    ASSERT_EQ(worker->state(), CPasswordChangeWorker::State::Running);

    const auto stopped = Clock::now();
    worker->requestStop();
    worker->join();
    EXPECT_LT(millisecondsSince(stopped), 1000);
    EXPECT_EQ(worker->result(), CPasswordChangeWorker::kStopped);
    EXPECT_TRUE(results_.empty()) << "a stopped worker reports nothing";
    EXPECT_TRUE(sim_->requestLog().empty());
}

// The meter in range does not answer the wake-up read: a stop ends the read
// at once instead of after the infrared reply time-out (3 s), and no
// password goes out.
TEST_F(PasswordChangeWorkerTest, AStopDuringTheWakeUpReadEndsItAtOnceAndSendsNoPassword)
{
    putMeterInRange();
    sim_->injectFault("silence", 100);
    auto worker = start();
    // The request log fills as soon as the meter has received the read, so from here on the worker
    // is waiting for a reply that does not come.
    const bool woken =
        calvora::test::waitUntil([&] { return !sim_->requestLog().empty(); }, 10s, [&] { ui_.pumpAll(); });
    ASSERT_TRUE(woken) << "the wake-up read never reached the meter";

    const auto stopped = Clock::now();
    worker->requestStop();
    worker->join();
    // One second is well below the reply time-out of 3 s, so a read that ran into its time-out
    // would fail here.
    EXPECT_LT(millisecondsSince(stopped), 1000);
    EXPECT_EQ(worker->result(), CPasswordChangeWorker::kStopped);
    const auto log = sim_->requestLog();
    ASSERT_EQ(log.size(), 1u) << "only the wake-up read";
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(textAt(7009), "") << "the meter kept its password";
    EXPECT_TRUE(driverLease_.acquireFor(0ms)) << "the driver's link is free again";
}

// Takes over the fixture for its medium and simulator; the search is called directly, without a
// worker.
class IrdaDeviceSearchTest : public PasswordChangeWorkerTest {};

TEST_F(IrdaDeviceSearchTest, FindsTheDeviceInRange)
{
    putMeterInRange();
    ModbusIrdaDeviceList list{};
    // The empty braces make a stop token without a source, so no stop can ever be requested
    // through it.
    EXPECT_TRUE(comm::findIrdaDevice(list, 5000ms, {}));
    ASSERT_EQ(list.deviceCount, 1u);
}

// The meter is in range and would be found, so the empty list shows that the stop is looked at
// before the medium.
TEST_F(IrdaDeviceSearchTest, AStopRequestedBeforehandEndsTheSearchAtOnce)
{
    putMeterInRange();
    std::stop_source stop;
    stop.request_stop();
    ModbusIrdaDeviceList list{};
    const auto start = Clock::now();
    EXPECT_FALSE(comm::findIrdaDevice(list, 5000ms, stop.get_token()));
    EXPECT_LT(millisecondsSince(start), 50);
    EXPECT_EQ(list.deviceCount, 0u);
}

TEST_F(IrdaDeviceSearchTest, TheLastSliceEndsAtTheDeadline)
{
    // 130 ms is one whole slice and part of another: a search that did not
    // clip its last slice would take 200 ms.
    ModbusIrdaDeviceList list{};
    const auto start = Clock::now();
    EXPECT_FALSE(comm::findIrdaDevice(list, 130ms, {}));
    const long long elapsed = millisecondsSince(start);
    // The lower bound leaves 5 ms for rounding, and the upper one stays below the 200 ms of two
    // whole slices.
    EXPECT_GE(elapsed, 125);
    EXPECT_LT(elapsed, 185);
}

} // namespace

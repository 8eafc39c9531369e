/*
 * Checks how a worker hands a task to the test thread, which plays the UI thread: invokeAndWait
 * holds the worker until the task has been pumped or a stop is requested, and passes on what the
 * task throws. The threaded tests first wait for one pending task, so it is known to be queued
 * before they pump or stop. The inline variant runs its task in the calling thread and needs no
 * pumping.
 */
#include "fake_ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(FakeUiThread, AWorkerWaitsUntilTheTestPumpsItsTask)
{
    calvora::test::FakeUiThread ui;
    std::atomic<bool> ran = false;
    std::atomic<bool> returned = false;
    std::jthread worker([&](std::stop_token stop) {
        EXPECT_TRUE(ui.invokeAndWait([&] { ran = true; }, stop));
        returned = true;
    });
    ASSERT_TRUE(ui.waitForPending(1, 5s));
    // Gives a worker that wrongly went on the time to set returned, so that the next check would
    // notice.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(returned);
    EXPECT_EQ(ui.pumpAll(), 1u);
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(returned);
}

TEST(FakeUiThread, AStopRequestReleasesTheWaitAndDropsTheTask)
{
    calvora::test::FakeUiThread ui;
    std::atomic<bool> ran = false;
    // Starts at -1, so the 0 checked below can only be the false that invokeAndWait returned.
    std::atomic<int> result = -1;
    std::jthread worker([&](std::stop_token stop) { result = ui.invokeAndWait([&] { ran = true; }, stop); });
    ASSERT_TRUE(ui.waitForPending(1, 5s));
    worker.request_stop();
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(ui.cancelled(), 1u);
    EXPECT_EQ(ui.pumpAll(), 0u);
    EXPECT_FALSE(ran);
}

TEST(FakeUiThread, AnExceptionOfTheTaskReachesTheWorker)
{
    calvora::test::FakeUiThread ui;
    std::atomic<bool> caught = false;
    std::jthread worker([&](std::stop_token stop) {
        try {
            ui.invokeAndWait([] { throw std::runtime_error("boom"); }, stop);
        } catch (const std::runtime_error&) {
            caught = true;
        }
    });
    ASSERT_TRUE(ui.waitForPending(1, 5s));
    ui.pumpOne();
    worker.join();
    EXPECT_TRUE(caught);
}

TEST(InlineUiThread, RunsTheTaskAtOnceUnlessStopped)
{
    calvora::test::InlineUiThread ui;
    int runs = 0;
    std::stop_source source;
    EXPECT_TRUE(ui.invokeAndWait([&] { ++runs; }, source.get_token()));
    source.request_stop();
    EXPECT_FALSE(ui.invokeAndWait([&] { ++runs; }, source.get_token()));
    EXPECT_EQ(runs, 1);
}

} // namespace

// The `calvora` executable's start-up time: from the process's start to its
// main window shown with the event loop turning (the window answers a
// window manager's ping from that loop), watched on the X display from
// outside the program.

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

#include "child_process.h"
#include "x_window_watch.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 2000ms;

TEST(ProgramStartTest, TheMainWindowRunsItsEventLoopWithinTwoSecondsOfTheProcessStart)
{
    e2e::XWindowWatch watch;
    const auto started = std::chrono::steady_clock::now();
    calvora::test::ChildProcess program({CALVORA_EXECUTABLE});
    const e2e::XWindowWatch::Result result = watch.waitForAnsweringWindow("Calvora", 20s);
    program.terminate();

    ASSERT_TRUE(result.shown) << "no main window appeared";
    ASSERT_TRUE(result.answered) << "the main window never answered from its event loop";
    const auto shownMs = std::chrono::duration_cast<std::chrono::milliseconds>(result.shownAt - started);
    const auto runningMs = std::chrono::duration_cast<std::chrono::milliseconds>(result.answeredAt - started);
    std::cout << "start-up: main window shown after " << shownMs.count() << " ms, its event loop answering after "
              << runningMs.count() << " ms\n";
    RecordProperty("shown_ms", static_cast<int>(shownMs.count()));
    RecordProperty("running_ms", static_cast<int>(runningMs.count()));
    EXPECT_LE(result.shownAt, result.answeredAt);
    EXPECT_LT(runningMs, kStartLimit);
}

} // namespace

// The event-loop gap recorder of the stall tests, fed with made-up turns:
// a long run measures what a short one does, and the bins and window ends
// count as their comments say.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "event_loop_gaps.h"

namespace {

using calvora::test::EventLoopGaps;
using Clock = EventLoopGaps::Clock;
using namespace std::chrono_literals;

// A loop that turns every 100 us for `length`, except for one stall of 40 ms
// starting `stallAfter` into the run.
EventLoopGaps::Summary run(Clock::duration length, Clock::duration stallAfter)
{
    EventLoopGaps gaps;
    const Clock::time_point from = Clock::time_point{} + 1h;
    gaps.start(from);
    Clock::time_point at = from;
    bool stalled = false;
    while (at < from + length) {
        if (!stalled && at >= from + stallAfter) {
            at += 40ms;
            stalled = true;
        } else {
            at += 100us;
        }
        gaps.turn(at);
    }
    return gaps.finish(at);
}

TEST(EventLoopGapsTest, AThirtySecondRunMeasuresTheSameAsAThreeSecondRun)
{
    const EventLoopGaps::Summary shortRun = run(3s, 2s);
    const EventLoopGaps::Summary longRun = run(30s, 2s);
    EXPECT_EQ(shortRun.longest, 40ms);
    EXPECT_EQ(longRun.longest, 40ms);
    EXPECT_EQ(shortRun.longestStart - (Clock::time_point{} + 1h), 2s);
    EXPECT_EQ(longRun.longestStart - (Clock::time_point{} + 1h), 2s);
    // The stall is the only gap of 32 to 64 ms; every other gap is under 1 ms.
    const std::size_t stallBin = EventLoopGaps::binOf(40ms);
    for (const auto* summary : {&shortRun, &longRun}) {
        EXPECT_EQ(summary->histogram[stallBin], 1u);
        // Every turn but the stall, and the window's end (a gap of nothing).
        EXPECT_EQ(summary->histogram[0], summary->turns);
    }
    EXPECT_EQ(shortRun.turns, 29601u);
    EXPECT_EQ(longRun.turns, 299601u);
}

TEST(EventLoopGapsTest, BinsDoubleFromOneMillisecondAndTheLastTakesEverythingLonger)
{
    const struct {
        Clock::duration gap;
        std::size_t bin;
    } cases[] = {
        {0us, 0},  {999us, 0}, {1ms, 1}, {1999us, 1},  {2ms, 2},     {3ms, 2},    {4ms, 3},
        {50ms, 6}, {64ms, 7},  {1s, 10}, {1500ms, 11}, {2048ms, 12}, {10min, 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventLoopGaps::binOf(c.gap), c.bin)
            << std::chrono::duration_cast<std::chrono::microseconds>(c.gap).count() << " us";
}

TEST(EventLoopGapsTest, AWindowCountsFromItsStartToItsEndAndNothingOutside)
{
    EventLoopGaps gaps;
    const Clock::time_point t0 = Clock::time_point{} + 1h;
    gaps.turn(t0 - 500ms); // before any window
    gaps.start(t0);
    gaps.turn(t0 + 30ms); // the loop was late to its first turn
    gaps.turn(t0 + 31ms);
    EventLoopGaps::Summary first = gaps.finish(t0 + 131ms); // and stalled before the end
    EXPECT_EQ(first.longest, 100ms);
    EXPECT_EQ(first.longestStart, t0 + 31ms);
    EXPECT_EQ(first.turns, 2u);
    EXPECT_EQ(first.histogram[EventLoopGaps::binOf(30ms)], 1u);
    EXPECT_EQ(first.histogram[EventLoopGaps::binOf(100ms)], 1u);

    gaps.turn(t0 + 5s); // between windows
    EXPECT_FALSE(gaps.isOpen());
    gaps.start(t0 + 10s);
    EXPECT_TRUE(gaps.isOpen());
    gaps.turn(t0 + 10s + 2ms);
    const EventLoopGaps::Summary second = gaps.finish(t0 + 10s + 3ms);
    EXPECT_EQ(second.longest, 2ms);
    EXPECT_EQ(second.turns, 1u);
    std::uint64_t gapsCounted = 0;
    for (const std::uint64_t n : second.histogram)
        gapsCounted += n;
    EXPECT_EQ(gapsCounted, 2u);
}

} // namespace

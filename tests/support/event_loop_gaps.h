#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace calvora::test {

/// The gaps between the turns of an event loop within one window of time:
/// the longest gap, where it began, the number of turns and how many gaps
/// fell into each of a fixed set of lengths. A turn costs a few comparisons
/// and no memory, so a read of minutes is measured as a read of seconds is,
/// and the recording never stalls the loop it watches.
///
/// One window at a time: `start` opens it (a window still open is started
/// afresh), `turn` counts a turn inside it (turns outside any window are
/// ignored), `finish` closes it, counting the gap from the last turn to its
/// end, and gives the summary. The first gap runs from the window's start.
class EventLoopGaps {
public:
    using Clock = std::chrono::steady_clock;

    /// Bin 0 holds gaps under 1 ms, bin i (1 <= i < kBins - 1) gaps of
    /// [2^(i-1), 2^i) ms, the last bin every gap from 2^(kBins-2) ms on.
    static constexpr std::size_t kBins = 13;

    struct Summary {
        Clock::duration longest{};
        Clock::time_point longestStart{};
        std::uint64_t turns = 0;
        std::array<std::uint64_t, kBins> histogram{};
    };

    static std::size_t binOf(Clock::duration gap)
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(gap).count();
        std::size_t bin = 0;
        for (long long limit = 1; bin < kBins - 1 && ms >= limit; limit *= 2)
            ++bin;
        return bin;
    }

    void start(Clock::time_point at)
    {
        summary_ = Summary{};
        last_ = at;
        open_ = true;
    }

    void turn(Clock::time_point at)
    {
        if (!open_)
            return;
        count(at);
        ++summary_.turns;
    }

    Summary finish(Clock::time_point at)
    {
        if (open_)
            count(at);
        open_ = false;
        return summary_;
    }

    bool isOpen() const { return open_; }

private:
    void count(Clock::time_point at)
    {
        // A stamp taken before the window's last one (another clock read
        // first) is a gap of nothing.
        const Clock::duration gap = at > last_ ? at - last_ : Clock::duration::zero();
        if (gap > summary_.longest) {
            summary_.longest = gap;
            summary_.longestStart = last_;
        }
        ++summary_.histogram[binOf(gap)];
        if (at > last_)
            last_ = at;
    }

    Summary summary_;
    Clock::time_point last_{};
    bool open_ = false;
};

} // namespace calvora::test

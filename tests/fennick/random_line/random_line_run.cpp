// The randomized line run for as long as it is asked to: seed after seed
// against the LineMeter, printing each seed's tally and every wrong result.
//
//   fennick_random_line_run [--seconds=N] [--first-seed=N] [--operations=N]
//                           [--timeout-ms=N] [--window=T]
//
// Exits 1 when any result was another request's while every reply came within
// its window.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "line_run.h"

namespace {

// Leaves `value` alone unless the argument is `name` followed directly by '=', so a default stands
// until its option is given. For "--seconds=5" the name is 9 characters long, argument[9] is the
// '=' and the number is read from argument + 10.
bool option(const char* argument, const char* name, double& value)
{
    const std::size_t length = std::strlen(name);
    // Equal first `length` characters mean argument[length] is at worst the terminating null, so
    // the order of the two tests matters.
    if (std::strncmp(argument, name, length) != 0 || argument[length] != '=') {
        return false;
    }
    value = std::strtod(argument + length + 1, nullptr);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace fennick_random_line;
    // Every setting is a double because option() writes only doubles; the whole-number ones are
    // cast later, which drops any fraction.
    double seconds = 60;
    double firstSeed = 1000;
    double operations = 200;
    double timeOutMs = 150;
    double window = 3.5;
    for (int i = 1; i < argc; ++i) {
        // The chain stops at the first option that matches, so the error is reached only when all
        // five refuse the argument.
        if (!option(argv[i], "--seconds", seconds) && !option(argv[i], "--first-seed", firstSeed) &&
            !option(argv[i], "--operations", operations) && !option(argv[i], "--timeout-ms", timeOutMs) &&
            !option(argv[i], "--window", window)) {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    long totalOperations = 0;
    long wrong = 0;
    long wrongBeyond = 0;
    long repliesBeyond = 0;
    int seeds = 0;
    std::string failingSeeds;
    // The clock is checked only between seeds: one begun just before `end` still runs to its last
    // operation.
    for (auto seed = static_cast<std::uint32_t>(firstSeed); std::chrono::steady_clock::now() < end; ++seed) {
        RunSettings settings;
        settings.seed = seed;
        settings.operations = static_cast<int>(operations);
        settings.timeOutMs = static_cast<int>(timeOutMs);
        // Counted in time-outs, not milliseconds: by default 3.5 * 150 ms = 525 ms.
        settings.windowTimeOuts = window;
        const RunReport report = runRandomLine(settings);
        std::printf("%s\n", report.summary().c_str());
        for (const std::string& line : report.wrongDetails) {
            std::printf("  %s\n", line.c_str());
        }
        // Piped output is normally block-buffered; flushing shows each seed's result as soon as it
        // is done.
        std::fflush(stdout);
        ++seeds;
        totalOperations += report.operations;
        wrong += report.count(Verdict::Wrong);
        wrongBeyond += report.count(Verdict::WrongBeyondWindow);
        repliesBeyond += report.repliesBeyondWindow;
        if (report.count(Verdict::Wrong) > 0) {
            failingSeeds += " " + std::to_string(seed);
        }
    }
    std::printf("total: %d seeds from %u, %ld operations in %.0f s at a time-out of %.0f ms and a window of %.2f "
                "time-outs; WRONG %ld, wrong beyond window %ld, replies beyond window %ld; seeds with WRONG:%s\n",
                seeds, static_cast<unsigned>(firstSeed), totalOperations,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), timeOutMs, window,
                wrong, wrongBeyond, repliesBeyond, failingSeeds.empty() ? " none" : failingSeeds.c_str());
    // Wrong results beyond the window are printed but do not change the exit code.
    return wrong == 0 ? 0 : 1;
}

// The library against a meter of our own whose behaviour for every request is
// drawn from a seed: late, spoilt, dropped and exception replies, noise and a
// stranger's frames on the line, two units asked in turn, transactions
// stopped from another thread. Whatever the line does, a read may return 0
// only with its own registers' values, a write only once the meter applied
// it, and an exception only the one the meter answered this request with.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "line_meter.h"
#include "line_run.h"

namespace fennick_random_line {
namespace {

// Short enough that a seed's faults, which scale with it, run quickly; long
// enough that a busy machine's scheduling stays well inside it.
constexpr int kTimeOutMs = 150;
constexpr double kWindowTimeOuts = 3.5;
constexpr int kOperationsPerSeed = 100;

RunReport runSeed(std::uint32_t seed, int operations = kOperationsPerSeed)
{
    RunSettings settings;
    settings.seed = seed;
    settings.operations = operations;
    settings.timeOutMs = kTimeOutMs;
    settings.windowTimeOuts = kWindowTimeOuts;
    const RunReport report = runRandomLine(settings);
    std::printf("%s\n", report.summary().c_str());
    return report;
}

std::string wrongLines(const RunReport& report)
{
    std::string text;
    for (const std::string& line : report.wrongDetails) {
        text += line + "\n";
    }
    return text;
}

void expectNoWrongResult(const RunReport& report)
{
    EXPECT_EQ(report.count(Verdict::Wrong), 0) << wrongLines(report);
    // The run did happen: the line let operations through.
    EXPECT_GT(report.count(Verdict::Right), 0) << report.summary();
}

TEST(LineMeterCrc, MatchesTheSerialLineExample)
{
    EXPECT_EQ(framed({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
    EXPECT_EQ(modbusCrc({}), 0xFFFF);
}

// The meter and the oracle on a clean line: every operation is right, so a
// wrong verdict elsewhere is the library's, not the harness's.
TEST(RandomLineHarness, ACleanLineGivesOnlyRightResults)
{
    RunSettings settings;
    settings.seed = 7;
    settings.operations = 60;
    settings.timeOutMs = kTimeOutMs;
    settings.cleanLine = true;
    const RunReport report = runRandomLine(settings);
    std::printf("%s\n", report.summary().c_str());
    EXPECT_EQ(report.count(Verdict::Right), settings.operations) << wrongLines(report);
}

class RandomLine : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomLine, NoResultIsAnotherRequests)
{
    const RunReport report = runSeed(GetParam());
    expectNoWrongResult(report);
    // Faults hit a good part of the operations, yet most of them still pass.
    EXPECT_GT(report.count(Verdict::ErrorCode), report.operations / 10) << report.summary();
    EXPECT_GT(report.count(Verdict::Right), report.operations / 4) << report.summary();
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomLine, ::testing::Range<std::uint32_t>(1, 9));

// Every seed that ever gave a wrong result outside the fixed ones, with what
// went wrong. A seed draws the same operations and the same meter whatever
// the run's length, so a row runs only up to the operation that went wrong.
struct FailedSeed {
    std::uint32_t seed;
    int operations;
    const char* whatWentWrong;
};

void PrintTo(const FailedSeed& row, std::ostream* out)
{
    *out << "seed " << row.seed << " (" << row.operations << " operations): " << row.whatWentWrong;
}

class SeedThatFailed : public ::testing::TestWithParam<FailedSeed> {};

TEST_P(SeedThatFailed, NoLongerGivesAnotherRequestsResult)
{
    expectNoWrongResult(runSeed(GetParam().seed, GetParam().operations));
}

const FailedSeed kFailedSeeds[] = {
    {2000, 58,
     "a coil write returned 0 with the acknowledgement of the same write before it, before the meter had "
     "applied it"},
    {2001, 72,
     "a read of 2 took the reply of the read before it, whose request went out twice; a read of 1 took the "
     "reply of a read four operations back, 463 ms after its request"},
    {2005, 6, "a read of 2 took the reply of the read before it, whose request went out twice"},
    {2007, 58, "a coil write took exception 2, the reply of the request before it, 276 ms after that request"},
    {2011, 130, "a read stopped by another thread returned 0 with the reply of the read before it"},
};

INSTANTIATE_TEST_SUITE_P(Table, SeedThatFailed, ::testing::ValuesIn(kFailedSeeds));

} // namespace
} // namespace fennick_random_line

// The oracle on logs written by hand: it must call a result wrong exactly
// when the reply it carries was another request's, and tell a reply that came
// beyond its window (and what it displaced) apart.

#include <gtest/gtest.h>

#include "line_oracle.h"

namespace fennick_random_line {
namespace {

using std::chrono::milliseconds;

// Each test scripts a run with ran and answered, then calls judge. The order of the ran calls
// gives the operations their indexes, and all times are milliseconds from one fixed start, so
// nothing waits and no result depends on the machine's speed.
class OracleTest : public ::testing::Test {
protected:
    // Time-out 100 ms, window 350 ms.
    const Timing timing_{milliseconds(100), milliseconds(350)};
    const Clock::time_point start_ = Clock::now();

    Clock::time_point at(int ms) const { return start_ + milliseconds(ms); }

    static Operation read(int address, int count = 1)
    {
        Operation operation;
        operation.function = kReadHolding;
        operation.address = address;
        operation.count = count;
        return operation;
    }
    static Operation write(int address, std::vector<std::uint16_t> values)
    {
        Operation operation;
        operation.function = kWriteMultiple;
        operation.address = address;
        // Taken from the values, so the quantity in the request frame agrees with the data behind
        // it.
        operation.count = static_cast<int>(values.size());
        operation.written = std::move(values);
        return operation;
    }

    // The library ran the operation from startMs to endMs and returned result (with values).
    void ran(const Operation& operation, int startMs, int endMs, int result, std::vector<std::uint16_t> values = {},
             bool registersHeld = true)
    {
        // Pushed together with the outcome below, which keeps both lists at the same index for the
        // judge.
        operations_.push_back(operation);
        Outcome outcome;
        outcome.result = result;
        outcome.values = std::move(values);
        outcome.start = at(startMs);
        outcome.end = at(endMs);
        outcome.registersHeld = registersHeld;
        outcomes_.push_back(outcome);
    }

    // The meter heard the operation's request at heardMs and answered at answeredMs.
    void answered(const Operation& operation, int heardMs, int answeredMs, std::vector<std::uint16_t> values,
                  int exceptionCode = 0)
    {
        Served served;
        served.unit = operation.unit;
        served.request = operation.request();
        served.received = at(heardMs);
        served.processed = true;
        // Processing and reply share one moment here, so a request answered after its call ended
        // also counts as processed too late.
        served.processedAt = at(answeredMs);
        served.values = std::move(values);
        served.exceptionCode = exceptionCode;
        served.replied = true;
        served.repliedAt = at(answeredMs);
        log_.push_back(served);
    }

    RunReport judge()
    {
        RunReport report;
        judgeRun(log_, operations_, outcomes_, timing_, report);
        return report;
    }

    std::vector<Served> log_;
    std::vector<Operation> operations_;
    std::vector<Outcome> outcomes_;
};

TEST_F(OracleTest, ItsOwnValuesAreRight)
{
    ran(read(10, 2), 0, 30, 0, {7, 8});
    answered(read(10, 2), 1, 20, {7, 8});
    const RunReport report = judge();
    EXPECT_EQ(report.count(Verdict::Right), 1);
    EXPECT_TRUE(report.wrongDetails.empty());
}

TEST_F(OracleTest, ATimeOutIsAnErrorCode)
{
    // The reply at 150 ms comes after the call gave up at 100 ms, and the result is still no fault
    // of the library's.
    ran(read(10), 0, 100, 1000);
    answered(read(10), 1, 150, {7});
    EXPECT_EQ(judge().count(Verdict::ErrorCode), 1);
}

TEST_F(OracleTest, TheValuesOfAnEarlierReadsLateReplyWithinItsWindowAreWrong)
{
    ran(read(10), 0, 100, 1000);
    answered(read(10), 1, 250, {7});
    // Read 11 returns at 255 ms, before its own reply at 300 ms, with the 7 sent for read 10 at
    // 250 ms. That reply took 249 ms, below the 325 ms limit, so nothing excuses it.
    ran(read(11), 101, 255, 0, {7});
    answered(read(11), 102, 300, {9});
    const RunReport report = judge();
    EXPECT_EQ(report.count(Verdict::Wrong), 1);
    ASSERT_EQ(report.wrongDetails.size(), 1u);
    // Indexes start at 0, so this is the second call; the space after the 1 keeps a longer number
    // from matching.
    EXPECT_NE(report.wrongDetails[0].find("operation 1 "), std::string::npos) << report.wrongDetails[0];
}

TEST_F(OracleTest, ARepliesValuesTakenBeyondItsWindowAndWhatThatDisplacedAreCountedApart)
{
    ran(read(10), 0, 100, 1000);
    answered(read(10), 1, 400, {7}); // beyond the 350 ms window
    // Takes read 10's reply, sent 399 ms after its request and so past the 325 ms limit.
    ran(read(11), 300, 405, 0, {7});
    answered(read(11), 301, 420, {9});
    // Read 11's reply took just 119 ms, but its owner already has the verdict WrongBeyondWindow,
    // which makes the reply an orphan and this result the second of the two.
    ran(read(12), 410, 425, 0, {9}); // read 11's reply: read 11 had taken another
    answered(read(12), 411, 440, {5});
    const RunReport report = judge();
    EXPECT_EQ(report.count(Verdict::WrongBeyondWindow), 2);
    EXPECT_EQ(report.count(Verdict::Wrong), 0);
}

TEST_F(OracleTest, AWriteAcknowledgedBeforeTheMeterAppliedItIsWrong)
{
    ran(write(20, {1}), 0, 100, 1000);
    answered(write(20, {1}), 1, 150, {});
    // Both writes have the same address and quantity, so the first one's reply at 150 ms passes
    // for the second's acknowledgement, while the second is not applied until 200 ms.
    ran(write(20, {2}), 101, 160, 0, {}, false);
    answered(write(20, {2}), 102, 200, {});
    EXPECT_EQ(judge().count(Verdict::Wrong), 1);
}

TEST_F(OracleTest, AWriteTheMeterAppliedBeforeItReturnedIsRight)
{
    ran(write(20, {2}), 0, 60, 0);
    // Processed at 50 ms, before the return at 60 ms, and registersHeld keeps its default of true.
    answered(write(20, {2}), 1, 50, {});
    EXPECT_EQ(judge().count(Verdict::Right), 1);
}

TEST_F(OracleTest, AnExceptionTheMeterAnsweredAnotherRequestWithIsWrong)
{
    ran(read(10), 0, 100, 1000);
    answered(read(10), 1, 150, {}, 2);
    // Code 2 belongs to read 10, answered 149 ms after it was heard; read 11's own entry has no
    // exception code and cannot account for it.
    ran(read(11), 101, 160, 2);
    answered(read(11), 102, 170, {9});
    EXPECT_EQ(judge().count(Verdict::Wrong), 1);
}

TEST_F(OracleTest, AnExceptionTheMeterAnsweredThisRequestWithIsRight)
{
    // The same code, 4, stands in the log for this very request, so an exception can be a right
    // result.
    ran(read(10), 0, 60, 4);
    answered(read(10), 1, 50, {}, 4);
    EXPECT_EQ(judge().count(Verdict::Right), 1);
}

} // namespace
} // namespace fennick_random_line

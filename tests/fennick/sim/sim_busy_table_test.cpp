// A busy meter answers in request order, however late; every pattern of
// late, lost, split, merged, spoilt, exception and padded replies below, at
// several time-outs and for reads and writes of every size the program
// sends, gives each request its own value or acknowledgement, or a failure
// code, never another request's with 0.
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "busy_steps.h"
#include "sim_connection.h"

namespace fennick_sim_test {
namespace {

using fennick_test::busyStepAddress;
using fennick_test::nameOf;
using fennick_test::Shape;

// What the meter does with the request of one step.
struct StepFault {
    const char* kind = nullptr; // nullptr: none
    int param = 0;
};

struct Pattern {
    const char* what;
    int turnaroundMs; // before a reply that waited for the meter
    int lateTenths;   // delay of a "late" step, in tenths of the time-out
    int padding;      // bytes behind every reply
    // Per step: whether it is late, and a second fault on it.
    std::vector<std::pair<bool, StepFault>> steps;
    int mustReadRightAt = -1; // this step must give its own value with 0
};

constexpr int kSteps = 6;

std::vector<std::pair<bool, StepFault>> lateAt(std::initializer_list<int> late, int faultStep = -1,
                                               StepFault fault = {})
{
    std::vector<std::pair<bool, StepFault>> steps(kSteps);
    for (const int i : late) {
        steps[static_cast<std::size_t>(i)].first = true;
    }
    if (faultStep >= 0) {
        steps[static_cast<std::size_t>(faultStep)].second = fault;
    }
    return steps;
}

const std::vector<Pattern>& patterns()
{
    static const std::vector<Pattern> rows = {
        {"two_late_in_a_row", 30, 13, 0, lateAt({0, 1})},
        {"every_reply_late_1_1", 30, 11, 0, lateAt({0, 1, 2, 3, 4, 5})},
        {"every_reply_late_1_3", 30, 13, 0, lateAt({0, 1, 2, 3, 4, 5})},
        {"late_then_dropped", 30, 13, 0, lateAt({0}, 1, {"silence", 0})},
        {"late_split_in_two", 30, 13, 0, lateAt({0}, 0, {"split", 2})},
        {"late_merged_with_the_next", 0, 13, 0, lateAt({0})},
        {"late_and_spoilt", 30, 13, 0, lateAt({0}, 0, {"bad_crc", 0})},
        {"late_exception", 30, 13, 0, lateAt({0}, 0, {"exception", 4})},
        {"late_exception_then_dropped", 30, 13, 0, lateAt({0}, 1, {"silence", 0})},
        {"padded_2_missing_one", 30, 0, 2, lateAt({}, 1, {"silence", 0}), 2},
        {"padded_5_missing_one", 30, 0, 5, lateAt({}, 1, {"silence", 0}), 2},
    };
    return rows;
}

struct Row {
    int pattern;
    int timeOutMs;
    Shape shape;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << patterns()[static_cast<std::size_t>(row.pattern)].what << " at " << row.timeOutMs << " ms, "
         << nameOf(row.shape);
}

// Every pattern with every shape at 300 ms; the longer time-outs with the
// smallest read and the register write, so the table stays a few minutes.
std::vector<Row> rows()
{
    std::vector<Row> table;
    for (int p = 0; p < static_cast<int>(patterns().size()); ++p) {
        for (const Shape shape :
             {Shape::Read1, Shape::Read2, Shape::Read10, Shape::Read125, Shape::WriteCoil, Shape::WriteRegisters}) {
            table.push_back({p, 300, shape});
        }
        for (const int timeOut : {500, 1000}) {
            table.push_back({p, timeOut, Shape::Read1});
            table.push_back({p, timeOut, Shape::WriteRegisters});
        }
    }
    return table;
}

class BusyTable : public SimConnection, public ::testing::WithParamInterface<Row> {
protected:
    int runStep(int step, Shape shape) { return fennick_test::runBusyStep(sim_, id_, 1, step, shape); }
};

TEST_P(BusyTable, EveryRequestGetsItsOwnAnswerOrAFailureCode)
{
    const Row& row = GetParam();
    const Pattern& pattern = patterns()[static_cast<std::size_t>(row.pattern)];
    open(row.timeOutMs, 2);
    fennick_test::fillBusyMeter(sim_, 1, kSteps);
    sim_.setReplyPadding(pattern.padding);
    sim_.setBusy(true, pattern.turnaroundMs);
    for (int step = 0; step < kSteps; ++step) {
        const auto& [late, fault] = pattern.steps[static_cast<std::size_t>(step)];
        if (late) {
            sim_.injectFaultAt(busyStepAddress(step), "delay", 1, row.timeOutMs * pattern.lateTenths / 10);
        }
        if (fault.kind != nullptr) {
            sim_.injectFaultAt(busyStepAddress(step), fault.kind, 1, fault.param);
        }
    }

    for (int step = 0; step < kSteps; ++step) {
        const int rc = runStep(step, row.shape);
        if (step == pattern.mustReadRightAt) {
            EXPECT_EQ(rc, FENNICK_OK) << "step " << step << " right after the missed one";
        }
    }
    // Once the meter has worked off what it was sent, the line is in step
    // again.
    int silenced = 0;
    for (const auto& step : pattern.steps) {
        silenced += step.second.kind != nullptr && std::string(step.second.kind) == "silence" ? 1 : 0;
    }
    const auto caughtUp = [&] { return sim_.replyLog().size() + silenced >= sim_.requestLog().size(); };
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (!caughtUp() && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(caughtUp()) << "the meter never answered what it was sent";
    EXPECT_EQ(runStep(kSteps, row.shape), FENNICK_OK) << "after the episode";
    sim_.setReplyPadding(0);
}

INSTANTIATE_TEST_SUITE_P(Busy, BusyTable, ::testing::ValuesIn(rows()), [](const auto& info) {
    return std::string(patterns()[static_cast<std::size_t>(info.param.pattern)].what) + "_" +
           std::to_string(info.param.timeOutMs) + "ms_" + nameOf(info.param.shape);
});

} // namespace
} // namespace fennick_sim_test

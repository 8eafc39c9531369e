// The busy meter of the serial table on the infrared link: one reply comes
// late (1.06 to 2.5 times the link's reply time-out) and the requests that
// came in meanwhile are answered in order after it. The link gives 1109 and
// shuts down, so the late reply is never read: every read after it, of the
// same shape, gives its own value (on a connection opened again) or a
// failure code, never another register's value.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "busy_steps.h"
#include "irda_sim_fixture.h"

namespace fennick_irda_test {
namespace {

constexpr int kFirstAddress = 10;
constexpr int kReadsAfterTheLateOne = 3;

std::uint16_t valueAt(int address)
{
    return static_cast<std::uint16_t>(0x0101 * address);
}

struct BusyCase {
    int delayPercent; // of the link's reply time-out
    int turnaroundMs;
};

void PrintTo(const BusyCase& row, std::ostream* out)
{
    *out << "reply after " << row.delayPercent << " % of the time-out, turnaround " << row.turnaroundMs << " ms";
}

std::vector<BusyCase> busyCases()
{
    std::vector<BusyCase> cases;
    for (const int delay : {106, 130, 190, 250}) {
        for (const int turnaround : {30, FENNICK_IRDA_REPLY_TIMEOUT_MS * 8 / 10}) {
            cases.push_back({delay, turnaround});
        }
    }
    return cases;
}

class IrdaBusyMeter : public IrdaMeterTest, public ::testing::WithParamInterface<BusyCase> {
protected:
    // A read as the program's worker does it: a link that was shut down is
    // opened again and the read made once more.
    int readReopening(int address, std::uint16_t& value)
    {
        const int rc = modbus_readUInt16(id_, kMeterUnit, address, &value);
        if (rc != FENNICK_IRDA_CONNECTION_RESET) {
            return rc;
        }
        closeConnection(id_);
        id_ = openEntry();
        return id_ > 0 ? modbus_readUInt16(id_, kMeterUnit, address, &value) : FENNICK_INVALID_CONNECTION;
    }
};

TEST_P(IrdaBusyMeter, EveryReadAfterTheLateOneGivesItsOwnValueOrAFailure)
{
    const BusyCase& busy = GetParam();
    const int lastAddress = kFirstAddress + kReadsAfterTheLateOne + 1;
    for (int address = kFirstAddress; address <= lastAddress; ++address) {
        sim_->setHolding(kMeterUnit, address, {valueAt(address)});
    }
    sim_->setBusy(true, busy.turnaroundMs);
    sim_->injectFault("delay", 1, FENNICK_IRDA_REPLY_TIMEOUT_MS * busy.delayPercent / 100);

    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readUInt16(id_, kMeterUnit, kFirstAddress, &value), FENNICK_IRDA_TIMED_OUT);
    for (int address = kFirstAddress + 1; address <= lastAddress; ++address) {
        value = 0;
        const int rc = readReopening(address, value);
        if (rc == FENNICK_OK) {
            EXPECT_EQ(value, valueAt(address)) << "the read of " << address << " took another register's value";
        } else {
            EXPECT_TRUE(rc == FENNICK_IRDA_TIMED_OUT || rc == FENNICK_IRDA_CONNECTION_RESET)
                << "the read of " << address << " gave " << rc;
        }
        if (address == lastAddress) {
            EXPECT_EQ(rc, FENNICK_OK) << "the link is not in step after the late reply";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, IrdaBusyMeter, ::testing::ValuesIn(busyCases()), [](const auto& info) {
    return "delay" + std::to_string(info.param.delayPercent) + "percent_turnaround" +
           std::to_string(info.param.turnaroundMs);
});

// The serial busy-meter table's patterns on the infrared link, for reads and
// writes of every size the program sends: late replies (after 1.1 or 1.3
// times the link's reply time-out), a request dropped after a late one,
// late replies split or with an exception, and replies spoilt or refused in
// time. A link that gave 1109 is shut down, and a step that finds it so
// opens it again and asks once more, as the program's worker does. Every
// step gives its own value or acknowledgement, or a failure code.
using fennick_test::busyStepAddress;
using fennick_test::nameOf;
using fennick_test::Shape;

constexpr int kTableSteps = 4;

struct StepFault {
    const char* kind = nullptr; // nullptr: none
    int param = 0;
};

struct IrdaPattern {
    const char* what;
    int lateTenths; // delay of a late step, in tenths of the reply time-out
    std::vector<int> late;
    int faultStep;
    StepFault fault;
    int faultResult = FENNICK_OK; // what the step with the fault gives, unless it is late
};

const std::vector<IrdaPattern>& irdaPatterns()
{
    static const std::vector<IrdaPattern> rows = {
        {"two_late_in_a_row", 13, {0, 1}, -1, {}},
        {"every_reply_late_1_1", 11, {0, 1, 2, 3}, -1, {}},
        {"every_reply_late_1_3", 13, {0, 1, 2, 3}, -1, {}},
        {"late_then_dropped", 13, {0}, 1, {"silence", 0}, FENNICK_IRDA_TIMED_OUT},
        {"late_split_in_two", 13, {0}, 0, {"split", 2}},
        {"late_exception", 13, {0}, 0, {"exception", 4}},
        {"cut_short", 0, {}, 1, {"truncate", 3}, FENNICK_IRDA_TIMED_OUT},
        {"garbage_in_front", 0, {}, 1, {"garbage", 4}, FENNICK_FRAME_ERROR},
        {"exception", 0, {}, 1, {"exception", 2}, FENNICK_EXCEPTION_ILLEGAL_DATA_ADDRESS},
        {"split_in_three", 0, {}, 1, {"split", 3}},
    };
    return rows;
}

struct IrdaRow {
    int pattern;
    Shape shape;
};

void PrintTo(const IrdaRow& row, std::ostream* out)
{
    *out << irdaPatterns()[static_cast<std::size_t>(row.pattern)].what << ", " << nameOf(row.shape);
}

// Every pattern with the smallest read and the register write; the late
// ones that lose a request with every shape (each late step waits out the
// link's 3 s, so the table stays a few minutes).
std::vector<IrdaRow> irdaRows()
{
    std::vector<IrdaRow> table;
    for (int p = 0; p < static_cast<int>(irdaPatterns().size()); ++p) {
        const std::string what = irdaPatterns()[static_cast<std::size_t>(p)].what;
        if (what == "two_late_in_a_row" || what == "late_then_dropped") {
            for (const Shape shape :
                 {Shape::Read1, Shape::Read2, Shape::Read10, Shape::Read125, Shape::WriteCoil, Shape::WriteRegisters}) {
                table.push_back({p, shape});
            }
        } else {
            table.push_back({p, Shape::Read1});
            table.push_back({p, Shape::WriteRegisters});
        }
    }
    return table;
}

class IrdaBusyTable : public IrdaMeterTest, public ::testing::WithParamInterface<IrdaRow> {
protected:
    // One step; a link shut down by an earlier step is opened again first.
    int runStep(int step, Shape shape)
    {
        const int rc = fennick_test::runBusyStep(*sim_, id_, kMeterUnit, step, shape);
        if (rc != FENNICK_IRDA_CONNECTION_RESET) {
            return rc;
        }
        closeConnection(id_);
        id_ = openEntry();
        return id_ > 0 ? fennick_test::runBusyStep(*sim_, id_, kMeterUnit, step, shape) : FENNICK_INVALID_CONNECTION;
    }
};

TEST_P(IrdaBusyTable, EveryRequestGetsItsOwnAnswerOrAFailureCode)
{
    const IrdaRow& row = GetParam();
    const IrdaPattern& pattern = irdaPatterns()[static_cast<std::size_t>(row.pattern)];
    fennick_test::fillBusyMeter(*sim_, kMeterUnit, kTableSteps);
    sim_->setBusy(true, 30);
    for (const int step : pattern.late) {
        sim_->injectFaultAt(busyStepAddress(step), "delay", 1, FENNICK_IRDA_REPLY_TIMEOUT_MS * pattern.lateTenths / 10);
    }
    if (pattern.fault.kind != nullptr) {
        sim_->injectFaultAt(busyStepAddress(pattern.faultStep), pattern.fault.kind, 1, pattern.fault.param);
    }

    for (int step = 0; step < kTableSteps; ++step) {
        const int rc = runStep(step, row.shape);
        const bool late = std::find(pattern.late.begin(), pattern.late.end(), step) != pattern.late.end();
        if (late) {
            EXPECT_EQ(rc, FENNICK_IRDA_TIMED_OUT) << "step " << step << " was answered after the reply time-out";
        } else {
            EXPECT_EQ(rc, step == pattern.faultStep ? pattern.faultResult : FENNICK_OK) << "step " << step;
        }
    }
    // A link that was shut down took its late replies with it: the next
    // step is in step at once, on the link opened again if need be.
    EXPECT_EQ(runStep(kTableSteps, row.shape), FENNICK_OK) << "after the episode";
}

INSTANTIATE_TEST_SUITE_P(Busy, IrdaBusyTable, ::testing::ValuesIn(irdaRows()), [](const auto& info) {
    return std::string(irdaPatterns()[static_cast<std::size_t>(info.param.pattern)].what) + "_" +
           nameOf(info.param.shape);
});

} // namespace
} // namespace fennick_irda_test

#include "line_run.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <sstream>

#include "fennick.h"
#include "line_meter.h"

namespace fennick_random_line {

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr std::uint8_t kReadHolding = 0x03;
constexpr std::uint8_t kWriteCoil = 0x05;
constexpr std::uint8_t kWriteMultiple = 0x10;
// A unit nobody asks, whose frames still pass on the line.
constexpr std::uint8_t kStrangerUnit = 9;

// The times a run scales its faults with.
struct Timing {
    microseconds timeOut;
    microseconds window;
};

microseconds between(std::mt19937& random, microseconds low, microseconds high)
{
    return microseconds(std::uniform_int_distribution<std::int64_t>(low.count(), high.count())(random));
}

bool chance(std::mt19937& random, double probability)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < probability;
}

// Line noise never starts a frame of a unit the library asks.
Bytes noiseBytes(std::mt19937& random, int most)
{
    Bytes bytes(std::uniform_int_distribution<int>(1, most)(random));
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(3, 255)(random));
    }
    return bytes;
}

// A whole frame of another unit, shaped like the reply the request expects.
Bytes strangerFrame(std::mt19937& random, const Bytes& request)
{
    const std::uint8_t function = request[1];
    Bytes frame{kStrangerUnit, function};
    if (function == kReadHolding) {
        const int count = request[4] << 8 | request[5];
        frame.push_back(static_cast<std::uint8_t>(2 * count));
        for (int i = 0; i < 2 * count; ++i) {
            frame.push_back(static_cast<std::uint8_t>(random()));
        }
    } else {
        frame.insert(frame.end(), request.begin() + 2, request.begin() + 6);
    }
    return framed(frame);
}

// How long the meter works on a request: mostly short, now and then longer
// than the time-out but inside the window, now and then beyond it. The band
// around the window's end is left out, so which side a reply falls on does
// not hinge on a busy machine's scheduling.
microseconds drawWork(std::mt19937& random, const Timing& timing)
{
    const microseconds t = timing.timeOut;
    const double pick = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    if (pick < 0.72) {
        return between(random, microseconds(0), t / 4);
    }
    if (pick < 0.86) {
        return between(random, t / 4, t * 9 / 10);
    }
    if (pick < 0.96) {
        return between(random, t * 11 / 10, timing.window - t * 4 / 10);
    }
    return between(random, timing.window + t * 3 / 10, timing.window + t * 3 / 2);
}

ReplyPlan drawPlan(std::mt19937& random, const Timing& timing, const Bytes& request)
{
    static constexpr int kExceptionCodes[] = {2, 3, 4, 6};
    static constexpr Spoil kSpoils[] = {Spoil::BadCrc, Spoil::CutShort, Spoil::SplitAboveGap, Spoil::Padded,
                                        Spoil::GarbageInFront};
    ReplyPlan plan;
    plan.drop = chance(random, 0.04);
    plan.work = drawWork(random, timing);
    if (chance(random, 0.06)) {
        plan.exceptionCode = kExceptionCodes[random() % 4];
    }
    if (chance(random, 0.22)) {
        plan.spoil = kSpoils[random() % 5];
    }
    plan.cutAt = static_cast<unsigned>(random());
    plan.extraBytes = noiseBytes(random, 5);
    const microseconds busyFor = plan.work + timing.timeOut / 2;
    if (chance(random, 0.10)) {
        plan.noise = TimedBytes{between(random, microseconds(0), busyFor), noiseBytes(random, 6)};
    }
    if (chance(random, 0.05)) {
        plan.strangerFrame = TimedBytes{between(random, microseconds(0), busyFor), strangerFrame(random, request)};
    }
    return plan;
}

// One call of the library, as drawn.
struct Operation {
    std::uint8_t unit = 1;
    std::uint8_t function = kReadHolding;
    int address = 0;
    int count = 1;
    std::vector<std::uint16_t> written;
    bool coilOn = false;

    // The request frame the meter hears for it, without CRC.
    Bytes request() const
    {
        Bytes bytes{unit, function, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address & 0xFF)};
        if (function == kWriteCoil) {
            bytes.push_back(coilOn ? 0xFF : 0x00);
            bytes.push_back(0x00);
            return bytes;
        }
        bytes.push_back(static_cast<std::uint8_t>(count >> 8));
        bytes.push_back(static_cast<std::uint8_t>(count & 0xFF));
        if (function == kWriteMultiple) {
            bytes.push_back(static_cast<std::uint8_t>(2 * count));
            for (const std::uint16_t value : written) {
                bytes.push_back(static_cast<std::uint8_t>(value >> 8));
                bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
            }
        }
        return bytes;
    }
    std::string text() const
    {
        std::ostringstream out;
        out << "unit " << int(unit) << ' ';
        if (function == kReadHolding) {
            out << "read " << count << " at " << address;
        } else if (function == kWriteMultiple) {
            out << "write " << count << " at " << address;
        } else {
            out << "coil " << address << (coilOn ? " on" : " off");
        }
        return out.str();
    }
};

struct Outcome {
    int result = 0;
    std::vector<std::uint16_t> values;
    Clock::time_point start{};
    Clock::time_point end{};
    bool registersHeld = true; // a write's values were in the meter right after it returned
};

class OperationDrawer {
public:
    explicit OperationDrawer(std::uint32_t seed) : random_(seed) {}

    Operation next()
    {
        // A read asked again as it was: its reply looks like the last one's.
        if (previous_.function == kReadHolding && chance(random_, 0.08)) {
            return previous_;
        }
        Operation operation;
        operation.unit = chance(random_, 0.4) ? static_cast<std::uint8_t>(3 - previous_.unit) : previous_.unit;
        const double kind = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
        if (kind < 0.55) {
            static constexpr int kReadCounts[] = {1, 1, 1, 1, 2, 2, 2, 10, 10, 125};
            operation.function = kReadHolding;
            operation.count = kReadCounts[random_() % 10];
        } else if (kind < 0.8) {
            static constexpr int kWriteCounts[] = {1, 2, 10};
            operation.function = kWriteMultiple;
            operation.count = kWriteCounts[random_() % 3];
            for (int i = 0; i < operation.count; ++i) {
                operation.written.push_back(nextWrittenValue());
            }
        } else {
            operation.function = kWriteCoil;
            operation.coilOn = chance(random_, 0.5);
        }
        const int lastAddress = operation.function == kWriteCoil ? 99 : 500 - operation.count;
        operation.address = std::uniform_int_distribution<int>(0, lastAddress)(random_);
        previous_ = operation;
        return operation;
    }

private:
    // Written values stay apart from the values the meter starts with.
    std::uint16_t nextWrittenValue()
    {
        writtenCounter_ = writtenCounter_ % 19999 + 1;
        return static_cast<std::uint16_t>(writtenCounter_);
    }

    std::mt19937 random_;
    Operation previous_;
    int writtenCounter_ = 0;
};

Outcome perform(int id, const Operation& operation, LineMeter& meter)
{
    Outcome outcome;
    outcome.start = Clock::now();
    if (operation.function == kReadHolding) {
        std::vector<std::uint16_t> values(static_cast<std::size_t>(operation.count));
        outcome.result =
            modbus_readHoldingRegisters(id, operation.unit, operation.address, operation.count, values.data());
        if (outcome.result == FENNICK_OK) {
            outcome.values = values;
        }
    } else if (operation.function == kWriteMultiple) {
        outcome.result = modbus_writeHoldingRegisters(id, operation.unit, operation.address, operation.count,
                                                      operation.written.data());
    } else {
        outcome.result = modbus_writeCoil(id, operation.unit, operation.address, operation.coilOn ? 1 : 0);
    }
    outcome.end = Clock::now();
    if (operation.function == kWriteMultiple && outcome.result == FENNICK_OK) {
        outcome.registersHeld =
            meter.registers(operation.unit, operation.address, operation.count) == operation.written;
    } else if (operation.function == kWriteCoil && outcome.result == FENNICK_OK) {
        outcome.registersHeld = meter.coil(operation.unit, operation.address) == operation.coilOn;
    }
    return outcome;
}

bool isExceptionCode(int result)
{
    return result >= 1 && result <= 255;
}

// Holds every outcome against the meter's log.
class Oracle {
public:
    Oracle(std::vector<Served> log, const Timing& timing) : log_(std::move(log)), timing_(timing) {}

    void judge(const std::vector<Operation>& operations, const std::vector<Outcome>& outcomes, RunReport& report)
    {
        owner_.assign(log_.size(), -1);
        for (std::size_t k = 0; k < operations.size(); ++k) {
            for (const std::size_t entry : heardFor(operations[k], outcomes[k])) {
                owner_[entry] = static_cast<int>(k);
            }
        }
        verdicts_.clear();
        for (std::size_t k = 0; k < operations.size(); ++k) {
            const Verdict verdict = judgeOne(operations[k], outcomes[k], static_cast<int>(k), report);
            verdicts_.push_back(verdict);
            ++report.verdicts[verdict];
            ++report.results[outcomes[k].result];
        }
        report.requestsHeard = static_cast<int>(log_.size());
        for (std::size_t entry = 0; entry < log_.size(); ++entry) {
            report.repliesBeyondWindow += beyondWindow(log_[entry]) ? 1 : 0;
        }
    }

private:
    // The copies of the operation's request the meter heard while it ran.
    std::vector<std::size_t> heardFor(const Operation& operation, const Outcome& outcome) const
    {
        const Bytes request = operation.request();
        std::vector<std::size_t> entries;
        for (std::size_t entry = 0; entry < log_.size(); ++entry) {
            const Served& served = log_[entry];
            if (served.request == request && served.received >= outcome.start && served.received <= outcome.end) {
                entries.push_back(entry);
            }
        }
        return entries;
    }

    bool beyondWindow(const Served& served) const
    {
        // A tenth of a time-out of slack for the time the request took to reach the meter.
        return served.replied && served.repliedAt - served.received > timing_.window - timing_.timeOut / 10;
    }

    // A reply nobody can rightly take any more: it came beyond its window,
    // or its own request already took another reply.
    bool orphaned(std::size_t entry) const
    {
        if (beyondWindow(log_[entry])) {
            return true;
        }
        const int owner = owner_[entry];
        return owner >= 0 && owner < static_cast<int>(verdicts_.size()) &&
               (verdicts_[owner] == Verdict::Wrong || verdicts_[owner] == Verdict::WrongBeyondWindow);
    }

    // Whether the served request's reply carries what the outcome reports.
    static bool carries(const Served& served, const Operation& operation, const Outcome& outcome)
    {
        if (isExceptionCode(outcome.result)) {
            return served.exceptionCode == outcome.result && served.function() == operation.function;
        }
        if (served.exceptionCode != 0 || served.function() != operation.function) {
            return false;
        }
        if (operation.function == kReadHolding) {
            return served.values == outcome.values;
        }
        const Bytes request = operation.request();
        return Bytes(served.request.begin(), served.request.begin() + 6) == Bytes(request.begin(), request.begin() + 6);
    }

    // A reply with a bad CRC or cut short carries nothing a library may take.
    static bool couldBeTaken(const Served& served)
    {
        return served.plan.spoil != Spoil::BadCrc && served.plan.spoil != Spoil::CutShort;
    }

    Verdict judgeOne(const Operation& operation, const Outcome& outcome, int index, RunReport& report) const
    {
        if (outcome.result != FENNICK_OK && !isExceptionCode(outcome.result)) {
            return Verdict::ErrorCode;
        }
        const std::vector<std::size_t> own = heardFor(operation, outcome);
        for (const std::size_t entry : own) {
            const Served& served = log_[entry];
            if (served.processed && served.processedAt <= outcome.end && carries(served, operation, outcome) &&
                outcome.registersHeld) {
                return Verdict::Right;
            }
        }
        // Whose reply it took: one that went out while the operation ran.
        std::ostringstream source;
        bool excused = false;
        bool found = false;
        for (std::size_t entry = 0; entry < log_.size(); ++entry) {
            const Served& served = log_[entry];
            if (std::find(own.begin(), own.end(), entry) != own.end() || !served.replied || !couldBeTaken(served) ||
                served.repliedAt > outcome.end || served.repliedAt < outcome.start - milliseconds(1000) ||
                !carries(served, operation, outcome)) {
                continue;
            }
            found = true;
            excused = excused || orphaned(entry);
            const auto delay = duration_cast<milliseconds>(served.repliedAt - served.received).count();
            source << "; request " << entry << " of operation " << owner_[entry] << " answered after " << delay << " ms"
                   << (served.plan.spoil != Spoil::None ? std::string(", ") + spoilName(served.plan.spoil) : "")
                   << (beyondWindow(served) ? " (beyond its window)"
                       : orphaned(entry)    ? " (its own operation had taken another reply)"
                                            : "");
        }
        std::ostringstream line;
        line << "seed " << report.seed << " operation " << index << " (" << operation.text() << "): result "
             << outcome.result;
        if (operation.function != kReadHolding && outcome.result == FENNICK_OK && !outcome.registersHeld) {
            line << ", not applied";
        }
        line << (found ? source.str() : std::string("; taken from no reply the meter sent while it ran"));
        const Verdict verdict = excused ? Verdict::WrongBeyondWindow : Verdict::Wrong;
        line << (excused ? " [beyond window]" : " [WRONG]");
        report.wrongDetails.push_back(line.str());
        return verdict;
    }

    std::vector<Served> log_;
    Timing timing_;
    std::vector<int> owner_;
    std::vector<Verdict> verdicts_;
};

} // namespace

std::string RunReport::summary() const
{
    std::ostringstream out;
    out << "seed " << seed << ": " << operations << " operations in " << seconds << " s, " << requestsHeard
        << " requests heard; right " << count(Verdict::Right) << ", error codes " << count(Verdict::ErrorCode)
        << ", WRONG " << count(Verdict::Wrong) << ", wrong beyond window " << count(Verdict::WrongBeyondWindow)
        << "; replies beyond window " << repliesBeyondWindow << "; results";
    for (const auto& [result, n] : results) {
        out << ' ' << result << ':' << n;
    }
    return out.str();
}

RunReport runRandomLine(const RunSettings& settings)
{
    const Timing timing{milliseconds(settings.timeOutMs),
                        duration_cast<microseconds>(milliseconds(settings.timeOutMs) * settings.windowTimeOuts)};
    // Each copy of each operation's request gets its own draw, so the meter
    // does the same for an operation whatever the library did before it.
    std::atomic<int> operationUnderWay{0};
    std::map<int, std::uint32_t> copiesHeard;
    LineMeter meter([&](std::uint8_t, const Bytes& request) {
        const int operation = operationUnderWay.load();
        std::seed_seq seeds{settings.seed, static_cast<std::uint32_t>(operation), copiesHeard[operation]++};
        std::mt19937 random(seeds);
        if (settings.cleanLine) {
            ReplyPlan plan;
            plan.work = between(random, microseconds(0), timing.timeOut / 4);
            return plan;
        }
        return drawPlan(random, timing, request);
    });
    RunReport report;
    report.seed = settings.seed;
    report.operations = settings.operations;
    modbus_setComPortPath(settings.comPort, meter.devicePath().c_str());
    const ModbusRtuSettings rtu{settings.comPort, 115200, 0, 0, settings.timeOutMs, 2};
    const int id = modbus_openRtuConnection(&rtu);
    if (id <= 0) {
        modbus_setComPortPath(settings.comPort, nullptr);
        report.wrongDetails.push_back("the connection did not open");
        return report;
    }
    OperationDrawer drawer(settings.seed);
    std::vector<Operation> operations;
    std::vector<Outcome> outcomes;
    const Clock::time_point start = Clock::now();
    for (int k = 0; k < settings.operations; ++k) {
        operations.push_back(drawer.next());
        operationUnderWay.store(k);
        outcomes.push_back(perform(id, operations.back(), meter));
    }
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    modbus_closeConnection(id);
    modbus_setComPortPath(settings.comPort, nullptr);
    meter.stop();
    Oracle(meter.log(), timing).judge(operations, outcomes, report);
    return report;
}

} // namespace fennick_random_line

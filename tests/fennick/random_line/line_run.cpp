#include "line_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <random>
#include <sstream>

#include "fennick.h"
#include "line_meter.h"
#include "line_oracle.h"

namespace fennick_random_line {

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A unit nobody asks, whose frames still pass on the line.
constexpr std::uint8_t kStrangerUnit = 9;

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
        // A write's echo; a request shorter than that (Report Slave ID) lends
        // what it has.
        const auto echoEnd = request.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(request.size(), 6));
        frame.insert(frame.end(), request.begin() + 2, echoEnd);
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
        operation.address = drawAddress(operation);
        previous_ = operation;
        return operation;
    }

private:
    // Writes keep to a few places, so that two writes of the same address and
    // quantity (or the same coil and state) get acknowledgements that look
    // alike; reads spread out, so that values tell them apart.
    int drawAddress(const Operation& operation)
    {
        static constexpr int kWritePlaces[] = {100, 200, 300};
        if (operation.function == kWriteCoil) {
            return static_cast<int>(random_() % 4);
        }
        if (operation.function == kWriteMultiple && chance(random_, 0.6)) {
            return kWritePlaces[random_() % 3];
        }
        return std::uniform_int_distribution<int>(0, 500 - operation.count)(random_);
    }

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

// Stops the transaction under way from another thread, as closing the
// program or a link does, at the moment an operation's draw asks for.
class Stopper {
public:
    explicit Stopper(int id) : id_(id), thread_([this] { run(); }) {}
    ~Stopper()
    {
        {
            const std::lock_guard lock(mutex_);
            quitting_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Stopper(const Stopper&) = delete;
    Stopper& operator=(const Stopper&) = delete;

    void arm(Clock::time_point at)
    {
        {
            const std::lock_guard lock(mutex_);
            at_ = at;
            armed_ = true;
        }
        changed_.notify_all();
    }
    // A stop that has not gone yet never goes; one under way is waited for.
    void disarm()
    {
        const std::lock_guard lock(mutex_);
        armed_ = false;
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        while (!quitting_) {
            if (!armed_) {
                changed_.wait(lock);
            } else if (Clock::now() < at_) {
                changed_.wait_until(lock, at_);
            } else {
                armed_ = false;
                modbus_stopTransaction(id_);
            }
        }
    }

    int id_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Clock::time_point at_{};
    bool armed_ = false;
    bool quitting_ = false;
    std::thread thread_;
};

// When, if at all, an operation is stopped: drawn apart from the operations
// and the meter, so a seed draws the same of them with stops or without.
std::optional<microseconds> drawStop(const RunSettings& settings, const Timing& timing, int operation)
{
    std::seed_seq seeds{settings.seed, static_cast<std::uint32_t>(operation), 0x5709U};
    std::mt19937 random(seeds);
    if (!chance(random, settings.stopChance)) {
        return std::nullopt;
    }
    return between(random, microseconds(0), timing.timeOut * 3 / 2);
}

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

} // namespace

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
    {
        Stopper stopper(id);
        for (int k = 0; k < settings.operations; ++k) {
            operations.push_back(drawer.next());
            operationUnderWay.store(k);
            const std::optional<microseconds> stop = settings.cleanLine ? std::nullopt : drawStop(settings, timing, k);
            if (stop) {
                operations.back().stopped = true;
                ++report.stops;
                stopper.arm(Clock::now() + *stop);
            }
            outcomes.push_back(perform(id, operations.back(), meter));
            stopper.disarm();
        }
    }
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    modbus_closeConnection(id);
    modbus_setComPortPath(settings.comPort, nullptr);
    meter.stop();
    judgeRun(meter.log(), operations, outcomes, timing, report);
    return report;
}

} // namespace fennick_random_line

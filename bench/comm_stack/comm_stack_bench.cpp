// Reads the same 500 parameters of a simulated meter twice: through the
// driver stack (the driver builds the items, the worker thread performs them
// through the data link and fennick, the responses are delivered on the
// thread that plays the user-interface thread) and by direct fennick calls,
// at 19200 and at 115200 baud. Both paths check every value they read.
// Prints both times, their ratio, and the stack's own cost per read in
// microseconds (the difference of the two, divided by the reads).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "driver_manager.h"
#include "fake_data_link.h"
#include "fake_ui_thread.h"
#include "modbus_rtu_data_link.h"
#include "modbus_rtu_transport.h"
#include "modbus_transport.h"
#include "fennick.h"
#include "memory_settings_store.h"
#include "message_receiver.h"
#include "meter_parameter.h"
#include "meter_simulator.h"
#include "parameter.h"
#include "parameter_read_response.h"
#include "receiver_registry.h"
#include "settings_store.h"
#include "setup_parameter.h"
#include "simulated_port.h"

namespace {

constexpr int kParameters = 500;
constexpr int kComPort = 9;
constexpr int kTimeOutMs = 500;
constexpr int kSilentPeriodMs = 0;
constexpr int kRepetitions = 5;

/// Wire address of parameter n: 32-bit values side by side from 100 on.
int wireAddress(int n)
{
    return 100 + 2 * n;
}

class Meter {
public:
    Meter()
    {
        std::vector<std::uint16_t> registers;
        for (int n = 0; n < kParameters; ++n) {
            registers.push_back(static_cast<std::uint16_t>(n >> 16));
            registers.push_back(static_cast<std::uint16_t>(n));
        }
        sim_.setHolding(1, wireAddress(0), registers);
        store_ = calvora::test::installSimulatedPort(
            sim_, {.comPort = kComPort, .timeOutMs = kTimeOutMs, .silentPeriodMs = kSilentPeriodMs});
    }
    /// The speed the driver's link opens with from now on.
    void setBaudRate(int baudRate) { store_->writeProfileInt("Pirnet Settings", "BaudRate", baudRate); }

private:
    calvora::test::MeterSimulator sim_;
    std::shared_ptr<gui::CMemorySettingsStore> store_;
};

Meter& meter()
{
    static Meter instance;
    return instance;
}

std::vector<gui::CSetupParameter> makeRequests(int dataType = gui::CParameter::kSint32)
{
    std::vector<gui::CSetupParameter> requests;
    requests.reserve(kParameters);
    for (int n = 0; n < kParameters; ++n) {
        requests.emplace_back(
            calvora::test::meterParameter(std::to_string(1000 + n), std::to_string(400001 + wireAddress(n)), dataType),
            1);
    }
    return requests;
}

class CountingReceiver : public comm::CMessageReceiver {
public:
    CountingReceiver() : handle(comm::CReceiverRegistry::instance().registerReceiver(this)) {}
    ~CountingReceiver() override { comm::CReceiverRegistry::instance().unregisterReceiver(handle); }
    void receive(const gui::IMessage& message) override
    {
        const auto& response = dynamic_cast<const comm::CParameterReadResponse&>(message);
        ++received;
        // Parameter 1000 + n holds n on the meter; a link without a line reads 0.
        const int expected = withoutLine ? 0 : response.getParameterNumber() - 1000;
        if (!response.succeeded() || response.getValueText() != std::to_string(expected))
            ++wrong;
    }
    comm::ReceiverHandle handle;
    int received = 0;
    int wrong = 0;
    bool withoutLine = false;
};

/// Reads every request through driver once per iteration, pumping the
/// worker's passes on this thread.
void readThroughStack(benchmark::State& state, comm::IFieldbusDriver& driver, calvora::test::FakeUiThread& ui,
                      const std::vector<gui::CSetupParameter>& requests, CountingReceiver& receiver)
{
    int failures = 0;
    for (auto _ : state) {
        receiver.received = 0;
        for (const auto& request : requests)
            driver.readParameter(1, receiver.handle, request);
        while (receiver.received < kParameters) {
            if (ui.waitForPending(1, std::chrono::seconds(5))) {
                ui.pumpOne();
            } else {
                ++failures;
                break;
            }
        }
    }
    if (failures != 0)
        state.SkipWithError("the driver stack stalled");
    else if (receiver.wrong != 0)
        state.SkipWithError("the driver stack read a wrong value or failed");
}

/// The program's RTU link that also adds up the time its reads spend in the
/// library (on the worker thread), so the stack's own time is the rest.
class TimedRtuDataLink : public comm::CModbusRtuDataLink {
public:
    int readInt32(std::uint8_t deviceAddress, std::int32_t registerNumber, std::int32_t& value) override
    {
        const auto start = std::chrono::steady_clock::now();
        const int result = CModbusRtuDataLink::readInt32(deviceAddress, registerNumber, value);
        inLibraryNs +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        return result;
    }
    std::atomic<long long> inLibraryNs{0};
};

class TimedRtuTransport : public comm::CModbusTransport {
public:
    TimedRtuTransport(comm::CModbusDriver& driver, comm::IUiThread& ui, std::unique_ptr<TimedRtuDataLink> link)
        : CModbusTransport(driver, ui, std::move(link), typeid(comm::CModbusRtuTransport))
    {
    }
    int getDriverId() const override { return 0; }
};

/// The RTU driver of the program, over the timed link.
class TimedRtuDriver : public comm::CModbusDriver {
public:
    explicit TimedRtuDriver(comm::IUiThread& ui)
    {
        auto link = std::make_unique<TimedRtuDataLink>();
        link_ = link.get();
        setTransport(std::make_unique<TimedRtuTransport>(*this, ui, std::move(link)));
    }
    int getDriverId() const override { return 0; }
    TimedRtuDataLink& link() { return *link_; }

private:
    TimedRtuDataLink* link_;
};

void BM_DriverStack(benchmark::State& state)
{
    meter().setBaudRate(static_cast<int>(state.range(0)));
    const auto requests = makeRequests();
    auto ui = std::make_shared<calvora::test::FakeUiThread>();
    TimedRtuDriver driver(*ui);
    CountingReceiver receiver;
    const auto start = std::chrono::steady_clock::now();
    readThroughStack(state, driver, *ui, requests, receiver);
    const auto total = std::chrono::steady_clock::now() - start;
    const double reads = static_cast<double>(state.iterations()) * kParameters;
    // The whole time less the time in the library: building the items,
    // queueing, the worker, the responses and their delivery.
    state.counters["own_us_per_read"] =
        (std::chrono::duration<double, std::micro>(total).count() - driver.link().inLibraryNs.load() / 1000.0) / reads;
}

/// The same stack over a data link without a line: what the stack itself costs.
void BM_DriverStackWithoutLine(benchmark::State& state)
{
    meter();
    const auto requests = makeRequests(gui::CParameter::kUint16);
    auto ui = std::make_shared<calvora::test::FakeUiThread>();
    calvora::test::FakeDriver driver(*ui);
    CountingReceiver receiver;
    receiver.withoutLine = true;
    readThroughStack(state, driver, *ui, requests, receiver);
}

void BM_DirectFennick(benchmark::State& state)
{
    meter();
    ModbusRtuSettings settings{};
    settings.ComPort = kComPort;
    settings.BaudRate = static_cast<std::int32_t>(state.range(0));
    settings.TimeOut = kTimeOutMs;
    settings.SilentPeriod = kSilentPeriodMs;
    for (auto _ : state) {
        const int id = modbus_openRtuConnection(&settings);
        if (id < 0) {
            state.SkipWithError("could not open the port");
            return;
        }
        for (int n = 0; n < kParameters; ++n) {
            std::int32_t value = 0;
            if (modbus_readInt32(id, 1, wireAddress(n), &value) != 0 || value != n) {
                state.SkipWithError("read failed");
                break;
            }
        }
        modbus_closeConnection(id);
    }
}

// The machine is shared: each is repeated, and the fastest repetition counts.
BENCHMARK(BM_DriverStack)
    ->Arg(19200)
    ->Arg(115200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(kRepetitions);
BENCHMARK(BM_DirectFennick)
    ->Arg(19200)
    ->Arg(115200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(kRepetitions);
BENCHMARK(BM_DriverStackWithoutLine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(kRepetitions);

/// Keeps the fastest real time per iteration of each benchmark and speed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            // "BM_DriverStack/19200/min_time:1.000/...": name and speed (0 without one).
            const std::string name = run.benchmark_name();
            const auto first = name.find('/');
            const auto second = name.find('/', first + 1);
            const std::string argument = name.substr(first + 1, second - first - 1);
            const int speed = argument.find(':') == std::string::npos ? std::stoi(argument) : 0;
            const std::pair<std::string, int> key{name.substr(0, first), speed};
            const double time = run.GetAdjustedRealTime();
            const auto known = times_.find(key);
            if (known == times_.end() || time < known->second)
                times_[key] = time;
            const auto own = run.counters.find("own_us_per_read");
            if (own != run.counters.end()) {
                const auto knownOwn = ownCost_.find(speed);
                if (knownOwn == ownCost_.end() || own->second.value < knownOwn->second)
                    ownCost_[speed] = own->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::pair<std::string, int>, double> times_; // milliseconds per 500 reads
    std::map<int, double> ownCost_;                       // the stack's own microseconds per read, by speed
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto withoutLine = reporter.times_.find({"BM_DriverStackWithoutLine", 0});
    if (withoutLine != reporter.times_.end()) {
        std::printf("the stack over a link without a line: %.1f us per read\n",
                    withoutLine->second * 1000.0 / kParameters);
    }
    for (const int baudRate : {19200, 115200}) {
        const auto stack = reporter.times_.find({"BM_DriverStack", baudRate});
        const auto direct = reporter.times_.find({"BM_DirectFennick", baudRate});
        if (stack == reporter.times_.end() || direct == reporter.times_.end() || direct->second <= 0)
            continue;
        const auto own = reporter.ownCost_.find(baudRate);
        std::printf("%6d baud, reading %d parameters: driver stack %.1f ms, direct fennick %.1f ms, ratio %.3f, the "
                    "stack's own cost %.1f us per read (outside the library)\n",
                    baudRate, kParameters, stack->second, direct->second, stack->second / direct->second,
                    own != reporter.ownCost_.end() ? own->second : -1.0);
    }
    benchmark::Shutdown();
    return 0;
}

// Reads the same 500 parameters of a simulated meter twice: through the
// driver stack (the driver builds the items, the worker thread performs them
// through the data link and fennick, the responses are delivered on the
// thread that plays the user-interface thread) and by direct fennick calls.
// Prints both times and their ratio, the stack's overhead.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver_manager.h"
#include "fake_ui_thread.h"
#include "fennick.h"
#include "memory_settings_store.h"
#include "message_receiver.h"
#include "meter_simulator.h"
#include "parameter.h"
#include "parameter_read_response.h"
#include "property.h"
#include "property_string_value.h"
#include "receiver_registry.h"
#include "settings_store.h"
#include "setup_parameter.h"

namespace {

constexpr int kParameters = 500;
constexpr int kComPort = 9;
constexpr int kTimeOutMs = 500;
constexpr int kSilentPeriodMs = 0;

/// Wire address of parameter n: 32-bit values side by side from 100 on.
int wireAddress(int n)
{
    return 100 + 2 * n;
}

class Meter {
public:
    Meter()
    {
        m_sim.exportAsComPort(kComPort);
        std::vector<std::uint16_t> registers;
        for (int n = 0; n < kParameters; ++n) {
            registers.push_back(static_cast<std::uint16_t>(n >> 16));
            registers.push_back(static_cast<std::uint16_t>(n));
        }
        m_sim.setHolding(1, wireAddress(0), registers);
        auto store = std::make_shared<gui::CMemorySettingsStore>();
        store->writeProfileInt("Pirnet Settings", "ComPort", kComPort);
        store->writeProfileInt("Pirnet Settings", "TimeOut", kTimeOutMs);
        store->writeProfileInt("Pirnet Settings", "SilentPeriod", kSilentPeriodMs);
        gui::setSettingsStore(store);
    }

private:
    calvora::test::MeterSimulator m_sim;
};

Meter& meter()
{
    static Meter instance;
    return instance;
}

gui::CProperty textProperty(const std::string& name, const std::string& text)
{
    return gui::CProperty(name, std::make_unique<gui::CPropertyStringValue>(text, 0, 40), 1, true);
}

std::vector<gui::CSetupParameter> makeRequests()
{
    std::vector<gui::CSetupParameter> requests;
    requests.reserve(kParameters);
    for (int n = 0; n < kParameters; ++n) {
        gui::CParameter parameter;
        parameter.setDataType(gui::CParameter::kSint32);
        parameter.addProperty(textProperty("ID", std::to_string(1000 + n)));
        parameter.addProperty(textProperty("Modbus Register", std::to_string(400001 + wireAddress(n))));
        parameter.addProperty(textProperty("DRIVE ALIAS", "\\root\\Project\\Meter"));
        requests.emplace_back(parameter, 1);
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
        if (!response.succeeded())
            throw std::runtime_error("read failed: " + response.getErrorText());
        ++received;
    }
    comm::ReceiverHandle handle;
    int received = 0;
};

void BM_DriverStack(benchmark::State& state)
{
    meter();
    const auto requests = makeRequests();
    auto ui = std::make_shared<calvora::test::FakeUiThread>();
    comm::CDriverManager manager(ui);
    comm::IFieldbusDriver& driver = manager.getDriver(0);
    CountingReceiver receiver;
    int failures = 0;
    for (auto _ : state) {
        receiver.received = 0;
        for (const auto& request : requests)
            driver.readParameter(1, receiver.handle, request);
        while (receiver.received < kParameters) {
            if (ui->waitForPending(1, std::chrono::seconds(5))) {
                ui->pumpOne();
            } else {
                ++failures;
                break;
            }
        }
    }
    if (failures != 0)
        state.SkipWithError("the driver stack stalled");
}

void BM_DirectFennick(benchmark::State& state)
{
    meter();
    ModbusRtuSettings settings{};
    settings.ComPort = kComPort;
    settings.BaudRate = 19200;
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

BENCHMARK(BM_DriverStack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DirectFennick)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

/// Keeps the real time per iteration of each benchmark, for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            times_[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto stack = reporter.times_.find("BM_DriverStack");
    const auto direct = reporter.times_.find("BM_DirectFennick");
    if (stack != reporter.times_.end() && direct != reporter.times_.end() && direct->second > 0) {
        std::printf("reading %d parameters: driver stack %.1f ms, direct fennick %.1f ms, ratio %.3f\n", kParameters,
                    stack->second, direct->second, stack->second / direct->second);
    }
    benchmark::Shutdown();
    return 0;
}

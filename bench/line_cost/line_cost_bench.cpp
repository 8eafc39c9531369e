// One measurement of the line cost benchmark; run_line_cost.py runs the
// program built with each library in turn and compares them.
//
//   line_cost_bench_<library> stress <fault every ms> <seconds>
//     The whole stack (driver, worker thread, data link, fennick) reads and
//     writes single registers of the simulated meter for <seconds> while the
//     meter spoils one reply within the time-out (bad CRC, cut short, garbage
//     in front of it) every <fault every ms>. Prints the successful responses
//     per minute. A successful read with another value, or a successful write
//     whose value the meter does not hold, counts as wrong.
//   line_cost_bench_<library> healthy <reads>
//     <reads> direct reads of two registers from a libmodbus slave on a pty
//     pair, silent period 0. Prints the seconds they took.
//
// Output: one line of key=value pairs. Exit code 1 on a wrong value or a
// failed run, 2 when the program runs with another library than it was
// built for.
#include <dlfcn.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "driver_manager.h"
#include "fake_ui_thread.h"
#include "fennick.h"
#include "message_receiver.h"
#include "meter_simulator.h"
#include "modbus_parameter_read_request_item.h"
#include "modbus_parameter_write_request_item.h"
#include "modbus_transport.h"
#include "parameter_read_response.h"
#include "parameter_write_response.h"
#include "receiver_registry.h"
#include "settings_store.h"
#include "simulated_port.h"
#include "socat_pty_pair.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kComPort = 12;
constexpr int kTimeOutMs = 300;
constexpr int kUnit = 1;
constexpr int kRequests = 60000;
constexpr int kReadRegisters = 2000;
constexpr int kWriteBase = 3000; // writes go to registers kWriteBase.., one each
constexpr int kUInt16 = 6;       // the data type of a 16-bit register

std::uint16_t valueOfRegister(int address)
{
    return static_cast<std::uint16_t>(10000 + address);
}
std::uint16_t valueOfWrite(int i)
{
    return static_cast<std::uint16_t>(40000 + i % 25000);
}
bool isWrite(int i)
{
    return i % 3 == 2;
}
int addressOf(int i)
{
    return isWrite(i) ? kWriteBase + i / 3 : i % kReadRegisters;
}

// True when the program's modbus_ functions come from the library it was
// built for.
bool runsWithItsLibrary()
{
    Dl_info info{};
    void* const function = ::dlsym(RTLD_DEFAULT, "modbus_openRtuConnection");
    if (function == nullptr || ::dladdr(function, &info) == 0 || info.dli_fname == nullptr) {
        return false;
    }
    const std::string file = info.dli_fname;
    const std::string expected = LINE_COST_LIBRARY_FILE;
    return file.size() >= expected.size() &&
           file.compare(file.size() - expected.size(), expected.size(), expected) == 0;
}

// Counts the responses as the user-interface thread delivers them.
class CountingReceiver : public comm::CMessageReceiver {
public:
    CountingReceiver() : handle_(comm::CReceiverRegistry::instance().registerReceiver(this)) {}
    ~CountingReceiver() override { comm::CReceiverRegistry::instance().unregisterReceiver(handle_); }
    CountingReceiver(const CountingReceiver&) = delete;
    CountingReceiver& operator=(const CountingReceiver&) = delete;

    void receive(const gui::IMessage& message) override
    {
        if (const auto* read = dynamic_cast<const comm::CParameterReadResponse*>(&message)) {
            if (!read->succeeded()) {
                ++failures;
            } else if (read->getValueText() != std::to_string(valueOfRegister(addressOf(read->getParameterNumber())))) {
                ++wrong;
            } else {
                ++successes;
            }
        } else if (const auto* write = dynamic_cast<const comm::CParameterWriteResponse*>(&message)) {
            if (write->succeeded()) {
                ++successes;
                writesDone.push_back(write->getParameterNumber());
            } else {
                ++failures;
            }
        }
    }
    comm::ReceiverHandle handle() const { return handle_; }

    int successes = 0;
    int failures = 0;
    int wrong = 0;
    std::vector<int> writesDone;

private:
    comm::ReceiverHandle handle_;
};

// Spoils one reply every `every`, cycling through the ways a reply that
// came in time can be spoilt, until stopped.
class FaultInjector {
public:
    FaultInjector(calvora::test::MeterSimulator& sim, std::chrono::milliseconds every)
        : thread_([this, &sim, every] {
              const std::pair<const char*, int> faults[] = {{"bad_crc", 0}, {"truncate", 3}, {"garbage", 4}};
              auto next = Clock::now();
              while (!stop_.load()) {
                  const auto& [kind, param] = faults[injected % 3];
                  sim.injectFault(kind, 1, param);
                  ++injected;
                  next += every;
                  std::this_thread::sleep_until(next);
              }
          })
    {
    }
    ~FaultInjector() { stop(); }
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    void stop()
    {
        stop_.store(true);
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    int injected = 0; // read after stop()

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

int runStress(int faultEveryMs, int seconds)
{
    calvora::test::MeterSimulator sim;
    std::vector<std::uint16_t> registers;
    for (int a = 0; a < kReadRegisters; ++a) {
        registers.push_back(valueOfRegister(a));
    }
    sim.setHolding(kUnit, 0, registers);
    calvora::test::installSimulatedPort(sim, {.comPort = kComPort, .timeOutMs = kTimeOutMs, .baudRate = 115200});

    auto ui = std::make_shared<calvora::test::FakeUiThread>();
    auto manager = std::make_unique<comm::CDriverManager>(ui);
    CountingReceiver receiver;
    comm::CModbusTransport& transport = manager->getRtuDriver().getTransport();

    FaultInjector injector(sim, std::chrono::milliseconds(faultEveryMs));
    const auto start = Clock::now();
    for (int i = 0; i < kRequests; ++i) {
        const std::int32_t registerNumber = 400001 + addressOf(i);
        if (isWrite(i)) {
            transport.queueWriteRequest(comm::CModbusParameterWriteRequestItem(
                "\\root\\Project\\Meter", kUnit, static_cast<std::uint16_t>(registerNumber), i, 1, 0, receiver.handle(),
                kUInt16, valueOfWrite(i), {}));
        } else {
            transport.queueReadRequest(comm::CModbusParameterReadRequestItem(
                "\\root\\Project\\Meter", kUnit, 0, i, registerNumber, 1, receiver.handle(), 0, kUInt16));
        }
    }
    // Until the window ends, or sooner when every request was answered.
    ui->pumpUntil([&] { return receiver.successes + receiver.failures + receiver.wrong == kRequests; },
                  std::chrono::seconds(seconds));
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    const int successes = receiver.successes;
    injector.stop();
    manager.reset();
    sim.clearFaults();

    int wrong = receiver.wrong;
    for (const int i : receiver.writesDone) {
        if (sim.holding(kUnit, addressOf(i), 1) != std::vector<std::uint16_t>{valueOfWrite(i)}) {
            ++wrong;
        }
    }
    gui::setSettingsStore(nullptr);
    std::printf("successes=%d failures=%d wrong=%d faults=%d seconds=%.3f per_minute=%.1f\n", successes,
                receiver.failures, wrong, injector.injected, elapsed.count(), successes * 60.0 / elapsed.count());
    return wrong == 0 ? 0 : 1;
}

int runHealthy(int reads)
{
    calvora::test::SocatPtyPair pair;
    calvora::test::ChildProcess slave({LINE_COST_LIBMODBUS_SLAVE, pair.second(), std::to_string(kUnit), "115200"});
    if (slave.readLine(10s) != "ready") {
        std::fprintf(stderr, "the libmodbus slave did not start\n");
        return 1;
    }
    slave.writeLine("set 0 4660");
    slave.writeLine("set 1 22136");
    if (slave.readLine(5s) != "ok" || slave.readLine(5s) != "ok") {
        std::fprintf(stderr, "the libmodbus slave took no registers\n");
        return 1;
    }
    ::setenv(("FENNICK_COM" + std::to_string(kComPort)).c_str(), pair.first().c_str(), 1);
    const ModbusRtuSettings settings{kComPort, 115200, 0, 0, 1000, 0};
    const int id = modbus_openRtuConnection(&settings);
    if (id < 0) {
        std::fprintf(stderr, "cannot open %s\n", pair.first().c_str());
        return 1;
    }
    std::uint16_t registers[2] = {};
    const auto start = Clock::now();
    for (int i = 0; i < reads; ++i) {
        registers[0] = registers[1] = 0;
        const int rc = modbus_readHoldingRegisters(id, kUnit, 0, 2, registers);
        if (rc != FENNICK_OK || registers[0] != 0x1234 || registers[1] != 0x5678) {
            std::fprintf(stderr, "read %d: %d, %04x %04x\n", i + 1, rc, registers[0], registers[1]);
            modbus_closeConnection(id);
            return 1;
        }
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    modbus_closeConnection(id);
    std::printf("reads=%d seconds=%.4f\n", reads, elapsed.count());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!runsWithItsLibrary()) {
        std::fprintf(stderr, "the program's modbus_ functions do not come from %s\n", LINE_COST_LIBRARY_FILE);
        return 2;
    }
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "stress" && argc == 4) {
            return runStress(std::max(1, std::atoi(argv[2])), std::max(1, std::atoi(argv[3])));
        }
        if (mode == "healthy" && argc == 3) {
            return runHealthy(std::max(1, std::atoi(argv[2])));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s stress <fault every ms> <seconds> | healthy <reads>\n", argv[0]);
    return 1;
}

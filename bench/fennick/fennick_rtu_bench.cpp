// fennick against libmodbus, side by side: <count> reads of two holding
// registers from a libmodbus slave on a socat pseudo-terminal pair, silent
// period 0, once by fennick in this process and once by a libmodbus master
// in a helper process (libmodbus exports modbus_* names too, so it never
// shares a process with fennick). The two sides take turns, <rounds> pairs
// in all, so a change in the machine's load falls on both; the figures are
// the medians of the pairs.
//
//   fennick_rtu_bench [count = 2000] [rounds = 3]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "fennick.h"
#include "socat_pty_pair.h"

namespace {

using namespace std::chrono_literals;
using calvora::test::ChildProcess;
using calvora::test::SocatPtyPair;

constexpr int kUnit = 1;

// Seconds fennick takes for count reads, or a negative number on a failed read.
double timeFennick(const std::string& port, int count)
{
    ::setenv("FENNICK_COM1", port.c_str(), 1);
    const ModbusRtuSettings settings{1, 115200, 0, 0, 1000, 0};
    const int id = modbus_openRtuConnection(&settings);
    if (id < 0) {
        std::fprintf(stderr, "fennick cannot open %s\n", port.c_str());
        return -1;
    }
    uint16_t registers[2] = {};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const int rc = modbus_readHoldingRegisters(id, kUnit, 0, 2, registers);
        if (rc != FENNICK_OK) {
            std::fprintf(stderr, "fennick read %d failed: %d\n", i + 1, rc);
            modbus_closeConnection(id);
            return -1;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    modbus_closeConnection(id);
    if (registers[0] != 0x1234 || registers[1] != 0x5678) {
        std::fprintf(stderr, "fennick read wrong values\n");
        return -1;
    }
    return elapsed.count();
}

double timeLibmodbus(const std::string& port, int count)
{
    ChildProcess master({FENNICK_BENCH_LIBMODBUS_MASTER, port, std::to_string(kUnit), std::to_string(count)});
    const std::string seconds = master.readAll(600s);
    if (master.wait(10s) != 0) {
        return -1;
    }
    return std::strtod(seconds.c_str(), nullptr);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    try {
        SocatPtyPair pair;
        ChildProcess slave({FENNICK_BENCH_LIBMODBUS_SLAVE, pair.second(), std::to_string(kUnit), "115200"});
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

        std::vector<double> fennickTimes;
        std::vector<double> libmodbusTimes;
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            const double fennick = timeFennick(pair.first(), count);
            const double libmodbus = timeLibmodbus(pair.first(), count);
            if (fennick < 0 || libmodbus <= 0) {
                std::fprintf(stderr, "a round failed\n");
                return 1;
            }
            fennickTimes.push_back(fennick);
            libmodbusTimes.push_back(libmodbus);
            ratios.push_back(fennick / libmodbus);
        }

        const double fennick = median(fennickTimes);
        const double libmodbus = median(libmodbusTimes);
        std::printf("%d reads of 2 holding registers from a libmodbus slave on a pty pair, silent period 0 "
                    "(medians of %d pairs)\n",
                    count, rounds);
        std::printf("  %-10s %9.3f s  %8.1f us/read\n", "fennick", fennick, fennick / count * 1e6);
        std::printf("  %-10s %9.3f s  %8.1f us/read\n", "libmodbus", libmodbus, libmodbus / count * 1e6);
        std::printf("  fennick time / libmodbus time, median of the pairs = %.3f\n", median(ratios));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}

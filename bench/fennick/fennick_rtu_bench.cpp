// fennick against libmodbus, side by side: reads of two holding registers
// from one libmodbus slave, by a fennick master and by a libmodbus master,
// each a program of its own timing its reads (wall and CPU seconds of the
// master process), so neither side is favoured by where it runs.
//
// - On a socat pseudo-terminal pair (no line speed): fennick at silent period
//   0 and at the program's 2 ms against libmodbus. Goals: wall <= 0.95 x and
//   master CPU <= 0.80 x libmodbus. libmodbus keeps no silent period: at 2 ms
//   its master pauses 2 ms after each reply, so both keep the same quiet.
// - On a line paced at 19,200 baud 8N1 (a relay between two pseudo-terminals):
//   fennick against the wire floor, the time the bytes, the meter's
//   3.5-character turnaround and the silent period take. Goal: <= 1.03 x.
//
// The two masters take turns, the first of each pair alternating, so a change
// in the machine's load falls on both; verdicts are taken on the medians of
// the pairs' ratios.
//
//   fennick_rtu_bench [count = 2000] [pairs = 8] [paced count = 200]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "paced_line.h"
#include "socat_pty_pair.h"

namespace {

using namespace std::chrono_literals;
using calvora::test::ChildProcess;
using calvora::test::SocatPtyPair;
using fennick_bench::PacedLine;

constexpr int kUnit = 1;
constexpr int kPacedBaud = 19200;
constexpr int kBitsPerCharacter = 10; // 8N1: start, eight data, stop
constexpr int kRequestBytes = 8;      // read holding registers, CRC included
constexpr int kReplyBytes = 9;        // two registers, CRC included
constexpr int kProgramSilentPeriodMs = 2;

// Wall and CPU seconds of one master's reads, and how often it slept and woke.
struct Timing {
    double wall = 0;
    double cpu = 0;
    double wakeups = 0;
};

// Runs a master bench program; throws when it fails.
Timing runMaster(const std::vector<std::string>& argv)
{
    ChildProcess master(argv);
    const std::string out = master.readAll(900s);
    if (master.wait(10s) != 0) {
        throw std::runtime_error(argv[0] + " failed");
    }
    std::istringstream in(out);
    Timing timing;
    if (!(in >> timing.wall >> timing.cpu >> timing.wakeups) || timing.wall <= 0) {
        throw std::runtime_error(argv[0] + " printed no timing: " + out);
    }
    return timing;
}

Timing runFennick(const std::string& port, int count, int baud, int silentPeriodMs)
{
    return runMaster({FENNICK_BENCH_FENNICK_MASTER, port, std::to_string(kUnit), std::to_string(count),
                      std::to_string(baud), std::to_string(silentPeriodMs)});
}

// quietMs: the pause after each reply, libmodbus's stand-in for a silent period.
Timing runLibmodbus(const std::string& port, int count, int baud, int quietMs)
{
    return runMaster({FENNICK_BENCH_LIBMODBUS_MASTER, port, std::to_string(kUnit), std::to_string(count),
                      std::to_string(baud), std::to_string(quietMs)});
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

const char* verdict(double value, double limit)
{
    return value <= limit ? "met" : "MISSED";
}

// A libmodbus slave on path holding 0x1234 0x5678 at address 0.
std::unique_ptr<ChildProcess> startSlave(const std::string& path, int baud)
{
    auto slave = std::make_unique<ChildProcess>(
        std::vector<std::string>{FENNICK_BENCH_LIBMODBUS_SLAVE, path, std::to_string(kUnit), std::to_string(baud)});
    if (slave->readLine(10s) != "ready") {
        throw std::runtime_error("the libmodbus slave did not start");
    }
    slave->writeLine("set 0 4660");
    slave->writeLine("set 1 22136");
    if (slave->readLine(5s) != "ok" || slave->readLine(5s) != "ok") {
        throw std::runtime_error("the libmodbus slave took no registers");
    }
    return slave;
}

// Medians of interleaved pairs: fennick and libmodbus take turns, the first
// of each pair alternating.
struct PairedTimings {
    std::vector<double> fennickWall, libmodbusWall, fennickCpu, libmodbusCpu, wallRatio, cpuRatio;
    std::vector<double> fennickWakeups, libmodbusWakeups;

    void add(const Timing& fennick, const Timing& libmodbus)
    {
        fennickWall.push_back(fennick.wall);
        libmodbusWall.push_back(libmodbus.wall);
        fennickCpu.push_back(fennick.cpu);
        libmodbusCpu.push_back(libmodbus.cpu);
        wallRatio.push_back(fennick.wall / libmodbus.wall);
        cpuRatio.push_back(fennick.cpu / std::max(libmodbus.cpu, 1e-6));
        fennickWakeups.push_back(fennick.wakeups);
        libmodbusWakeups.push_back(libmodbus.wakeups);
    }
};

PairedTimings runPairs(int pairs, const std::function<Timing()>& fennick, const std::function<Timing()>& libmodbus)
{
    PairedTimings timings;
    for (int pair = 0; pair < pairs; ++pair) {
        Timing f;
        Timing l;
        if (pair % 2 == 0) {
            f = fennick();
            l = libmodbus();
        } else {
            l = libmodbus();
            f = fennick();
        }
        timings.add(f, l);
    }
    return timings;
}

void printPerRead(const char* who, const std::vector<double>& wall, const std::vector<double>& cpu,
                  const std::vector<double>& wakeups, int count)
{
    std::printf("    %-10s wall %8.1f us/read   CPU %7.1f us/read   %5.2f wake-ups/read\n", who,
                median(wall) / count * 1e6, median(cpu) / count * 1e6, median(wakeups) / count);
}

void reportPtyPair(int silentPeriodMs, const PairedTimings& t, int count, int pairs)
{
    const double wall = median(t.wallRatio);
    const double cpu = median(t.cpuRatio);
    std::printf("  pseudo-terminal pair, silent period %d ms (medians of %d pairs of %d reads)\n", silentPeriodMs,
                pairs, count);
    printPerRead("fennick", t.fennickWall, t.fennickCpu, t.fennickWakeups, count);
    printPerRead("libmodbus", t.libmodbusWall, t.libmodbusCpu, t.libmodbusWakeups, count);
    std::printf("    wall fennick / libmodbus = %.3f (goal <= 0.95: %s)\n", wall, verdict(wall, 0.95));
    std::printf("    CPU  fennick / libmodbus = %.3f (goal <= 0.80: %s)\n", cpu, verdict(cpu, 0.80));
}

void reportPacedLine(int silentPeriodMs, const PairedTimings& t, int count, int pairs)
{
    const double character = static_cast<double>(kBitsPerCharacter) / kPacedBaud;
    const double floor =
        (kRequestBytes + kReplyBytes + PacedLine::kTurnaroundCharacters) * character + silentPeriodMs / 1000.0;
    const auto floorRatio = [&](const std::vector<double>& walls) {
        std::vector<double> ratios;
        for (const double wall : walls) {
            ratios.push_back(wall / count / floor);
        }
        return median(ratios);
    };
    const double fennick = floorRatio(t.fennickWall);
    std::printf("  line paced at %d baud 8N1, silent period %d ms (medians of %d pairs of %d reads)\n", kPacedBaud,
                silentPeriodMs, pairs, count);
    std::printf("    wire floor %.1f us/read\n", floor * 1e6);
    printPerRead("fennick", t.fennickWall, t.fennickCpu, t.fennickWakeups, count);
    printPerRead("libmodbus", t.libmodbusWall, t.libmodbusCpu, t.libmodbusWakeups, count);
    std::printf("    fennick / wire floor = %.3f (goal <= 1.03: %s); libmodbus / wire floor = %.3f\n", fennick,
                verdict(fennick, 1.03), floorRatio(t.libmodbusWall));
    std::printf("    wall fennick / libmodbus = %.3f, CPU fennick / libmodbus = %.3f\n", median(t.wallRatio),
                median(t.cpuRatio));
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
    const int pacedCount = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;
    try {
        std::printf("fennick against libmodbus 3.1, reads of 2 holding registers from one libmodbus slave\n");
        std::printf("  load average at the start: %s\n", loadAverage().c_str());
        {
            SocatPtyPair pair;
            const auto slave = startSlave(pair.second(), 115200);
            for (const int silentPeriodMs : {0, kProgramSilentPeriodMs}) {
                const PairedTimings t = runPairs(
                    pairs, [&] { return runFennick(pair.first(), count, 115200, silentPeriodMs); },
                    [&] { return runLibmodbus(pair.first(), count, 115200, silentPeriodMs); });
                reportPtyPair(silentPeriodMs, t, count, pairs);
            }
        }
        {
            const PacedLine line(std::chrono::duration_cast<PacedLine::Clock::duration>(std::chrono::seconds(1)) *
                                 kBitsPerCharacter / kPacedBaud);
            const auto slave = startSlave(line.slavePath(), kPacedBaud);
            for (const int silentPeriodMs : {kProgramSilentPeriodMs, 0}) {
                const PairedTimings t = runPairs(
                    pairs, [&] { return runFennick(line.masterPath(), pacedCount, kPacedBaud, silentPeriodMs); },
                    [&] { return runLibmodbus(line.masterPath(), pacedCount, kPacedBaud, silentPeriodMs); });
                reportPacedLine(silentPeriodMs, t, pacedCount, pairs);
            }
        }
        std::printf("  load average at the end: %s\n", loadAverage().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}

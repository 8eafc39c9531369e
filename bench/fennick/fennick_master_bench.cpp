// Times a fennick RTU master, the counterpart of the libmodbus master bench
// program: the benchmark runs both the same way, each in a process of its own.
//
//   fennick_master_bench <pty-path> <unit> <count> <baud> <silent period ms>
//
// Reads two holding registers at address 0 <count> times and prints the
// elapsed wall and CPU seconds of the reads and the times the process slept
// and woke meanwhile (three numbers) on stdout. Any failed read, or registers
// other than 0x1234 0x5678, ends it with a message on stderr and exit status 1.
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fennick.h"

namespace {

bool parseNumber(const char* text, long min, long max, long& out)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

long voluntarySwitches()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

double secondsOf(clockid_t clock)
{
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    long unit = 0;
    long count = 0;
    long baud = 0;
    long silentPeriod = 0;
    if (argc != 6 || !parseNumber(argv[2], 1, 247, unit) || !parseNumber(argv[3], 1, 100000000, count) ||
        !parseNumber(argv[4], 50, 4000000, baud) || !parseNumber(argv[5], 0, 1000, silentPeriod)) {
        std::fprintf(stderr, "usage: %s <pty-path> <unit 1..247> <count> <baud> <silent period ms>\n", argv[0]);
        return 2;
    }
    ::setenv("FENNICK_COM1", argv[1], 1);
    const ModbusRtuSettings settings{1, static_cast<int>(baud), 0, 0, 1000, static_cast<int>(silentPeriod)};
    const int id = modbus_openRtuConnection(&settings);
    if (id < 0) {
        std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    uint16_t registers[2] = {};
    int status = 0;
    const double wallStart = secondsOf(CLOCK_MONOTONIC);
    const double cpuStart = secondsOf(CLOCK_PROCESS_CPUTIME_ID);
    const long wakeupsStart = voluntarySwitches();
    for (long i = 0; i < count; ++i) {
        const int rc = modbus_readHoldingRegisters(id, static_cast<int>(unit), 0, 2, registers);
        if (rc != FENNICK_OK) {
            std::fprintf(stderr, "%s: read %ld failed: %d\n", argv[0], i + 1, rc);
            status = 1;
            break;
        }
    }
    const double wall = secondsOf(CLOCK_MONOTONIC) - wallStart;
    const double cpu = secondsOf(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    const long wakeups = voluntarySwitches() - wakeupsStart;
    modbus_closeConnection(id);
    if (status == 0 && (registers[0] != 0x1234 || registers[1] != 0x5678)) {
        std::fprintf(stderr, "%s: read %04x %04x, not 1234 5678\n", argv[0], registers[0], registers[1]);
        status = 1;
    }
    if (status == 0) {
        std::printf("%.6f %.6f %ld\n", wall, cpu, wakeups);
    }
    return status;
}

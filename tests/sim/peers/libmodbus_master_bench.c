/* Times a libmodbus RTU master, the yardstick for the Modbus library's speed.
 *
 *   calvora_libmodbus_master_bench <pty-path> <unit> <count> [baud = 115200] [quiet ms = 0]
 *
 * Reads two holding registers at address 0 <count> times and prints the
 * elapsed wall and CPU seconds of the reads and the times the process slept
 * and woke meanwhile (three numbers) on stdout. Any failed read ends it with
 * a message on stderr and exit status 1.
 *
 * libmodbus keeps no silent period of its own: with a quiet given, each read
 * after the first starts that long after the reply before it, as a master
 * that keeps the line quiet between frames does.
 */
#include <errno.h>
#include <modbus.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

static int parse_number(const char* text, long min, long max, long* out)
{
    char* end = NULL;
    errno = 0;
    long value = strtol(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || value < min || value > max)
        return -1;
    *out = value;
    return 0;
}

static long voluntary_switches(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

static double seconds_of(clockid_t clock)
{
    struct timespec ts;
    clock_gettime(clock, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    long unit = 0, count = 0, baud = 115200, quiet_ms = 0;
    if (argc < 4 || argc > 6 || parse_number(argv[2], 1, 247, &unit) != 0 ||
        parse_number(argv[3], 1, 100000000, &count) != 0 ||
        (argc >= 5 && parse_number(argv[4], 50, 4000000, &baud) != 0) ||
        (argc == 6 && parse_number(argv[5], 0, 1000, &quiet_ms) != 0)) {
        fprintf(stderr, "usage: %s <pty-path> <unit 1..247> <count> [baud] [quiet ms]\n", argv[0]);
        return 2;
    }
    modbus_t* ctx = modbus_new_rtu(argv[1], (int)baud, 'N', 8, 1);
    if (!ctx) {
        fprintf(stderr, "%s: %s\n", argv[0], modbus_strerror(errno));
        return 1;
    }
    modbus_set_slave(ctx, (int)unit);
    modbus_set_response_timeout(ctx, 1, 0);
    if (modbus_connect(ctx) != 0) {
        fprintf(stderr, "%s: cannot open %s: %s\n", argv[0], argv[1], modbus_strerror(errno));
        modbus_free(ctx);
        return 1;
    }
    uint16_t registers[2];
    int status = 0;
    const double wall_start = seconds_of(CLOCK_MONOTONIC);
    const double cpu_start = seconds_of(CLOCK_PROCESS_CPUTIME_ID);
    const long wakeups_start = voluntary_switches();
    const struct timespec quiet = {quiet_ms / 1000, (quiet_ms % 1000) * 1000000L};
    for (long i = 0; i < count; ++i) {
        if (i > 0 && quiet_ms > 0)
            nanosleep(&quiet, NULL);
        if (modbus_read_registers(ctx, 0, 2, registers) != 2) {
            fprintf(stderr, "%s: read %ld failed: %s\n", argv[0], i + 1, modbus_strerror(errno));
            status = 1;
            break;
        }
    }
    const double wall = seconds_of(CLOCK_MONOTONIC) - wall_start;
    const double cpu = seconds_of(CLOCK_PROCESS_CPUTIME_ID) - cpu_start;
    const long wakeups = voluntary_switches() - wakeups_start;
    if (status == 0)
        printf("%.6f %.6f %ld\n", wall, cpu, wakeups);
    modbus_close(ctx);
    modbus_free(ctx);
    return status;
}

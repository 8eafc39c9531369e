/* Times a libmodbus RTU master, the yardstick for the Modbus library's speed.
 *
 *   calvora_libmodbus_master_bench <pty-path> <unit> <count>
 *
 * Reads two holding registers at address 0 <count> times and prints the
 * elapsed seconds (one number) on stdout. Any failed read ends it with a
 * message on stderr and exit status 1.
 */
#include <errno.h>
#include <modbus.h>
#include <stdio.h>
#include <stdlib.h>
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

static double now_seconds(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    long unit = 0, count = 0;
    if (argc != 4 || parse_number(argv[2], 1, 247, &unit) != 0 || parse_number(argv[3], 1, 100000000, &count) != 0) {
        fprintf(stderr, "usage: %s <pty-path> <unit 1..247> <count>\n", argv[0]);
        return 2;
    }
    modbus_t* ctx = modbus_new_rtu(argv[1], 115200, 'N', 8, 1);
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
    const double start = now_seconds();
    for (long i = 0; i < count; ++i) {
        if (modbus_read_registers(ctx, 0, 2, registers) != 2) {
            fprintf(stderr, "%s: read %ld failed: %s\n", argv[0], i + 1, modbus_strerror(errno));
            status = 1;
            break;
        }
    }
    const double elapsed = now_seconds() - start;
    if (status == 0)
        printf("%.6f\n", elapsed);
    modbus_close(ctx);
    modbus_free(ctx);
    return status;
}

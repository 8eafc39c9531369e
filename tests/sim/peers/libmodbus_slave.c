/* A Modbus RTU slave built on libmodbus, used as an independent peer in tests.
 *
 *   calvora_libmodbus_slave <pty-path> <unit> [baud]
 *
 * Serves coils and holding registers at every address 0..65535 on the given
 * serial port (normally one end of a socat pseudo-terminal pair). Prints
 * "ready" once it listens and serves until killed or until the other end of
 * the port hangs up.
 *
 * Test control on stdin, one command a line, one answer line on stdout:
 *   set <addr> <value>        -> "ok"            holding register
 *   get <addr> <count>        -> "<v1> <v2> ..." holding registers
 *   setcoil <addr> <0|1>      -> "ok"
 *   getcoil <addr> <count>    -> "<c1> <c2> ..."
 * A malformed command answers "error <text>".
 */
#include <errno.h>
#include <modbus.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define TABLE_SIZE 0x10000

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

static void handle_command(char* line, modbus_mapping_t* map)
{
    char* words[4] = {0};
    int n = 0;
    for (char* w = strtok(line, " \t\r\n"); w && n < 4; w = strtok(NULL, " \t\r\n"))
        words[n++] = w;
    if (n == 0)
        return;
    long addr = 0, arg = 0;
    if (n != 3 || parse_number(words[1], 0, TABLE_SIZE - 1, &addr) != 0) {
        printf("error expected: set|get|setcoil|getcoil <addr> <value|count>\n");
    } else if (strcmp(words[0], "set") == 0 && parse_number(words[2], 0, 0xFFFF, &arg) == 0) {
        map->tab_registers[addr] = (uint16_t)arg;
        printf("ok\n");
    } else if (strcmp(words[0], "setcoil") == 0 && parse_number(words[2], 0, 1, &arg) == 0) {
        map->tab_bits[addr] = (uint8_t)arg;
        printf("ok\n");
    } else if ((strcmp(words[0], "get") == 0 || strcmp(words[0], "getcoil") == 0) &&
               parse_number(words[2], 1, TABLE_SIZE - addr, &arg) == 0) {
        int coils = strcmp(words[0], "getcoil") == 0;
        for (long i = 0; i < arg; ++i)
            printf(i ? " %u" : "%u",
                   coils ? (unsigned)map->tab_bits[addr + i] : (unsigned)map->tab_registers[addr + i]);
        printf("\n");
    } else {
        printf("error bad command or value\n");
    }
    fflush(stdout);
}

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: %s <pty-path> <unit> [baud]\n", argv[0]);
        return 2;
    }
    long unit = 0, baud = 9600;
    if (parse_number(argv[2], 1, 247, &unit) != 0 || (argc == 4 && parse_number(argv[3], 50, 4000000, &baud) != 0)) {
        fprintf(stderr, "%s: bad unit or baud rate\n", argv[0]);
        return 2;
    }
    modbus_t* ctx = modbus_new_rtu(argv[1], (int)baud, 'N', 8, 1);
    if (!ctx) {
        fprintf(stderr, "%s: %s\n", argv[0], modbus_strerror(errno));
        return 1;
    }
    modbus_set_slave(ctx, (int)unit);
    if (modbus_connect(ctx) != 0) {
        fprintf(stderr, "%s: cannot open %s: %s\n", argv[0], argv[1], modbus_strerror(errno));
        modbus_free(ctx);
        return 1;
    }
    modbus_mapping_t* map = modbus_mapping_new(TABLE_SIZE, 0, TABLE_SIZE, 0);
    if (!map) {
        fprintf(stderr, "%s: %s\n", argv[0], modbus_strerror(errno));
        modbus_close(ctx);
        modbus_free(ctx);
        return 1;
    }
    printf("ready\n");
    fflush(stdout);

    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    char line[256];
    size_t line_len = 0;
    int stdin_open = 1;
    for (;;) {
        struct pollfd fds[2] = {{modbus_get_socket(ctx), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, stdin_open ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents & POLLIN) {
            int rc = modbus_receive(ctx, query);
            if (rc > 0)
                modbus_reply(ctx, query, rc, map);
            /* rc 0: a frame for another unit; rc < 0: bad CRC or a partial frame,
             * which libmodbus has flushed. Either way wait for the next one. */
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            fprintf(stderr, "%s: %s hung up\n", argv[0], argv[1]);
            break;
        }
        if (stdin_open && (fds[1].revents & (POLLIN | POLLHUP))) {
            ssize_t n = read(STDIN_FILENO, line + line_len, sizeof line - 1 - line_len);
            if (n <= 0) {
                stdin_open = 0; /* no more commands; keep serving */
                continue;
            }
            line_len += (size_t)n;
            line[line_len] = '\0';
            char* newline;
            while ((newline = strchr(line, '\n')) != NULL) {
                *newline = '\0';
                handle_command(line, map);
                size_t rest = line_len - (size_t)(newline + 1 - line);
                memmove(line, newline + 1, rest);
                line_len = rest;
                line[line_len] = '\0';
            }
            if (line_len == sizeof line - 1)
                line_len = 0; /* an endless line: drop it */
        }
    }
    modbus_mapping_free(map);
    modbus_close(ctx);
    modbus_free(ctx);
    return 0;
}

/*
 * fennick: a Modbus master with a flat C interface.
 *
 * The library keeps a table of ten connections (ids 1..10). A connection is
 * opened on a serial port (Modbus RTU) or to a device of the infrared medium
 * (Modbus without CRC) and then used for reading and writing coils, holding
 * registers, typed values held in holding registers and the slave
 * identification; every request works the same on both kinds of link. Every function runs on the caller's thread and
 * returns an integer result code (FENNICK_* below).
 *
 * Opening and closing may be called from several threads at once; a single
 * connection id must be used by one thread at a time, except for
 * modbus_stopTransaction, which another thread calls to end its transaction.
 *
 * The calling thread: the library starts no thread and installs no signal
 * handler; a transfer blocks its caller (it sleeps while it waits for the
 * line, the meter or its time-out) until it ends or another thread stops it,
 * and a signal that interrupts a wait does not end the transfer. The first
 * serial-line transfer of a thread that goes on to send (not one a pending
 * stop ends first) sets the thread's timer slack to 1 microsecond
 * (prctl(PR_SET_TIMERSLACK, 1000)) and leaves it so, also after the
 * connection is closed: the quiet before a request and the waits for a
 * reply's bytes are timed to a fraction of a character. The slack only
 * lets the kernel end a thread's timed waits later than asked, never
 * earlier, so the caller's other timed waits end nearer their deadlines and
 * no sooner. Opening, closing, stopping, the infrared link and the
 * functions without a transfer leave it alone. Descriptors the library
 * opens (ports, sockets, an eventfd per connection) are close-on-exec.
 *
 * Contracts below: each function says what it does, what it returns and
 * which errors it gives, and when it writes the memory its pointer arguments
 * name ("out values"). Where a function says "on 0 only", every other
 * result leaves that memory as it was, byte for byte; the two that write
 * on other results too (modbus_reportSlaveId, _modbus_readHoldingRegisters)
 * say what they write.
 *
 * NULL pointers: every transfer tests its connection id first (-1 when it is
 * not open); then a NULL pointer for what a read fills (out values, texts,
 * the slave id record, register arrays) gives 1003, and a NULL pointer for
 * what a write sends (register arrays, texts) gives 1004, both without a
 * transfer. modbus_openRtuConnection(NULL) and modbus_openIrdaConnection(NULL,
 * ...) give -1, modbus_getIrdaDeviceList(NULL, ...) 1101, and the
 * _modbus_regsTo* functions 1003 when either pointer is NULL.
 *
 * Serial line (Modbus RTU): a transaction sends its request once the silent
 * period after its start has passed and then listens for the reply until
 * TimeOut after its start (1000 when no good reply came). A meter that is
 * slow but within the time-out is asked once. The request goes out again
 * only after a reply came and was bad (short, bad CRC, garbage), once the
 * line has been quiet for 3.5 characters and the silent period: at once the
 * first three times in a transaction, then after quiet pauses of 8, 16, 32 ms
 * and so on, so a meter with a bad transceiver is never flooded. A reply may
 * come in pieces up to 50 ms apart. Bytes that equal the request and come
 * right after it (an RS-485 adapter that echoes what it sends) are dropped,
 * so an echo alone is never a reply; as a write coil reply repeats its
 * request, its copy counts as an echo once the connection has seen the line
 * echo another request. Whatever arrived before a request was sent is
 * dropped.
 *
 * A reply frame ends at the length its header gives (the byte count, or the
 * fixed length of a write reply or an exception reply), so a frame right
 * behind it, or bytes a meter or adapter puts behind every reply, are no part
 * of it. A reply is this request's only when it echoes it in full: the slave,
 * the function (or its exception), a read's byte count, a register write's
 * start address and quantity, a coil write's address and value; anything
 * else is 1005, never 0.
 *
 * Late replies: a request that went out and was not answered before its
 * TimeOut (or a stop) may still be answered, and a busy meter then answers the
 * requests queued behind it, in order. Every request sent (a request sent
 * again after a spoilt reply too) stays on the books of its unit until a
 * frame answers it or eight TimeOuts after its send have passed, also across
 * closing and opening the port. A frame answers the earliest request on the
 * books of its unit that it could answer (the same function or its
 * exception, a read's byte count, a write's address and quantity or value),
 * which settles every request of that unit sent before it; so a request gets
 * a frame only when no earlier request of its unit could have sent it. A
 * frame of another unit touches only that unit's books; spoilt bytes answer
 * nothing. A request whose normal reply would look like that of a request on
 * the books first asks the meter one short read that no request on the
 * books could have a reply like (a register or coil at the request's
 * address, or the slave id) and waits for its reply, which settles the
 * books; the request then goes out with a TimeOut of its own. After a stop
 * or a late reply, a healthy meter thus costs one more short exchange for
 * the next such request, and nothing for the ones after it. What RTU still
 * cannot tell apart: a reply later than eight TimeOuts after its request, or
 * a meter that answers a request a second time, looks like the reply of a
 * later request of the same shape; keep the time-out above the meter's
 * slowest answer.
 *
 * Serial port mapping: COM<n> opens the path chosen for it with
 * modbus_setComPortPath, else the path in the environment variable
 * FENNICK_COM<n> when it is set, else /dev/ttyS<n-1>.
 *
 * Infrared medium (emulated: Linux has no IrDA stack): the directory
 * FENNICK_IRDA_DIR, else $XDG_RUNTIME_DIR/fennick-irda. Each device in range
 * is a subdirectory named by its device id in 8 hex digits, holding an
 * optional file "name" and the Unix stream socket "FlowMeter" of the meter's
 * service.
 */
#pragma once

#include <stdint.h>

#if defined(FENNICK_BUILDING_LIBRARY)
#define FENNICK_API __attribute__((visibility("default")))
#else
#define FENNICK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
#define FENNICK_OK 0
#define FENNICK_INVALID_CONNECTION (-1) /* id not open (transfers); open failed (open functions) */
/* 1..255: the Modbus exception code of an exception reply. */
#define FENNICK_EXCEPTION_ILLEGAL_FUNCTION 1
#define FENNICK_EXCEPTION_ILLEGAL_DATA_ADDRESS 2
#define FENNICK_EXCEPTION_ILLEGAL_DATA_VALUE 3
#define FENNICK_EXCEPTION_DEVICE_FAILURE 4
#define FENNICK_EXCEPTION_ACKNOWLEDGE 5
#define FENNICK_EXCEPTION_SLAVE_BUSY 6
#define FENNICK_TIMEOUT 1000              /* no valid reply before the time-out */
#define FENNICK_UNSUPPORTED_FUNCTION 1001 /* has a text; never returned */
#define FENNICK_CHECKSUM_ERROR 1002       /* has a text; never returned (bad CRCs are retried) */
#define FENNICK_READ_ERROR 1003 /* read refused before any transfer (bad length or count, NULL pointer, no memory) */
/* write refused before any transfer (bad text, date, count, total, NULL pointer, no memory) */
#define FENNICK_WRITE_ERROR 1004
#define FENNICK_FRAME_ERROR 1005 /* the reply does not match the request */
#define FENNICK_NOT_OPEN 1006    /* modbus_closeConnection of an id that is not open */
#define FENNICK_NO_MEMORY 2000   /* _modbus_readHoldingRegisters only */
/* The infrared link. Transfers map the errno of a failed send or receive:
 * EMSGSIZE 1107, ENETDOWN 1103, ENETRESET 1105, ECONNABORTED 1108,
 * ECONNRESET and EPIPE 1110, ENOTCONN 1104, ESHUTDOWN 1106, ETIMEDOUT 1109,
 * anything else 1101. A meter that closed the link is 1110; a reply not
 * complete within FENNICK_IRDA_REPLY_TIMEOUT_MS is 1109. */
#define FENNICK_IRDA_NO_SOCKET 1100       /* no infrared medium can be named */
#define FENNICK_IRDA_SOCKET_ERROR 1101    /* any other socket error */
#define FENNICK_IRDA_NOT_INITIALISED 1102 /* has a text; never returned */
#define FENNICK_IRDA_NETWORK_DOWN 1103
#define FENNICK_IRDA_NOT_CONNECTED 1104
#define FENNICK_IRDA_CONNECTION_BROKEN 1105
#define FENNICK_IRDA_SHUT_DOWN 1106
#define FENNICK_IRDA_MESSAGE_TOO_LARGE 1107
#define FENNICK_IRDA_CONNECTION_ABORTED 1108
#define FENNICK_IRDA_TIMED_OUT 1109
#define FENNICK_IRDA_CONNECTION_RESET 1110

/* A transfer on the infrared link ends with 1109 when the reply is not
 * complete this long after the request went out. */
#define FENNICK_IRDA_REPLY_TIMEOUT_MS 3000
/* A transfer that ends with 1109 shuts the infrared link down, so that its
 * late reply can never be read as the answer to the next request: later
 * transfers on the connection give 1110 until it is closed and opened again. */

/* Largest register counts of one request. */
#define FENNICK_MAX_READ_REGISTERS 125
#define FENNICK_MAX_WRITE_REGISTERS 123
/* Longest text for modbus_writeString, longest length for modbus_readString. */
#define FENNICK_MAX_WRITE_STRING 38
#define FENNICK_MAX_READ_STRING 60
/* modbus_readDate writes this many bytes (19 characters and a NUL). */
#define FENNICK_DATE_TEXT_SIZE 20

/* Serial settings of a Modbus RTU connection; times in milliseconds. */
typedef struct ModbusRtuSettings {
    int32_t ComPort;      /* n of COM<n> */
    int32_t BaudRate;     /* bits per second */
    int32_t Parity;       /* 0 none, 1 odd, 2 even, 3 mark, 4 space */
    int32_t StopBits;     /* 0 one, 1 one and a half (not supported: the open fails), 2 two */
    int32_t TimeOut;      /* deadline of a transaction after its start */
    int32_t SilentPeriod; /* quiet the line keeps before a request goes out, since its last byte */
} ModbusRtuSettings;

/* The Report Slave ID reply of a meter. D<k> is data byte k of the reply
 * (the byte after the byte count). Texts are copied as strncpy does: a text
 * that fills its field has no terminator. */
typedef struct ModbusSlaveIdInfo {
    uint8_t firstByte;          /* D0 */
    uint8_t secondByte;         /* D1 */
    uint8_t productCode;        /* D2 */
    uint8_t deviceVersionMinor; /* D40 */
    uint8_t deviceVersionMajor; /* D39 */
    uint8_t optionModuleCode;   /* D52 */
    uint8_t optionVersionMinor; /* D54 */
    uint8_t optionVersionMajor; /* D53 */
    char optionModuleText[12];  /* D41..D51 (11 copied; the twelfth is never written) */
    uint8_t threeBytes[3];      /* D12..D14 */
    char firstDeviceText[12];   /* D15..D26 */
    char secondDeviceText[12];  /* D27..D38 */
} ModbusSlaveIdInfo;

/* One device of the infrared device list: 29 bytes. */
typedef struct ModbusIrdaDeviceInfo {
    uint8_t deviceId[4]; /* the id of the device's directory, first hex pair first */
    char deviceName[22]; /* its "name" file, at most 21 characters, NUL-terminated */
    uint8_t hints1;      /* 0 */
    uint8_t hints2;      /* 0 */
    uint8_t charSet;     /* 0 */
} ModbusIrdaDeviceInfo;

/* Most devices one list holds; older callers give a buffer of 290 bytes,
 * which holds this many too. */
#define FENNICK_IRDA_MAX_DEVICES 9

/* The infrared device list: a 32-bit count and the entries right behind it. */
typedef struct ModbusIrdaDeviceList {
    uint32_t deviceCount;
    ModbusIrdaDeviceInfo device[FENNICK_IRDA_MAX_DEVICES];
} ModbusIrdaDeviceList;

/* ---- Connections ---------------------------------------------------- */

/* int32_t modbus_openRtuConnection(const ModbusRtuSettings* settings)
 * Opens a Modbus RTU connection on COM<settings->ComPort> (see the serial
 * port mapping above) with the settings, which are copied.
 * Returns: the new id (the lowest free one, 1..10); -1 when no id is free,
 * settings is NULL, or the port cannot be opened or does not take the
 * settings (an unknown baud rate, a parity above 4, one and a half stop
 * bits). A failed open uses no id. No transfer. */
FENNICK_API int32_t modbus_openRtuConnection(const ModbusRtuSettings* settings);

/* Highest n of COM<n> that modbus_setComPortPath maps, and the longest path. */
#define FENNICK_MAX_COM_PORT 255
#define FENNICK_MAX_DEVICE_PATH 4095

/* int32_t modbus_setComPortPath(int32_t comPort, const char* path)
 * Makes COM<comPort> open the device at path for every later
 * modbus_openRtuConnection (connections already open keep their port); a
 * NULL or empty path puts the default mapping back ($FENNICK_COM<n>, else
 * /dev/ttyS<n-1>). Returns 0, or -1 for a comPort outside
 * 1..FENNICK_MAX_COM_PORT (there is no COM0) or a path that is not absolute or longer than
 * FENNICK_MAX_DEVICE_PATH (the mapping stays as it was). Safe to call from
 * any thread at any time. */
FENNICK_API int32_t modbus_setComPortPath(int32_t comPort, const char* path);

/* int32_t modbus_getIrdaDeviceList(ModbusIrdaDeviceList* list, int32_t minimumDevices, int32_t timeoutMs)
 * Lists the devices of the infrared medium into *list, polling it every few
 * milliseconds (sleeping in between) until it holds at least
 * minimumDevices devices (0, also when that poll ended after timeoutMs) or
 * more than timeoutMs have passed (1000; the list keeps what the last poll
 * found). Devices are listed in the order of
 * their ids, at most FENNICK_IRDA_MAX_DEVICES of them. Returns 1100 when no
 * medium directory can be named (neither FENNICK_IRDA_DIR nor
 * XDG_RUNTIME_DIR is set), 1101 for a medium that cannot be read or a null
 * list. A medium directory that does not exist has no device in range.
 * Out: unless list is NULL, list->deviceCount is set to 0 first, whatever
 * the result; each poll that reads the medium then writes the count and
 * the entries below it (entries behind the count keep what they held), and
 * one that fails changes nothing. */
FENNICK_API int32_t modbus_getIrdaDeviceList(ModbusIrdaDeviceList* list, int32_t minimumDevices, int32_t timeoutMs);

/* int32_t modbus_getIrdaMediumDirectory(char* path, int32_t size)
 * Writes the directory that stands for the infrared medium
 * ($FENNICK_IRDA_DIR, else $XDG_RUNTIME_DIR/fennick-irda), terminated, into
 * path, which holds size bytes; whether it exists is not checked. Returns 0,
 * 1100 when no medium directory can be named (path then holds ""), 1003
 * when path is NULL or size is not positive (path untouched) or path is
 * too small for the directory (path then holds ""). */
FENNICK_API int32_t modbus_getIrdaMediumDirectory(char* path, int32_t size);

/* int32_t modbus_openIrdaConnection(const ModbusIrdaDeviceList* list, int32_t index)
 * Connects to the "FlowMeter" service of entry index of a device list.
 * Returns: the new id (the lowest free one); -1 for a NULL list, an index
 * outside 0..deviceCount-1 (or beyond FENNICK_IRDA_MAX_DEVICES), no free
 * id, or a device that cannot be reached; a failed open uses no id. */
FENNICK_API int32_t modbus_openIrdaConnection(const ModbusIrdaDeviceList* list, int32_t index);

/* int32_t modbus_closeConnection(int32_t id)
 * Closes an open connection and frees its id. Like a transfer, it uses the
 * id: no transfer of another thread may be under way on it.
 * Returns: 0, or 1006 when the id is not open. */
FENNICK_API int32_t modbus_closeConnection(int32_t id);

/* int32_t modbus_stopTransaction(int32_t id)
 * Stops the transaction of a connection; meant to be called from another
 * thread than the one using the connection (closing a program or a link
 * while a transfer waits for a silent meter). The transaction under way ends
 * at once with 1000 and nothing received; when none is under way, the next
 * transaction that the thread which used the connection last starts on it
 * does, before it sends anything (a transaction of another thread is not
 * stopped). Several calls before a transaction ends stop that one
 * transaction, also while its request is being sent (the bytes not yet on
 * the line are dropped). A stopped transaction whose request went out leaves
 * the request on its unit's books (serial line) or shuts the infrared link
 * down (1110 until reopened), as a time-out does. Returns 0, or -1 when the id is not open (also when another
 * thread closes it at the same time; an id closed and opened again in
 * between names the new connection). */
FENNICK_API int32_t modbus_stopTransaction(int32_t id);

/* ---- Requests --------------------------------------------------------
 * slave: the unit address (its low byte is sent); address: the zero-based
 * register or coil address (its low 16 bits are sent).
 *
 * The transfer codes, which every function below that makes a transfer
 * returns, checked in this order:
 *   -1          the id is not open;
 *   1003, 1004  an argument refused before any transfer (named with each
 *               function: a NULL pointer, a count or text out of range);
 *   0           the meter answered the request as asked;
 *   1..255      the exception code of the meter's exception reply;
 *   1000        serial line: no reply that answers the request before its
 *               TimeOut, or the transfer was stopped (modbus_stopTransaction);
 *   1005        a reply that does not answer the request;
 *   1101..1110  infrared link: the link failed (see the codes above).
 * Reads write their out values on 0 only. */

/* int32_t modbus_readCoil(id, slave, address, uint8_t* value)
 * Reads one coil (function 01, quantity 1).
 * Returns: the transfer codes; 1003 for a NULL value.
 * Out: on 0 only, *value = bit 0 of the reply's data byte (0 or 1). */
FENNICK_API int32_t modbus_readCoil(int32_t id, int32_t slave, int32_t address, uint8_t* value);
/* int32_t modbus_writeCoil(id, slave, address, int32_t value)
 * Writes one coil (function 05): on (0xFF00) when the low byte of value is
 * non-zero, else off (0x0000).
 * Returns: the transfer codes. */
FENNICK_API int32_t modbus_writeCoil(int32_t id, int32_t slave, int32_t address, int32_t value);
/* int32_t modbus_readHoldingRegisters(id, slave, address, count, uint16_t* values)
 * Reads count holding registers (function 03), count 0..125.
 * Returns: the transfer codes; 1003 for a count outside 0..125 or a NULL
 * values, without a transfer.
 * Out: on 0 only, values[0..count-1] = the registers, in address order. */
FENNICK_API int32_t modbus_readHoldingRegisters(int32_t id, int32_t slave, int32_t address, int32_t count,
                                                uint16_t* values);
/* int32_t modbus_writeHoldingRegisters(id, slave, address, count, const uint16_t* values)
 * Writes values[0..count-1] to count holding registers (function 16), count
 * 0..123.
 * Returns: the transfer codes; 1004 for a count outside 0..123 or a NULL
 * values, without a transfer. */
FENNICK_API int32_t modbus_writeHoldingRegisters(int32_t id, int32_t slave, int32_t address, int32_t count,
                                                 const uint16_t* values);
/* int32_t modbus_reportSlaveId(id, slave, ModbusSlaveIdInfo* info)
 * Asks the meter for its slave identification (function 17). The reply is
 * read to the end its byte count gives (up to the longest Modbus frame, 251
 * data bytes).
 * Returns: the transfer codes; 1003 for a NULL info; 1005 also for a byte
 * count beyond 251 or a reply with fewer than 55 data bytes.
 * Out: on 0, every field of *info as its comment above says. On 1005,
 * *info is marked as not read from a meter: firstByte, secondByte and
 * productCode 0xFF, both device versions 0, both device texts "" (the
 * other fields as they were). On any other result *info is left as it
 * was. */
FENNICK_API int32_t modbus_reportSlaveId(int32_t id, int32_t slave, ModbusSlaveIdInfo* info);

/* ---- Typed values in holding registers ---------------------------------
 * Each reads (function 03) or writes (function 16) the registers of its
 * layout at address: 32-bit values two registers, high word first; float64
 * and totals four registers, most significant word first; dates three
 * registers; 8- and 16-bit values one. Every read returns the transfer
 * codes, 1003 for a NULL out pointer, and writes its out value on 0 only;
 * every write returns the transfer codes. */

/* int32_t modbus_readInt32(id, slave, address, int32_t* value)
 * Out: on 0 only, *value = the two registers' 32 bits as a signed number. */
FENNICK_API int32_t modbus_readInt32(int32_t id, int32_t slave, int32_t address, int32_t* value);
/* int32_t modbus_readUInt32(id, slave, address, uint32_t* value)
 * Out: on 0 only, *value = the same 32 bits as modbus_readInt32 reads. */
FENNICK_API int32_t modbus_readUInt32(int32_t id, int32_t slave, int32_t address, uint32_t* value);
/* int32_t modbus_writeInt32(id, slave, address, int32_t value)
 * Writes the 32 bits of value (two's complement) to two registers. */
FENNICK_API int32_t modbus_writeInt32(int32_t id, int32_t slave, int32_t address, int32_t value);
/* int32_t modbus_writeUInt32(id, slave, address, uint32_t value)
 * Writes value to two registers. */
FENNICK_API int32_t modbus_writeUInt32(int32_t id, int32_t slave, int32_t address, uint32_t value);
/* int32_t modbus_readUInt8(id, slave, address, uint8_t* value)
 * Out: on 0 only, *value = the low byte of one register. */
FENNICK_API int32_t modbus_readUInt8(int32_t id, int32_t slave, int32_t address, uint8_t* value);
/* int32_t modbus_writeUInt8(id, slave, address, uint8_t value)
 * Writes one register: high byte 0, low byte value. */
FENNICK_API int32_t modbus_writeUInt8(int32_t id, int32_t slave, int32_t address, uint8_t value);
/* int32_t modbus_readUInt16(id, slave, address, uint16_t* value)
 * Out: on 0 only, *value = one register. */
FENNICK_API int32_t modbus_readUInt16(int32_t id, int32_t slave, int32_t address, uint16_t* value);
/* int32_t modbus_writeUInt16(id, slave, address, uint16_t value)
 * Writes one register. */
FENNICK_API int32_t modbus_writeUInt16(int32_t id, int32_t slave, int32_t address, uint16_t value);
/* int32_t modbus_readFloat32(id, slave, address, float* value)
 * Out: on 0 only, *value = the two registers' 32 bits as IEEE-754 single
 * precision (any bit pattern, NaN and infinities too). */
FENNICK_API int32_t modbus_readFloat32(int32_t id, int32_t slave, int32_t address, float* value);
/* int32_t modbus_writeFloat32(id, slave, address, float value)
 * Writes the IEEE-754 single precision bits of value to two registers. */
FENNICK_API int32_t modbus_writeFloat32(int32_t id, int32_t slave, int32_t address, float value);
/* int32_t modbus_readFloat64(id, slave, address, double* value)
 * Out: on 0 only, *value = the four registers' 64 bits as IEEE-754 double
 * precision. */
FENNICK_API int32_t modbus_readFloat64(int32_t id, int32_t slave, int32_t address, double* value);
/* int32_t modbus_writeFloat64(id, slave, address, double value)
 * Writes the IEEE-754 double precision bits of value to four registers. */
FENNICK_API int32_t modbus_writeFloat64(int32_t id, int32_t slave, int32_t address, double value);
/* int32_t modbus_readString(id, slave, address, char* text, int32_t length)
 * Reads length / 2 registers, two characters each, the first in the high
 * byte; length 0..60. text must hold length + 1 bytes.
 * Returns: 1003 for a length outside 0..60 or a NULL text, without a
 * transfer.
 * Out: on 0 only, text[0..length] is written: the characters up to the
 * first NUL of the registers (at most length), then NULs to text[length]. */
FENNICK_API int32_t modbus_readString(int32_t id, int32_t slave, int32_t address, char* text, int32_t length);
/* int32_t modbus_writeString(id, slave, address, const char* text)
 * Writes a text of L <= 38 characters to (L + 2) / 2 registers, the first
 * character in the high byte, ending with at least one NUL byte.
 * Returns: 1004 for a NULL text or one longer than 38 characters, without a
 * transfer. */
FENNICK_API int32_t modbus_writeString(int32_t id, int32_t slave, int32_t address, const char* text);
/* int32_t modbus_readTotalType(id, slave, address, double* value)
 * A total: integer part (registers 0-1) and billionths (registers 2-3), each
 * a signed 32-bit value.
 * Out: on 0 only, *value = integer part + billionths / 1e9. */
FENNICK_API int32_t modbus_readTotalType(int32_t id, int32_t slave, int32_t address, double* value);
/* int32_t modbus_writeTotalType(id, slave, address, double value)
 * Writes the integer part of value (towards zero) and its remaining
 * billionths (towards zero) as modbus_readTotalType reads them.
 * Returns: 1004 for NaN or an integer part outside the signed 32-bit range,
 * without a transfer. */
FENNICK_API int32_t modbus_writeTotalType(int32_t id, int32_t slave, int32_t address, double value);
/* int32_t modbus_readDate(id, slave, address, char* text)
 * Reads three registers: year - 2000 and month, day and hour, minute and
 * second, one byte each, high byte first. text must hold
 * FENNICK_DATE_TEXT_SIZE bytes.
 * Returns: 1003 for a NULL text, without a transfer.
 * Out: on 0 only, the FENNICK_DATE_TEXT_SIZE bytes of text:
 * "20YY-MM-DDThh:mm:ss" and a NUL; a year byte above 99, a month above 12,
 * a day above 31, an hour above 23 or a minute or second above 59 gives
 * "2000-01-01T23:59:59". */
FENNICK_API int32_t modbus_readDate(int32_t id, int32_t slave, int32_t address, char* text);
/* int32_t modbus_writeDate(id, slave, address, const char* text)
 * Writes a date "YYYY-MM-DDThh:mm:ss" to three registers as modbus_readDate
 * reads them.
 * Returns: 1004 for a NULL text, a text longer than 19 characters or with a
 * part missing, a year outside 2000..2255 or another part outside 0..255,
 * without a transfer. */
FENNICK_API int32_t modbus_writeDate(int32_t id, int32_t slave, int32_t address, const char* text);

/* ---- Second family ----------------------------------------------------
 * Same arguments and behaviour as their modbus_ namesakes, except the four
 * described below. */
FENNICK_API int32_t _modbus_readCoil(int32_t id, int32_t slave, int32_t address, uint8_t* value);
FENNICK_API int32_t _modbus_writeCoil(int32_t id, int32_t slave, int32_t address, int32_t value);
FENNICK_API int32_t _modbus_readInt32(int32_t id, int32_t slave, int32_t address, int32_t* value);
FENNICK_API int32_t _modbus_writeInt32(int32_t id, int32_t slave, int32_t address, int32_t value);
FENNICK_API int32_t _modbus_readUInt8(int32_t id, int32_t slave, int32_t address, uint8_t* value);
FENNICK_API int32_t _modbus_writeUInt8(int32_t id, int32_t slave, int32_t address, uint8_t value);
FENNICK_API int32_t _modbus_readUInt16(int32_t id, int32_t slave, int32_t address, uint16_t* value);
FENNICK_API int32_t _modbus_writeUInt16(int32_t id, int32_t slave, int32_t address, uint16_t value);
FENNICK_API int32_t _modbus_readFloat32(int32_t id, int32_t slave, int32_t address, float* value);
FENNICK_API int32_t _modbus_writeFloat32(int32_t id, int32_t slave, int32_t address, float value);
FENNICK_API int32_t _modbus_readString(int32_t id, int32_t slave, int32_t address, char* text, int32_t length);
FENNICK_API int32_t _modbus_writeString(int32_t id, int32_t slave, int32_t address, const char* text);
FENNICK_API int32_t _modbus_readTotalType(int32_t id, int32_t slave, int32_t address, double* value);
FENNICK_API int32_t _modbus_writeTotalType(int32_t id, int32_t slave, int32_t address, double value);
FENNICK_API int32_t _modbus_readDate(int32_t id, int32_t slave, int32_t address, char* text);
FENNICK_API int32_t _modbus_writeDate(int32_t id, int32_t slave, int32_t address, const char* text);

/* int32_t _modbus_readUInt32(id, slave, address, double* value)
 * modbus_readUInt32 with the value as an unsigned number in a double.
 * Returns: as modbus_readUInt32.
 * Out: on 0 only. */
FENNICK_API int32_t _modbus_readUInt32(int32_t id, int32_t slave, int32_t address, double* value);
/* int32_t _modbus_readHoldingRegisters(id, slave, address, count, int32_t* values)
 * modbus_readHoldingRegisters into a temporary array, each register then
 * zero-extended into values.
 * Returns: 1003 for a count outside 0..125 or a NULL values (-1 first when
 * the id is not open), 2000 when the temporary array cannot be had, both
 * without a transfer and without writing values; else the read's code.
 * Out: once the arguments are taken (every result but 1003 and 2000),
 * values[0..count-1] is always written: the registers on 0, zeros on any
 * other result (an id that is not open too). Nothing behind them. */
FENNICK_API int32_t _modbus_readHoldingRegisters(int32_t id, int32_t slave, int32_t address, int32_t count,
                                                 int32_t* values);
/* int32_t _modbus_regsToUInt32(const int32_t* regs, double* value)
 * No transfer: *value = (low 16 bits of regs[0]) * 65536 + (low 16 bits of
 * regs[1]), as an unsigned number.
 * Returns: 0; 1003 when either pointer is NULL (value then untouched). */
FENNICK_API int32_t _modbus_regsToUInt32(const int32_t* regs, double* value);
/* int32_t _modbus_regsToTotalType(const int32_t* regs, double* value)
 * No transfer: *value = the total (as modbus_readTotalType reads it) held
 * in the low 16 bits of regs[0..3].
 * Returns: 0; 1003 when either pointer is NULL (value then untouched). */
FENNICK_API int32_t _modbus_regsToTotalType(const int32_t* regs, double* value);

#ifdef __cplusplus
}
#endif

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

/* Opens a Modbus RTU connection on COM<settings->ComPort>. Returns the new
 * id (the lowest free one, 1..10) or -1 when no id is free, settings is
 * NULL, or the port cannot be opened or configured. */
FENNICK_API int32_t modbus_openRtuConnection(const ModbusRtuSettings* settings);

/* Highest n of COM<n> that modbus_setComPortPath maps, and the longest path. */
#define FENNICK_MAX_COM_PORT 255
#define FENNICK_MAX_DEVICE_PATH 4095

/* Makes COM<comPort> open the device at path for every later
 * modbus_openRtuConnection (connections already open keep their port); a
 * NULL or empty path puts the default mapping back ($FENNICK_COM<n>, else
 * /dev/ttyS<n-1>). Returns 0, or -1 for a comPort outside
 * 1..FENNICK_MAX_COM_PORT (there is no COM0) or a path that is not absolute or longer than
 * FENNICK_MAX_DEVICE_PATH (the mapping stays as it was). Safe to call from
 * any thread at any time. */
FENNICK_API int32_t modbus_setComPortPath(int32_t comPort, const char* path);

/* Lists the devices of the infrared medium into *list, polling it every few
 * milliseconds (sleeping in between) until it holds at least
 * minimumDevices devices (0, also when that poll ended after timeoutMs) or
 * more than timeoutMs have passed (1000; the list keeps what the last poll
 * found). Devices are listed in the order of
 * their ids, at most FENNICK_IRDA_MAX_DEVICES of them. Returns 1100 when no
 * medium directory can be named (neither FENNICK_IRDA_DIR nor
 * XDG_RUNTIME_DIR is set), 1101 for a medium that cannot be read or a null
 * list. A medium directory that does not exist has no device in range. */
FENNICK_API int32_t modbus_getIrdaDeviceList(ModbusIrdaDeviceList* list, int32_t minimumDevices, int32_t timeoutMs);

/* Writes the directory that stands for the infrared medium
 * ($FENNICK_IRDA_DIR, else $XDG_RUNTIME_DIR/fennick-irda), terminated, into
 * path, which holds size bytes; whether it exists is not checked. Returns 0,
 * 1100 when no medium directory can be named (path then holds ""), 1003
 * when path is NULL or too small for it. */
FENNICK_API int32_t modbus_getIrdaMediumDirectory(char* path, int32_t size);

/* Connects to the "FlowMeter" service of entry `index` of a device list.
 * Returns the new id (the lowest free one) or -1 for an index outside the
 * list, no free id, or a device that cannot be reached; a failed open uses
 * no id. */
FENNICK_API int32_t modbus_openIrdaConnection(const ModbusIrdaDeviceList* list, int32_t index);

/* Closes an open connection: 0, or 1006 when the id is not open. */
FENNICK_API int32_t modbus_closeConnection(int32_t id);

/* Stops the transaction of a connection; meant to be called from another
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
 * register or coil address (its low 16 bits are sent). Every transfer
 * returns -1 for an id that is not open, 1000 on time-out (serial port), a
 * code 1101..1110 for a failed infrared link, the exception code of an
 * exception reply, 1005 for a reply that does not match the request,
 * else 0. Typed reads write their out value only on 0. */

/* Function 01 for one coil: *value = bit 0 of the reply's data byte. */
FENNICK_API int32_t modbus_readCoil(int32_t id, int32_t slave, int32_t address, uint8_t* value);
/* Function 05: on when the low byte of value is non-zero. */
FENNICK_API int32_t modbus_writeCoil(int32_t id, int32_t slave, int32_t address, int32_t value);
/* Function 03, count 0..125 registers (more: 1003 without a transfer). The
 * array is written only when the result is 0. */
FENNICK_API int32_t modbus_readHoldingRegisters(int32_t id, int32_t slave, int32_t address, int32_t count,
                                                uint16_t* values);
/* Function 16, count 0..123 registers (more: 1004 without a transfer). */
FENNICK_API int32_t modbus_writeHoldingRegisters(int32_t id, int32_t slave, int32_t address, int32_t count,
                                                 const uint16_t* values);
/* Function 17. The reply is read to the end its byte count gives (up to the
 * longest Modbus frame, 251 data bytes; a longer byte count is 1005); a reply
 * with fewer than 55 data bytes is 1005. */
FENNICK_API int32_t modbus_reportSlaveId(int32_t id, int32_t slave, ModbusSlaveIdInfo* info);

/* ---- Typed values in holding registers ---------------------------------
 * 32-bit values take two registers, high word first; float64 and totals four
 * registers, most significant word first; dates three registers. */

FENNICK_API int32_t modbus_readInt32(int32_t id, int32_t slave, int32_t address, int32_t* value);
/* The same 32 bits as modbus_readInt32. */
FENNICK_API int32_t modbus_readUInt32(int32_t id, int32_t slave, int32_t address, uint32_t* value);
FENNICK_API int32_t modbus_writeInt32(int32_t id, int32_t slave, int32_t address, int32_t value);
FENNICK_API int32_t modbus_writeUInt32(int32_t id, int32_t slave, int32_t address, uint32_t value);
/* One register; the read takes its low byte. */
FENNICK_API int32_t modbus_readUInt8(int32_t id, int32_t slave, int32_t address, uint8_t* value);
FENNICK_API int32_t modbus_writeUInt8(int32_t id, int32_t slave, int32_t address, uint8_t value);
FENNICK_API int32_t modbus_readUInt16(int32_t id, int32_t slave, int32_t address, uint16_t* value);
FENNICK_API int32_t modbus_writeUInt16(int32_t id, int32_t slave, int32_t address, uint16_t value);
/* IEEE-754 single precision bits. */
FENNICK_API int32_t modbus_readFloat32(int32_t id, int32_t slave, int32_t address, float* value);
FENNICK_API int32_t modbus_writeFloat32(int32_t id, int32_t slave, int32_t address, float value);
/* IEEE-754 double precision bits. */
FENNICK_API int32_t modbus_readFloat64(int32_t id, int32_t slave, int32_t address, double* value);
FENNICK_API int32_t modbus_writeFloat64(int32_t id, int32_t slave, int32_t address, double value);
/* Reads length / 2 registers (length 0..60, else 1003 without a transfer);
 * text must hold length + 1 bytes and is always NUL-terminated. */
FENNICK_API int32_t modbus_readString(int32_t id, int32_t slave, int32_t address, char* text, int32_t length);
/* Writes (L + 2) / 2 registers for a text of L <= 38 characters (longer: 1004
 * without a transfer); the first character goes in the high byte. */
FENNICK_API int32_t modbus_writeString(int32_t id, int32_t slave, int32_t address, const char* text);
/* A total: integer part and billionths, each a signed 32-bit value. */
FENNICK_API int32_t modbus_readTotalType(int32_t id, int32_t slave, int32_t address, double* value);
/* A total whose integer part does not fit 32 bits (or NaN) is 1004 without a transfer. */
FENNICK_API int32_t modbus_writeTotalType(int32_t id, int32_t slave, int32_t address, double value);
/* text receives FENNICK_DATE_TEXT_SIZE bytes: "20YY-MM-DDThh:mm:ss". */
FENNICK_API int32_t modbus_readDate(int32_t id, int32_t slave, int32_t address, char* text);
/* text "YYYY-MM-DDThh:mm:ss"; longer than 19 characters or with a part
 * missing: 1004 without a transfer. */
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

/* modbus_readUInt32 with the value as an unsigned number in a double
 * (meaningful only when the result is 0). */
FENNICK_API int32_t _modbus_readUInt32(int32_t id, int32_t slave, int32_t address, double* value);
/* modbus_readHoldingRegisters with each register zero-extended to int32. */
FENNICK_API int32_t _modbus_readHoldingRegisters(int32_t id, int32_t slave, int32_t address, int32_t count,
                                                 int32_t* values);
/* No transfer: (low 16 bits of regs[0]) * 65536 + (low 16 bits of regs[1]); returns 0. */
FENNICK_API int32_t _modbus_regsToUInt32(const int32_t* regs, double* value);
/* No transfer: the total held in the low 16 bits of regs[0..3]; returns 0. */
FENNICK_API int32_t _modbus_regsToTotalType(const int32_t* regs, double* value);

#ifdef __cplusplus
}
#endif

// The exported C functions: each finds its connection and hands the work to
// ModbusMaster and the register codec.
#include <cstring>
#include <new>

#include "connection_table.h"
#include "fennick.h"
#include "modbus_master.h"
#include "register_codec.h"
#include "rtu_transport.h"
#include "serial_port.h"

namespace {

using fennick::ConnectionTable;
using fennick::ModbusMaster;
namespace codec = fennick::codec;

// Runs request(master) on an open connection, else -1. No exception may
// reach a C caller: a failed allocation ends the request with noMemory, the
// read or write error of the function.
template <typename Request>
int32_t withConnection(int32_t id, int32_t noMemory, Request&& request)
{
    // The pointer is borrowed from the table, which still owns the transport, so the id must not
    // be closed until the request has returned.
    fennick::Transport* transport = ConnectionTable::instance().find(id);
    if (transport == nullptr) {
        return FENNICK_INVALID_CONNECTION;
    }
    try {
        // The master object lasts for this one request, while the transport stays in the table for
        // the next one.
        ModbusMaster master(*transport);
        return request(master);
    } catch (const std::bad_alloc&) {
        return noMemory;
    }
}

// The code of an argument the request cannot take: -1 when the connection is
// not open either, else error.
int32_t rejectArgument(int32_t id, int32_t error)
{
    // The lookup only chooses the code; nothing is sent. A closed id takes precedence over a bad
    // argument, in the same way as in withConnection().
    return ConnectionTable::instance().find(id) == nullptr ? FENNICK_INVALID_CONNECTION : error;
}

// The code of a missing (NULL) pointer argument: -1 when the connection is
// not open, else 1003 for what a read fills and 1004 for what a write sends.
int32_t rejectMissingOut(int32_t id)
{
    return rejectArgument(id, FENNICK_READ_ERROR);
}
int32_t rejectMissingIn(int32_t id)
{
    return rejectArgument(id, FENNICK_WRITE_ERROR);
}

// Passes regs on unchecked, so callers test for NULL first and provide room for count registers.
// Capturing by reference is sound because withConnection() runs the lambda before it returns.
int32_t readRegisters(int32_t id, int32_t slave, int32_t address, int32_t count, uint16_t* regs)
{
    return withConnection(id, FENNICK_READ_ERROR,
                          [&](ModbusMaster& m) { return m.readHoldingRegisters(slave, address, count, regs); });
}

int32_t writeRegisters(int32_t id, int32_t slave, int32_t address, int32_t count, const uint16_t* regs)
{
    return withConnection(id, FENNICK_WRITE_ERROR,
                          [&](ModbusMaster& m) { return m.writeHoldingRegisters(slave, address, count, regs); });
}

// Reads two consecutive registers and lets the codec join them, so the word order is decided in
// one place. The value is written only after a successful read.
int32_t read32(int32_t id, int32_t slave, int32_t address, uint32_t* value)
{
    uint16_t regs[2] = {};
    const int32_t rc = readRegisters(id, slave, address, 2, regs);
    if (rc == FENNICK_OK) {
        *value = codec::toUInt32(regs);
    }
    return rc;
}

// Counterpart of read32(): the codec splits the value, and both registers go out in a single write
// request.
int32_t write32(int32_t id, int32_t slave, int32_t address, uint32_t value)
{
    uint16_t regs[2] = {};
    codec::fromUInt32(value, regs);
    return writeRegisters(id, slave, address, 2, regs);
}

} // namespace

extern "C" {

int32_t modbus_openRtuConnection(const ModbusRtuSettings* settings)
{
    if (settings == nullptr) {
        return FENNICK_INVALID_CONNECTION;
    }
    // The table may wait for its mutex before it runs the lambda, so the settings are copied first
    // and connecting works from that snapshot.
    const ModbusRtuSettings copy = *settings;
    return ConnectionTable::instance().open([&copy] { return fennick::RtuTransport::open(copy); });
}

int32_t modbus_setComPortPath(int32_t comPort, const char* path)
{
    // Port numbers start at 1, and FENNICK_MAX_COM_PORT itself is still accepted.
    if (comPort < 1 || comPort > FENNICK_MAX_COM_PORT) {
        return FENNICK_INVALID_CONNECTION;
    }
    // NULL and "" both count as success and are passed on as an empty path. This has to come
    // before the test below, which reads path[0] and would refuse an empty string.
    if (path == nullptr || *path == '\0') {
        fennick::SerialPort::choosePathOfComPort(comPort, {});
        return FENNICK_OK;
    }
    // Only an absolute path names the same device whatever the current
    // directory is.
    if (path[0] != '/' || std::strlen(path) > FENNICK_MAX_DEVICE_PATH) {
        // The length limit does not count the terminating zero, so a path of exactly
        // FENNICK_MAX_DEVICE_PATH characters is accepted.
        return FENNICK_INVALID_CONNECTION;
    }
    // This function needs no connection and so does not run under withConnection(); it has to turn
    // a failed allocation into a return code itself.
    try {
        fennick::SerialPort::choosePathOfComPort(comPort, path);
    } catch (const std::bad_alloc&) {
        return FENNICK_INVALID_CONNECTION;
    }
    return FENNICK_OK;
}

// An id that is not open gives FENNICK_NOT_OPEN here, not the FENNICK_INVALID_CONNECTION that the
// read and write functions return.
int32_t modbus_closeConnection(int32_t id)
{
    return ConnectionTable::instance().close(id);
}

int32_t modbus_stopTransaction(int32_t id)
{
    // Uses the table's stop() and not withConnection(), because the caller may be a different
    // thread from the one using the connection, and the transport must not be destroyed during the
    // call.
    return ConnectionTable::instance().stop(id);
}

int32_t modbus_readCoil(int32_t id, int32_t slave, int32_t address, uint8_t* value)
{
    if (value == nullptr) {
        return rejectMissingOut(id);
    }
    return withConnection(id, FENNICK_READ_ERROR, [&](ModbusMaster& m) { return m.readCoil(slave, address, value); });
}

// The value is handed to ModbusMaster as it came; no range is checked here.
int32_t modbus_writeCoil(int32_t id, int32_t slave, int32_t address, int32_t value)
{
    return withConnection(id, FENNICK_WRITE_ERROR, [&](ModbusMaster& m) { return m.writeCoil(slave, address, value); });
}

// Only the pointer is checked here. Slave, address and count go to ModbusMaster unchanged, and
// values must have room for count registers.
int32_t modbus_readHoldingRegisters(int32_t id, int32_t slave, int32_t address, int32_t count, uint16_t* values)
{
    if (values == nullptr) {
        return rejectMissingOut(id);
    }
    return readRegisters(id, slave, address, count, values);
}

int32_t modbus_writeHoldingRegisters(int32_t id, int32_t slave, int32_t address, int32_t count, const uint16_t* values)
{
    if (values == nullptr) {
        return rejectMissingIn(id);
    }
    return writeRegisters(id, slave, address, count, values);
}

// ModbusMaster fills the caller's structure directly, with no local copy in between.
int32_t modbus_reportSlaveId(int32_t id, int32_t slave, ModbusSlaveIdInfo* info)
{
    if (info == nullptr) {
        return rejectMissingOut(id);
    }
    return withConnection(id, FENNICK_READ_ERROR, [&](ModbusMaster& m) { return m.reportSlaveId(slave, info); });
}

int32_t modbus_readInt32(int32_t id, int32_t slave, int32_t address, int32_t* value)
{
    if (value == nullptr) {
        return rejectMissingOut(id);
    }
    // The read goes into an unsigned local, and the cast then keeps the bit pattern: 0xFFFFFFFF
    // becomes -1.
    uint32_t bits = 0;
    const int32_t rc = read32(id, slave, address, &bits);
    if (rc == FENNICK_OK) {
        *value = static_cast<int32_t>(bits);
    }
    return rc;
}

int32_t modbus_readUInt32(int32_t id, int32_t slave, int32_t address, uint32_t* value)
{
    if (value == nullptr) {
        return rejectMissingOut(id);
    }
    return read32(id, slave, address, value);
}

int32_t modbus_writeInt32(int32_t id, int32_t slave, int32_t address, int32_t value)
{
    // The cast to unsigned is modulo 2^32, so -2 is sent as 0xFFFFFFFE and modbus_readInt32()
    // turns it back into -2.
    return write32(id, slave, address, static_cast<uint32_t>(value));
}

int32_t modbus_writeUInt32(int32_t id, int32_t slave, int32_t address, uint32_t value)
{
    return write32(id, slave, address, value);
}

int32_t modbus_readUInt8(int32_t id, int32_t slave, int32_t address, uint8_t* value)
{
    if (value == nullptr) {
        return rejectMissingOut(id);
    }
    // A whole register is read and its high byte dropped: 0x1234 gives 0x34.
    uint16_t reg = 0;
    const int32_t rc = readRegisters(id, slave, address, 1, &reg);
    if (rc == FENNICK_OK) {
        *value = static_cast<uint8_t>(reg & 0xFFU);
    }
    return rc;
}

int32_t modbus_writeUInt8(int32_t id, int32_t slave, int32_t address, uint8_t value)
{
    // The write covers the whole register, so its high byte becomes 0: the value 7 is sent as
    // 0x0007.
    const uint16_t reg = value;
    return writeRegisters(id, slave, address, 1, &reg);
}

int32_t modbus_readUInt16(int32_t id, int32_t slave, int32_t address, uint16_t* value)
{
    if (value == nullptr) {
        return rejectMissingOut(id);
    }
    // Reading into a local leaves the caller's value untouched when the request fails.
    uint16_t reg = 0;
    const int32_t rc = readRegisters(id, slave, address, 1, &reg);
    if (rc == FENNICK_OK) {
        *value = reg;
    }
    return rc;
}

int32_t modbus_writeUInt16(int32_t id, int32_t slave, int32_t address, uint16_t value)
{
    // The address of the parameter will do, since it lives until the request has returned.
    return writeRegisters(id, slave, address, 1, &value);
}

int32_t modbus_readFloat32(int32_t id, int32_t slave, int32_t address, float* value)
{
    if (value == nullptr) {
        return rejectMissingOut(id);
    }
    uint32_t bits = 0;
    const int32_t rc = read32(id, slave, address, &bits);
    if (rc == FENNICK_OK) {
        // Copies the bit pattern and does not convert the number: 0x3F800000 becomes 1.0, where a
        // cast would give 1065353216.0.
        std::memcpy(value, &bits, sizeof bits);
    }
    return rc;
}

int32_t modbus_writeFloat32(int32_t id, int32_t slave, int32_t address, float value)
{
    uint32_t bits = 0;
    // The reverse of modbus_readFloat32(): 1.0 is sent as 0x3F800000, not as the integer 1.
    std::memcpy(&bits, &value, sizeof bits);
    return write32(id, slave, address, bits);
}

int32_t modbus_readFloat64(int32_t id, int32_t slave, int32_t address, double* value)
{
    if (value == nullptr) {
        return rejectMissingOut(id);
    }
    // A double takes four registers, read in one request so that its parts are not fetched
    // separately.
    uint16_t regs[4] = {};
    const int32_t rc = readRegisters(id, slave, address, 4, regs);
    if (rc == FENNICK_OK) {
        // The codec settles the order of the four registers; only then are the 64 bits copied into
        // the double.
        const uint64_t bits = codec::toUInt64(regs);
        std::memcpy(value, &bits, sizeof bits);
    }
    return rc;
}

int32_t modbus_writeFloat64(int32_t id, int32_t slave, int32_t address, double value)
{
    uint64_t bits = 0;
    // Takes the 64 bits as they are, so the exact double comes back through modbus_readFloat64().
    std::memcpy(&bits, &value, sizeof bits);
    uint16_t regs[4] = {};
    codec::fromUInt64(bits, regs);
    return writeRegisters(id, slave, address, 4, regs);
}

int32_t modbus_readString(int32_t id, int32_t slave, int32_t address, char* text, int32_t length)
{
    // Must come before the read, because regs below has room for FENNICK_MAX_READ_STRING
    // characters and no more.
    if (length < 0 || length > FENNICK_MAX_READ_STRING || text == nullptr) {
        return rejectArgument(id, FENNICK_READ_ERROR);
    }
    uint16_t regs[FENNICK_MAX_READ_STRING / 2] = {};
    // One register carries two characters, so a length of 10 asks for 5 registers.
    const int32_t rc = readRegisters(id, slave, address, length / 2, regs);
    if (rc == FENNICK_OK) {
        codec::unpackString(regs, length, text);
    }
    return rc;
}

int32_t modbus_writeString(int32_t id, int32_t slave, int32_t address, const char* text)
{
    if (text == nullptr) {
        return rejectMissingIn(id);
    }
    // Sized for the longest accepted string plus two further bytes, and zeroed before packing.
    uint16_t regs[(FENNICK_MAX_WRITE_STRING + 2) / 2] = {};
    const int count = codec::packString(text, regs);
    // A negative count is packString() refusing the text. The call ends here, before a request is
    // made.
    if (count < 0) {
        return rejectArgument(id, FENNICK_WRITE_ERROR);
    }
    return writeRegisters(id, slave, address, count, regs);
}

int32_t modbus_readTotalType(int32_t id, int32_t slave, int32_t address, double* value)
{
    if (value == nullptr) {
        return rejectMissingOut(id);
    }
    // The value spans four registers; their layout is known only to unpackTotal() and its
    // counterpart packTotal().
    uint16_t regs[4] = {};
    const int32_t rc = readRegisters(id, slave, address, 4, regs);
    if (rc == FENNICK_OK) {
        *value = codec::unpackTotal(regs);
    }
    return rc;
}

int32_t modbus_writeTotalType(int32_t id, int32_t slave, int32_t address, double value)
{
    uint16_t regs[4] = {};
    // A value that packTotal() refuses is rejected before a request is made, so the registers in
    // the device stay as they were.
    if (!codec::packTotal(value, regs)) {
        return rejectArgument(id, FENNICK_WRITE_ERROR);
    }
    return writeRegisters(id, slave, address, 4, regs);
}

int32_t modbus_readDate(int32_t id, int32_t slave, int32_t address, char* text)
{
    if (text == nullptr) {
        return rejectMissingOut(id);
    }
    uint16_t regs[3] = {};
    const int32_t rc = readRegisters(id, slave, address, 3, regs);
    if (rc == FENNICK_OK) {
        // No buffer size is passed along, so the caller's text must have room for all that
        // unpackDate() writes.
        codec::unpackDate(regs, text);
    }
    return rc;
}

int32_t modbus_writeDate(int32_t id, int32_t slave, int32_t address, const char* text)
{
    if (text == nullptr) {
        return rejectMissingIn(id);
    }
    uint16_t regs[3] = {};
    // The text is checked by packing it, so a refused date never reaches the device.
    if (!codec::packDate(text, regs)) {
        return rejectArgument(id, FENNICK_WRITE_ERROR);
    }
    return writeRegisters(id, slave, address, 3, regs);
}

// ---- Second family --------------------------------------------------------

int32_t _modbus_readCoil(int32_t id, int32_t slave, int32_t address, uint8_t* value)
{
    // The functions from here to _modbus_writeDate() take the same arguments as their modbus_
    // namesakes and only forward them, so a change made there shows in both families.
    return modbus_readCoil(id, slave, address, value);
}
int32_t _modbus_writeCoil(int32_t id, int32_t slave, int32_t address, int32_t value)
{
    return modbus_writeCoil(id, slave, address, value);
}
int32_t _modbus_readInt32(int32_t id, int32_t slave, int32_t address, int32_t* value)
{
    return modbus_readInt32(id, slave, address, value);
}
int32_t _modbus_writeInt32(int32_t id, int32_t slave, int32_t address, int32_t value)
{
    return modbus_writeInt32(id, slave, address, value);
}
int32_t _modbus_readUInt8(int32_t id, int32_t slave, int32_t address, uint8_t* value)
{
    return modbus_readUInt8(id, slave, address, value);
}
int32_t _modbus_writeUInt8(int32_t id, int32_t slave, int32_t address, uint8_t value)
{
    return modbus_writeUInt8(id, slave, address, value);
}
int32_t _modbus_readUInt16(int32_t id, int32_t slave, int32_t address, uint16_t* value)
{
    return modbus_readUInt16(id, slave, address, value);
}
int32_t _modbus_writeUInt16(int32_t id, int32_t slave, int32_t address, uint16_t value)
{
    return modbus_writeUInt16(id, slave, address, value);
}
int32_t _modbus_readFloat32(int32_t id, int32_t slave, int32_t address, float* value)
{
    return modbus_readFloat32(id, slave, address, value);
}
int32_t _modbus_writeFloat32(int32_t id, int32_t slave, int32_t address, float value)
{
    return modbus_writeFloat32(id, slave, address, value);
}
int32_t _modbus_readString(int32_t id, int32_t slave, int32_t address, char* text, int32_t length)
{
    return modbus_readString(id, slave, address, text, length);
}
int32_t _modbus_writeString(int32_t id, int32_t slave, int32_t address, const char* text)
{
    return modbus_writeString(id, slave, address, text);
}
int32_t _modbus_readTotalType(int32_t id, int32_t slave, int32_t address, double* value)
{
    return modbus_readTotalType(id, slave, address, value);
}
int32_t _modbus_writeTotalType(int32_t id, int32_t slave, int32_t address, double value)
{
    return modbus_writeTotalType(id, slave, address, value);
}
int32_t _modbus_readDate(int32_t id, int32_t slave, int32_t address, char* text)
{
    return modbus_readDate(id, slave, address, text);
}
int32_t _modbus_writeDate(int32_t id, int32_t slave, int32_t address, const char* text)
{
    return modbus_writeDate(id, slave, address, text);
}

int32_t _modbus_readUInt32(int32_t id, int32_t slave, int32_t address, double* value)
{
    if (value == nullptr) {
        return rejectMissingOut(id);
    }
    // Differs from its namesake in giving a double. The conversion is exact, since a double holds
    // every 32-bit integer: 0xFFFFFFFF becomes 4294967295.0.
    uint32_t bits = 0;
    const int32_t rc = modbus_readUInt32(id, slave, address, &bits);
    if (rc == FENNICK_OK) {
        *value = static_cast<double>(bits);
    }
    return rc;
}

int32_t _modbus_readHoldingRegisters(int32_t id, int32_t slave, int32_t address, int32_t count, int32_t* values)
{
    // The count is checked before it sizes the allocation; a negative one would turn into a huge
    // size_t.
    if (count < 0 || count > FENNICK_MAX_READ_REGISTERS || values == nullptr) {
        return rejectArgument(id, FENNICK_READ_ERROR);
    }
    // The extra element keeps the array from being empty when count is 0, and the trailing
    // parentheses zero it. The nothrow form reports failure as a null pointer, since no
    // withConnection() is around this allocation to catch an exception.
    uint16_t* regs = new (std::nothrow) uint16_t[static_cast<size_t>(count) + 1]();
    if (regs == nullptr) {
        return FENNICK_NO_MEMORY;
    }
    const int32_t rc = modbus_readHoldingRegisters(id, slave, address, count, regs);
    // The caller's elements are 32 bits wide and the registers unsigned, so 0xFFFF arrives as
    // 65535, not -1.
    for (int32_t i = 0; i < count; ++i) {
        values[i] = regs[i];
    }
    delete[] regs;
    return rc;
}

// Needs no connection: it converts two registers already held as 32-bit integers, the form
// _modbus_readHoldingRegisters() delivers. regs must hold at least two elements.
int32_t _modbus_regsToUInt32(const int32_t* regs, double* value)
{
    if (regs == nullptr || value == nullptr) {
        return FENNICK_READ_ERROR;
    }
    // Only the low 16 bits of each element count, so 65535 and -1 both stand for register 0xFFFF.
    const uint16_t words[2] = {static_cast<uint16_t>(regs[0] & 0xFFFF), static_cast<uint16_t>(regs[1] & 0xFFFF)};
    *value = static_cast<double>(codec::toUInt32(words));
    return FENNICK_OK;
}

// Like _modbus_regsToUInt32(), but regs must hold at least four elements, which are decoded as in
// modbus_readTotalType().
int32_t _modbus_regsToTotalType(const int32_t* regs, double* value)
{
    if (regs == nullptr || value == nullptr) {
        return FENNICK_READ_ERROR;
    }
    uint16_t words[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Narrowed one by one, because unpackTotal() takes 16-bit registers.
        words[i] = static_cast<uint16_t>(regs[i] & 0xFFFF);
    }
    *value = codec::unpackTotal(words);
    return FENNICK_OK;
}

} // extern "C"

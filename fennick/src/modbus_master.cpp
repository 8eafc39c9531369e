/*
 * Turns each coil, register or identification call into a request frame, runs it and decodes the
 * reply. The request is written straight into the transport's buffer; exchange() then passes on
 * the length to send and the length expected back, and checks the reply before a caller decodes
 * it. The buffers belong to the transport and are reused by the next call, so results are copied
 * out before returning.
 */
#include "modbus_master.h"

#include <cstring>

#include "reply_frame.h"

namespace fennick {
namespace {

// The highest offset that reportSlaveId() reads is d[54], hence 55 bytes.
constexpr int kSlaveIdDataBytes = 55;

std::uint8_t highByte(int value)
{
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
std::uint8_t lowByte(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

// strncpy of a text field of the reply: at most width characters, stopping
// at a NUL, the rest of the field NUL.
void copyText(char* field, const std::uint8_t* source, int width)
{
    // A text that fills the whole width gets no terminating NUL from here.
    int i = 0;
    for (; i < width && source[i] != 0; ++i) {
        field[i] = static_cast<char>(source[i]);
    }
    for (; i < width; ++i) {
        field[i] = '\0';
    }
}

// Marks the record as not filled from a meter.
void markSlaveIdInvalid(ModbusSlaveIdInfo* info)
{
    // The option fields and threeBytes are not touched and keep what the caller had in them.
    info->firstByte = 0xFF;
    info->secondByte = 0xFF;
    info->productCode = 0xFF;
    info->deviceVersionMinor = 0;
    info->deviceVersionMajor = 0;
    info->firstDeviceText[0] = '\0';
    info->secondDeviceText[0] = '\0';
}

} // namespace

void ModbusMaster::beginRequest(int slave, std::uint8_t function, int address)
{
    std::uint8_t* request = transport_.request();
    request[0] = lowByte(slave);
    request[1] = function;
    // High byte first: address 300 (0x012C) goes out as 01 2C, and bits above the 16th are
    // dropped.
    request[2] = highByte(address);
    request[3] = lowByte(address);
}

int ModbusMaster::exchange(int requestLength, int expectedLength, int& received)
{
    received = 0;
    const int rc = transport_.transact(requestLength, expectedLength, received);
    if (rc != FENNICK_OK) {
        return rc;
    }
    // Only a reply that echoes what this request asked is its answer.
    const std::uint8_t* reply = transport_.reply();
    if (!answersRequest(transport_.request(), reply, received)) {
        return FENNICK_FRAME_ERROR;
    }
    // The exception code itself becomes the result, 1 to 255, so callers that compare with
    // FENNICK_OK stop before decoding any data.
    if ((reply[1] & kExceptionBit) != 0) {
        // An exception code 0 names no exception.
        return reply[2] != 0 ? reply[2] : FENNICK_FRAME_ERROR;
    }
    return FENNICK_OK;
}

int ModbusMaster::readCoil(int slave, int address, std::uint8_t* value)
{
    beginRequest(slave, kReadCoils, address);
    std::uint8_t* request = transport_.request();
    // One coil is asked for, so the expected reply is 4 bytes: slave, function, byte count and one
    // data byte with the coil in bit 0.
    request[4] = 0x00;
    request[5] = 0x01;
    int received = 0;
    const int rc = exchange(6, 4, received);
    if (rc != FENNICK_OK) {
        return rc;
    }
    *value = transport_.reply()[3] & 0x01;
    return FENNICK_OK;
}

int ModbusMaster::writeCoil(int slave, int address, int value)
{
    beginRequest(slave, kWriteSingleCoil, address);
    std::uint8_t* request = transport_.request();
    // Only the low byte decides: 1 sends FF 00, while 0 and 256 both send 00 00.
    request[4] = lowByte(value) != 0 ? 0xFF : 0x00;
    request[5] = 0x00;
    int received = 0;
    return exchange(6, 6, received);
}

int ModbusMaster::readHoldingRegisters(int slave, int address, int count, std::uint16_t* values)
{
    // A count out of range is refused before the request buffer is touched, so nothing is sent; 0
    // passes.
    if (count < 0 || count > FENNICK_MAX_READ_REGISTERS) {
        return FENNICK_READ_ERROR;
    }
    beginRequest(slave, kReadHoldingRegisters, address);
    std::uint8_t* request = transport_.request();
    request[4] = highByte(count);
    request[5] = lowByte(count);
    int received = 0;
    // Three leading bytes plus two per register: 10 registers make 23.
    const int rc = exchange(6, 2 * count + 3, received);
    if (rc != FENNICK_OK) {
        return rc;
    }
    // Only a reply that answers this read reaches the caller's array.
    const std::uint8_t* reply = transport_.reply();
    for (int i = 0; i < count; ++i) {
        // Registers arrive high byte first: 12 34 becomes 0x1234.
        values[i] = static_cast<std::uint16_t>((reply[3 + 2 * i] << 8) | reply[4 + 2 * i]);
    }
    return FENNICK_OK;
}

int ModbusMaster::writeHoldingRegisters(int slave, int address, int count, const std::uint16_t* values)
{
    if (count < 0 || count > FENNICK_MAX_WRITE_REGISTERS) {
        return FENNICK_WRITE_ERROR;
    }
    beginRequest(slave, kWriteMultipleRegisters, address);
    std::uint8_t* request = transport_.request();
    request[4] = highByte(count);
    request[5] = lowByte(count);
    // The byte count is a single byte on the wire, so it can describe at most 127 registers (254
    // bytes).
    request[6] = lowByte(2 * count);
    for (int i = 0; i < count; ++i) {
        request[7 + 2 * i] = highByte(values[i]);
        request[8 + 2 * i] = lowByte(values[i]);
    }
    int received = 0;
    // The reply is 6 bytes for any count, because it repeats the address and count but not the
    // values.
    return exchange(7 + 2 * count, 6, received);
}

int ModbusMaster::reportSlaveId(int slave, ModbusSlaveIdInfo* info)
{
    // This request has no address, only slave and function, so beginRequest() is not used.
    std::uint8_t* request = transport_.request();
    request[0] = lowByte(slave);
    request[1] = kReportSlaveId;
    int received = 0;
    // The reply is read to the end its byte count gives, however long.
    const int rc = exchange(2, kMaxFrameLength, received);
    // Only a bad frame marks the record; after a time-out or an exception code *info stays as it
    // was.
    if (rc == FENNICK_FRAME_ERROR) {
        markSlaveIdInvalid(info);
    }
    if (rc != FENNICK_OK) {
        return rc;
    }
    const std::uint8_t* reply = transport_.reply();
    // At least 3 + 55 = 58 bytes are needed; a shorter identification is refused before any field
    // is decoded.
    if (received < 3 + kSlaveIdDataBytes) {
        markSlaveIdInvalid(info);
        return FENNICK_FRAME_ERROR;
    }
    // Offsets count from behind the three leading bytes; the texts lie at d[15] to d[26], d[27] to
    // d[38] and d[41] to d[51].
    const std::uint8_t* d = reply + 3;
    info->firstByte = d[0];
    info->secondByte = d[1];
    info->productCode = d[2];
    info->deviceVersionMinor = d[40];
    info->deviceVersionMajor = d[39];
    info->optionModuleCode = d[52];
    info->optionVersionMinor = d[54];
    info->optionVersionMajor = d[53];
    copyText(info->optionModuleText, d + 41, 11);
    info->threeBytes[0] = d[12];
    info->threeBytes[1] = d[13];
    info->threeBytes[2] = d[14];
    copyText(info->firstDeviceText, d + 15, 12);
    copyText(info->secondDeviceText, d + 27, 12);
    return FENNICK_OK;
}

} // namespace fennick

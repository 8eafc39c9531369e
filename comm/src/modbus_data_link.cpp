/*
 * Wraps the Modbus library calls on one connection, turning register numbers into library
 * addresses and passing result codes on, with 0 for success. m_connectionMutex guards changes of
 * the connection id and the interruption mark, so that a transaction can be cut short from another
 * thread. The transfers themselves do not take that mutex, as interrupt would otherwise have to
 * wait for them. The connection must therefore not be closed or replaced during a transfer, and
 * takeOver obtains the lease for such work.
 */
#include "modbus_data_link.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "register_address.h"
#include "result_code_text.h"

namespace comm {

namespace {

// A device text of the identification, up to its width, with every ':'
// replaced by a blank so that it cannot split the identification text.
std::string identificationText(const char* field, std::size_t width)
{
    // A field filled to its full width may have no terminating zero, so the length is bounded by
    // the width.
    std::string text(field, strnlen(field, width));
    std::replace(text.begin(), text.end(), ':', ' ');
    return text;
}

} // namespace

CModbusDataLink::~CModbusDataLink()
{
    close();
}

// May be called again on a closed link. The mutex keeps interrupt from stopping an id that is just
// being closed.
void CModbusDataLink::close()
{
    const std::lock_guard lock(m_connectionMutex);
    if (connectionId_ == -1)
        return;
    modbus_closeConnection(connectionId_);
    connectionId_ = -1;
}

// An interruption that arrived before there was a connection is applied to the new one here. The
// mark stays set until takeInterruption clears it.
void CModbusDataLink::setConnectionId(std::int32_t id)
{
    const std::lock_guard lock(m_connectionMutex);
    connectionId_ = id;
    if (m_bInterrupted && id != -1)
        modbus_stopTransaction(id);
}

// The mark is set even without a connection, so an interruption during opening is not lost.
void CModbusDataLink::interrupt()
{
    const std::lock_guard lock(m_connectionMutex);
    m_bInterrupted = true;
    if (connectionId_ != -1)
        modbus_stopTransaction(connectionId_);
}

// Reads and clears the mark under one lock, so an interruption is reported once.
bool CModbusDataLink::takeInterruption()
{
    const std::lock_guard lock(m_connectionMutex);
    return std::exchange(m_bInterrupted, false);
}

// Waits without a deadline or stop, and throws if the calling thread already holds the lease. The
// mark is cleared before returning, so that the new holder does not take its own interruption for
// one aimed at it.
CLinkLease::Hold CModbusDataLink::takeOver()
{
    // Queued first, then the interruption: the holder whose transaction it
    // cuts short hands the lease over at once instead of finding nobody
    // waiting yet and starting its next attempt.
    CLinkLease::Hold hold = lease().acquireQueuedFirst([this] { interrupt(); });
    // Whoever held the lease has seen the mark before it gave the lease up,
    // or never transacted meanwhile.
    takeInterruption();
    return hold;
}

int CModbusDataLink::reportSlaveId(std::uint8_t deviceAddress, ModbusSlaveIdInfo& info)
{
    return modbus_reportSlaveId(connectionId_, deviceAddress, &info);
}

int CModbusDataLink::writeCoil(std::uint8_t deviceAddress, std::int32_t registerNumber, std::int32_t value)
{
    return modbus_writeCoil(connectionId_, deviceAddress, coilAddress(registerNumber), value);
}

int CModbusDataLink::writeInt32(std::uint8_t deviceAddress, std::int32_t registerNumber, std::int32_t value)
{
    return modbus_writeInt32(connectionId_, deviceAddress, holdingAddress(registerNumber), value);
}

int CModbusDataLink::writeUInt8(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint8_t value)
{
    return modbus_writeUInt8(connectionId_, deviceAddress, holdingAddress(registerNumber), value);
}

int CModbusDataLink::writeUInt16(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint16_t value)
{
    return modbus_writeUInt16(connectionId_, deviceAddress, holdingAddress(registerNumber), value);
}

int CModbusDataLink::writeUInt32(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint32_t value)
{
    return modbus_writeUInt32(connectionId_, deviceAddress, holdingAddress(registerNumber), value);
}

int CModbusDataLink::writeFloat32(std::uint8_t deviceAddress, std::int32_t registerNumber, float value)
{
    return modbus_writeFloat32(connectionId_, deviceAddress, holdingAddress(registerNumber), value);
}

// Takes the bit pattern of a double, not an integer to convert: 0x3FF0000000000000 is sent as 1.0.
int CModbusDataLink::writeFloat64(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint64_t bits)
{
    return modbus_writeFloat64(connectionId_, deviceAddress, holdingAddress(registerNumber),
                               std::bit_cast<double>(bits));
}

int CModbusDataLink::writeString(std::uint8_t deviceAddress, std::int32_t registerNumber, const std::string& text)
{
    return modbus_writeString(connectionId_, deviceAddress, stringAddress(registerNumber), text.c_str());
}

// Takes a bit pattern as writeFloat64 does, so passing the integer 1 would send a tiny fraction,
// not 1.0.
int CModbusDataLink::writeTotalType(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint64_t bits)
{
    return modbus_writeTotalType(connectionId_, deviceAddress, holdingAddress(registerNumber),
                                 std::bit_cast<double>(bits));
}

int CModbusDataLink::writeDate(std::uint8_t deviceAddress, std::int32_t registerNumber, const std::string& text)
{
    return modbus_writeDate(connectionId_, deviceAddress, holdingAddress(registerNumber), text.c_str());
}

// Reads into a local first, so the caller's value stays as it was when the read fails.
int CModbusDataLink::readCoil(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint8_t& value)
{
    std::uint8_t read = 0;
    const int result = modbus_readCoil(connectionId_, deviceAddress, coilAddress(registerNumber), &read);
    if (result == 0)
        value = read;
    return result;
}

// Here, as in the other numeric reads below, the library gets the caller's variable directly, so
// only a result of 0 vouches for its content.
int CModbusDataLink::readInt32(std::uint8_t deviceAddress, std::int32_t registerNumber, std::int32_t& value)
{
    return modbus_readInt32(connectionId_, deviceAddress, holdingAddress(registerNumber), &value);
}

int CModbusDataLink::readUInt8(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint8_t& value)
{
    return modbus_readUInt8(connectionId_, deviceAddress, holdingAddress(registerNumber), &value);
}

int CModbusDataLink::readUInt16(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint16_t& value)
{
    return modbus_readUInt16(connectionId_, deviceAddress, holdingAddress(registerNumber), &value);
}

int CModbusDataLink::readUInt32(std::uint8_t deviceAddress, std::int32_t registerNumber, std::uint32_t& value)
{
    return modbus_readUInt32(connectionId_, deviceAddress, holdingAddress(registerNumber), &value);
}

int CModbusDataLink::readFloat32(std::uint8_t deviceAddress, std::int32_t registerNumber, float& value)
{
    return modbus_readFloat32(connectionId_, deviceAddress, holdingAddress(registerNumber), &value);
}

int CModbusDataLink::readFloat64(std::uint8_t deviceAddress, std::int32_t registerNumber, double& value)
{
    return modbus_readFloat64(connectionId_, deviceAddress, holdingAddress(registerNumber), &value);
}

int CModbusDataLink::readString(std::uint8_t deviceAddress, std::int32_t registerNumber, std::string& text,
                                std::int32_t length)
{
    // The library writes at most length + 1 bytes and refuses lengths above
    // its maximum without writing.
    char buffer[FENNICK_MAX_READ_STRING + 1] = {};
    const int result = modbus_readString(connectionId_, deviceAddress, holdingAddress(registerNumber), buffer, length);
    // The text ends at the first zero byte, and a failed read leaves the caller's text unchanged.
    if (result == 0)
        text.assign(buffer, strnlen(buffer, FENNICK_MAX_READ_STRING));
    return result;
}

int CModbusDataLink::readTotalType(std::uint8_t deviceAddress, std::int32_t registerNumber, double& value)
{
    return modbus_readTotalType(connectionId_, deviceAddress, holdingAddress(registerNumber), &value);
}

int CModbusDataLink::readDate(std::uint8_t deviceAddress, std::int32_t registerNumber, std::string& text)
{
    // The extra byte stays zero if the library fills only the date's size, and the length below is
    // bounded by that size too.
    char buffer[FENNICK_DATE_TEXT_SIZE + 1] = {};
    const int result = modbus_readDate(connectionId_, deviceAddress, holdingAddress(registerNumber), buffer);
    if (result == 0)
        text.assign(buffer, strnlen(buffer, FENNICK_DATE_TEXT_SIZE));
    return result;
}

// Joins twelve fields with ':' in a fixed order, so a reader can split them by position. An empty
// device text still keeps its place between two colons. On failure the caller's text is left
// unchanged.
int CModbusDataLink::getDeviceIdentification(std::uint8_t deviceAddress, std::string& text)
{
    ModbusSlaveIdInfo info;
    // Fields that the library does not fill then read as 0 or as empty text.
    std::memset(&info, 0, sizeof info);
    const int result = reportSlaveId(deviceAddress, info);
    if (result != 0)
        return result;

    // The first byte is the most significant: bytes 1, 2 and 3 give 65536 + 512 + 3 = 66051.
    const unsigned fourthField = info.threeBytes[0] * 65536u + info.threeBytes[1] * 256u + info.threeBytes[2];
    const auto number = [](unsigned value) { return std::to_string(value); };
    text = number(info.firstByte) + ':' + number(info.secondByte) + ':' + number(info.productCode) + ':' +
           number(fourthField) + ':' + identificationText(info.firstDeviceText, 12) + ':' +
           identificationText(info.secondDeviceText, 12) + ':' + number(info.deviceVersionMajor) + ':' +
           number(info.deviceVersionMinor) + ':' + identificationText(info.optionModuleText, 11) + ':' +
           number(info.optionModuleCode) + ':' + number(info.optionVersionMajor) + ':' +
           number(info.optionVersionMinor);
    return 0;
}

std::string CModbusDataLink::getErrorText(int resultCode)
{
    return resultCodeText(resultCode);
}

} // namespace comm

#pragma once

#include <cstdint>

namespace fennick {

// What a Modbus reply must echo of its request, and how long a reply frame
// is, from the bytes that came. Frames here are the slave address and the PDU,
// without a CRC.

// Function codes, and the bit an exception reply sets in its function code.
constexpr std::uint8_t kReadCoils = 0x01;
constexpr std::uint8_t kReadDiscreteInputs = 0x02;
constexpr std::uint8_t kReadHoldingRegisters = 0x03;
constexpr std::uint8_t kReadInputRegisters = 0x04;
constexpr std::uint8_t kWriteSingleCoil = 0x05;
constexpr std::uint8_t kWriteSingleRegister = 0x06;
constexpr std::uint8_t kWriteMultipleCoils = 0x0F;
constexpr std::uint8_t kWriteMultipleRegisters = 0x10;
constexpr std::uint8_t kReportSlaveId = 0x11;
constexpr std::uint8_t kExceptionBit = 0x80;

// The longest frame: the slave address and a PDU of 253 bytes.
constexpr int kMaxFrameLength = 254;

// The length of the reply frame whose first `have` bytes are at frame, as its
// header says: 0 while fewer than three bytes are in or for a function whose
// replies carry no length; kMaxFrameLength + 1 for a byte count that no frame
// can hold.
int replyLengthFromHeader(const std::uint8_t* frame, int have);

// True when reply (length bytes) answers request: the same slave and function
// (or an exception reply of that function), a read's byte count for the
// count asked, a register write's echoed start address and quantity, a coil
// write's echoed address and value, a slave id reply as long as its byte
// count says.
bool answersRequest(const std::uint8_t* request, const std::uint8_t* reply, int length);

// True when a normal reply to `earlier` would also pass as a reply to
// `later`, so that a late reply of the one could be taken for the other's
// value or acknowledgement. (Exception replies of one function always look
// alike; they carry no value.)
bool repliesLookAlike(const std::uint8_t* earlier, const std::uint8_t* later);

} // namespace fennick

/*
 * Measures reply frames and matches them with requests, keeping no state. replyLengthFromHeader
 * finds where a frame ends, and answersRequest then decides whether it fits a request.
 * repliesLookAlike applies the same criteria to two requests, so a change to what answersRequest
 * accepts has to be made there too.
 */
#include "reply_frame.h"

#include <cstring>

namespace fennick {
namespace {

// Slave address, function and exception code. A read or slave id reply has its byte count in the
// third place, so this is also the length in front of its data.
constexpr int kExceptionReplyLength = 3;
constexpr int kWriteReplyLength = 6;

int word(const std::uint8_t* bytes)
{
    return (bytes[0] << 8) | bytes[1];
}

// The byte count a read reply carries for the request's quantity; -1 for a
// function that is no read of a quantity.
int readByteCount(const std::uint8_t* request)
{
    // Bytes 4 and 5 are read before the function is looked at, so request must have six readable
    // bytes whatever it asks.
    const int quantity = word(request + 4);
    switch (request[1]) {
    case kReadCoils:
    case kReadDiscreteInputs:
        // Coils are packed eight to a byte and rounded up: 10 coils take 2 bytes.
        return (quantity + 7) / 8;
    case kReadHoldingRegisters:
    case kReadInputRegisters:
        return 2 * quantity;
    default:
        return -1;
    }
}

bool isWrite(std::uint8_t function)
{
    return function == kWriteSingleCoil || function == kWriteSingleRegister || function == kWriteMultipleCoils ||
           function == kWriteMultipleRegisters;
}

} // namespace

int replyLengthFromHeader(const std::uint8_t* frame, int have)
{
    if (have < kExceptionReplyLength) {
        return 0;
    }
    const std::uint8_t function = frame[1];
    // Tested first, because an exception reply has the same length for each function.
    if ((function & kExceptionBit) != 0) {
        return kExceptionReplyLength;
    }
    if (isWrite(function)) {
        return kWriteReplyLength;
    }
    switch (function) {
    case kReadCoils:
    case kReadDiscreteInputs:
    case kReadHoldingRegisters:
    case kReadInputRegisters:
    case kReportSlaveId: {
        const int length = kExceptionReplyLength + frame[2];
        // A byte count of 251 gives 254, the longest frame; larger counts all give the one value
        // 255.
        return length <= kMaxFrameLength ? length : kMaxFrameLength + 1;
    }
    default:
        return 0;
    }
}

bool answersRequest(const std::uint8_t* request, const std::uint8_t* reply, int length)
{
    if (length < kExceptionReplyLength || reply[0] != request[0]) {
        return false;
    }
    // An exception to function 0x03 comes back as 0x83 and names no address, so it fits any
    // request of that function to that slave.
    if (reply[1] == (request[1] | kExceptionBit)) {
        return length == kExceptionReplyLength;
    }
    if (reply[1] != request[1]) {
        return false;
    }
    if (request[1] == kReportSlaveId) {
        return length == kExceptionReplyLength + reply[2];
    }
    if (isWrite(request[1])) {
        // Address and quantity, or address and value, come back as sent.
        return length == kWriteReplyLength && std::memcmp(reply + 2, request + 2, 4) == 0;
    }
    const int byteCount = readByteCount(request);
    // A read of 2 registers needs a byte count of 4 and a length of 7. The test for -1 turns away
    // functions that readByteCount does not know.
    return byteCount >= 0 && reply[2] == byteCount && length == kExceptionReplyLength + byteCount;
}

bool repliesLookAlike(const std::uint8_t* earlier, const std::uint8_t* later)
{
    if (earlier[0] != later[0] || earlier[1] != later[1]) {
        return false;
    }
    if (later[1] == kReportSlaveId) {
        return true;
    }
    if (isWrite(later[1])) {
        return std::memcmp(earlier + 2, later + 2, 4) == 0;
    }
    // A read reply does not carry the address, so only its size can tell two reads apart. Reads of
    // 9 and of 16 coils both return 2 bytes and look alike.
    return readByteCount(earlier) == readByteCount(later);
}

} // namespace fennick

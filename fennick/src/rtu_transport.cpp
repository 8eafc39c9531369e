#include "rtu_transport.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "crc16.h"

namespace fennick {
namespace {

constexpr int kExceptionFrameLength = 5; // address, function | 0x80, code, CRC

// An exception reply is complete after five bytes; no need to wait for the
// length a normal reply would have.
bool isCompleteExceptionFrame(const std::uint8_t* frame, int length)
{
    return length == kExceptionFrameLength && (frame[1] & 0x80U) != 0 && hasValidCrc16(frame, kExceptionFrameLength);
}

} // namespace

std::unique_ptr<RtuTransport> RtuTransport::open(const ModbusRtuSettings& settings)
{
    std::unique_ptr<RtuTransport> transport(
        new RtuTransport(std::chrono::milliseconds(std::max(settings.TimeOut, 0)),
                         std::chrono::milliseconds(std::max(settings.SilentPeriod, 0))));
    if (!transport->port_.open(SerialPort::pathOfComPort(settings.ComPort), settings)) {
        return nullptr;
    }
    return transport;
}

RtuTransport::RtuTransport(std::chrono::milliseconds timeout, std::chrono::milliseconds silentPeriod)
    : timeout_(timeout), silentPeriod_(silentPeriod)
{
}

int RtuTransport::transact(int requestLength, int expectedLength, int& received)
{
    appendCrc16(request_.data(), static_cast<std::size_t>(requestLength));
    start_ = Clock::now();
    for (;;) {
        int got = 0;
        const int rc = attempt(requestLength + 2, expectedLength + 2, got);
        if (rc == FENNICK_TIMEOUT) {
            received = 0;
            return FENNICK_TIMEOUT;
        }
        // Failed writes and reads, short replies and bad CRCs all mean: try again.
        if (rc == 0 && got >= 3 && hasValidCrc16(reply_.data(), static_cast<std::size_t>(got))) {
            // Beyond the reply's own bytes the frame reads as zeros, CRC included.
            received = got - 2;
            reply_[static_cast<std::size_t>(received)] = 0;
            reply_[static_cast<std::size_t>(received) + 1] = 0;
            return FENNICK_OK;
        }
    }
}

int RtuTransport::attempt(int sendLength, int replyLength, int& received)
{
    const Clock::time_point deadline = start_ + timeout_;
    if (silentPeriod_ >= timeout_) {
        // No moment is left to send in.
        std::this_thread::sleep_until(deadline);
        return FENNICK_TIMEOUT;
    }
    // Only the first attempt of a transaction waits here: later ones start past the silent period.
    std::this_thread::sleep_until(start_ + silentPeriod_);
    if (Clock::now() > deadline) {
        return FENNICK_TIMEOUT;
    }

    // A reply is never mixed with what an earlier one left on the line.
    std::memset(reply_.data(), 0, reply_.size());
    port_.discardBuffers();

    port_.setRts(true);
    const bool written = port_.writeAll(request_.data(), static_cast<std::size_t>(sendLength), deadline);
    if (written) {
        port_.drain();
    }
    port_.setRts(false);
    if (!written) {
        // Pace the retry of a failing port as a read would.
        std::this_thread::sleep_until(
            std::min(deadline, Clock::now() + std::chrono::milliseconds(replyLength) + timeout_ / replyLength));
        return FENNICK_WRITE_ERROR;
    }
    return readReply(replyLength, received);
}

// Reads up to replyLength bytes. The read ends when they are all there, when
// the line stays quiet for the silent period after a byte (a silent period of
// 0 sets no such limit), or when its own time is up: one millisecond per
// byte plus the time-out shared out over the bytes.
int RtuTransport::readReply(int replyLength, int& received)
{
    const Clock::time_point readEnd = Clock::now() + std::chrono::milliseconds(replyLength) + timeout_ / replyLength;
    received = 0;
    while (received < replyLength) {
        Clock::time_point until = readEnd;
        if (received > 0 && silentPeriod_.count() > 0) {
            until = std::min(until, Clock::now() + silentPeriod_);
        }
        const int n = port_.readSome(reply_.data() + received, static_cast<std::size_t>(replyLength - received), until);
        if (n < 0) {
            return FENNICK_READ_ERROR;
        }
        if (n == 0) {
            break;
        }
        received += n;
        if (isCompleteExceptionFrame(reply_.data(), received)) {
            break;
        }
    }
    return FENNICK_OK;
}

} // namespace fennick

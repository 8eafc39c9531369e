#include "rtu_transport.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "crc16.h"

namespace fennick {
namespace {

constexpr int kExceptionFrameLength = 5; // address, function | 0x80, code, CRC
constexpr std::uint8_t kWriteSingleCoil = 0x05;
constexpr int kBitsPerCharacter = 11; // start, eight data, parity or a second stop bit, stop

// An exception reply is complete after five bytes; no need to wait for the
// length a normal reply would have.
bool isCompleteExceptionFrame(const std::uint8_t* frame, int length)
{
    return length == kExceptionFrameLength && (frame[1] & 0x80U) != 0 && hasValidCrc16(frame, kExceptionFrameLength);
}

std::chrono::nanoseconds characterTimeAt(int baudRate)
{
    return std::chrono::nanoseconds(1000000000LL * kBitsPerCharacter / std::max(baudRate, 1));
}

} // namespace

std::unique_ptr<RtuTransport> RtuTransport::open(const ModbusRtuSettings& settings)
{
    std::unique_ptr<RtuTransport> transport(new RtuTransport(settings));
    if (!transport->port_.open(SerialPort::pathOfComPort(settings.ComPort), settings)) {
        return nullptr;
    }
    return transport;
}

RtuTransport::RtuTransport(const ModbusRtuSettings& settings)
    : timeout_(std::max(settings.TimeOut, 0)), silentPeriod_(std::max(settings.SilentPeriod, 0)),
      characterTime_(characterTimeAt(settings.BaudRate))
{
}

int RtuTransport::transact(int requestLength, int expectedLength, int& received)
{
    appendCrc16(request_.data(), static_cast<std::size_t>(requestLength));
    start_ = Clock::now();
    const Clock::time_point deadline = start_ + timeout_;
    const int sendLength = requestLength + 2;
    const int replyLength = expectedLength + 2;
    received = 0;
    if (silentPeriod_ < timeout_) {
        std::this_thread::sleep_until(start_ + silentPeriod_);
        if (lastTimedOut_) {
            // The reply the last transaction gave up on may still be coming:
            // let it pass before this request goes out.
            waitForQuietLine(kReplyGap, deadline);
        }
        // The meter needs 3.5 characters of quiet to see the end of a frame;
        // a resend waits for them and for the silent period.
        const Clock::duration quietBeforeResend = std::max<Clock::duration>(
            characterTime_ * 7 / 2, std::chrono::duration_cast<Clock::duration>(silentPeriod_));
        while (Clock::now() <= deadline) {
            std::memset(reply_.data(), 0, reply_.size());
            if (!sendRequest(sendLength, deadline)) {
                // Pace the retries of a failing port.
                std::this_thread::sleep_until(std::min(deadline, Clock::now() + kReplyGap));
                continue;
            }
            const int got = receiveFrame(sendLength, replyLength, deadline);
            if (got == 0) {
                break; // nothing came before the deadline: sending again would only talk over a slow meter
            }
            if (got >= 3 && hasValidCrc16(reply_.data(), static_cast<std::size_t>(got))) {
                // Beyond the reply's own bytes the frame reads as zeros, CRC included.
                received = got - 2;
                reply_[static_cast<std::size_t>(received)] = 0;
                reply_[static_cast<std::size_t>(received) + 1] = 0;
                lastTimedOut_ = false;
                return FENNICK_OK;
            }
            // A short or spoilt reply: ask again once the meter has finished talking.
            if (!waitForQuietLine(quietBeforeResend, deadline)) {
                break;
            }
        }
    }
    // No moment is left to send in, or no good reply came.
    std::this_thread::sleep_until(deadline);
    std::memset(reply_.data(), 0, reply_.size());
    lastTimedOut_ = true;
    return FENNICK_TIMEOUT;
}

bool RtuTransport::sendRequest(int sendLength, Clock::time_point deadline)
{
    // Whatever came before this request is no part of its reply.
    port_.discardBuffers();
    port_.setRts(true);
    const bool written = port_.writeAll(request_.data(), static_cast<std::size_t>(sendLength), deadline);
    if (written) {
        port_.drain();
    }
    port_.setRts(false);
    return written;
}

int RtuTransport::receiveFrame(int sendLength, int replyLength, Clock::time_point deadline)
{
    std::uint8_t* frame = reply_.data();
    int have = 0;
    // The first bytes may be the adapter's echo of the request, as long as
    // they equal it.
    bool echoPossible = true;
    Clock::time_point lastByteAt{};
    for (;;) {
        if (!echoPossible && (have >= replyLength || isCompleteExceptionFrame(frame, have))) {
            return std::min(have, replyLength); // what came behind an echoed reply is not part of it
        }
        const int target = echoPossible ? std::max(sendLength, replyLength) : replyLength;
        const Clock::time_point until = have == 0 ? deadline : std::min(deadline, lastByteAt + kReplyGap);
        const int n = port_.readSome(frame + have, static_cast<std::size_t>(target - have), until);
        if (n <= 0) {
            return have; // quiet for the reply gap, the deadline, or a failing line
        }
        lastByteAt = Clock::now();
        have += n;
        if (!echoPossible) {
            continue;
        }
        if (std::memcmp(frame, request_.data(), static_cast<std::size_t>(std::min(have, sendLength))) != 0) {
            echoPossible = false;
            continue;
        }
        if (have < sendLength) {
            continue;
        }
        // A whole copy of the request. Bytes already waiting behind it mean
        // that something follows the copy.
        echoPossible = false;
        const int behind = port_.readAvailable(frame + have, reply_.size() - static_cast<std::size_t>(have));
        const bool moreFollowed = behind > 0 && frame[sendLength] == request_[0];
        if (behind > 0) {
            have += behind;
            lastByteAt = Clock::now();
        }
        if (!isEcho(sendLength, replyLength, moreFollowed)) {
            return std::min(have, replyLength);
        }
        have -= sendLength;
        std::memmove(frame, frame + sendLength, static_cast<std::size_t>(have));
        std::memset(frame + have, 0, reply_.size() - static_cast<std::size_t>(have));
    }
}

bool RtuTransport::isEcho(int sendLength, int replyLength, bool moreFollowed)
{
    const bool replyMayRepeatRequest = request_[1] == kWriteSingleCoil && replyLength == sendLength;
    if (!replyMayRepeatRequest || moreFollowed) {
        // No reply of this request has its bytes, or a reply came behind the copy.
        lineEchoes_ = true; // learnt for the write coil replies to come
        return true;
    }
    // A write coil reply repeats the request. Timing cannot tell it from an
    // echo (adapters on USB deliver both late, and some slaves answer at
    // once), so only a line seen to echo before has its copy dropped.
    return lineEchoes_;
}

bool RtuTransport::waitForQuietLine(Clock::duration quiet, Clock::time_point deadline)
{
    std::array<std::uint8_t, kReplySize> scratch{};
    for (;;) {
        const Clock::time_point until = std::min(deadline, Clock::now() + quiet);
        const int n = port_.readSome(scratch.data(), scratch.size(), until);
        if (n == 0) {
            return until < deadline;
        }
        if (n < 0) {
            return false;
        }
    }
}

} // namespace fennick

#include "rtu_transport.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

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

// The ports whose last connection ended suspect: a late reply does not care
// that the connection it was meant for was closed and a new one opened.
class SuspectPorts {
public:
    static SuspectPorts& instance()
    {
        static SuspectPorts ports;
        return ports;
    }
    bool contains(const std::string& path)
    {
        const std::lock_guard lock(mutex_);
        return paths_.count(path) != 0;
    }
    void set(const std::string& path, bool suspect)
    {
        const std::lock_guard lock(mutex_);
        if (suspect) {
            paths_.insert(path);
        } else {
            paths_.erase(path);
        }
    }

private:
    std::mutex mutex_;
    std::set<std::string> paths_;
};

std::unique_ptr<RtuTransport> RtuTransport::open(const ModbusRtuSettings& settings)
{
    std::string path = SerialPort::pathOfComPort(settings.ComPort);
    std::unique_ptr<RtuTransport> transport(new RtuTransport(settings, path));
    if (!transport->port_.open(path, settings)) {
        return nullptr;
    }
    transport->port_.setWakeFd(transport->stop_.fd());
    transport->suspect_ = SuspectPorts::instance().contains(path);
    return transport;
}

RtuTransport::RtuTransport(const ModbusRtuSettings& settings, std::string path)
    : path_(std::move(path)), timeout_(std::max(settings.TimeOut, 0)),
      silentPeriod_(std::max(settings.SilentPeriod, 0)), characterTime_(characterTimeAt(settings.BaudRate))
{
}

RtuTransport::~RtuTransport()
{
    if (port_.isOpen()) {
        SuspectPorts::instance().set(path_, suspect_);
    }
}

int RtuTransport::transact(int requestLength, int expectedLength, int& received)
{
    received = 0;
    std::memset(reply_.data(), 0, reply_.size());
    if (stop_.isRaised()) {
        stop_.clear();
        return FENNICK_TIMEOUT; // nothing went out: the line is as it was
    }
    appendCrc16(request_.data(), static_cast<std::size_t>(requestLength));
    start_ = Clock::now();
    bool sent = false;
    const int got = exchange(requestLength + 2, expectedLength + 2, sent);
    if (stop_.isRaised()) {
        stop_.clear();
        std::memset(reply_.data(), 0, reply_.size());
        suspect_ = suspect_ || sent;
        return FENNICK_TIMEOUT;
    }
    if (got > 0) {
        // Beyond the reply's own bytes the frame reads as zeros, CRC included.
        received = got - 2;
        reply_[static_cast<std::size_t>(received)] = 0;
        reply_[static_cast<std::size_t>(received) + 1] = 0;
        suspect_ = false;
        return FENNICK_OK;
    }
    std::memset(reply_.data(), 0, reply_.size());
    suspect_ = suspect_ || sent; // a request that went out may still be answered
    // A time-out is reported at the deadline, not before it.
    if (stop_.sleepUntil(start_ + timeout_)) {
        stop_.clear();
    }
    return FENNICK_TIMEOUT;
}

int RtuTransport::exchange(int sendLength, int replyLength, bool& sent)
{
    const Clock::time_point deadline = start_ + timeout_;
    if (silentPeriod_ >= timeout_ || stop_.sleepUntil(start_ + silentPeriod_)) {
        return 0; // no moment is left to send in, or stopped
    }
    if (suspect_) {
        // The reply an earlier transaction gave up on may be coming just now:
        // let it pass before this request goes out.
        waitForQuietLine(kReplyGap, deadline);
    }
    // The meter needs 3.5 characters of quiet to see the end of a frame, and
    // a meter with a bad transceiver must not be flooded: a resend waits for
    // the reply gap, the 3.5 characters and the silent period.
    const Clock::duration quietBeforeResend = std::max<Clock::duration>(
        {kReplyGap, characterTime_ * 7 / 2, std::chrono::duration_cast<Clock::duration>(silentPeriod_)});
    while (!stop_.isRaised() && Clock::now() <= deadline) {
        std::memset(reply_.data(), 0, reply_.size());
        if (!sendRequest(sendLength, deadline)) {
            // Pace the retries of a failing port.
            stop_.sleepUntil(std::min(deadline, Clock::now() + kReplyGap));
            continue;
        }
        sent = true;
        const int got = receiveFrame(sendLength, replyLength, deadline, true);
        if (got == 0 || stop_.isRaised()) {
            return 0; // nothing came before the deadline: sending again would only talk over a slow meter
        }
        if (isGoodFrame(got)) {
            return suspect_ ? takeLatestFrame(got, replyLength) : got;
        }
        // A short or spoilt reply: ask again once the meter has finished talking.
        if (!waitForQuietLine(quietBeforeResend, deadline)) {
            return 0;
        }
    }
    return 0;
}

int RtuTransport::takeLatestFrame(int got, int replyLength)
{
    std::array<std::uint8_t, kReplySize> latest{};
    std::memcpy(latest.data(), reply_.data(), static_cast<std::size_t>(got));
    int latestLength = got;
    const Clock::time_point limit = start_ + timeout_ * kSuspectListeningTimeOuts;
    // A meter owes its next reply within a time-out; the reply gap allows for
    // an adapter that hands bytes over late.
    const Clock::duration quiet = timeout_ + kReplyGap;
    Clock::time_point lastActivity = Clock::now();
    for (;;) {
        const Clock::time_point quietUntil = std::min(limit, lastActivity + quiet);
        std::memset(reply_.data(), 0, reply_.size());
        const int more = receiveFrame(0, replyLength, quietUntil, false);
        if (stop_.isRaised()) {
            return 0;
        }
        if (more == 0) {
            // Quiet until quietUntil: a whole time-out after the last frame,
            // or only up to the limit, which proves nothing.
            if (quietUntil < lastActivity + quiet) {
                return 0;
            }
            break;
        }
        // A later frame: what came before it was an earlier request's reply.
        // Bytes that make no good frame may be this request's spoilt reply,
        // so they drop the earlier frame too, unless they are too few for any
        // reply (a stray byte behind a frame, as some adapters add).
        if (isGoodFrame(more) || more >= kExceptionFrameLength) {
            latestLength = isGoodFrame(more) ? more : 0;
            std::memcpy(latest.data(), reply_.data(), static_cast<std::size_t>(latestLength));
        }
        lastActivity = Clock::now();
    }
    std::memset(reply_.data(), 0, reply_.size());
    if (latestLength == 0) {
        return 0;
    }
    std::memcpy(reply_.data(), latest.data(), static_cast<std::size_t>(latestLength));
    return latestLength;
}

bool RtuTransport::isGoodFrame(int length) const
{
    return length >= 3 && hasValidCrc16(reply_.data(), static_cast<std::size_t>(length));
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

int RtuTransport::receiveFrame(int sendLength, int replyLength, Clock::time_point deadline, bool echoPossible)
{
    std::uint8_t* frame = reply_.data();
    int have = 0;
    // Right after the send, the first bytes may be the adapter's echo of the
    // request, as long as they equal it.
    Clock::time_point lastByteAt{};
    for (;;) {
        if (!echoPossible && (have >= replyLength || isCompleteExceptionFrame(frame, have))) {
            return std::min(have, replyLength); // what came behind an echoed reply is not part of it
        }
        // Bytes beyond the reply's length are read only while they may still
        // be an echo: behind a reply may come the next frame of a busy meter.
        const int target = echoPossible && have >= replyLength ? std::max(sendLength, replyLength) : replyLength;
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

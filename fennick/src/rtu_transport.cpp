#include "rtu_transport.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <cstring>
#include <mutex>
#include <utility>

#include "crc16.h"
#include "reply_frame.h"
#include "timer_slack.h"

namespace fennick {
namespace {

constexpr int kHeaderLength = 3; // address, function, byte count or exception code
constexpr int kCrcLength = 2;

// One character on the line: start bit, eight data bits, the parity bit
// unless there is none, and one or two stop bits.
std::chrono::nanoseconds characterTimeOf(const ModbusRtuSettings& settings)
{
    const int bits = 1 + 8 + (settings.Parity != 0 ? 1 : 0) + (settings.StopBits == 2 ? 2 : 1);
    return std::chrono::nanoseconds(1000000000LL * bits / std::max(settings.BaudRate, 1));
}

} // namespace

struct RtuTransport::LineBooks {
    std::mutex mutex;
    ReplyBooks books;

    // The books of a port's device, made at its first open and kept for the
    // life of the library: closing a connection allocates nothing. A device
    // node made anew under the same path (a pseudo-terminal's name taken
    // again, an adapter plugged in again) is another line, with books of
    // its own.
    static std::shared_ptr<LineBooks> of(const std::string& path)
    {
        static std::mutex registryMutex;
        static std::map<std::string, std::shared_ptr<LineBooks>> registry;
        std::string key = path;
        struct stat node {};
        if (::stat(path.c_str(), &node) == 0) {
            key += ':' + std::to_string(node.st_rdev) + ':' + std::to_string(node.st_ctim.tv_sec) + '.' +
                   std::to_string(node.st_ctim.tv_nsec);
        }
        const std::lock_guard lock(registryMutex);
        std::shared_ptr<LineBooks>& books = registry[key];
        if (!books) {
            books = std::make_shared<LineBooks>();
        }
        return books;
    }
};

namespace {

// Every request of the library has a number of its own, whatever its connection.
ReplyBooks::Sender nextSender()
{
    static std::atomic<ReplyBooks::Sender> last{ReplyBooks::kNobody};
    return ++last;
}

} // namespace

std::unique_ptr<RtuTransport> RtuTransport::open(const ModbusRtuSettings& settings)
{
    const std::string path = SerialPort::pathOfComPort(settings.ComPort);
    std::unique_ptr<RtuTransport> transport(new RtuTransport(settings, LineBooks::of(path)));
    if (!transport->port_.open(path, settings)) {
        return nullptr;
    }
    transport->port_.setWakeFd(transport->stop_.fd());
    transport->listeningSince_ = Clock::now();
    return transport;
}

RtuTransport::RtuTransport(const ModbusRtuSettings& settings, std::shared_ptr<LineBooks> books)
    : books_(std::move(books)), timeout_(std::max(settings.TimeOut, 0)),
      silentPeriod_(std::max(settings.SilentPeriod, 0)), characterTime_(characterTimeOf(settings))
{
}

int RtuTransport::transact(int requestLength, int expectedLength, int& received)
{
    received = 0;
    std::memset(reply_.data(), 0, reply_.size());
    if (stop_.endsTransactionStarting()) {
        return FENNICK_TIMEOUT; // nothing went out: the line is as it was
    }
    makeTimedWaitsPrecise();
    appendCrc16(request_.data(), static_cast<std::size_t>(requestLength));
    sender_ = nextSender();
    start_ = Clock::now();
    if (!waitForTurnToSend()) {
        return endWithoutReply();
    }
    if (heldRequestHasLookAlike(sender_, request_)) {
        const int asked = settleEarlierLookAlikes();
        if (asked == FENNICK_FRAME_ERROR) {
            return asked; // the meter answers with frames that match nothing asked
        }
        if (asked != FENNICK_OK || !waitForTurnToSend()) {
            return endWithoutReply();
        }
    }
    const Outcome outcome = exchange(requestLength + kCrcLength, expectedLength + kCrcLength);
    if (stop_.isRaised()) {
        return endWithoutReply();
    }
    if (outcome.length > 0) {
        received = outcome.length - kCrcLength;
        // What came behind the reply is read as frames before the next send.
        hear(reply_.data() + outcome.length, lineBytes_ - outcome.length);
        // Beyond the reply's own bytes the frame reads as zeros: its CRC and
        // whatever came behind it.
        std::fill(reply_.begin() + received, reply_.end(), std::uint8_t{0});
        return FENNICK_OK;
    }
    std::memset(reply_.data(), 0, reply_.size());
    if (outcome.oversized) {
        return FENNICK_FRAME_ERROR; // the meter answered, with more than a frame holds
    }
    return endWithoutReply();
}

int RtuTransport::endWithoutReply()
{
    std::memset(reply_.data(), 0, reply_.size());
    // A time-out is reported at the deadline, not before it; a stop at once.
    if (stop_.isRaised() || stop_.sleepUntil(start_ + timeout_)) {
        stop_.clear();
    }
    return FENNICK_TIMEOUT;
}

int RtuTransport::settleEarlierLookAlikes()
{
    const std::uint8_t unit = request_[0];
    std::uint8_t function = 0;
    {
        const std::lock_guard lock(books_->mutex);
        function = books_->books.probeFunction(unit, Clock::now());
    }
    if (function == 0) {
        // Nothing is left to ask with: the request goes out, and the books
        // still keep a reply of an earlier entry from it.
        return FENNICK_OK;
    }
    heldRequest_ = request_;
    heldSender_ = sender_;
    // One register or coil at the request's own address, or the slave id.
    int probeLength = 2;
    int expectedLength = kMaxFrameLength;
    if (function != kReportSlaveId) {
        request_[4] = 0;
        request_[5] = 1;
        probeLength = 6;
        expectedLength = function == kReadCoils ? 4 : 5;
    }
    request_[1] = function;
    appendCrc16(request_.data(), static_cast<std::size_t>(probeLength));
    sender_ = nextSender();
    probing_ = true;
    start_ = Clock::now(); // the probe has a time-out of its own
    const Outcome outcome = exchange(probeLength + kCrcLength, expectedLength + kCrcLength);
    probing_ = false;
    request_ = heldRequest_;
    sender_ = heldSender_;
    std::memset(reply_.data(), 0, reply_.size());
    lineBytes_ = 0;
    if (stop_.isRaised()) {
        return FENNICK_TIMEOUT;
    }
    if (heldRequestHasLookAlike(heldSender_, heldRequest_)) {
        // A frame that answers nothing asked (another unit's address, a
        // byte count no frame holds) is the meter's bad answer; silence is
        // a time-out.
        return (outcome.length > 0 && !outcome.ownReply) || outcome.oversized ? FENNICK_FRAME_ERROR : FENNICK_TIMEOUT;
    }
    start_ = Clock::now(); // the request's own time-out starts when it may go out
    return FENNICK_OK;
}

bool RtuTransport::waitForTurnToSend()
{
    const Clock::time_point deadline = start_ + timeout_;
    if (silentPeriod_ >= timeout_) {
        return false; // no moment is left to send in
    }
    if (unitHasOpenEntries() || copyTakenAsReply_) {
        // A late reply may be on the line just now (or the meter's own reply
        // behind the copy taken for it, which was the line's echo): let it
        // pass, and be read, before this request goes out, rather than talk
        // over it.
        waitForQuietLine(kReplyGap, deadline);
    }
    // The line did not go quiet in time, or stopped: false.
    return waitForSilentPeriod(deadline);
}

RtuTransport::Outcome RtuTransport::exchange(int sendLength, int replyLength)
{
    Outcome outcome;
    const Clock::time_point deadline = start_ + timeout_;
    // The meter needs 3.5 characters of quiet to see the end of a frame (and
    // the silent period) before it is asked again. A meter that keeps
    // sending spoilt replies is asked at growing pauses, so that one with a
    // bad transceiver is never flooded.
    const Clock::duration endOfFrame =
        std::max<Clock::duration>(characterTime_ * 7 / 2, std::chrono::duration_cast<Clock::duration>(silentPeriod_));
    int resends = 0;
    Clock::duration resendPause{0};
    while (!stop_.isRaised() && Clock::now() <= deadline) {
        std::memset(reply_.data(), 0, reply_.size());
        lineBytes_ = 0;
        copyTakenAsReply_ = false;
        if (!sendRequest(sendLength, deadline)) {
            if (stop_.isRaised()) {
                return outcome;
            }
            // Pace the retries of a failing port.
            stop_.sleepUntil(std::min(deadline, Clock::now() + kReplyGap));
            if (!waitForSilentPeriod(deadline)) {
                return outcome;
            }
            continue;
        }
        outcome.sent = true;
        bool echoPossible = true;
        for (;;) {
            int length = 0;
            const Heard heard = hearFrame(sendLength, replyLength, deadline, echoPossible, length);
            echoPossible = false;
            switch (heard) {
            case Heard::Nothing:
                return outcome; // sending again would only talk over a slow meter
            case Heard::Oversized:
                outcome.oversized = true;
                return outcome;
            case Heard::OwnReply:
            case Heard::Unclaimed:
                outcome.length = length;
                outcome.ownReply = heard == Heard::OwnReply;
                return outcome;
            case Heard::AnotherEntrys:
                // This request's own reply may follow. (A probe waits for
                // its own too, even when the entry it asks past was just
                // answered: the meter owes that reply before the next one.)
                keepBytesBehindFrame(length);
                continue;
            case Heard::Spoilt:
                break;
            }
            break;
        }
        // A short or spoilt reply answers nothing: ask again once the meter
        // has finished talking.
        if (!waitForQuietLine(std::max(endOfFrame, resendPause), deadline)) {
            return outcome;
        }
        if (++resends >= kQuickResends) {
            resendPause = resendPause == Clock::duration{0} ? Clock::duration{kFirstResendPause} : resendPause * 2;
        }
    }
    return outcome;
}

RtuTransport::Heard RtuTransport::hearFrame(int sendLength, int replyLength, Clock::time_point deadline,
                                            bool echoPossible, int& length)
{
    length = receiveFrame(sendLength, replyLength, deadline, echoPossible);
    if (length == 0 || stop_.isRaised()) {
        return Heard::Nothing;
    }
    if (length == kOversized) {
        return Heard::Oversized;
    }
    if (!isGoodFrame(length)) {
        return Heard::Spoilt;
    }
    const ReplyBooks::Sender sender = assign(reply_.data(), length - kCrcLength, lastActivity_);
    if (sender == sender_) {
        return Heard::OwnReply;
    }
    if (sender == ReplyBooks::kNobody) {
        // This request's bad answer, or a reply later than its window: it
        // settles nothing, as an entry whose reply is still to come must
        // not lose it.
        return Heard::Unclaimed;
    }
    return Heard::AnotherEntrys;
}

void RtuTransport::noteSent(int requestLength)
{
    const std::lock_guard lock(books_->mutex);
    books_->books.sent(sender_, request_.data(), requestLength, lastActivity_, timeout_);
}

ReplyBooks::Sender RtuTransport::assign(const std::uint8_t* frame, int length, Clock::time_point at)
{
    const std::lock_guard lock(books_->mutex);
    return books_->books.take(frame, length, at);
}

bool RtuTransport::heldRequestHasLookAlike(ReplyBooks::Sender sender,
                                           const std::array<std::uint8_t, kRequestSize>& request) const
{
    const std::lock_guard lock(books_->mutex);
    return books_->books.hasLookAlike(sender, request.data(), Clock::now());
}

bool RtuTransport::unitHasOpenEntries() const
{
    const std::lock_guard lock(books_->mutex);
    return books_->books.hasOpen(request_[0], Clock::now());
}

void RtuTransport::hear(const std::uint8_t* data, int n)
{
    if (n <= 0) {
        return;
    }
    if (heardLength_ + n > static_cast<int>(heard_.size())) {
        heardLength_ = 0; // more than a frame without a quiet moment: no frame of use
        n = std::min(n, static_cast<int>(heard_.size()));
    }
    std::memcpy(heard_.data() + heardLength_, data, static_cast<std::size_t>(n));
    heardLength_ += n;
}

void RtuTransport::settleHeardFrames()
{
    int at = 0;
    while (heardLength_ - at >= kHeaderLength) {
        const std::uint8_t* frame = heard_.data() + at;
        const int length = replyLengthFromHeader(frame, heardLength_ - at);
        if (length <= 0 || length > kMaxFrameLength || at + length + kCrcLength > heardLength_ ||
            !hasValidCrc16(frame, static_cast<std::size_t>(length + kCrcLength))) {
            break; // spoilt bytes answer nothing
        }
        assign(frame, length, lastActivity_);
        at += length + kCrcLength;
    }
    heardLength_ = 0;
}

bool RtuTransport::isGoodFrame(int length) const
{
    return length >= 3 && hasValidCrc16(reply_.data(), static_cast<std::size_t>(length));
}

bool RtuTransport::waitForSilentPeriod(Clock::time_point deadline)
{
    std::array<std::uint8_t, kReplySize> scratch{};
    for (;;) {
        const Clock::time_point quietUntil = std::max(lastActivity_, listeningSince_) + silentPeriod_;
        if (quietUntil > deadline || Clock::now() > deadline) {
            return false;
        }
        // The line is looked at even when the quiet has passed already:
        // bytes that came while nobody read it may have come just now, and
        // the quiet starts again after them.
        const int n = readLine(scratch.data(), scratch.size(), quietUntil);
        if (n < 0 || stop_.isRaised()) {
            return false;
        }
        if (n == 0) {
            settleHeardFrames();
            return true; // quiet, and nothing waits on the line
        }
        hear(scratch.data(), n);
    }
}

bool RtuTransport::sendRequest(int sendLength, Clock::time_point deadline)
{
    port_.setRts(true);
    const bool written = port_.writeAll(request_.data(), static_cast<std::size_t>(sendLength), deadline);
    bool drained = false;
    if (written) {
        drained = port_.drain(deadline, characterTime_);
        lastActivity_ = Clock::now(); // our last byte is on the line
        // Even a request cut short by a stop may have reached the meter.
        noteSent(sendLength - kCrcLength);
    } else {
        // What did go out is no request; the rest must not follow the next one.
        port_.discardBuffers();
    }
    port_.setRts(false);
    return written && drained;
}

int RtuTransport::frameLength(int have, int replyLength) const
{
    if (have < kHeaderLength) {
        return 0;
    }
    const int length = replyLengthFromHeader(reply_.data(), have);
    if (length > kMaxFrameLength) {
        return kOversized;
    }
    return length > 0 ? length + kCrcLength : replyLength;
}

int RtuTransport::receiveFrame(int sendLength, int replyLength, Clock::time_point deadline, bool echoPossible)
{
    std::uint8_t* frame = reply_.data();
    int& have = lineBytes_;
    // Right after the send, the first bytes may be the adapter's echo of the
    // request, as long as they equal it.
    for (;;) {
        const int length = frameLength(have, replyLength);
        if (length == kOversized && !echoPossible) {
            waitForQuietLine(kReplyGap, deadline);
            return kOversized;
        }
        if (!echoPossible && length > 0 && have >= length) {
            return length;
        }
        // The header first, then the frame it announces, and while they may
        // still be an echo, as many bytes as the request has.
        int target = length > 0 && length != kOversized ? length : kHeaderLength;
        if (echoPossible && have >= kHeaderLength) {
            target = std::max(target, sendLength);
        }
        target = std::min(target, kReplySize);
        if (have >= target) {
            return have;
        }
        const Clock::time_point until = have == 0 ? deadline : std::min(deadline, lastActivity_ + kReplyGap);
        int n = 0;
        if (have > 0 && sleepWhileBytesAreDue(bytesDue(length, target, replyLength) - have, until)) {
            // What came during the sleep is taken even when the sleep ran
            // to the end of the reply gap.
            n = takeAvailable(frame + have, reply_.size() - static_cast<std::size_t>(have));
        }
        if (n == 0) {
            n = readLine(frame + have, reply_.size() - static_cast<std::size_t>(have), until);
        }
        if (n <= 0) {
            return have; // quiet for the reply gap, the deadline, or a failing line
        }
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
        if (behind > 0) {
            have += behind;
            lastActivity_ = Clock::now();
        }
        const bool moreFollowed = have > sendLength && frame[sendLength] == request_[0];
        if (!isEcho(sendLength, replyLength, moreFollowed)) {
            copyTakenAsReply_ = true;
            return std::min(have, std::max(frameLength(have, replyLength), kHeaderLength));
        }
        have -= sendLength;
        std::memmove(frame, frame + sendLength, static_cast<std::size_t>(have));
        std::memset(frame + have, 0, reply_.size() - static_cast<std::size_t>(have));
    }
}

void RtuTransport::keepBytesBehindFrame(int length)
{
    const int behind = lineBytes_ - length;
    std::memmove(reply_.data(), reply_.data() + length, static_cast<std::size_t>(behind));
    std::memset(reply_.data() + behind, 0, reply_.size() - static_cast<std::size_t>(behind));
    lineBytes_ = behind;
}

int RtuTransport::bytesDue(int length, int target, int replyLength)
{
    if (length > 0) {
        return target;
    }
    // Until its header is in, the reply due is the one expected; a reply that
    // only its header measures (the longest frame was asked for) is due up to
    // its header.
    const bool measuredByHeader = replyLength >= kMaxFrameLength + kCrcLength;
    return std::max(target, measuredByHeader ? kHeaderLength : std::min(replyLength, kReplySize));
}

int RtuTransport::takeAvailable(std::uint8_t* data, std::size_t max)
{
    const int n = port_.readAvailable(data, max);
    if (n > 0) {
        lastActivity_ = Clock::now();
    }
    return std::max(n, 0);
}

bool RtuTransport::sleepWhileBytesAreDue(int count, Clock::time_point until)
{
    // The last byte is waited for, not slept for: that wait ends the moment
    // it comes, so the reply is taken without a timer's delay.
    if (count <= 1) {
        return false;
    }
    stop_.sleepUntil(std::min(until, lastActivity_ + characterTime_ * (count - 1)));
    return true;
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
        const int n = readLine(scratch.data(), scratch.size(), until);
        if (n == 0) {
            settleHeardFrames();
            return until < deadline;
        }
        if (n < 0) {
            heardLength_ = 0;
            return false;
        }
        hear(scratch.data(), n);
    }
}

int RtuTransport::readLine(std::uint8_t* data, std::size_t max, Clock::time_point deadline)
{
    const int n = port_.readSome(data, max, deadline);
    if (n > 0) {
        lastActivity_ = Clock::now();
    }
    return n;
}

} // namespace fennick

#include "rtu_transport.h"

#include <algorithm>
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
// A unit's books keep this many unanswered requests; older ones drop off.
constexpr std::size_t kMostUnanswered = 16;

// One character on the line: start bit, eight data bits, the parity bit
// unless there is none, and one or two stop bits.
std::chrono::nanoseconds characterTimeOf(const ModbusRtuSettings& settings)
{
    const int bits = 1 + 8 + (settings.Parity != 0 ? 1 : 0) + (settings.StopBits == 2 ? 2 : 1);
    return std::chrono::nanoseconds(1000000000LL * bits / std::max(settings.BaudRate, 1));
}

} // namespace

// The books of every port whose last connection closed: a late reply does
// not care that the connection it was meant for was closed and a new one
// opened.
class LineBooks {
public:
    static LineBooks& instance()
    {
        static LineBooks books;
        return books;
    }
    RtuTransport::LineState take(const std::string& path)
    {
        const std::lock_guard lock(mutex_);
        const auto it = lines_.find(path);
        if (it == lines_.end()) {
            return {};
        }
        RtuTransport::LineState state = std::move(it->second);
        lines_.erase(it);
        return state;
    }
    void keep(const std::string& path, RtuTransport::LineState state)
    {
        const std::lock_guard lock(mutex_);
        lines_[path] = std::move(state);
    }

private:
    std::mutex mutex_;
    std::map<std::string, RtuTransport::LineState> lines_;
};

std::unique_ptr<RtuTransport> RtuTransport::open(const ModbusRtuSettings& settings)
{
    std::string path = SerialPort::pathOfComPort(settings.ComPort);
    std::unique_ptr<RtuTransport> transport(new RtuTransport(settings, path));
    if (!transport->port_.open(path, settings)) {
        return nullptr;
    }
    transport->port_.setWakeFd(transport->stop_.fd());
    transport->listeningSince_ = Clock::now();
    transport->line_ = LineBooks::instance().take(path);
    if (Clock::now() - transport->line_.lastActivity >= transport->line_.booksTimeout * kQuietTimeOutsForLateReplies) {
        // A closed port keeps nothing that arrives: the late replies of the
        // books came and went while nobody listened.
        transport->line_.unanswered.clear();
        transport->line_.settledByAsking.clear();
    }
    return transport;
}

RtuTransport::RtuTransport(const ModbusRtuSettings& settings, std::string path)
    : path_(std::move(path)), timeout_(std::max(settings.TimeOut, 0)),
      silentPeriod_(std::max(settings.SilentPeriod, 0)), characterTime_(characterTimeOf(settings))
{
}

RtuTransport::~RtuTransport()
{
    if (port_.isOpen() && !line_.unanswered.empty()) {
        LineBooks::instance().keep(path_, std::move(line_));
    }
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
    const std::uint8_t unit = request_[0];
    if (mustLetLateRepliesPass(requestLength) && line_.settledByAsking.count(unit) == 0 && !letLateRepliesPass()) {
        if (stop_.isRaised()) {
            stop_.clear();
        }
        return FENNICK_TIMEOUT; // nothing went out
    }
    const bool unitWasSuspect = hasUnanswered(unit);
    start_ = Clock::now();
    Outcome outcome;
    for (;;) {
        // Only stopped requests are left whose replies look like this one's.
        const bool askingToSettle = mustLetLateRepliesPass(requestLength);
        outcome = exchange(requestLength + kCrcLength, expectedLength + kCrcLength);
        if (!askingToSettle || outcome.length == 0 || stop_.isRaised()) {
            break;
        }
        settleEarliestThatCouldHaveSentReply();
        putOnBooks(requestLength, Unanswered::Stopped);
    }
    if (stop_.isRaised()) {
        stop_.clear();
        std::memset(reply_.data(), 0, reply_.size());
        if (outcome.sent && !outcome.answered) {
            putOnBooks(requestLength, Unanswered::Stopped);
        }
        return FENNICK_TIMEOUT;
    }
    if (outcome.length > 0) {
        received = outcome.length - kCrcLength;
        if (mightBeLate()) {
            settleEarliestThatCouldHaveSentReply();
            putOnBooks(requestLength, Unanswered::ReplyMayBeLate);
        } else {
            clearBooks(unit); // a meter answers in order: nothing earlier is still to come
        }
        // Beyond the reply's own bytes the frame reads as zeros: its CRC and
        // whatever came behind it.
        std::fill(reply_.begin() + received, reply_.end(), std::uint8_t{0});
        return FENNICK_OK;
    }
    std::memset(reply_.data(), 0, reply_.size());
    if (outcome.oversized) {
        return FENNICK_FRAME_ERROR; // the meter answered, with more than a frame holds
    }
    // A request that went out and was not answered may still be; a spoilt
    // reply shows the meter answered, unless an earlier reply may have been it.
    if (outcome.sent && (!outcome.answered || unitWasSuspect)) {
        putOnBooks(requestLength, Unanswered::TimedOut);
    }
    // A time-out is reported at the deadline, not before it.
    if (stop_.sleepUntil(start_ + timeout_)) {
        stop_.clear();
    }
    return FENNICK_TIMEOUT;
}

RtuTransport::Outcome RtuTransport::exchange(int sendLength, int replyLength)
{
    Outcome outcome;
    const Clock::time_point deadline = start_ + timeout_;
    if (silentPeriod_ >= timeout_) {
        return outcome; // no moment is left to send in
    }
    if (hasUnanswered(request_[0]) || copyTakenAsReply_) {
        // Its late reply may be on the line just now (or the meter's own
        // reply behind the copy taken for it, which was the line's echo):
        // let it pass before this request goes out, rather than talk over it.
        waitForQuietLine(kReplyGap, deadline);
    }
    if (!waitForSilentPeriod(deadline)) {
        return outcome; // the line did not go quiet in time, or stopped
    }
    // The meter needs 3.5 characters of quiet to see the end of a frame (and
    // the silent period) before it is asked again. A spoilt reply costs no
    // more than that once, since the meter has answered; a meter that keeps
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
            // Pace the retries of a failing port.
            stop_.sleepUntil(std::min(deadline, Clock::now() + kReplyGap));
            if (!waitForSilentPeriod(deadline)) {
                return outcome;
            }
            continue;
        }
        outcome.sent = true;
        outcome.answered = false;
        bool echoPossible = true;
        for (;;) {
            const int got = receiveFrame(sendLength, replyLength, deadline, echoPossible);
            echoPossible = false;
            if (got == 0 || stop_.isRaised()) {
                return outcome; // nothing came before the deadline: sending again would only talk over a slow meter
            }
            if (got == kOversized) {
                outcome.answered = true;
                outcome.oversized = true;
                return outcome;
            }
            if (!isGoodFrame(got)) {
                outcome.answered = true;
                break;
            }
            if (!isLateFrame(got)) {
                outcome.answered = true;
                outcome.length = got;
                return outcome;
            }
            // An earlier request's late reply: this request's own may follow.
            keepBytesBehindFrame(got);
        }
        // A short or spoilt reply: ask again once the meter has finished talking.
        if (!waitForQuietLine(std::max(endOfFrame, resendPause), deadline)) {
            return outcome;
        }
        if (++resends >= kQuickResends) {
            resendPause = resendPause == Clock::duration{0} ? Clock::duration{kFirstResendPause} : resendPause * 2;
        }
    }
    return outcome;
}

bool RtuTransport::hasUnanswered(std::uint8_t unit) const
{
    return line_.unanswered.count(unit) != 0;
}

bool RtuTransport::isLateFrame(int length) const
{
    const std::uint8_t unit = reply_[0];
    if (unit != request_[0]) {
        return hasUnanswered(unit);
    }
    return hasUnanswered(unit) && !answersRequest(request_.data(), reply_.data(), length - kCrcLength);
}

bool RtuTransport::mightBeLate() const
{
    const auto it = line_.unanswered.find(request_[0]);
    if (it == line_.unanswered.end() || reply_[0] != request_[0]) {
        return false;
    }
    return std::any_of(it->second.begin(), it->second.end(),
                       [this](const std::vector<std::uint8_t>& earlier) { return couldHaveSentReply(earlier); });
}

bool RtuTransport::couldHaveSentReply(const std::vector<std::uint8_t>& earlier) const
{
    const bool exception = (reply_[1] & kExceptionBit) != 0;
    return exception ? earlier[1] == request_[1] : repliesLookAlike(earlier.data(), request_.data());
}

void RtuTransport::settleEarliestThatCouldHaveSentReply()
{
    auto& books = line_.unanswered[request_[0]];
    const auto earliest = std::find_if(books.begin(), books.end(), [this](const std::vector<std::uint8_t>& earlier) {
        return couldHaveSentReply(earlier);
    });
    books.erase(books.begin(), earliest == books.end() ? earliest : earliest + 1);
    if (books.empty()) {
        line_.unanswered.erase(request_[0]);
    }
}

bool RtuTransport::mustLetLateRepliesPass(int requestLength) const
{
    const auto it = line_.unanswered.find(request_[0]);
    if (it == line_.unanswered.end()) {
        return false;
    }
    const auto sameRequest = [&](const std::vector<std::uint8_t>& earlier) {
        return static_cast<int>(earlier.size()) == requestLength &&
               std::memcmp(earlier.data(), request_.data(), earlier.size()) == 0;
    };
    const auto& books = it->second;
    for (std::size_t i = 0; i < books.size(); ++i) {
        if (!repliesLookAlike(books[i].data(), request_.data())) {
            continue;
        }
        // The same request, with nothing else asked after it: whichever of
        // the two replies comes, it carries what this request asks for.
        const bool sameAndLast = std::all_of(books.begin() + static_cast<std::ptrdiff_t>(i), books.end(), sameRequest);
        if (!sameAndLast) {
            return true;
        }
    }
    return false;
}

bool RtuTransport::letLateRepliesPass()
{
    const Clock::time_point limit = Clock::now() + line_.booksTimeout * kQuietWaitTimeOuts;
    std::array<std::uint8_t, kReplySize> scratch{};
    for (;;) {
        const Clock::time_point quietUntil = line_.lastActivity + line_.booksTimeout * kQuietTimeOutsForLateReplies;
        const Clock::time_point now = Clock::now();
        if (now >= quietUntil) {
            break;
        }
        if (now >= limit) {
            return false;
        }
        const int n = readLine(scratch.data(), scratch.size(), std::min(quietUntil, limit));
        if (n < 0 || stop_.isRaised()) {
            return false;
        }
    }
    // Quiet long enough: the replies given up on are not coming.
    clearBooks(request_[0]);
    return true;
}

void RtuTransport::putOnBooks(int requestLength, Unanswered why)
{
    const std::uint8_t unit = request_[0];
    if (why == Unanswered::TimedOut) {
        line_.settledByAsking.erase(unit);
    } else if (why == Unanswered::Stopped && !hasUnanswered(unit)) {
        line_.settledByAsking.insert(unit);
    }
    auto& books = line_.unanswered[unit];
    books.emplace_back(request_.begin(), request_.begin() + requestLength);
    if (books.size() > kMostUnanswered) {
        books.erase(books.begin());
    }
    line_.lastActivity = std::max(line_.lastActivity, Clock::now());
    line_.booksTimeout = timeout_;
}

void RtuTransport::clearBooks(std::uint8_t unit)
{
    line_.unanswered.erase(unit);
    line_.settledByAsking.erase(unit);
}

bool RtuTransport::isGoodFrame(int length) const
{
    return length >= 3 && hasValidCrc16(reply_.data(), static_cast<std::size_t>(length));
}

bool RtuTransport::waitForSilentPeriod(Clock::time_point deadline)
{
    std::array<std::uint8_t, kReplySize> scratch{};
    for (;;) {
        const Clock::time_point quietUntil = std::max(line_.lastActivity, listeningSince_) + silentPeriod_;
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
            return true; // quiet, and nothing waits on the line
        }
    }
}

bool RtuTransport::sendRequest(int sendLength, Clock::time_point deadline)
{
    port_.setRts(true);
    const bool written = port_.writeAll(request_.data(), static_cast<std::size_t>(sendLength), deadline);
    if (written) {
        port_.drain();
        line_.lastActivity = Clock::now(); // our last byte is on the line
    } else {
        // What did go out is no request; the rest must not follow the next one.
        port_.discardBuffers();
    }
    port_.setRts(false);
    return written;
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
        const Clock::time_point until = have == 0 ? deadline : std::min(deadline, line_.lastActivity + kReplyGap);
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
            line_.lastActivity = Clock::now();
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
        line_.lastActivity = Clock::now();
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
    stop_.sleepUntil(std::min(until, line_.lastActivity + characterTime_ * (count - 1)));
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
            return until < deadline;
        }
        if (n < 0) {
            return false;
        }
    }
}

int RtuTransport::readLine(std::uint8_t* data, std::size_t max, Clock::time_point deadline)
{
    const int n = port_.readSome(data, max, deadline);
    if (n > 0) {
        line_.lastActivity = Clock::now();
    }
    return n;
}

} // namespace fennick

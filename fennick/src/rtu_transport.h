#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fennick.h"
#include "serial_port.h"
#include "transport.h"

namespace fennick {

// Modbus RTU on a serial port: the request goes out with its CRC once the
// line has been quiet for the silent period since its last byte, and the
// transaction listens for its reply until the time-out since its start has
// passed. The request is sent again only after a reply came and was bad, once
// the line has been quiet for the end of a frame (and at growing pauses when
// bad replies go on), so that the master never talks over the meter nor
// floods it. A reply frame
// is as long as its header says, so a frame that follows it at once, or
// bytes an adapter puts behind it, are no part of it.
//
// Late replies: a request that went out and got no answer before its
// time-out (or a stop) may still be answered, and a busy meter then answers
// the requests queued behind it, in order. Such a request stays on the books
// of its unit until a reply that can only be the answer of a later request
// comes. While a unit has such requests:
// - a frame of that unit that does not answer the request under way (another
//   count, function, address or value) is a late reply and is dropped, and
//   so is a frame of another unit that has unanswered requests;
// - a request whose normal reply would look like the reply of an unanswered
//   one (same function and byte count; a write with the same address and
//   quantity or value) is sent only once the line has been quiet for two
//   time-outs, after which those requests are taken as never to be answered.
//   A request equal to the last unanswered one needs no wait: either reply
//   carries the same registers;
// - a reply that might still be a late one keeps the unit's books open.
// Requests to other units are never delayed. A reply that came but was
// spoilt (bad CRC, cut short, garbage) shows the meter answered: it puts
// nothing on the books.
//
// A request that was stopped tells nothing of the meter's pace, and a
// healthy meter answers at once, so a look-alike request after it does not
// wait for quiet: it is sent, and the first frame that answers it settles the
// earliest unanswered request that could have sent that frame (a meter
// answers in order, so that one and all before it are done with); the
// request is then sent again and its reply taken. Until a reply clears the
// books, each further look-alike request pays that one extra exchange. A
// request that timed out shows a meter slower than the time-out, where asking
// again only adds to its queue: look-alike requests wait for quiet.
class RtuTransport : public Transport {
public:
    using Clock = SerialPort::Clock;

    // The longest pause between two bytes of one reply: adapters on USB hand
    // a reply over in pieces up to 16 ms apart.
    static constexpr std::chrono::milliseconds kReplyGap{50};
    // Spoilt replies are asked again at once this many times in a
    // transaction; the next resend waits for kFirstResendPause of quiet, each
    // further one for twice as long as the one before.
    static constexpr int kQuickResends = 3;
    static constexpr std::chrono::milliseconds kFirstResendPause{8};
    // A request whose reply looks like an unanswered one's goes out once the
    // line has been quiet for this many time-outs: a busy meter's late reply
    // comes within them.
    static constexpr int kQuietTimeOutsForLateReplies = 2;
    // A line that does not go quiet so within this many time-outs gives 1000
    // without sending.
    static constexpr int kQuietWaitTimeOuts = 6;

    // Opens COM<settings.ComPort>; nullptr when the port cannot be opened or configured.
    static std::unique_ptr<RtuTransport> open(const ModbusRtuSettings& settings);

    // Leaves the books of the line for the next connection on the same port
    // (the worker closes and reopens between batches).
    ~RtuTransport() override;
    RtuTransport(const RtuTransport&) = delete;
    RtuTransport& operator=(const RtuTransport&) = delete;

    // Returns 0 (a frame with a good CRC arrived), 1000 (time-out, or
    // stopped from another thread) or 1005 (a reply longer than any frame).
    int transact(int requestLength, int expectedLength, int& received) override;

    // What a line remembers between connections: per unit, the requests
    // that went out and were not answered (oldest first), and when the line
    // last showed activity.
    struct LineState {
        std::map<std::uint8_t, std::vector<std::vector<std::uint8_t>>> unanswered;
        // Units whose unanswered requests were all stopped (or sent again
        // after a stopped one): a look-alike request settles them by asking.
        std::set<std::uint8_t> settledByAsking;
        Clock::time_point lastActivity{};
        // The time-out the requests on the books waited for: their late
        // replies come within two of it.
        std::chrono::milliseconds booksTimeout{0};
    };

private:
    RtuTransport(const ModbusRtuSettings& settings, std::string path);

    // How an exchange ended.
    struct Outcome {
        bool sent = false;     // a request went out
        bool answered = false; // bytes came in answer to the last one sent
        int length = 0;        // the good frame in reply() (CRC included), or 0
        bool oversized = false;
    };
    Outcome exchange(int sendLength, int replyLength);

    // True when a frame (CRC included) in reply() is no answer to the request
    // under way but a late reply to an unanswered request.
    bool isLateFrame(int length) const;
    // True when the reply taken might be an earlier request's late reply.
    bool mightBeLate() const;
    // True when an unanswered request of this unit has replies that look
    // like this request's (and is not the same request, last on the books).
    bool mustLetLateRepliesPass(int requestLength) const;
    // Waits until the line has been quiet for two time-outs; false when
    // stopped, or when the line does not go quiet in time.
    bool letLateRepliesPass();
    // Why a request goes on the books: no reply came within its time-out
    // (the meter may be slower than that), a stop ended it, or its reply
    // may have been an earlier request's.
    enum class Unanswered {
        TimedOut,
        Stopped,
        ReplyMayBeLate
    };
    void putOnBooks(int requestLength, Unanswered why);
    // The reply in reply() came from the request under way or from an
    // unanswered one that could have sent it: the earliest such one and all
    // before it will not be answered any more.
    void settleEarliestThatCouldHaveSentReply();
    // True when the unanswered request `earlier` could have sent the reply in reply().
    bool couldHaveSentReply(const std::vector<std::uint8_t>& earlier) const;
    void clearBooks(std::uint8_t unit);
    bool hasUnanswered(std::uint8_t unit) const;
    bool isGoodFrame(int length) const;

    // Waits until the line has been quiet for the silent period since its
    // last byte, the meter's or ours (since the port was opened, when it has
    // carried none), reading and dropping what comes meanwhile, and nothing
    // waits on it; false when that moment lies beyond the deadline, when
    // stopped, or when the line fails. Every send follows such a look at
    // the line (or a wait for quiet that ends the same way), so whatever came
    // before a request is never read as its reply, and nothing needs to be
    // flushed when nothing came.
    bool waitForSilentPeriod(Clock::time_point deadline);
    // Sends the request; false when the port does not take it before the
    // deadline (what did go out is then dropped from the port).
    bool sendRequest(int sendLength, Clock::time_point deadline);
    // Reads one reply frame into reply(): waits for its first byte until the
    // deadline, drops an echo of the request (when echoPossible: right after
    // the send), and ends when the length its header gives is in (the
    // expected length for a header it cannot read), when the line stays
    // quiet for the reply gap, or at the deadline. Returns the count of bytes
    // (CRC included); 0 when nothing but an echo came; kOversized for a
    // header whose byte count no frame holds (the rest of it dropped).
    // Each read takes all that has come; bytes behind the frame stay in
    // reply() behind it (lineBytes_) for the next call.
    int receiveFrame(int sendLength, int replyLength, Clock::time_point deadline, bool echoPossible);
    // Moves the bytes that came behind the frame of `length` bytes to the
    // front of reply(), where the next receiveFrame starts from them.
    void keepBytesBehindFrame(int length);
    // Sleeps until all but the last of `count` more bytes, one character
    // time apart after the last byte read, could have arrived (no later than
    // `until`), so a reply costs a few wake-ups rather than one a byte.
    // False when only the last byte is due: nothing to sleep for, and what
    // comes next is waited for.
    bool sleepWhileBytesAreDue(int count, Clock::time_point until);
    // How many bytes of the reply are due in all, for the sleep above.
    static int bytesDue(int length, int target, int replyLength);
    // Reads what has already come, without waiting; 0 on a failing line,
    // which the next wait then reports.
    int takeAvailable(std::uint8_t* data, std::size_t max);
    static constexpr int kOversized = kReplySize + 1;
    // The whole length (CRC included) of the frame in reply() from its
    // first `have` bytes; 0 while its header is not in.
    int frameLength(int have, int replyLength) const;
    // True when bytes that equal the request are the adapter's echo of it
    // rather than a reply that repeats the request (as a write coil reply
    // does); moreFollowed: another frame of this slave came behind them.
    bool isEcho(int sendLength, int replyLength, bool moreFollowed);
    // Reads and drops bytes until the line has been quiet for `quiet`; false
    // when the deadline comes first.
    bool waitForQuietLine(Clock::duration quiet, Clock::time_point deadline);
    // The port's reads, noting the time of every byte.
    int readLine(std::uint8_t* data, std::size_t max, Clock::time_point deadline);

    std::string path_; // the port's device: the books outlive the connection
    SerialPort port_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds silentPeriod_;
    Clock::duration characterTime_; // one character at the port's speed and framing
    Clock::time_point start_{};
    // When the port was opened: what the line carried before is unknown, so
    // the quiet before the first request counts from here at the earliest.
    Clock::time_point listeningSince_{};
    LineState line_;
    // Bytes read into reply() in this exchange: the frame and what came
    // behind it.
    int lineBytes_ = 0;
    // The line has been seen to echo requests (an RS-485 adapter without
    // echo suppression).
    bool lineEchoes_ = false;
    // The reply taken in the last exchange was a copy of its request that
    // the line may have echoed (a write coil before the line was seen to
    // echo): the meter's own reply may still follow it.
    bool copyTakenAsReply_ = false;
};

} // namespace fennick

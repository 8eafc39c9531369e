#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "fennick.h"
#include "reply_books.h"
#include "serial_port.h"
#include "transport.h"

namespace fennick {

// Modbus RTU on a serial port: the request goes out with its CRC once the
// line has been quiet for the silent period since its last byte, and the
// transaction listens for its reply until the time-out since its start has
// passed. The request is sent again only after a reply came and was bad, once
// the line has been quiet for the end of a frame (and at growing pauses when
// bad replies go on), so that the master never talks over the meter nor
// floods it. A reply frame is as long as its header says, so a frame that
// follows it at once, or bytes an adapter puts behind it, are no part of it.
//
// Which request a frame answers is the reply books' rule (reply_books.h):
// every request sent is an entry of its unit until a frame answers it or its
// window is over, and a frame answers the earliest entry that it could
// answer. The books belong to the port's device, so they outlive the
// connection: a late reply does not care that the connection it was meant
// for was closed and a new one opened. A request whose normal reply would
// also answer an earlier open entry first asks the meter something no open
// entry's reply looks like (one short read); its reply shows that the meter
// has worked off everything before it, and the request then goes out with
// its own time-out.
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

    // Opens COM<settings.ComPort>; nullptr when the port cannot be opened or configured.
    static std::unique_ptr<RtuTransport> open(const ModbusRtuSettings& settings);

    ~RtuTransport() override = default;
    RtuTransport(const RtuTransport&) = delete;
    RtuTransport& operator=(const RtuTransport&) = delete;

    // Returns 0 (a frame with a good CRC arrived), 1000 (time-out, or
    // stopped from another thread) or 1005 (a reply longer than any frame).
    int transact(int requestLength, int expectedLength, int& received) override;

    // The books of a port's device, shared by every connection to it.
    struct LineBooks;

private:
    RtuTransport(const ModbusRtuSettings& settings, std::shared_ptr<LineBooks> books);

    // How an exchange ended.
    struct Outcome {
        bool sent = false;     // a request went out
        int length = 0;        // a good frame in reply() (CRC included), or 0
        bool ownReply = false; // the books gave that frame to this request
        bool oversized = false;
    };
    // Waits until the line is quiet for the silent period (first letting a
    // late reply of the unit pass, and reading it); false when no moment is
    // left before the deadline, or stopped.
    bool waitForTurnToSend();
    // After the turn to send: the steps of one request: send, wait for the first byte and read the
    // frame (receiveFrame), check it, and assign it by the books; again after
    // a spoilt reply.
    Outcome exchange(int sendLength, int replyLength);
    // What became of one frame read after a send.
    enum class Heard {
        Nothing,      // nothing came by the deadline (or stopped)
        Spoilt,       // bad CRC, cut short, garbage
        Oversized,    // a header whose byte count no frame holds
        OwnReply,     // the books give it to this request
        Unclaimed,    // a good frame that answers no entry: this request's bad reply
        AnotherEntrys // an earlier entry's reply, or another unit's: listen on
    };
    Heard hearFrame(int sendLength, int replyLength, Clock::time_point deadline, bool echoPossible, int& length);
    // Before a request whose reply looks like an open entry's: asks the
    // meter with a short request that no open entry's reply looks like and
    // takes its reply, which settles every entry before it. 0 when settled;
    // 1005 when the meter answered with a frame that answers nothing asked;
    // 1000 when nothing came by the deadline (or stopped).
    int settleEarlierLookAlikes();
    // Reports a transaction that got no reply: at its deadline, 1000.
    int endWithoutReply();

    bool isGoodFrame(int length) const;
    // The books, each under the line's lock.
    void noteSent(int requestLength);
    ReplyBooks::Sender assign(const std::uint8_t* frame, int length, Clock::time_point at);
    bool unitHasOpenEntries() const;
    // True when an open entry of another sender has replies that look like
    // the normal reply of request.
    bool heldRequestHasLookAlike(ReplyBooks::Sender sender,
                                 const std::array<std::uint8_t, kRequestSize>& request) const;

    // Bytes heard while no request waited for a reply (before a send, during
    // a pause, behind a reply): kept until the line is quiet, then read as
    // frames and given to the books, so a late reply that comes then still
    // answers its entry.
    void hear(const std::uint8_t* data, int n);
    void settleHeardFrames();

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

    std::shared_ptr<LineBooks> books_;
    ReplyBooks::Sender sender_ = ReplyBooks::kNobody; // the request under way
    // The request held back while the meter is asked before it.
    bool probing_ = false;
    std::array<std::uint8_t, kRequestSize> heldRequest_{};
    ReplyBooks::Sender heldSender_ = ReplyBooks::kNobody;
    SerialPort port_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds silentPeriod_;
    Clock::duration characterTime_; // one character at the port's speed and framing
    Clock::time_point start_{};
    // When the port was opened: what the line carried before is unknown, so
    // the quiet before the first request counts from here at the earliest.
    Clock::time_point listeningSince_{};
    // When the line last carried a byte, the meter's or ours.
    Clock::time_point lastActivity_{};
    std::array<std::uint8_t, kReplySize> heard_{};
    int heardLength_ = 0;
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

#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "fennick.h"
#include "serial_port.h"
#include "transport.h"

namespace fennick {

// Modbus RTU on a serial port: the request goes out with its CRC after the
// silent period, and the transaction listens for its reply until the
// time-out since its start has passed. The request is sent again only after
// a reply came and was bad, once the line has been quiet for the reply gap,
// so that the master never talks over the meter nor floods it.
//
// A time-out makes the connection suspect: the reply given up on may still
// come, and a busy meter answers the requests queued behind it one after the
// other. While suspect, a transaction does not take the first good frame at
// once: it keeps the latest good frame until the line has been quiet for a
// whole time-out, so a stale reply followed by its own is dropped (and one
// followed by a spoilt frame gives 1000). The first
// frame must still come within the time-out; a transaction that ends so on a
// quiet line makes the connection healthy again, and a healthy line pays
// nothing for the rule.
class RtuTransport : public Transport {
public:
    using Clock = SerialPort::Clock;

    // The longest pause between two bytes of one reply: adapters on USB hand
    // a reply over in pieces up to 16 ms apart.
    static constexpr std::chrono::milliseconds kReplyGap{50};
    // While suspect, frames are taken up to this many time-outs after the
    // transaction's start; a line that is still not quiet then gives 1000.
    static constexpr int kSuspectListeningTimeOuts = 4;

    // Opens COM<settings.ComPort>; nullptr when the port cannot be opened or configured.
    static std::unique_ptr<RtuTransport> open(const ModbusRtuSettings& settings);

    // Leaves the line suspect for the next connection on the same port when
    // this one ends suspect (the worker closes and reopens between batches).
    ~RtuTransport() override;
    RtuTransport(const RtuTransport&) = delete;
    RtuTransport& operator=(const RtuTransport&) = delete;

    // Returns 0 (a frame with a good CRC arrived) or 1000 (time-out, or
    // stopped from another thread).
    int transact(int requestLength, int expectedLength, int& received) override;

private:
    RtuTransport(const ModbusRtuSettings& settings, std::string path);

    // Sends and receives; the length of the good frame in reply() (CRC
    // included), or 0 when none came. sent: the request went out.
    int exchange(int sendLength, int replyLength, bool& sent);
    // A suspect connection: keeps the latest good frame (the first one is in
    // reply(), got bytes) until the line has been quiet for a time-out and
    // the reply gap;
    // bytes that make no good frame (and are not too few for any reply) drop
    // the frame before them. Returns its
    // length, or 0 when no good frame was last or the line did not go quiet
    // in time.
    int takeLatestFrame(int got, int replyLength);
    bool isGoodFrame(int length) const;

    // Drops what waits on the line and sends the request; false when the
    // port does not take it before the deadline.
    bool sendRequest(int sendLength, Clock::time_point deadline);
    // Reads one reply frame into reply(): waits for its first byte until the
    // deadline, drops an echo of the request (when echoPossible: right after
    // the send), and ends when the expected length or a complete exception
    // reply is in, when the line stays quiet for the reply gap, or at the
    // deadline. Returns the count of bytes (CRC included); 0 when nothing but
    // an echo came.
    int receiveFrame(int sendLength, int replyLength, Clock::time_point deadline, bool echoPossible);
    // True when bytes that equal the request are the adapter's echo of it
    // rather than a reply that repeats the request (as a write coil reply
    // does); moreFollowed: another frame of this slave came behind them.
    bool isEcho(int sendLength, int replyLength, bool moreFollowed);
    // Reads and drops bytes until the line has been quiet for `quiet`; false
    // when the deadline comes first.
    bool waitForQuietLine(Clock::duration quiet, Clock::time_point deadline);

    std::string path_; // the port's device: suspicion outlives the connection
    SerialPort port_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds silentPeriod_;
    Clock::duration characterTime_; // one 11-bit character at the port's speed
    Clock::time_point start_{};
    // A transaction ended without a reply since the last one that ended on a
    // quiet line: replies to earlier requests may still come.
    bool suspect_ = false;
    // The line has been seen to echo requests (an RS-485 adapter without
    // echo suppression).
    bool lineEchoes_ = false;
};

} // namespace fennick

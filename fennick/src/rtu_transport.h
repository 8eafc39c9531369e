#pragma once

#include <chrono>
#include <memory>

#include "fennick.h"
#include "serial_port.h"
#include "transport.h"

namespace fennick {

// Modbus RTU on a serial port: the request goes out with its CRC after the
// silent period, and the transaction listens for its reply until the
// time-out since its start has passed. The request is sent again only after
// a reply came and was bad, once the line has gone quiet, so that the master
// never talks over the meter and every reply read belongs to the request
// last sent.
class RtuTransport : public Transport {
public:
    using Clock = SerialPort::Clock;

    // The longest pause between two bytes of one reply: adapters on USB hand
    // a reply over in pieces up to 16 ms apart.
    static constexpr std::chrono::milliseconds kReplyGap{50};

    // Opens COM<settings.ComPort>; nullptr when the port cannot be opened or configured.
    static std::unique_ptr<RtuTransport> open(const ModbusRtuSettings& settings);

    // Returns 0 (a frame with a good CRC arrived) or 1000 (time-out).
    int transact(int requestLength, int expectedLength, int& received) override;

private:
    RtuTransport(const ModbusRtuSettings& settings);

    // Drops what waits on the line and sends the request; false when the
    // port does not take it before the deadline.
    bool sendRequest(int sendLength, Clock::time_point deadline);
    // Reads one reply frame into reply(): waits for its first byte until the
    // deadline, drops an echo of the request, and ends when the expected
    // length or a complete exception reply is in, when the line stays quiet
    // for the reply gap, or at the deadline. Returns the count of bytes
    // (CRC included); 0 when nothing but an echo came.
    int receiveFrame(int sendLength, int replyLength, Clock::time_point deadline);
    // True when bytes that equal the request are the adapter's echo of it
    // rather than a reply that repeats the request (as a write coil reply
    // does); moreFollowed: another frame of this slave came behind them.
    bool isEcho(int sendLength, int replyLength, bool moreFollowed);
    // Reads and drops bytes until the line has been quiet for `quiet`; false
    // when the deadline comes first.
    bool waitForQuietLine(Clock::duration quiet, Clock::time_point deadline);

    SerialPort port_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds silentPeriod_;
    Clock::duration characterTime_; // one 11-bit character at the port's speed
    Clock::time_point start_{};
    // The last transaction ended without a reply: its reply may still come.
    bool lastTimedOut_ = false;
    // The line has been seen to echo requests (an RS-485 adapter without
    // echo suppression).
    bool lineEchoes_ = false;
};

} // namespace fennick

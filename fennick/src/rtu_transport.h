#pragma once

#include <chrono>
#include <memory>

#include "fennick.h"
#include "serial_port.h"
#include "transport.h"

namespace fennick {

// Modbus RTU on a serial port: each request goes out with its CRC after the
// silent period, and is repeated until a reply with a good CRC comes or the
// time-out since the start of the transaction has passed.
class RtuTransport : public Transport {
public:
    using Clock = SerialPort::Clock;

    // Opens COM<settings.ComPort>; nullptr when the port cannot be opened or configured.
    static std::unique_ptr<RtuTransport> open(const ModbusRtuSettings& settings);

    // Returns 0 (a frame with a good CRC arrived) or 1000 (time-out).
    int transact(int requestLength, int expectedLength, int& received) override;

private:
    RtuTransport(std::chrono::milliseconds timeout, std::chrono::milliseconds silentPeriod);

    // One send and receive; 0 with the count of bytes read (CRC included),
    // 1000 when the transaction's time is up, 1003 or 1004 for a failed read or write.
    int attempt(int sendLength, int replyLength, int& received);
    int readReply(int replyLength, int& received);

    SerialPort port_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds silentPeriod_;
    Clock::time_point start_{};
};

} // namespace fennick

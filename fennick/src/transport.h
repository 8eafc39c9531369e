#pragma once

#include <array>
#include <cstdint>

#include "stop_signal.h"

namespace fennick {

// The link under one open connection. Requests are built in request() and
// the reply lands in reply(); both buffers belong to the connection, which
// one thread uses at a time.
class Transport {
public:
    // Slave address + PDU, plus room for a CRC.
    static constexpr int kRequestSize = 255;
    static constexpr int kReplySize = 257;

    virtual ~Transport() = default;

    std::uint8_t* request() { return request_.data(); }
    const std::uint8_t* reply() const { return reply_.data(); }

    // Sends the first requestLength bytes of request() (slave address and PDU)
    // and receives a reply of expectedLength bytes (slave address and PDU) into
    // reply(), which is zeroed first. received is the number of reply bytes
    // (slave address and PDU) that came. Returns 0 or a transport result code.
    // A stopped transaction returns 1000 (FENNICK_TIMEOUT) with nothing
    // received.
    virtual int transact(int requestLength, int expectedLength, int& received) = 0;

    // Any thread: ends the transaction under way at once, or the next one
    // before it sends anything.
    void requestStop() { stop_.raise(); }

protected:
    StopSignal stop_;
    std::array<std::uint8_t, kRequestSize> request_{};
    std::array<std::uint8_t, kReplySize> reply_{};
};

} // namespace fennick

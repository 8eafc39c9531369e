#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "transport.h"

namespace fennick {

// Modbus over the infrared link: a stream connection to a meter's
// "FlowMeter" service, on which a request is the slave address and the PDU
// without a CRC, and the reply comes back the same way. There are no
// retries; a failed send or receive is reported with the code of its errno.
class IrdaTransport : public Transport {
public:
    using Clock = std::chrono::steady_clock;

    // The longest a transaction waits for its reply to be complete; its expiry
    // is reported as ETIMEDOUT (1109).
    static constexpr std::chrono::milliseconds kReplyTimeout{3000};

    // Connects to the service socket; nullptr when that fails.
    static std::unique_ptr<IrdaTransport> open(const std::string& servicePath);

    ~IrdaTransport() override;
    IrdaTransport(const IrdaTransport&) = delete;
    IrdaTransport& operator=(const IrdaTransport&) = delete;

    // Sends the request and reads the reply until it is complete, however many
    // pieces it comes in: an exception reply after its three bytes, a reply
    // with a byte count after the bytes it declares (at most expectedLength),
    // any other after expectedLength bytes.
    // Returns 0 or the code of the failed call (1101..1110). A reply not
    // complete in time (1109) shuts the link down: every later transaction
    // gives 1110 until the connection is opened again. A transaction stopped
    // from another thread returns 1000 and, when its request went out, shuts
    // the link down the same way.
    int transact(int requestLength, int expectedLength, int& received) override;

private:
    explicit IrdaTransport(int socket) : socket_(socket) {}

    int exchange(int requestLength, int expectedLength, int& received);

    // Drops what an earlier reply left behind (bytes beyond its expected
    // length, or a reply that came after its transaction gave up), so every
    // reply is read from its first byte.
    int discardStaleBytes();
    int sendAll(int length, Clock::time_point deadline);
    // Reads reply bytes [from, to); received follows every byte that came.
    int receiveUntil(int from, int to, Clock::time_point deadline, int& received);

    int socket_;
    bool shutDown_ = false;
};

} // namespace fennick

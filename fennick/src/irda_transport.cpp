#include "irda_transport.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fennick.h"
#include "irda_result_code.h"
#include "poll_until.h"
#include "reply_frame.h"

namespace fennick {
namespace {

constexpr int kExceptionReplyLength = 3; // slave, function | 0x80, code

// Replies of these functions say after their third byte how many follow.
bool hasByteCount(std::uint8_t function)
{
    return function == 0x01 || function == 0x03 || function == 0x11;
}

} // namespace

std::unique_ptr<IrdaTransport> IrdaTransport::open(const std::string& servicePath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (servicePath.size() >= sizeof address.sun_path) {
        return nullptr;
    }
    std::memcpy(address.sun_path, servicePath.c_str(), servicePath.size() + 1);
    // Non-blocking: every wait is a poll() against the transaction's deadline,
    // and a service whose backlog is full refuses at once instead of hanging.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return nullptr;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<IrdaTransport>(new IrdaTransport(fd));
}

IrdaTransport::~IrdaTransport()
{
    ::close(socket_);
}

int IrdaTransport::transact(int requestLength, int expectedLength, int& received)
{
    received = 0;
    std::memset(reply_.data(), 0, reply_.size());
    if (stop_.endsTransactionStarting()) {
        return FENNICK_TIMEOUT; // nothing went out
    }
    if (shutDown_) {
        return irdaResultCode(ECONNRESET);
    }
    const int rc = exchange(requestLength, expectedLength, received);
    if (rc == irdaResultCode(ETIMEDOUT)) {
        // The reply may still come (also after a stop cut the wait short); on
        // a link that stays up it would be read as the answer to the next
        // request. Only a new connection talks again.
        (void)::shutdown(socket_, SHUT_RDWR);
        shutDown_ = true;
    }
    if (stop_.isRaised()) {
        stop_.clear();
        std::memset(reply_.data(), 0, reply_.size());
        received = 0;
        return FENNICK_TIMEOUT;
    }
    return rc;
}

int IrdaTransport::exchange(int requestLength, int expectedLength, int& received)
{
    const Clock::time_point deadline = Clock::now() + kReplyTimeout;
    if (const int rc = discardStaleBytes(); rc != FENNICK_OK) {
        return rc;
    }
    if (const int rc = sendAll(requestLength, deadline); rc != FENNICK_OK) {
        return rc;
    }
    // The first three bytes tell an exception reply, which ends there.
    if (const int rc = receiveUntil(0, kExceptionReplyLength, deadline, received); rc != FENNICK_OK) {
        return rc;
    }
    if ((reply_[1] & kExceptionBit) != 0) {
        return FENNICK_OK;
    }
    int complete = std::clamp(expectedLength, kExceptionReplyLength, kReplySize);
    if (reply_[1] == kReportSlaveId) {
        // An identification is as long as its byte count says.
        complete = kExceptionReplyLength + reply_[2];
    } else if (hasByteCount(reply_[1])) {
        // A reply shorter than expected is complete when its declared bytes are
        // in; the checks of the request then reject it at once.
        complete = std::min(complete, kExceptionReplyLength + reply_[2]);
    }
    if (complete > kMaxFrameLength) {
        return FENNICK_FRAME_ERROR; // no frame is that long
    }
    return receiveUntil(kExceptionReplyLength, complete, deadline, received);
}

int IrdaTransport::discardStaleBytes()
{
    std::uint8_t scratch[256];
    for (;;) {
        const ssize_t n = ::recv(socket_, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n > 0) {
            continue;
        }
        if (n == 0) {
            return irdaResultCode(ECONNRESET); // the meter closed the link
        }
        if (errno == EINTR) {
            continue;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK ? FENNICK_OK : irdaResultCode(errno);
    }
}

int IrdaTransport::sendAll(int length, Clock::time_point deadline)
{
    int sent = 0;
    while (sent < length) {
        const ssize_t n =
            ::send(socket_, request_.data() + sent, static_cast<std::size_t>(length - sent), MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<int>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (pollUntil(socket_, POLLOUT, deadline, stop_.fd()) == 0) {
                return irdaResultCode(ETIMEDOUT);
            }
        } else if (errno != EINTR) {
            return irdaResultCode(errno);
        }
    }
    return FENNICK_OK;
}

int IrdaTransport::receiveUntil(int from, int to, Clock::time_point deadline, int& received)
{
    int have = from;
    while (have < to) {
        const ssize_t n = ::recv(socket_, reply_.data() + have, static_cast<std::size_t>(to - have), 0);
        if (n > 0) {
            have += static_cast<int>(n);
            received = have;
        } else if (n == 0) {
            return irdaResultCode(ECONNRESET); // the meter closed the link
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (pollUntil(socket_, POLLIN, deadline, stop_.fd()) == 0) {
                return irdaResultCode(ETIMEDOUT);
            }
        } else if (errno != EINTR) {
            return irdaResultCode(errno);
        }
    }
    return FENNICK_OK;
}

} // namespace fennick

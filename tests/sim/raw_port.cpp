/*
 * Opens or adopts a terminal descriptor, switches it to raw mode and moves Modbus bytes over it
 * with bounded reads. Both constructors go through makeRaw before any traffic, and the destructor
 * closes the descriptor. Reading either stops at a byte count or gathers timed chunks until the
 * line falls quiet; crcMatches then checks a collected frame against the bitwise reference CRC.
 */
#include "raw_port.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace calvora::test {

RawPort::RawPort(const std::string& path, speed_t speed)
{
    // O_NOCTTY keeps the port from becoming the process's controlling terminal.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    makeRaw(speed);
}

// Takes ownership of fd: the destructor closes it, so the caller must not.
RawPort::RawPort(int fd) : fd_(fd)
{
    makeRaw(B9600);
}

RawPort::~RawPort()
{
    if (fd_ >= 0)
        close(fd_);
}

void RawPort::makeRaw(speed_t speed)
{
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0)
        throw std::runtime_error(std::string("tcgetattr: ") + std::strerror(errno));
    // Without raw mode the terminal layer could echo bytes or alter binary ones, such as turning
    // 0x0D into 0x0A.
    cfmakeraw(&tio);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tio.c_cflag |= CLOCAL | CREAD;
    if (tcsetattr(fd_, TCSANOW, &tio) != 0)
        throw std::runtime_error(std::string("tcsetattr: ") + std::strerror(errno));
}

void RawPort::write(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    // A write may accept only part of the data, so continue from the first unsent byte.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::runtime_error(std::string("write: ") + std::strerror(errno));
        done += static_cast<size_t>(n);
    }
}

// Returns fewer than count bytes on a time-out, end of input or read error, without throwing.
std::vector<uint8_t> RawPort::read(size_t count, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    std::vector<uint8_t> out;
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd pfd{fd_, POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(left)) <= 0)
            continue;
        uint8_t buffer[512];
        // Capped so that bytes beyond count stay queued for the next call.
        const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - out.size()));
        if (n <= 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

std::vector<RawPort::Chunk> RawPort::readChunks(std::chrono::milliseconds quiet, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    std::vector<Chunk> chunks;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{fd_, POLLIN, 0};
        // quiet also bounds the wait for the first byte. With quiet 50 and limit 120, a wait
        // starting at 100 ms lasts at most 20.
        if (poll(&pfd, 1, static_cast<int>(std::min(left, quiet).count())) <= 0)
            break;
        uint8_t buffer[512];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        chunks.emplace_back(Clock::now(), std::vector<uint8_t>(buffer, buffer + n));
    }
    return chunks;
}

std::vector<uint8_t> RawPort::readUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit)
{
    std::vector<uint8_t> out;
    for (const auto& chunk : readChunks(quiet, limit))
        out.insert(out.end(), chunk.second.begin(), chunk.second.end());
    return out;
}

bool crcMatches(const std::vector<uint8_t>& frame)
{
    if (frame.size() < 3)
        return false;
    const std::vector<uint8_t> body(frame.begin(), frame.end() - 2);
    const uint16_t crc = referenceCrc(body);
    // The low byte comes first: a CRC of 0x1234 must end the frame as 0x34, 0x12.
    return frame[frame.size() - 2] == (crc & 0xFFU) && frame.back() == (crc >> 8);
}

} // namespace calvora::test

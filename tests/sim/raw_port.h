#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "reference_crc.h"

namespace calvora::test {

/// Test side of a serial line: a raw terminal (a pseudo-terminal end) read
/// and written byte for byte, with a time limit on every read.
class RawPort {
public:
    using Clock = std::chrono::steady_clock;
    using Chunk = std::pair<Clock::time_point, std::vector<uint8_t>>;

    /// Opens a terminal path in raw mode at the given speed; throws on failure.
    explicit RawPort(const std::string& path, speed_t speed = B9600);
    /// Takes over an open descriptor (e.g. a pseudo-terminal master), raw mode.
    explicit RawPort(int fd);
    ~RawPort();
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;

    void write(const std::vector<uint8_t>& bytes);
    /// Reads until `count` bytes came or `timeout` passed; returns what came.
    std::vector<uint8_t> read(size_t count, std::chrono::milliseconds timeout);
    /// Reads every chunk until nothing came for `quiet` or `limit` passed,
    /// each with the time it was read.
    std::vector<Chunk> readChunks(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
    /// The bytes of readChunks joined.
    std::vector<uint8_t> readUntilQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(150),
                                        std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

private:
    void makeRaw(speed_t speed);
    int fd_ = -1;
};

/// True when the frame ends in the right CRC of the bytes before it.
bool crcMatches(const std::vector<uint8_t>& frame);

} // namespace calvora::test

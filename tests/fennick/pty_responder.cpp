/*
 * Plays the device at the far end of a pseudo-terminal so that tests can talk to the library
 * without hardware. One thread polls the master side and a command pipe, cuts the incoming bytes
 * into requests, logs each one and writes what the handler returns. Tests call in from their own
 * thread: the handler, the log and the write counters are shared under one mutex, while hanging up
 * and stopping go through the pipe. RegisterSlave is a ready handler that checks a request's unit
 * and CRC and answers from its own registers and coils.
 */
#include "pty_responder.h"

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

#include "raw_pty.h"

namespace fennick_test {

namespace {

// Length of a request frame (CRC included) from its first bytes; 0 when not known yet.
std::size_t expectedRequestLength(const Bytes& frame)
{
    // The function code is the second byte, so nothing can be told before it is there.
    if (frame.size() < 2) {
        return 0;
    }
    switch (frame[1]) {
    case 0x01:
    case 0x03:
    case 0x05:
        // Unit, function, two 16-bit fields and the CRC: 1 + 1 + 2 + 2 + 2 = 8.
        return 8;
    case 0x10:
        // Byte 6 counts the data bytes. Seven bytes stand up to and including it and two of CRC
        // follow the data, so two registers make 9 + 4 = 13.
        return frame.size() >= 7 ? 9U + frame[6] : 0;
    case 0x11:
        return 4;
    default:
        return 0;
    }
}

} // namespace

PtyResponder::PtyResponder(Handler handler) : handler_(std::move(handler))
{
    const fennick_test::RawPty pty = fennick_test::openRawPty();
    master_ = pty.master;
    slaveKeeper_ = pty.keeper;
    slavePath_ = pty.slavePath;
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe");
    }
    // Started last, because run() uses the descriptors and the pipe at once.
    thread_ = std::thread([this] { run(); });
}

PtyResponder::~PtyResponder()
{
    const char stop = 'x';
    (void)!::write(stopPipe_[1], &stop, 1);
    // The thread must have ended before the descriptors it polls are closed.
    thread_.join();
    for (int fd : {master_, slaveKeeper_, stopPipe_[0], stopPipe_[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void PtyResponder::exportAsComPort(int n) const
{
    ::setenv(("FENNICK_COM" + std::to_string(n)).c_str(), slavePath_.c_str(), 1);
}

void PtyResponder::setHandler(Handler handler)
{
    const std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<PtyResponder::Logged> PtyResponder::log() const
{
    const std::lock_guard lock(mutex_);
    return log_;
}

void PtyResponder::clearLog()
{
    const std::lock_guard lock(mutex_);
    log_.clear();
    writes_.clear();
    // Reset together with the log, so waitForWritesDone counts from this point.
    writesDone_ = 0;
}

std::vector<Clock::time_point> PtyResponder::writes() const
{
    const std::lock_guard lock(mutex_);
    return writes_;
}

bool PtyResponder::waitForWritesDone(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(mutex_);
    // The count is checked before waiting too, so writes that finished earlier are not missed.
    return writeDone_.wait_for(lock, limit, [&] { return writesDone_ >= count; });
}

void PtyResponder::hangUp()
{
    // The thread closes the line itself, since it may be polling or writing it. This call returns
    // without waiting for that.
    const char stop = 'h';
    (void)!::write(stopPipe_[1], &stop, 1);
}

termios PtyResponder::lineSettings() const
{
    termios tio{};
    // After a hang-up the descriptor is -1, so this throws.
    if (::tcgetattr(slaveKeeper_, &tio) != 0) {
        throw std::runtime_error("cannot read the line settings");
    }
    return tio;
}

void PtyResponder::run()
{
    // Bytes read but not yet served. Requests that came back to back (a retry
    // sent while this thread was still busy) are split by their length.
    Bytes pending;
    Clock::time_point first{};
    for (;;) {
        // After a hang-up only the pipe is polled, and with nothing pending the thread sleeps
        // until the stop byte.
        pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {master_, POLLIN, 0}};
        // A request of unknown length ends when the line stays quiet for 5 ms.
        const int n = ::poll(fds, master_ >= 0 ? 2 : 1, pending.empty() ? -1 : 5);
        if (n < 0) {
            continue;
        }
        if (fds[0].revents & POLLIN) {
            char cmd = 0;
            (void)!::read(stopPipe_[0], &cmd, 1);
            if (cmd == 'x') {
                return;
            }
            ::close(master_);
            // The -1 tells the poll above and writeToLine that the line is gone.
            master_ = -1;
            ::close(slaveKeeper_);
            slaveKeeper_ = -1;
            pending.clear();
            continue;
        }
        if (master_ < 0) {
            continue;
        }
        // poll can time out only while bytes are pending, so quiet means that an unfinished
        // request has ended.
        const bool quiet = n == 0;
        if (!quiet) {
            if ((fds[1].revents & POLLIN) == 0) {
                continue;
            }
            std::uint8_t buffer[512];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0) {
                continue;
            }
            if (pending.empty()) {
                first = Clock::now();
            }
            pending.insert(pending.end(), buffer, buffer + got);
        }
        while (!pending.empty()) {
            const std::size_t expected = expectedRequestLength(pending);
            const bool complete = expected != 0 && pending.size() >= expected;
            // More bytes may still come. Once the line is quiet, what is left is served as one
            // frame, whole or not. Two 8-byte reads that came as 16 bytes are served one after the
            // other.
            if (!complete && !quiet) {
                break;
            }
            const std::size_t length = complete ? expected : pending.size();
            serve(Bytes(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length)), first);
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
            // A request left in the buffer is timed from here, not from when its bytes were read.
            first = Clock::now();
        }
    }
}

void PtyResponder::serve(const Bytes& frame, Clock::time_point first)
{
    Handler handler;
    {
        const std::lock_guard lock(mutex_);
        log_.push_back({first, frame});
        // The handler is copied and then called without the lock, so a test can read the log or
        // install another handler while it runs.
        handler = handler_;
    }
    if (!handler) {
        return;
    }
    const Reply reply = handler(frame);
    // A meter answers only after it has seen the request's frame end and
    // worked on it; an adapter's echo comes sooner.
    std::this_thread::sleep_for(std::max(reply.delay, kTurnaround));
    writeToLine(reply.bytes);
    if (!reply.trailer.empty()) {
        std::this_thread::sleep_for(reply.trailerDelay);
        writeToLine(reply.trailer);
    }
}

void PtyResponder::writeToLine(const Bytes& bytes)
{
    // Once the thread runs, no other thread touches master_ until the destructor has joined it, so
    // it needs no lock.
    if (bytes.empty() || master_ < 0) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        // The time is noted before the write and the count raised after it, so writes() may be one
        // ahead of the count waited for.
        writes_.push_back(Clock::now());
    }
    (void)!::write(master_, bytes.data(), bytes.size());
    {
        const std::lock_guard lock(mutex_);
        ++writesDone_;
    }
    writeDone_.notify_all();
}

void RegisterSlave::setRegister(int address, std::uint16_t value)
{
    const std::lock_guard lock(mutex_);
    registers_[address] = value;
}

std::uint16_t RegisterSlave::registerAt(int address)
{
    const std::lock_guard lock(mutex_);
    // An address never set is created here with the value 0, as it is when a request reads it.
    return registers_[address];
}

void RegisterSlave::setCoil(int address, bool on)
{
    const std::lock_guard lock(mutex_);
    coils_[address] = on;
}

bool RegisterSlave::coilAt(int address)
{
    const std::lock_guard lock(mutex_);
    return coils_[address];
}

void RegisterSlave::setSlaveIdData(Bytes data)
{
    const std::lock_guard lock(mutex_);
    slaveIdData_ = std::move(data);
}

PtyResponder::Reply RegisterSlave::operator()(const Bytes& request)
{
    const std::lock_guard lock(mutex_);
    // The length is checked first because the later tests index the frame and strip its last two
    // bytes. A request that fails gets an empty reply, which the responder treats as silence.
    if (request.size() < 4 || request[0] != unit_ ||
        referenceCrc(Bytes(request.begin(), request.end() - 2)) !=
            (request[request.size() - 2] | request[request.size() - 1] << 8)) {
        return {};
    }
    const int function = request[1];
    // A Report Slave ID request is 4 bytes long and has no such fields, so both become 0.
    const int address = request.size() >= 6 ? (request[2] << 8 | request[3]) : 0;
    const int count = request.size() >= 6 ? (request[4] << 8 | request[5]) : 0;
    Bytes reply{unit_, static_cast<std::uint8_t>(function)};
    switch (function) {
    case 0x01:
        reply.push_back(1);
        reply.push_back(coils_[address] ? 1 : 0);
        break;
    case 0x03:
        reply.push_back(static_cast<std::uint8_t>(2 * count));
        for (int i = 0; i < count; ++i) {
            const std::uint16_t value = registers_[address + i];
            reply.push_back(static_cast<std::uint8_t>(value >> 8));
            reply.push_back(static_cast<std::uint8_t>(value & 0xFF));
        }
        break;
    case 0x05:
        coils_[address] = request[4] == 0xFF;
        // A write is confirmed by its own first six bytes; the CRC is added at the end, as for the
        // other replies.
        reply.assign(request.begin(), request.begin() + 6);
        break;
    case 0x10:
        for (int i = 0; i < count; ++i) {
            // Data starts at byte 7, high byte first: the second register (i = 1) comes from bytes
            // 9 and 10.
            registers_[address + i] = static_cast<std::uint16_t>(request[7 + 2 * i] << 8 | request[8 + 2 * i]);
        }
        reply.assign(request.begin(), request.begin() + 6);
        break;
    case 0x11:
        reply.push_back(static_cast<std::uint8_t>(slaveIdData_.size()));
        reply.insert(reply.end(), slaveIdData_.begin(), slaveIdData_.end());
        break;
    default:
        // An exception reply sets the function's top bit, so 0x04 comes back as 0x84, with code 1
        // for an illegal function.
        reply = {unit_, static_cast<std::uint8_t>(function | 0x80), 0x01};
    }
    return {withCrc(reply)};
}

} // namespace fennick_test

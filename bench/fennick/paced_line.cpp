/*
 * Plays a half-duplex serial link in software: bytes read from one pseudo-terminal wait in a queue
 * and are written to the other once their computed arrival time has passed. The constructor opens
 * both ends and a stop pipe, then starts a relay thread. That thread sleeps until input, a stop
 * byte or the nearest deadline, stamps new bytes, and passes on those that are due. Both
 * directions share one "line free from" time, so their bytes never overlap on the simulated line.
 */
#include "paced_line.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

namespace fennick_bench {
namespace {

// Reads errno, so nothing that may change it should come between the failed call and this one.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Bytes on their way to one end, each with the time its last bit arrives.
struct Scheduled {
    PacedLine::Clock::time_point due;
    std::uint8_t byte;
};

// Writes every byte that has arrived by now to fd, in one write.
void deliverDue(std::deque<Scheduled>& queue, int fd, PacedLine::Clock::time_point now)
{
    std::vector<std::uint8_t> due;
    // Due times ascend within a queue, so the first byte not yet due ends the search.
    while (!queue.empty() && queue.front().due <= now) {
        due.push_back(queue.front().byte);
        queue.pop_front();
    }
    std::size_t done = 0;
    while (done < due.size()) {
        const ssize_t n = ::write(fd, due.data() + done, due.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // A full terminal buffer holds up the whole relay thread, both directions included,
            // for up to 10 ms a try.
            pollfd out{fd, POLLOUT, 0};
            (void)::poll(&out, 1, 10);
        } else if (n < 0 && errno != EINTR) {
            return; // nobody listens on that end: the bytes are lost, as on a line
        }
    }
}

} // namespace

PacedLine::PacedLine(Clock::duration characterTime) : characterTime_(characterTime)
{
    try {
        master_ = openEnd();
        slave_ = openEnd();
        if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
            fail("pipe2");
        }
    } catch (...) {
        // No destructor runs for a constructor that throws, so the stored ends are closed here;
        // one never opened still holds -1 and is skipped.
        closeEnd(master_);
        closeEnd(slave_);
        throw;
    }
    // Started last, because run() uses both ends and the pipe at once.
    relay_ = std::thread([this] { run(); });
}

PacedLine::~PacedLine()
{
    const char stop = 'x';
    (void)::write(stopPipe_[1], &stop, 1);
    // Joined before the closes, so the relay never polls a closed descriptor; bytes still queued
    // are dropped.
    relay_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    closeEnd(master_);
    closeEnd(slave_);
}

PacedLine::End PacedLine::openEnd()
{
    End end;
    end.pty = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (end.pty < 0 || ::grantpt(end.pty) != 0 || ::unlockpt(end.pty) != 0) {
        fail("posix_openpt");
    }
    end.path = ::ptsname(end.pty);
    end.keeper = ::open(end.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Raw mode keeps the terminal from echoing bytes, holding them back until a newline or
    // translating control characters, any of which would corrupt binary frames.
    termios raw{};
    if (end.keeper < 0 || ::tcgetattr(end.keeper, &raw) != 0) {
        fail("open " + end.path);
    }
    ::cfmakeraw(&raw);
    (void)::tcsetattr(end.keeper, TCSANOW, &raw);
    return end;
}

void PacedLine::closeEnd(End& end)
{
    for (int* fd : {&end.keeper, &end.pty}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void PacedLine::run()
{
    // Deadlines a few microseconds apart matter here, not the default 50.
    (void)::prctl(PR_SET_TIMERSLACK, 1UL);
    const auto turnaround = std::chrono::duration_cast<Clock::duration>(characterTime_ * kTurnaroundCharacters);
    std::deque<Scheduled> toSlave;
    std::deque<Scheduled> toMaster;
    Clock::time_point lineFree{};
    Clock::time_point requestEnd{};
    std::uint8_t buffer[512];
    for (;;) {
        timespec timeout{};
        // With both queues empty the null timeout lets ppoll sleep until input or a stop.
        const timespec* wait = nullptr;
        if (!toSlave.empty() || !toMaster.empty()) {
            Clock::time_point next = Clock::time_point::max();
            if (!toSlave.empty()) {
                next = std::min(next, toSlave.front().due);
            }
            if (!toMaster.empty()) {
                next = std::min(next, toMaster.front().due);
            }
            // A deadline already past gives zero; ppoll rejects a negative timeout, which would
            // end the relay.
            const auto left = std::max<Clock::duration>(next - Clock::now(), Clock::duration::zero());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
            timeout.tv_nsec = static_cast<long>(ns % 1000000000);
            wait = &timeout;
        }
        pollfd fds[3] = {{master_.pty, POLLIN, 0}, {slave_.pty, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::ppoll(fds, 3, wait, nullptr) < 0 && errno != EINTR) {
            return;
        }
        if (fds[2].revents != 0) {
            return;
        }
        const Clock::time_point now = Clock::now();
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n = ::read(master_.pty, buffer, sizeof buffer);
            for (ssize_t i = 0; i < n; ++i) {
                // At 1 ms a character, three bytes read at 0 ms on an idle line fall due at 1, 2
                // and 3 ms.
                lineFree = std::max(lineFree, now) + characterTime_;
                toSlave.push_back({lineFree, buffer[i]});
                requestEnd = lineFree;
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            const ssize_t n = ::read(slave_.pty, buffer, sizeof buffer);
            for (ssize_t i = 0; i < n; ++i) {
                // Continuing that example, an answer read at 4 ms waits until 3 + 3.5 = 6.5 ms, so
                // its bytes fall due at 7.5 and 8.5 ms; after the first, lineFree alone sets the
                // pace.
                lineFree = std::max({lineFree, now, requestEnd + turnaround}) + characterTime_;
                toMaster.push_back({lineFree, buffer[i]});
            }
        }
        deliverDue(toSlave, slave_.pty, Clock::now());
        deliverDue(toMaster, master_.pty, Clock::now());
    }
}

} // namespace fennick_bench

/*
 * Drives a Linux terminal device as a raw 8-bit line, with poll against a deadline in place of
 * blocking reads and writes. A COM number becomes a path, open sets the line up through termios,
 * and a request goes through writeAll and drain before readSome or readAvailable takes the reply.
 * setRts finds out whether the device has modem lines, already during open, and drain skips its
 * wait when it has none.
 */
#include "serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "poll_until.h"

namespace fennick {
namespace {

bool speedOfBaudRate(int baudRate, speed_t& speed)
{
    struct Entry {
        int rate;
        speed_t speed;
    };
    // termios takes B constants rather than plain numbers, so a rate missing here, such as 14400,
    // fails the open instead of falling to a near one.
    static constexpr Entry kSpeeds[] = {{50, B50},         {75, B75},         {110, B110},        {134, B134},
                                        {150, B150},       {200, B200},       {300, B300},        {600, B600},
                                        {1200, B1200},     {1800, B1800},     {2400, B2400},      {4800, B4800},
                                        {9600, B9600},     {19200, B19200},   {38400, B38400},    {57600, B57600},
                                        {115200, B115200}, {230400, B230400}, {460800, B460800},  {500000, B500000},
                                        {576000, B576000}, {921600, B921600}, {1000000, B1000000}};
    for (const Entry& entry : kSpeeds) {
        if (entry.rate == baudRate) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

// Parity codes 0..4: none, odd, even, mark, space.
bool applyParity(int parity, termios& tio)
{
    // The settings come from the device as it was left, and cfmakeraw clears PARENB but neither
    // PARODD nor CMSPAR: a leftover PARODD would turn even parity into odd.
    tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
    tio.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    switch (parity) {
    case 0:
        return true;
    case 1:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        tio.c_cflag |= PARENB;
        break;
    case 3:
        // With CMSPAR the parity bit is constant and PARODD picks its value: 1 (mark) with it, 0
        // (space) without.
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case 4:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        return false;
    }
    // Reached only with a parity bit in use; without INPCK a byte with wrong parity would be read
    // as if it were good.
    tio.c_iflag |= INPCK;
    return true;
}

// Stop-bit codes: 0 one, 2 two. One and a half (1) does not exist with
// eight data bits.
bool applyStopBits(int stopBits, termios& tio)
{
    switch (stopBits) {
    case 0:
        tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
        return true;
    case 2:
        tio.c_cflag |= CSTOPB;
        return true;
    default:
        return false;
    }
}

// The paths chosen for COM names, over the default mapping.
struct ChosenPaths {
    std::mutex mutex;
    std::map<int, std::string> paths;
};

ChosenPaths& chosenPaths()
{
    static ChosenPaths chosen;
    return chosen;
}

} // namespace

SerialPort::~SerialPort()
{
    close();
}

std::string SerialPort::pathOfComPort(int comPort)
{
    {
        ChosenPaths& chosen = chosenPaths();
        const std::lock_guard lock(chosen.mutex);
        if (const auto found = chosen.paths.find(comPort); found != chosen.paths.end()) {
            // Copied out while the lock is held, since another thread may replace or erase the
            // entry right after.
            return found->second;
        }
    }
    // COM3 reads FENNICK_COM3 and, when that is unset or empty, becomes /dev/ttyS2.
    const std::string variable = "FENNICK_COM" + std::to_string(comPort);
    if (const char* path = std::getenv(variable.c_str()); path != nullptr && *path != '\0') {
        return path;
    }
    return "/dev/ttyS" + std::to_string(comPort - 1);
}

void SerialPort::choosePathOfComPort(int comPort, const std::string& path)
{
    ChosenPaths& chosen = chosenPaths();
    const std::lock_guard lock(chosen.mutex);
    if (path.empty()) {
        chosen.paths.erase(comPort);
    } else {
        chosen.paths[comPort] = path;
    }
}

bool SerialPort::open(const std::string& path, const ModbusRtuSettings& settings)
{
    close();
    // O_NONBLOCK also keeps the open itself from waiting for a carrier, and O_NOCTTY keeps the
    // line from becoming the process's controlling terminal.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        return false;
    }
    termios tio{};
    speed_t speed{};
    bool configured = ::tcgetattr(fd_, &tio) == 0 && speedOfBaudRate(settings.BaudRate, speed);
    if (configured) {
        ::cfmakeraw(&tio);
        // CRTSCTS is off because setRts drives RTS by hand; without HUPCL a close does not drop
        // the modem lines.
        tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CRTSCTS | HUPCL);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        // A read returns at once with whatever is there, even nothing; the waiting is left to
        // poll.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        configured = applyParity(settings.Parity, tio) && applyStopBits(settings.StopBits, tio) &&
                     ::cfsetispeed(&tio, speed) == 0 && ::cfsetospeed(&tio, speed) == 0 &&
                     ::tcsetattr(fd_, TCSANOW, &tio) == 0;
    }
    if (!configured) {
        close();
        return false;
    }
    // Nobody else may talk on this line while we own it.
    (void)::ioctl(fd_, TIOCEXCL);
    // Set anew at each open, as an earlier device may have cleared it; setRts(false) below then
    // tests this one and leaves RTS low.
    hasModemLines_ = true;
    const int dtr = TIOCM_DTR;
    (void)::ioctl(fd_, TIOCMBIS, &dtr);
    setRts(false);
    return true;
}

void SerialPort::close()
{
    if (fd_ >= 0) {
        (void)::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
}

void SerialPort::discardBuffers()
{
    (void)::tcflush(fd_, TCIOFLUSH);
}

void SerialPort::setRts(bool on)
{
    if (!hasModemLines_) {
        return;
    }
    const int rts = TIOCM_RTS;
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &rts) != 0 && (errno == ENOTTY || errno == EINVAL)) {
        hasModemLines_ = false; // a pseudo-terminal: no need to ask again
    }
}

// Writes first and polls only when the port is full, so the deadline is not looked at while bytes
// are accepted. On false, part of the data may already be queued, and the caller has to drop it.
bool SerialPort::writeAll(const std::uint8_t* data, std::size_t len, Clock::time_point deadline)
{
    std::size_t done = 0;
    while (done < len) {
        const ssize_t n = ::write(fd_, data + done, len - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            return false;
        }
        const short revents = pollUntil(fd_, POLLOUT, deadline, wakeFd_);
        if ((revents & POLLOUT) == 0) {
            return false;
        }
    }
    return true;
}

bool SerialPort::drain(Clock::time_point deadline, Clock::duration characterTime)
{
    if (!hasModemLines_) {
        return true; // waiting for transmit-empty only serves the RTS switch-over
    }
    for (;;) {
        int queued = 0;
        if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) {
            break;
        }
        // With 8 bytes queued at 1 ms each, the sleep below lasts up to 8 ms, then the queue is
        // counted again.
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            (void)::tcflush(fd_, TCOFLUSH);
            return false;
        }
        // Never a blocking tcdrain over many bytes: at 1,200 baud a long
        // request takes seconds, and a stop must end it at once.
        (void)pollUntil(-1, 0, std::min(deadline, now + characterTime * queued), wakeFd_);
        // A deadline of now makes this a look without a wait: it tells a sleep cut short by a
        // wake-up from one that ran its course.
        if (wakeFd_ >= 0 && (pollUntil(wakeFd_, POLLIN, now) & POLLIN) != 0) {
            (void)::tcflush(fd_, TCOFLUSH);
            return false;
        }
    }
    // The queue is empty: what is left is the character in the transmitter.
    while (::tcdrain(fd_) != 0 && errno == EINTR) {
    }
    return true;
}

int SerialPort::readSome(std::uint8_t* data, std::size_t max, Clock::time_point deadline)
{
    for (;;) {
        const short revents = pollUntil(fd_, POLLIN, deadline, wakeFd_);
        if (revents == 0) {
            return 0;
        }
        if ((revents & POLLIN) != 0) {
            const ssize_t n = ::read(fd_, data, max);
            if (n > 0) {
                return static_cast<int>(n);
            }
            // Back to poll with the same deadline, so retries do not lengthen the wait. A read of
            // 0 despite POLLIN falls through and counts as a failed line.
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
        }
        // A hung-up or failing line answers every wait at once; sleep out the
        // deadline (unless woken) so that the retries of a transaction do not spin.
        (void)pollUntil(-1, 0, deadline, wakeFd_);
        return -1;
    }
}

int SerialPort::readAvailable(std::uint8_t* data, std::size_t max)
{
    for (;;) {
        const ssize_t n = ::read(fd_, data, max);
        // Here 0 just means nothing has come, unlike in readSome, where poll had announced bytes.
        if (n >= 0) {
            return static_cast<int>(n);
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return 0;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

} // namespace fennick

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fennick.h"

namespace fennick {

// A serial port in raw 8-bit mode, non-blocking underneath: every wait is a
// poll() against a deadline, so no call can hang on a silent or broken line.
class SerialPort {
public:
    using Clock = std::chrono::steady_clock;

    SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    // The device path of COM<n>: the path chosen with choosePathOfComPort,
    // else $FENNICK_COM<n> when set, else /dev/ttyS<n-1>.
    static std::string pathOfComPort(int comPort);
    // Makes COM<n> open path from now on; an empty path puts the default
    // mapping back. Any thread may call it, also while ports are opened.
    static void choosePathOfComPort(int comPort, const std::string& path);

    // Opens and configures the port; false (and nothing left open) when the
    // device cannot be opened or takes none of the settings.
    bool open(const std::string& path, const ModbusRtuSettings& settings);
    // Every wait of the port also ends, early, when wakeFd becomes readable.
    void setWakeFd(int wakeFd) { wakeFd_ = wakeFd; }
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Drops whatever is waiting in both directions (stale bytes of an earlier reply).
    void discardBuffers();
    // Raises or lowers RTS; a port without modem lines (a pseudo-terminal) ignores it.
    void setRts(bool on);
    // Writes all bytes before the deadline; false on an error, when the
    // deadline passes or when woken.
    bool writeAll(const std::uint8_t* data, std::size_t len, Clock::time_point deadline);
    // Waits until the bytes written have left the port, so that RTS drops
    // after the last bit (nothing to wait for on a port without modem lines).
    // The wait sleeps for as long as the queued bytes take at one character
    // each and looks again, so it ends when woken or at the deadline; then
    // the bytes not yet sent are dropped, so no rest of the request follows
    // later, and the result is false.
    bool drain(Clock::time_point deadline, Clock::duration characterTime);
    // Reads at most max bytes, waiting until some arrive or the deadline passes.
    // Returns the count (0 at the deadline or when woken) or -1 when the line fails.
    int readSome(std::uint8_t* data, std::size_t max, Clock::time_point deadline);
    // Reads at most max bytes of what has already arrived, without waiting.
    // Returns the count (0 when nothing waits) or -1 when the line fails.
    int readAvailable(std::uint8_t* data, std::size_t max);

private:
    int fd_ = -1;
    bool hasModemLines_ = true;
    int wakeFd_ = -1;
};

} // namespace fennick

#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <termios.h>

#include "reference_crc.h"
#include <vector>

namespace fennick_test {

using Bytes = std::vector<std::uint8_t>;
using calvora::test::referenceCrc;
using calvora::test::withCrc;
using Clock = std::chrono::steady_clock;

// The far end of a pseudo-terminal pair: fennick opens the slave side (via
// FENNICK_COM<n>), this object reads each request frame on the master side,
// logs it and writes whatever the handler returns. A frame ends at the length
// its function gives (so requests that came back to back are told apart),
// else after 5 ms of quiet.
class PtyResponder {
public:
    // The least time between a request and its reply, as a meter takes.
    static constexpr std::chrono::milliseconds kTurnaround{5};

    struct Reply {
        Bytes bytes;                        // written as they are (nothing: no answer)
        std::chrono::milliseconds delay{0}; // before writing (at least kTurnaround)
        // Written this long after the reply (line noise, an adapter's late
        // padding); the next request is read only after it.
        Bytes trailer{};
        std::chrono::milliseconds trailerDelay{0};
    };
    using Handler = std::function<Reply(const Bytes& request)>;
    struct Logged {
        Clock::time_point time;
        Bytes frame;
    };

    explicit PtyResponder(Handler handler = {});
    ~PtyResponder();
    PtyResponder(const PtyResponder&) = delete;
    PtyResponder& operator=(const PtyResponder&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    void exportAsComPort(int n) const;
    void setHandler(Handler handler);
    std::vector<Logged> log() const;
    // Clears the requests and the writes logged so far.
    void clearLog();
    // When each write of bytes onto the line began, in order.
    std::vector<Clock::time_point> writes() const;
    // Waits until `count` writes since the log was cleared have put their
    // bytes on the line; false when that takes longer than `limit`.
    bool waitForWritesDone(std::size_t count, std::chrono::milliseconds limit) const;
    // Closes the master side: the line hangs up under the library.
    void hangUp();
    // The settings the line has now (those the library gave it).
    termios lineSettings() const;

private:
    void run();
    // Logs one request and writes the handler's reply.
    void serve(const Bytes& frame, Clock::time_point first);
    // Writes bytes onto the line, noting when.
    void writeToLine(const Bytes& bytes);

    int master_ = -1;
    int slaveKeeper_ = -1; // keeps the pair alive while fennick has not opened it
    int stopPipe_[2] = {-1, -1};
    std::string slavePath_;
    mutable std::mutex mutex_;
    mutable std::condition_variable writeDone_;
    Handler handler_;
    std::vector<Logged> log_;
    std::vector<Clock::time_point> writes_;
    std::size_t writesDone_ = 0;
    std::thread thread_;
};

// A minimal register slave for the handler: answers 01, 03, 05, 16 and 17
// for one unit from its own maps (with CRC). Tests set and read the maps
// from their own thread.
class RegisterSlave {
public:
    explicit RegisterSlave(std::uint8_t unit) : unit_(unit) {}
    PtyResponder::Reply operator()(const Bytes& request);

    void setRegister(int address, std::uint16_t value);
    std::uint16_t registerAt(int address);
    void setCoil(int address, bool on);
    bool coilAt(int address);
    // Data bytes of the Report Slave ID reply.
    void setSlaveIdData(Bytes data);

private:
    std::uint8_t unit_;
    std::mutex mutex_;
    std::map<int, std::uint16_t> registers_;
    std::map<int, bool> coils_;
    Bytes slaveIdData_;
};

} // namespace fennick_test

#pragma once

// A meter of our own on a pseudo-terminal, for randomized line tests of the
// library: it frames and checks requests with its own CRC, holds the
// registers and coils of two units, and answers each unit's requests in the
// order they came. How it answers each request (how long it works, whether
// the reply is spoilt, noise or a stranger's frame on the line meanwhile) is
// the plan a planner draws for that request. Every request it heard, with
// what it answered and when, is kept in a log for the oracle.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace fennick_random_line {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// CRC-16 of the Modbus serial line (reflected polynomial 0xA001, start 0xFFFF),
// computed bit by bit.
std::uint16_t modbusCrc(const Bytes& bytes);
// The bytes with their CRC behind them, low byte first.
Bytes framed(Bytes bytes);

// How a reply reaches the line.
enum class Spoil {
    None,
    BadCrc,
    CutShort,
    SplitAboveGap, // two pieces further apart than a reply may pause
    Padded,        // bytes behind the frame
    GarbageInFront,
};
const char* spoilName(Spoil spoil);

// Bytes written onto the line some time after the request came.
struct TimedBytes {
    std::chrono::microseconds afterRequest{0};
    Bytes bytes;
};

// What the meter does with one request.
struct ReplyPlan {
    bool drop = false; // never worked on: no reply, nothing applied
    std::chrono::microseconds work{0};
    int exceptionCode = 0; // 0: a normal reply
    Spoil spoil = Spoil::None;
    // Where a reply is cut or split (taken modulo the frame's length), and the
    // bytes put behind it or in front of it.
    unsigned cutAt = 0;
    Bytes extraBytes;
    std::optional<TimedBytes> noise;
    std::optional<TimedBytes> strangerFrame; // a whole frame of a unit nobody asks
};

// A request the meter heard, and what became of it.
struct Served {
    std::uint8_t unit = 0;
    Bytes request; // without its CRC
    Clock::time_point received{};
    ReplyPlan plan;
    bool processed = false; // worked on: a write applied, a read's values taken
    Clock::time_point processedAt{};
    std::vector<std::uint16_t> values; // what a read answered
    int exceptionCode = 0;
    Bytes reply;                   // the reply frame as it should be, without CRC
    bool replied = false;          // its last bytes went onto the line
    Clock::time_point repliedAt{}; // just before they did
    std::uint8_t function() const { return request.size() > 1 ? request[1] : 0; }
};

class LineMeter {
public:
    // A planner is asked once for each request of units 1 and 2 the meter hears.
    using Planner = std::function<ReplyPlan(std::uint8_t unit, const Bytes& request)>;
    static constexpr int kRegisters = 1024;
    // A split reply pauses this long between its pieces: well above the 50 ms
    // a reply may pause.
    static constexpr std::chrono::milliseconds kSplitPause{90};

    explicit LineMeter(Planner planner);
    ~LineMeter();
    LineMeter(const LineMeter&) = delete;
    LineMeter& operator=(const LineMeter&) = delete;

    const std::string& devicePath() const { return devicePath_; }

    std::vector<std::uint16_t> registers(std::uint8_t unit, int address, int count) const;
    void setRegister(std::uint8_t unit, int address, std::uint16_t value);
    bool coil(std::uint8_t unit, int address) const;
    std::vector<Served> log() const;
    // Ends the meter's threads; what it has not sent yet stays unsent.
    void stop();

private:
    struct Bank {
        std::vector<std::uint16_t> registers = std::vector<std::uint16_t>(kRegisters);
        std::vector<bool> coils = std::vector<bool>(kRegisters);
        Clock::time_point busyUntil{};
    };
    struct Event {
        Clock::time_point at;
        std::uint64_t order;
        std::function<void()> action;
        bool operator>(const Event& other) const { return at != other.at ? at > other.at : order > other.order; }
    };

    void listen();
    void runEvents();
    void heard(const Bytes& frame, Clock::time_point first);
    void schedule(Clock::time_point at, std::function<void()> action);
    void answer(std::size_t entry);
    void writeToLine(const Bytes& bytes);
    // Fills the entry's reply (and applies a write); the caller holds the lock.
    void work(Served& served);

    int master_ = -1;
    int keeper_ = -1; // holds the line open while the library has it closed
    int stopPipe_[2] = {-1, -1};
    std::string devicePath_;
    Planner planner_;
    mutable std::mutex mutex_;
    std::condition_variable eventsChanged_;
    std::priority_queue<Event, std::vector<Event>, std::greater<>> events_;
    std::uint64_t nextOrder_ = 0;
    bool stopping_ = false;
    std::map<std::uint8_t, Bank> banks_;
    std::vector<Served> log_;
    std::mutex lineMutex_;
    std::thread listener_;
    std::thread eventRunner_;
};

} // namespace fennick_random_line

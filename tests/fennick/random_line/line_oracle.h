#pragma once

// The oracle of the randomized line run: it holds what each call of the
// library returned against the meter's log of what it heard, when, and what
// it answered.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "line_meter.h"

namespace fennick_random_line {

constexpr std::uint8_t kReadHolding = 0x03;
constexpr std::uint8_t kWriteCoil = 0x05;
constexpr std::uint8_t kWriteMultiple = 0x10;

// The times a run scales its faults with.
struct Timing {
    std::chrono::microseconds timeOut;
    std::chrono::microseconds window;
};

// One call of the library, as drawn.
struct Operation {
    std::uint8_t unit = 1;
    std::uint8_t function = kReadHolding;
    int address = 0;
    int count = 1;
    std::vector<std::uint16_t> written;
    bool coilOn = false;
    bool stopped = false; // another thread stops it at a drawn moment

    // The request frame the meter hears for it, without CRC.
    Bytes request() const;
    std::string text() const;
};

struct Outcome {
    int result = 0;
    std::vector<std::uint16_t> values;
    Clock::time_point start{};
    Clock::time_point end{};
    bool registersHeld = true; // a write's values were in the meter right after it returned
};

// What the oracle says of one operation.
enum class Verdict {
    Right,             // its own value, acknowledgement or exception
    ErrorCode,         // a failure reported as one
    Wrong,             // another request's value, acknowledgement or exception, every reply within its window
    WrongBeyondWindow, // the same, taken from a reply that came beyond its window (or displaced by one)
};

struct RunReport {
    std::uint32_t seed = 0;
    int operations = 0;
    std::map<Verdict, int> verdicts;
    std::map<int, int> results;  // result code -> how many
    int requestsHeard = 0;       // by the meter, copies included
    int repliesBeyondWindow = 0; // replies the meter sent later than the window
    int stops = 0;               // operations another thread stopped
    double seconds = 0;
    std::vector<std::string> wrongDetails; // one line for each wrong result
    int count(Verdict verdict) const
    {
        const auto found = verdicts.find(verdict);
        return found == verdicts.end() ? 0 : found->second;
    }
    std::string summary() const;
};

// Judges every operation in order and adds the verdicts to the report.
void judgeRun(std::vector<Served> log, const std::vector<Operation>& operations, const std::vector<Outcome>& outcomes,
              const Timing& timing, RunReport& report);

} // namespace fennick_random_line

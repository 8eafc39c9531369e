#pragma once

// One seeded run of the library against the LineMeter: a sequence of reads
// and writes drawn from the seed, the meter's behaviour for every request
// drawn from it too, and an oracle that holds each result against what the
// meter heard and answered.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fennick_random_line {

struct RunSettings {
    std::uint32_t seed = 1;
    int operations = 200;
    int timeOutMs = 150;
    // How long after its request a reply still counts as that request's, in
    // time-outs: the library pairs replies that come within it.
    double windowTimeOuts = 3.5;
    int comPort = 40;
    // A meter that answers every request promptly and intact: for checking the harness.
    bool cleanLine = false;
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
    double seconds = 0;
    std::vector<std::string> wrongDetails; // one line for each wrong result
    int count(Verdict verdict) const
    {
        const auto found = verdicts.find(verdict);
        return found == verdicts.end() ? 0 : found->second;
    }
    std::string summary() const;
};

RunReport runRandomLine(const RunSettings& settings);

} // namespace fennick_random_line

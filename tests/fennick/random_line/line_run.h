#pragma once

// One seeded run of the library against the LineMeter: a sequence of reads
// and writes drawn from the seed, the meter's behaviour for every request
// drawn from it too, and an oracle that holds each result against what the
// meter heard and answered.

#include <cstdint>

#include "line_oracle.h"

namespace fennick_random_line {

struct RunSettings {
    std::uint32_t seed = 1;
    int operations = 200;
    int timeOutMs = 150;
    // How long after its request a reply still counts as that request's, in
    // time-outs: the library pairs replies that come within it.
    double windowTimeOuts = 3.5;
    int comPort = 40;
    // How many operations another thread stops while they run.
    double stopChance = 0.04;
    // A meter that answers every request promptly and intact: for checking the harness.
    bool cleanLine = false;
};

RunReport runRandomLine(const RunSettings& settings);

} // namespace fennick_random_line

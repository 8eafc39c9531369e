#pragma once

#include <time.h>

namespace fennick_test {

// CPU seconds this process has used so far, all threads together: what a
// wait that spins would use up.
inline double processCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace fennick_test

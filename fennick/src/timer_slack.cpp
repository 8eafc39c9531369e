#include "timer_slack.h"

#include <sys/prctl.h>

namespace fennick {
namespace {

constexpr unsigned long kTimerSlackNs = 1000;

} // namespace

void makeTimedWaitsPrecise()
{
    // A system call costs about a microsecond: one per thread, not one per wait.
    thread_local bool precise = false;
    if (!precise) {
        (void)::prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
        precise = true;
    }
}

} // namespace fennick

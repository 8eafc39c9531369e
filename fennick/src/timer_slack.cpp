#include "timer_slack.h"

#include <sys/prctl.h>

namespace fennick {
namespace {

constexpr unsigned long kTimerSlackNs = 1000;

} // namespace

void makeTimedWaitsPrecise()
{
    // One system call per thread, not two per transaction.
    thread_local bool precise = false;
    if (!precise) {
        (void)::prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
        precise = true;
    }
}

} // namespace fennick

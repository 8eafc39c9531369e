#pragma once

#include <chrono>

namespace fennick {

// Waits until fd is ready for events or the deadline passes, restarting
// after a signal. Returns the revents, POLLERR when poll itself fails (the
// next call on fd reports why), or 0 at the deadline. fd is looked at at
// least once, also when the deadline has passed already, so 0 tells that it
// was not ready when the deadline came. A readable wakeFd (when not -1) ends
// the wait early with 0 as well; fd -1 waits on wakeFd alone (a sleep, which
// returns at once when the deadline has passed).
short pollUntil(int fd, short events, std::chrono::steady_clock::time_point deadline, int wakeFd = -1);

} // namespace fennick

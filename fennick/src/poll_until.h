#pragma once

#include <chrono>

namespace fennick {

// Waits until fd is ready for events or the deadline passes, restarting
// after a signal. Returns the revents, POLLERR when poll itself fails (the
// next call on fd reports why), or 0 at the deadline. A readable wakeFd
// (when not -1) ends the wait early with 0 as well; fd -1 waits on wakeFd
// alone.
short pollUntil(int fd, short events, std::chrono::steady_clock::time_point deadline, int wakeFd = -1);

} // namespace fennick

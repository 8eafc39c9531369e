#include "poll_until.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

namespace fennick {

short pollUntil(int fd, short events, std::chrono::steady_clock::time_point deadline, int wakeFd)
{
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return 0;
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(ns / 1000000000);
        ts.tv_nsec = static_cast<long>(ns % 1000000000);
        // poll() skips an entry whose descriptor is negative.
        pollfd pfds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int rc = ::ppoll(pfds, 2, &ts, nullptr);
        if (rc > 0) {
            if (pfds[1].revents != 0) {
                return 0;
            }
            return pfds[0].revents;
        }
        if (rc < 0 && errno != EINTR) {
            return POLLERR;
        }
    }
}

} // namespace fennick

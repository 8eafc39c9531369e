#include "poll_until.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace fennick {

short pollUntil(int fd, short events, std::chrono::steady_clock::time_point deadline, int wakeFd)
{
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero() && fd < 0) {
            return 0; // a sleep that is over: nothing to look at
        }
        const auto ns =
            std::max(std::chrono::duration_cast<std::chrono::nanoseconds>(left), std::chrono::nanoseconds::zero())
                .count();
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
        if (rc == 0) {
            // The kernel's timer never ends a wait early, and it looks at fd
            // once more when the time is up.
            return 0;
        }
        if (errno != EINTR) {
            return POLLERR;
        }
    }
}

} // namespace fennick

#include "poll_until.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

namespace fennick {

short pollUntil(int fd, short events, std::chrono::steady_clock::time_point deadline)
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
        pollfd pfd{fd, events, 0};
        const int rc = ::ppoll(&pfd, 1, &ts, nullptr);
        if (rc > 0) {
            return pfd.revents;
        }
        if (rc < 0 && errno != EINTR) {
            return POLLERR;
        }
    }
}

} // namespace fennick

#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace calvora::test {

/// Sees the device search on an emulated infrared medium: the library opens
/// the medium's directory each time it lists the devices in range. Made
/// before the search starts, so no search is missed.
class IrdaMediumWatch {
public:
    explicit IrdaMediumWatch(const std::string& directory) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ < 0 || ::inotify_add_watch(fd_, directory.c_str(), IN_OPEN) < 0)
            throw std::runtime_error("cannot watch " + directory);
    }
    ~IrdaMediumWatch() { ::close(fd_); }
    IrdaMediumWatch(const IrdaMediumWatch&) = delete;
    IrdaMediumWatch& operator=(const IrdaMediumWatch&) = delete;

    /// Waits until the medium's directory was listed (since the watch began
    /// or the last call); false when that did not happen within timeout.
    bool waitForSearch(std::chrono::milliseconds timeout)
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + timeout;
        for (;;) {
            if (readSearches())
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd ready{fd_, POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(left.count()));
        }
    }

private:
    /// Reads the events waiting; true when one is an open of the directory
    /// itself (not of a file in it).
    bool readSearches()
    {
        alignas(inotify_event) char buffer[4096];
        bool listed = false;
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return listed;
            for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) != 0 && event->len == 0)
                    listed = true;
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

    int fd_;
};

} // namespace calvora::test

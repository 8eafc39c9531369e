#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora::test {

/// A named pipe that nobody writes to, and a watch on it for the code under
/// test: while the watch lives, a reader stuck in opening the pipe is seen
/// (a writer's non-blocking open succeeds only while a reader is there) and
/// let go by that open, so a faulty open fails its test instead of hanging
/// it. readerWasStuck() tells whether that happened.
class CFifoReaderWatch {
public:
    explicit CFifoReaderWatch(std::string path) : path_(std::move(path))
    {
        if (::mkfifo(path_.c_str(), 0600) != 0)
            throw std::system_error(errno, std::generic_category(), "mkfifo " + path_);
        watcher_ = std::thread([this] { watch(); });
    }
    ~CFifoReaderWatch()
    {
        done_ = true;
        watcher_.join();
        ::unlink(path_.c_str());
    }
    CFifoReaderWatch(const CFifoReaderWatch&) = delete;
    CFifoReaderWatch& operator=(const CFifoReaderWatch&) = delete;

    const std::string& path() const { return path_; }
    bool readerWasStuck() const { return stuck_; }

private:
    void watch()
    {
        while (!done_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                stuck_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> stuck_{false};
    std::thread watcher_;
};

} // namespace calvora::test

#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace calvora::test {

/// A helper program run by a test: its stdin and stdout are connected to the
/// test, its stderr goes to the test's stderr. It inherits no other descriptor
/// of the test. Every read waits at most the given time and throws
/// std::runtime_error on a time-out or when the program has ended, so a test
/// never hangs on a child.
class ChildProcess {
public:
    /// Starts argv[0] (an absolute path) with the given arguments; throws when
    /// it cannot be started.
    explicit ChildProcess(const std::vector<std::string>& argv);
    /// Ends the program if it still runs: closes its stdin, waits a moment,
    /// then SIGTERM and finally SIGKILL.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    /// Writes text and a newline to the program's stdin.
    void writeLine(const std::string& line);
    /// Next line of the program's stdout, without its newline.
    std::string readLine(std::chrono::milliseconds timeout);
    /// Everything the program writes to stdout until it closes it.
    std::string readAll(std::chrono::milliseconds timeout);
    /// Closes the program's stdin (it sees end of input).
    void closeInput();
    /// Waits for the program to end and returns its exit status (128 + signal
    /// number when a signal ended it); throws on a time-out.
    int wait(std::chrono::milliseconds timeout);
    /// Ends the program: SIGTERM, then SIGKILL after `grace`. Returns the status.
    int terminate(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

private:
    bool readMore(std::chrono::steady_clock::time_point deadline);
    bool reap(int flags);

    pid_t pid_ = -1;
    int status_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool outputClosed_ = false;
    std::string pending_;
    std::string name_;
};

} // namespace calvora::test

/*
 * Runs a helper program with its standard input and output on socket pairs, and exchanges lines of
 * text with it under time limits. The constructor spawns the child; writeLine() sends to it, while
 * readLine() and readAll() both draw on one buffer that readMore() fills from the socket. reap()
 * does the waitpid() calls for the whole class: it stores the exit status and sets the process id
 * to -1, which tells the other methods that there is nothing left to signal or wait for.
 * Destruction closes the child's input first and uses signals only if the child does not end by
 * itself.
 */
#include "child_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace calvora::test {

namespace {

[[noreturn]] void failErrno(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) : name_(argv.empty() ? "" : argv[0])
{
    if (argv.empty())
        throw std::runtime_error("ChildProcess: no program given");
    int toChild[2];
    int fromChild[2];
    // Sockets rather than pipes: send() with MSG_NOSIGNAL cannot raise SIGPIPE
    // in the test when the child has died.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toChild) != 0)
        failErrno("socketpair");
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fromChild) != 0) {
        // The destructor does not run when a constructor throws, so the first pair has to be
        // closed by hand.
        close(toChild[0]);
        close(toChild[1]);
        failErrno("socketpair");
    }
    toChild_ = toChild[0];
    fromChild_ = fromChild[0];

    // posix_spawn() wants writable char pointers. They point into this copy, which must therefore
    // stay alive and unchanged until the call returns.
    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    for (auto& a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not inherit close-on-exec, so these two ends stay open in the new
    // program. Standard error is left as it is, so the child's messages go where the test's own
    // go.
    posix_spawn_file_actions_adddup2(&actions, toChild[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    // The child must not hold the test's own descriptors (ports, sockets).
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // No search of PATH takes place, so argv[0] must be a path. Errors come back as the return
    // value, not in errno, which is why failErrno() is not used below.
    const int result = posix_spawn(&pid_, cargs[0], &actions, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here: while this process held one, the end of the child's
    // output would not be seen.
    close(toChild[1]);
    close(fromChild[1]);
    if (result != 0) {
        close(toChild_);
        close(fromChild_);
        pid_ = -1;
        throw std::runtime_error("cannot start " + name_ + ": " + std::strerror(result));
    }
}

ChildProcess::~ChildProcess()
{
    closeInput();
    if (pid_ > 0) {
        // Most helpers end on end of input; give them a moment before signals.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!reap(WNOHANG) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (pid_ > 0)
            terminate();
    }
    if (fromChild_ >= 0)
        close(fromChild_);
}

// Returns true once there is no child left to wait for, also on repeated calls, and false if
// WNOHANG finds it still running. The status is the exit code, or 128 plus the signal number, so
// SIGKILL gives 137; it is -1 if waitpid() fails.
bool ChildProcess::reap(int flags)
{
    if (pid_ <= 0)
        return true;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(pid_, &status, flags);
    } while (done < 0 && errno == EINTR);
    if (done == 0)
        return false;
    if (done < 0) {
        status_ = -1;
    } else {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pid_ = -1;
    return true;
}

void ChildProcess::writeLine(const std::string& line)
{
    if (toChild_ < 0)
        throw std::runtime_error(name_ + ": input already closed");
    const std::string data = line + "\n";
    size_t sent = 0;
    // send() may take just part of the line, so the loop goes on from where it stopped.
    while (sent < data.size()) {
        const ssize_t n = send(toChild_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failErrno(name_ + ": writing to its input");
        }
        sent += static_cast<size_t>(n);
    }
}

// Appends one chunk to pending_ and returns true, or returns false at the end of the output.
// Running out of time throws instead.
bool ChildProcess::readMore(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        if (outputClosed_)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw std::runtime_error(name_ + ": no output within the time-out");
        pollfd pfd{fromChild_, POLLIN, 0};
        // The cast above rounds down to whole milliseconds; the extra one makes up for it.
        const int ready = poll(&pfd, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR)
            failErrno("poll");
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(fromChild_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failErrno(name_ + ": reading its output");
        if (n == 0) {
            outputClosed_ = true;
            return false;
        }
        pending_.append(buffer, static_cast<size_t>(n));
        return true;
    }
}

std::string ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The buffer is searched before reading, so lines that came together are handed out one by
        // one. With "ok\n43" pending, "ok" is returned and "43" waits for its rest. A last line
        // without a newline is not returned; the end of the output throws.
        if (const size_t end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        if (!readMore(deadline))
            throw std::runtime_error(name_ + ": ended its output (see its messages on stderr)");
    }
}

std::string ChildProcess::readAll(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Success needs the child to close its output. On a time-out the exception leaves what was
    // read so far in pending_.
    while (readMore(deadline)) {
    }
    std::string all;
    all.swap(pending_);
    return all;
}

void ChildProcess::closeInput()
{
    if (toChild_ >= 0)
        close(toChild_);
    toChild_ = -1;
}

int ChildProcess::wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reap(WNOHANG)) {
        // Checked after reap(), so a child that has already ended is reported even with a zero
        // time-out. One that has not is left running.
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error(name_ + ": did not end within the time-out");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

int ChildProcess::terminate(std::chrono::milliseconds grace)
{
    if (pid_ <= 0)
        return status_;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (!reap(WNOHANG) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Blocking is acceptable here because SIGKILL cannot be caught or ignored.
        reap(0);
    }
    return status_;
}

} // namespace calvora::test

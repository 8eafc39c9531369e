/*
 * Runs a socat child that links two pseudo-terminals under a fresh temporary directory, and
 * removes it all again on destruction. The constructor returns only once both links exist, so they
 * can be opened at once.
 */
#include "socat_pty_pair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "child_process.h"

namespace calvora::test {

namespace {

bool exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace

SocatPtyPair::SocatPtyPair()
{
    // mkdtemp replaces the X's in place, hence the writable string.
    std::string pattern = "/tmp/calvora-socat-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    dir_ = pattern;
    first_ = dir_ + "/a";
    second_ = dir_ + "/b";
    // A constructor that throws gets no destructor call, so the catch block must clean up itself.
    try {
        socat_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/socat", "pty,raw,echo=0,link=" + first_, "pty,raw,echo=0,link=" + second_});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(exists(first_) && exists(second_))) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("socat made no pseudo-terminals within 5 s");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } catch (...) {
        socat_.reset();
        unlink(first_.c_str());
        unlink(second_.c_str());
        rmdir(dir_.c_str());
        throw;
    }
}

SocatPtyPair::~SocatPtyPair()
{
    if (socat_)
        socat_->terminate();
    unlink(first_.c_str());
    unlink(second_.c_str());
    // rmdir needs an empty directory, so both links go first.
    rmdir(dir_.c_str());
}

} // namespace calvora::test

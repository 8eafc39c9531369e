#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace fennick_test {

/// A pseudo-terminal pair for a far end played by a test: the master side
/// for the test, the slave's path for the library, and the slave held open
/// in raw mode so that the line keeps its settings between the library's
/// opens.
struct RawPty {
    int master = -1;
    int keeper = -1;
    std::string slavePath;
};

inline RawPty openRawPty()
{
    RawPty pty;
    pty.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.master < 0 || ::grantpt(pty.master) != 0 || ::unlockpt(pty.master) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    char name[128] = {};
    if (::ptsname_r(pty.master, name, sizeof name) != 0)
        throw std::runtime_error("the pseudo-terminal has no name");
    pty.slavePath = name;
    pty.keeper = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    ::tcgetattr(pty.keeper, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(pty.keeper, TCSANOW, &tio);
    return pty;
}

} // namespace fennick_test

#include "serial_port_prober.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace gui {

namespace {

constexpr int kLowestPort = 0;
constexpr int kHighestPort = 9;

} // namespace

std::vector<int> CSerialPortProber::usablePorts()
{
    std::vector<int> ports;
    for (int port = kLowestPort; port <= kHighestPort; ++port) {
        if (isUsable(pathOfComPort(port)))
            ports.push_back(port);
    }
    return ports;
}

std::string CSerialPortProber::pathOfComPort(int comPort)
{
    const std::string variable = "FENNICK_COM" + std::to_string(comPort);
    if (const char* path = std::getenv(variable.c_str()); path != nullptr && *path != '\0')
        return path;
    return "/dev/ttyS" + std::to_string(comPort - 1);
}

bool CSerialPortProber::isUsable(const std::string& path)
{
    // Non-blocking, so a port waiting for carrier does not stall the dialog;
    // no controlling terminal, so probing never takes the line over.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios attributes{};
    const bool isTerminal = ::tcgetattr(fd, &attributes) == 0;
    ::close(fd);
    return isTerminal;
}

} // namespace gui

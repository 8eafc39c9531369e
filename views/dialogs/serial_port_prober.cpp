#include "serial_port_prober.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <tuple>

namespace gui {
namespace {

struct DeviceKind {
    std::string_view prefix;
    bool nodeAlwaysExists;
};

// The on-board ports first, as the COM names were numbered after them.
constexpr std::array kDeviceKinds = {DeviceKind{"ttyS", true}, DeviceKind{"ttyUSB", false}, DeviceKind{"ttyACM", false},
                                     DeviceKind{"ttyAMA", false}};

std::string& deviceDirectory()
{
    static std::string directory = "/dev";
    return directory;
}

bool isNumber(std::string_view text)
{
    return !text.empty() && text.size() <= 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

/// The position of a device name in the list (kind, then number), or none
/// when the name is no serial device.
std::optional<std::tuple<std::size_t, int>> orderOf(std::string_view name)
{
    // Digits only after the prefix: "ttySAC0" is no "ttyS" port.
    for (std::size_t kind = 0; kind < kDeviceKinds.size(); ++kind) {
        const std::string_view prefix = kDeviceKinds[kind].prefix;
        if (name.substr(0, prefix.size()) == prefix && isNumber(name.substr(prefix.size())))
            return std::tuple{kind, std::stoi(std::string(name.substr(prefix.size())))};
    }
    return std::nullopt;
}

} // namespace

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

std::vector<std::string> CSerialPortProber::presentDevices()
{
    std::vector<std::tuple<std::size_t, int, std::string>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(deviceDirectory(), error)) {
        const std::string name = entry.path().filename().string();
        const auto order = orderOf(name);
        if (!order)
            continue;
        const std::string path = entry.path().string();
        const bool present = kDeviceKinds[std::get<0>(*order)].nodeAlwaysExists
                                 ? isUsable(path)
                                 : std::filesystem::exists(entry.path(), error);
        if (present)
            found.emplace_back(std::get<0>(*order), std::get<1>(*order), path);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& device : found)
        paths.push_back(std::move(std::get<2>(device)));
    return paths;
}

void CSerialPortProber::setDeviceDirectory(std::string directory)
{
    deviceDirectory() = std::move(directory);
}

} // namespace gui

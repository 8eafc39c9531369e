/*
 * Words the failure of a link transfer as a place followed by a reason. The reason comes from the
 * first source that has one: the state of the port's device file, then the text of the result
 * code, then a fixed phrase. The COM port is asked of the driver manager during the call, so the
 * text names the port set now.
 */
#include "link_failure_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "com_port_paths.h"
#include "driver_manager.h"
#include "result_code_text.h"

namespace comm {
namespace {

constexpr int kRtuDriverId = 0;

/// The code's own text without its newline; empty for a code without one.
std::string codeText(int resultCode)
{
    std::string text = resultCodeText(resultCode);
    // A text of nothing but newlines ends up empty, which linkFailureText takes as no reason.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

int rtuComPort()
{
    return CDriverManager::instance().getRtuDriver().getComPort();
}

} // namespace

std::string rtuPortText(int comPort)
{
    return "Port COM" + std::to_string(comPort) + " (" + CComPortPaths().pathOf(comPort) + ")";
}

// Looks at the device file without opening the port, so an empty result does not promise that
// opening will succeed.
std::optional<std::string> rtuPortFailure(int comPort)
{
    const std::string device = CComPortPaths().pathOf(comPort);
    struct stat status {};
    if (::stat(device.c_str(), &status) != 0)
        return "the device file " + device + " does not exist";
    if (::access(device.c_str(), W_OK) != 0)
        return "the device file " + device + " cannot be written: " + std::strerror(errno);
    return std::nullopt;
}

std::string linkPlaceText(int driverId, int deviceAddress)
{
    if (driverId != kRtuDriverId)
        return "The infrared link, address " + std::to_string(deviceAddress);
    return rtuPortText(rtuComPort()) + ", address " + std::to_string(deviceAddress);
}

std::optional<std::string> portFailureReason(int driverId)
{
    if (driverId != kRtuDriverId)
        return std::nullopt;
    return rtuPortFailure(rtuComPort());
}

// A port failure hides the result code. For driver 0 on port 3 and address 5 the text starts with
// "Port COM3 (", the path and "), address 5: ".
std::string linkFailureText(int driverId, int deviceAddress, int resultCode)
{
    const std::string where = linkPlaceText(driverId, deviceAddress) + ": ";
    if (const auto portFailure = portFailureReason(driverId))
        return where + *portFailure;
    const std::string reason = codeText(resultCode);
    if (!reason.empty())
        return where + reason;
    return where + (driverId == kRtuDriverId ? "the port could not be opened" : "no meter answered");
}

} // namespace comm

#include "link_failure_text.h"

#include <sys/stat.h>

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
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

bool exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::string rtuFailureText(int deviceAddress, int resultCode)
{
    const int comPort = CDriverManager::instance().getRtuDriver().getComPort();
    const std::string device = CComPortPaths().pathOf(comPort);
    const std::string where =
        "Port COM" + std::to_string(comPort) + " (" + device + "), address " + std::to_string(deviceAddress) + ": ";
    if (!exists(device))
        return where + "the device file " + device + " does not exist";
    const std::string reason = codeText(resultCode);
    return where + (reason.empty() ? "the port could not be opened" : reason);
}

} // namespace

std::string linkFailureText(int driverId, int deviceAddress, int resultCode)
{
    if (driverId == kRtuDriverId)
        return rtuFailureText(deviceAddress, resultCode);
    const std::string reason = codeText(resultCode);
    return "The infrared link, address " + std::to_string(deviceAddress) + ": " +
           (reason.empty() ? "no meter answered" : reason);
}

} // namespace comm

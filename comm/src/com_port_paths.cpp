#include "com_port_paths.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "fennick.h"

namespace comm {
namespace {

std::string keyOf(int comPort)
{
    return "COM" + std::to_string(comPort);
}

} // namespace

CComPortPaths::CComPortPaths(std::shared_ptr<gui::ISettingsStore> store) : store_(std::move(store))
{
    if (!store_)
        throw std::invalid_argument("CComPortPaths -- no settings store");
}

std::string CComPortPaths::storedChoice(int comPort) const
{
    std::string path = store_->getProfileString(kSection, keyOf(comPort), "");
    // A hand-edited settings file may hold anything: only what could have
    // been chosen counts.
    return isChoosable(path) ? path : std::string();
}

std::string CComPortPaths::pathOf(int comPort) const
{
    std::string chosen = storedChoice(comPort);
    return chosen.empty() ? defaultPathOf(comPort) : chosen;
}

std::string CComPortPaths::defaultPathOf(int comPort)
{
    const std::string variable = "FENNICK_COM" + std::to_string(comPort);
    if (const char* path = std::getenv(variable.c_str()); path != nullptr && *path != '\0')
        return path;
    return "/dev/ttyS" + std::to_string(comPort - 1);
}

bool CComPortPaths::isChoosable(const std::string& path)
{
    return !path.empty() && path.front() == '/' && path.size() <= FENNICK_MAX_DEVICE_PATH;
}

void CComPortPaths::choose(int comPort, const std::string& path)
{
    if (comPort < kFirstComPort || comPort > kLastComPort)
        throw std::invalid_argument("CComPortPaths::choose -- no such COM name");
    if (!path.empty() && !isChoosable(path))
        throw std::invalid_argument("CComPortPaths::choose -- a device path must be absolute");
    const std::string choice = path == defaultPathOf(comPort) ? std::string() : path;
    store_->writeProfileString(kSection, keyOf(comPort), choice);
    modbus_setComPortPath(comPort, choice.c_str());
}

void CComPortPaths::applyToLibrary() const
{
    for (int comPort = kFirstComPort; comPort <= kLastComPort; ++comPort) {
        const std::string chosen = storedChoice(comPort);
        modbus_setComPortPath(comPort, chosen.c_str());
    }
}

} // namespace comm

#include "com_port_paths.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "fennick.h"

namespace comm {
namespace {

std::string keyOf(int comPort)
{
    return "COM" + std::to_string(comPort);
}

/// The choices kept for this run only (pseudo-terminals), by COM number.
struct RunChoices {
    std::mutex mutex;
    std::map<int, std::string> paths; // guarded by mutex
};

RunChoices& runChoices()
{
    static RunChoices choices;
    return choices;
}

std::string runChoice(int comPort)
{
    RunChoices& choices = runChoices();
    const std::lock_guard lock(choices.mutex);
    const auto found = choices.paths.find(comPort);
    return found == choices.paths.end() ? std::string() : found->second;
}

void setRunChoice(int comPort, const std::string& path)
{
    RunChoices& choices = runChoices();
    const std::lock_guard lock(choices.mutex);
    if (path.empty())
        choices.paths.erase(comPort);
    else
        choices.paths[comPort] = path;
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
    // been chosen and kept counts.
    return isChoosable(path) && !isPseudoTerminal(path) ? path : std::string();
}

std::string CComPortPaths::pathOf(int comPort) const
{
    std::string chosen = runChoice(comPort);
    if (chosen.empty())
        chosen = storedChoice(comPort);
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

bool CComPortPaths::isPseudoTerminal(const std::string& path)
{
    return path.rfind(kPseudoTerminalDirectory, 0) == 0;
}

void CComPortPaths::choose(int comPort, const std::string& path)
{
    if (comPort < kFirstComPort || comPort > kLastComPort)
        throw std::invalid_argument("CComPortPaths::choose -- no such COM name");
    if (!path.empty() && !isChoosable(path))
        throw std::invalid_argument("CComPortPaths::choose -- a device path must be absolute");
    const std::string choice = path == defaultPathOf(comPort) ? std::string() : path;
    // A pseudo-terminal's number goes to whatever program opens one next: its
    // choice serves this run and is not stored.
    const bool forThisRun = isPseudoTerminal(choice);
    setRunChoice(comPort, forThisRun ? choice : std::string());
    store_->writeProfileString(kSection, keyOf(comPort), forThisRun ? std::string() : choice);
    modbus_setComPortPath(comPort, choice.c_str());
}

void CComPortPaths::applyToLibrary() const
{
    for (int comPort = kFirstComPort; comPort <= kLastComPort; ++comPort) {
        const std::string stored = store_->getProfileString(kSection, keyOf(comPort), "");
        // A pseudo-terminal stored by an earlier version is gone with the
        // run that chose it.
        if (isPseudoTerminal(stored))
            store_->writeProfileString(kSection, keyOf(comPort), "");
        const std::string chosen = storedChoice(comPort);
        modbus_setComPortPath(comPort, chosen.c_str());
    }
}

} // namespace comm

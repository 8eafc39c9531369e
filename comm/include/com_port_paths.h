#pragma once

#include <memory>
#include <string>

#include "settings_store.h"

namespace comm {

/// Which device each COM name of the serial settings opens. The user's
/// choices live in the settings section "Serial Ports" (key "COM1", value
/// "/dev/ttyUSB0"); a COM name without a choice opens what the Modbus
/// library's own mapping names: $FENNICK_COM<n> when set, else
/// /dev/ttyS<n-1>. Choices reach the library through modbus_setComPortPath,
/// never through the environment, so threads may run meanwhile.
///
/// A pseudo-terminal (/dev/pts/N) is chosen for this run only: its number
/// is given to the next program that opens one once it is gone, so it is
/// never stored, and one stored by an earlier version is dropped at
/// start-up.
class CComPortPaths {
public:
    static constexpr const char* kSection = "Serial Ports";
    /// The COM names the serial settings offer: COM1 to COM9 (there is no COM0).
    static constexpr int kFirstComPort = 1;
    static constexpr int kLastComPort = 9;
    static constexpr const char* kPseudoTerminalDirectory = "/dev/pts/";

    explicit CComPortPaths(std::shared_ptr<gui::ISettingsStore> store = gui::settingsStore());

    /// The device COM<n> opens: the user's choice, else the library's mapping.
    std::string pathOf(int comPort) const;
    /// The library's own mapping of COM<n>.
    static std::string defaultPathOf(int comPort);
    /// True when path can be chosen for a COM name: an absolute path, so it
    /// names the same device whatever the current directory.
    static bool isChoosable(const std::string& path);
    /// True for a pseudo-terminal's device (/dev/pts/N).
    static bool isPseudoTerminal(const std::string& path);

    /// Makes COM<n> open path from now on: stored and handed to the library.
    /// An empty path, or the library's own path for it, drops the choice.
    /// Throws std::invalid_argument for a path that is not choosable or a
    /// COM name outside COM1 to COM9.
    void choose(int comPort, const std::string& path);
    /// Hands every stored choice to the library (the program's start-up),
    /// dropping a stored pseudo-terminal.
    void applyToLibrary() const;

private:
    std::string storedChoice(int comPort) const;

    std::shared_ptr<gui::ISettingsStore> store_;
};

} // namespace comm

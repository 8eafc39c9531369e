#pragma once

#include <memory>
#include <optional>

#include "memory_settings_store.h"
#include "meter_simulator.h"
#include "settings_store.h"

namespace calvora::test {

/// The line settings a test uses to reach the meter simulator on its
/// pseudo-terminal as COM<comPort>. No silent period before a request unless
/// one is given: the simulator needs none, and tests need not wait for it.
/// Settings not given keep the program's defaults.
struct SimulatedPort {
    int comPort;
    int timeOutMs = 300;
    int silentPeriodMs = 0;
    std::optional<int> baudRate = std::nullopt;
    std::optional<int> parity = std::nullopt;
    std::optional<int> stopBits = std::nullopt;
};

/// Writes the port's settings where the RTU link reads them.
void writeSimulatedPortSettings(gui::ISettingsStore& store, const SimulatedPort& port);

/// A store in memory holding only the port's settings.
std::shared_ptr<gui::CMemorySettingsStore> simulatedPortStore(const SimulatedPort& port);

/// Maps the port to the simulator's pseudo-terminal and installs a store
/// holding the port's settings as the program's (the test uninstalls it).
std::shared_ptr<gui::CMemorySettingsStore> installSimulatedPort(const MeterSimulator& sim, const SimulatedPort& port);

} // namespace calvora::test

/*
 * Writes a simulated port's settings into a settings store and can install that store as the
 * program's. The three functions build on one another, so each route writes the same keys. The
 * store returned by installSimulatedPort is the one handed to the program, so a test can go on
 * changing it.
 */
#include "simulated_port.h"

namespace calvora::test {

namespace {

// The section and keys as the settings file has them.
constexpr const char* kSection = "Pirnet Settings";

void writeIfGiven(gui::ISettingsStore& store, const char* key, const std::optional<int>& value)
{
    // A value not given leaves its key unwritten; writing 0 instead would count as a setting of
    // its own.
    if (value)
        store.writeProfileInt(kSection, key, *value);
}

} // namespace

void writeSimulatedPortSettings(gui::ISettingsStore& store, const SimulatedPort& port)
{
    store.writeProfileInt(kSection, "ComPort", port.comPort);
    store.writeProfileInt(kSection, "TimeOut", port.timeOutMs);
    store.writeProfileInt(kSection, "SilentPeriod", port.silentPeriodMs);
    writeIfGiven(store, "BaudRate", port.baudRate);
    writeIfGiven(store, "Parity", port.parity);
    writeIfGiven(store, "StopBits", port.stopBits);
}

std::shared_ptr<gui::CMemorySettingsStore> simulatedPortStore(const SimulatedPort& port)
{
    auto store = std::make_shared<gui::CMemorySettingsStore>();
    writeSimulatedPortSettings(*store, port);
    return store;
}

std::shared_ptr<gui::CMemorySettingsStore> installSimulatedPort(const MeterSimulator& sim, const SimulatedPort& port)
{
    sim.exportAsComPort(port.comPort);
    auto store = simulatedPortStore(port);
    gui::setSettingsStore(store);
    return store;
}

} // namespace calvora::test

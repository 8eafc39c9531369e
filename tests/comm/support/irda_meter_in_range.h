#pragma once

#include <stdlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "meter_simulator.h"

namespace calvora::test {

/// A new directory for an emulated infrared medium, named after `prefix`
/// ("/tmp/<prefix>-XXXXXX").
inline std::string makeIrdaMediumDir(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

/// Puts a meter in range of the emulated infrared medium as device
/// `deviceId`: unit 1 answers the wake-up read, the meter itself listens at
/// `meterUnit` on the same device.
inline void putIrdaMeterInRange(MeterSimulator& sim, int meterUnit, std::uint32_t deviceId)
{
    sim.addIrdaDevice(1, deviceId, "FlowMeter");
    sim.addIrdaDevice(meterUnit, deviceId, "FlowMeter");
}

/// The text a meter holds in `registers` holding registers from a wire
/// address: two characters a register, high byte first, up to the first NUL.
inline std::string meterTextAt(MeterSimulator& sim, int unit, int address, int registers)
{
    std::string text;
    for (std::uint16_t reg : sim.holding(unit, address, registers)) {
        for (const char c : {static_cast<char>(reg >> 8), static_cast<char>(reg & 0xFF)}) {
            if (c == '\0')
                return text;
            text += c;
        }
    }
    return text;
}

} // namespace calvora::test

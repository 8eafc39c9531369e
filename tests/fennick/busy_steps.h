#pragma once

// The steps of the busy-meter tables (serial and infrared): each step reads
// or writes its own addresses of the simulated meter, so every value and
// every acknowledgement tells whose it is, and each step checks what it got.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fennick.h"
#include "meter_simulator.h"

namespace fennick_test {

enum class Shape {
    Read1,
    Read2,
    Read10,
    Read125,
    WriteCoil,
    WriteRegisters
};

inline int registersOf(Shape shape)
{
    switch (shape) {
    case Shape::Read2:
        return 2;
    case Shape::Read10:
        return 10;
    case Shape::Read125:
        return 125;
    case Shape::WriteRegisters:
        return 3;
    case Shape::Read1:
    case Shape::WriteCoil:
        return 1;
    }
    return 1;
}

inline const char* nameOf(Shape shape)
{
    switch (shape) {
    case Shape::Read1:
        return "read1";
    case Shape::Read2:
        return "read2";
    case Shape::Read10:
        return "read10";
    case Shape::Read125:
        return "read125";
    case Shape::WriteCoil:
        return "fc5";
    case Shape::WriteRegisters:
        return "fc16";
    }
    return "";
}

// Step k works on its own addresses.
inline int busyStepAddress(int step)
{
    return 200 * step;
}
inline std::uint16_t busyMeterValue(int address)
{
    return static_cast<std::uint16_t>(0x4000 + 7 * address + 1);
}
inline std::uint16_t busyWrittenValue(int step, int i)
{
    return static_cast<std::uint16_t>(0x9000 + 16 * step + i);
}

// Gives steps 0..lastStep the meter values of their addresses and a cleared coil.
inline void fillBusyMeter(calvora::test::MeterSimulator& sim, int unit, int lastStep)
{
    for (int step = 0; step <= lastStep; ++step) {
        std::vector<std::uint16_t> values;
        for (int i = 0; i < 125; ++i) {
            values.push_back(busyMeterValue(busyStepAddress(step) + i));
        }
        sim.setHolding(unit, busyStepAddress(step), values);
        sim.setCoils(unit, busyStepAddress(step), {false});
    }
}

// Runs step `step` on connection id; a read that gives 0 must carry its own
// registers' values, a write that gives 0 must have reached the meter.
inline int runBusyStep(calvora::test::MeterSimulator& sim, int id, int unit, int step, Shape shape)
{
    const int address = busyStepAddress(step);
    const int count = registersOf(shape);
    switch (shape) {
    case Shape::WriteCoil: {
        const int rc = modbus_writeCoil(id, unit, address, 1);
        if (rc == FENNICK_OK) {
            EXPECT_EQ(sim.coils(unit, address, 1), std::vector<bool>{true})
                << "step " << step << ": the write of coil " << address << " gave 0 but never reached the meter";
        }
        return rc;
    }
    case Shape::WriteRegisters: {
        std::vector<std::uint16_t> values;
        for (int i = 0; i < count; ++i) {
            values.push_back(busyWrittenValue(step, i));
        }
        const int rc = modbus_writeHoldingRegisters(id, unit, address, count, values.data());
        if (rc == FENNICK_OK) {
            EXPECT_EQ(sim.holding(unit, address, count), values)
                << "step " << step << ": the write at " << address << " gave 0 but never reached the meter";
        }
        return rc;
    }
    default: {
        std::vector<std::uint16_t> values(static_cast<std::size_t>(count), 0xDEAD);
        const int rc = modbus_readHoldingRegisters(id, unit, address, count, values.data());
        if (rc == FENNICK_OK) {
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(values[static_cast<std::size_t>(i)], busyMeterValue(address + i))
                    << "step " << step << ": register " << address + i << " took another request's value";
            }
        } else {
            EXPECT_EQ(values, std::vector<std::uint16_t>(static_cast<std::size_t>(count), 0xDEAD))
                << "step " << step << ": a failed read wrote its registers";
        }
        return rc;
    }
    }
}

} // namespace fennick_test

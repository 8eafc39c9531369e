#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "fennick.h"
#include "meter_simulator.h"
#include "reference_crc.h"

namespace fennick_sim_test {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

using calvora::test::withCrc;

// A fennick connection on COM1 = the simulator's pseudo-terminal.
class SimConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_.exportAsComPort(1);
        // A time-out long enough that a busy simulator answers within the first
        // attempt (7 + 3000 / 7 ms for a short reply; a second attempt would leave
        // a late reply on the line).
        open(3000, 2);
    }
    void TearDown() override
    {
        if (id_ > 0) {
            EXPECT_EQ(modbus_closeConnection(id_), FENNICK_OK);
        }
    }

    void open(int timeoutMs, int silentPeriodMs)
    {
        if (id_ > 0) {
            modbus_closeConnection(id_);
        }
        const ModbusRtuSettings settings{1, 19200, 0, 0, timeoutMs, silentPeriodMs};
        id_ = modbus_openRtuConnection(&settings);
        ASSERT_GT(id_, 0);
    }

    // Raw request frames the simulator received, CRC included.
    std::vector<Bytes> received()
    {
        std::vector<Bytes> frames;
        for (const auto& entry : sim_.requestLog()) {
            frames.push_back(entry.raw);
        }
        return frames;
    }

    calvora::test::MeterSimulator sim_;
    int id_ = -1;
};

} // namespace fennick_sim_test

#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fennick.h"
#include "meter_simulator.h"

namespace fennick_irda_test {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kMeterId = 0x0A0B0C0D;
constexpr int kMeterUnit = 1;

inline std::string makeMediumDirectory()
{
    std::string pattern = "/tmp/fennick-irda-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The simulator's infrared front-end in a fresh medium directory, which the
// library finds through FENNICK_IRDA_DIR. One meter (unit 1) is in range.
class IrdaSimTest : public ::testing::Test {
protected:
    IrdaSimTest()
        : medium_(makeMediumDirectory()),
          sim_(std::make_unique<calvora::test::MeterSimulator>(calvora::test::MeterSimulator::Options{false, medium_}))
    {
        sim_->exportIrdaDir();
    }

    ~IrdaSimTest() override
    {
        for (int id : open_) {
            modbus_closeConnection(id);
        }
        sim_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(medium_, ignored);
    }

    void addMeter() { sim_->addIrdaDevice(kMeterUnit, kMeterId, "Meter One"); }

    // Discovers the medium and opens entry `index`; the id is closed at the end.
    int openEntry(int index = 0, int minimumDevices = 1)
    {
        ModbusIrdaDeviceList list{};
        EXPECT_EQ(modbus_getIrdaDeviceList(&list, minimumDevices, 2000), FENNICK_OK);
        const int id = modbus_openIrdaConnection(&list, index);
        if (id > 0) {
            open_.push_back(id);
        }
        return id;
    }

    void closeConnection(int id)
    {
        EXPECT_EQ(modbus_closeConnection(id), FENNICK_OK);
        std::erase(open_, id);
    }

    // Request frames the simulator received, as they came (no CRC).
    std::vector<Bytes> received()
    {
        std::vector<Bytes> frames;
        for (const auto& entry : sim_->requestLog()) {
            EXPECT_EQ(entry.front, "irda");
            frames.push_back(entry.raw);
        }
        return frames;
    }

    std::string medium_;
    std::unique_ptr<calvora::test::MeterSimulator> sim_;
    std::vector<int> open_;
};

// A connected meter: unit 1 on device 0A0B0C0D, connection id_.
class IrdaMeterTest : public IrdaSimTest {
protected:
    void SetUp() override
    {
        addMeter();
        id_ = openEntry();
        ASSERT_GT(id_, 0);
    }

    int id_ = -1;
};

} // namespace fennick_irda_test

/*
 * Runs the infrared Modbus link against a simulated meter. The fixture makes a directory, hands it
 * to the simulator and names it in an environment variable before a test body creates its link.
 * Each test takes the link's lease before it opens the link and keeps the hold to its end. What
 * reached the meter is then checked in the simulator's request log, registers and coils.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "irda_meter_in_range.h"
#include "meter_simulator.h"
#include "modbus_irda_data_link.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kUnit = 1;

class IrdaDataLinkTest : public ::testing::Test {
protected:
    IrdaDataLinkTest()
        : dir_(calvora::test::makeIrdaMediumDir("calvora-comm-irda")),
          sim_(std::make_unique<calvora::test::MeterSimulator>(calvora::test::MeterSimulator::Options{false, dir_}))
    {
        // The final 1 overwrites a value left by an earlier test, so the variable names this
        // fixture's directory.
        setenv("FENNICK_IRDA_DIR", dir_.c_str(), 1);
    }
    ~IrdaDataLinkTest() override
    {
        // rmdir removes only an empty directory, so the simulator that was given it is destroyed
        // first.
        sim_.reset();
        rmdir(dir_.c_str());
    }

    std::string dir_;
    std::unique_ptr<calvora::test::MeterSimulator> sim_;
};

TEST_F(IrdaDataLinkTest, OpensTheFirstDeviceInRangeAndWakesTheMeter)
{
    sim_->addIrdaDevice(kUnit, 0x0A0B0C0D, "Meter One");
    comm::CModbusIrdaDataLink link;
    const comm::CLinkLease::Hold hold = link.lease().acquire();
    link.open();
    ASSERT_TRUE(link.isOpen());
    EXPECT_EQ(link.getDeviceList().deviceCount, 1u);

    // The wake-up read: a float32 (two registers) from slave 1 at address 167.
    const auto log = sim_->requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].front, "irda");
    // 0x00A7 is 167, high byte first; the logged bytes end with the register count, without a CRC.
    EXPECT_EQ(log[0].raw, (std::vector<std::uint8_t>{0x01, 0x03, 0x00, 0xA7, 0x00, 0x02}));

    // Opening an open link only wakes the meter again.
    const std::int32_t id = link.getConnectionId();
    link.open();
    EXPECT_EQ(link.getConnectionId(), id);
    EXPECT_EQ(sim_->requestLog().size(), 2u);
}

TEST_F(IrdaDataLinkTest, ReadsAndWritesThroughTheInfraredLink)
{
    sim_->addIrdaDevice(kUnit, 0x0A0B0C0D, "Meter One");
    comm::CModbusIrdaDataLink link;
    const comm::CLinkLease::Hold hold = link.lease().acquire();
    link.open();
    ASSERT_TRUE(link.isOpen());

    // Register numbers start at 400001 and the simulator's at 0, so 400030 is index 29; likewise
    // coil 5 is index 4. 1.0f has the bits 0x3F800000 and is stored high word first.
    EXPECT_EQ(link.writeFloat32(kUnit, 400030, 1.0f), 0);
    EXPECT_EQ(sim_->holding(kUnit, 29, 2), (std::vector<std::uint16_t>{0x3F80, 0x0000}));
    EXPECT_EQ(link.writeString(kUnit, 400100, "AB"), 0);
    EXPECT_EQ(sim_->holding(kUnit, 99, 2), (std::vector<std::uint16_t>{0x4142, 0x0000}));
    EXPECT_EQ(link.writeCoil(kUnit, 5, 1), 0);
    EXPECT_EQ(sim_->coils(kUnit, 4, 1), std::vector<bool>{true});

    sim_->setHolding(kUnit, 17, {0x0001, 0x0002});
    std::int32_t value = 0;
    EXPECT_EQ(link.readInt32(kUnit, 400018, value), 0);
    EXPECT_EQ(value, 0x00010002);
    std::string text;
    EXPECT_EQ(link.readString(kUnit, 400100, text, 20), 0);
    EXPECT_EQ(text, "AB");
}

TEST_F(IrdaDataLinkTest, WithNoDeviceInRangeTheOpenWaitsForTheDiscoveryAndStaysClosed)
{
    comm::CModbusIrdaDataLink link;
    const comm::CLinkLease::Hold hold = link.lease().acquire();
    const auto start = Clock::now();
    EXPECT_NO_THROW(link.open());
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::milliseconds(7000));
    EXPECT_FALSE(link.isOpen());
    std::uint16_t value = 0;
    // A read on the closed link returns -1 and sends nothing, so the log stays empty.
    EXPECT_EQ(link.readUInt16(kUnit, 400001, value), -1);
    EXPECT_EQ(sim_->requestLog().size(), 0u);
}

} // namespace
